// Desktop entries as the application lookup reads them, and the Exec lines
// of such files turned into command lines.
#include <QUrl>

#include "FuzzSupport.h"
#include "platform/Workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const QString dir = Fuzz::scratchDir();
  static const QString path = dir + QStringLiteral("/fuzz.desktop");
  static const QList<QUrl> urls{QUrl::fromLocalFile(dir),
                                QUrl::fromLocalFile(dir + QStringLiteral("/a file.txt")),
                                QUrl(QStringLiteral("https://example.com/a?b=c d"))};
  Fuzz::writeFile(path, data, size);

  std::optional<DesktopApp> app = LinuxWorkspace::readDesktopEntry(path, QStringLiteral("fuzz.desktop"));
  if (app) {
    Fuzz::require(!app->exec.isEmpty(), "an application has a command");
    LinuxWorkspace::launchesFor(*app, urls, false);
    LinuxWorkspace::launchesFor(*app, urls, true);
  }

  // Most inputs name no program installed here; their Exec lines still go
  // through the expansion, one line of the input at a time.
  for (const QByteArray &line : Fuzz::bytes(data, size).split('\n')) {
    const QString exec = QString::fromUtf8(line);
    for (const QList<QUrl> &some : {QList<QUrl>{}, urls.mid(1, 1), urls}) {
      if (const std::optional<QStringList> words = LinuxWorkspace::expandExec(exec, some))
        Fuzz::require(!words->isEmpty(), "a command line has a program");
    }
    const DesktopApp fake{QStringLiteral("fuzz.desktop"), path, QString(), exec};
    for (const LinuxWorkspace::Launch &launch : LinuxWorkspace::launchesFor(fake, urls, false))
      Fuzz::require(!launch.arguments.isEmpty(), "a launch has a program");
    for (const LinuxWorkspace::Launch &launch : LinuxWorkspace::launchesFor(fake, urls, true))
      Fuzz::require(launch.arguments.size() >= 2 && launch.arguments.last() == urls.first().toLocalFile(),
                    "a terminal gets the script last");
  }
  return 0;
}
