#include "ssh/SSHConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <glob.h>

namespace {

// The block being read: its names and the HostName and User seen so far.
struct Pending {
  QStringList aliases;
  std::optional<QString> hostName;
  std::optional<QString> user;
};

struct Reader {
  QString home;
  QList<SSHHost> hosts;
  Pending pending;
  QStringList open;  // files being read, outermost first

  void close() {
    for (const QString &alias : pending.aliases) {
      // A pattern names no host of its own.
      if (alias.contains(u'*') || alias.contains(u'?')) continue;
      hosts.append(SSHHost{alias, pending.hostName, pending.user});
    }
    pending = {};
  }

  void readFile(const QString &path);
  void readText(const QString &text);
  void include(const QString &pattern);
};

// Words of a line: blanks, tabs and "=" separate; quotes are not read. A
// carriage return counts as a blank, as it does for the ssh client.
QStringList words(const QString &line) {
  QStringList out;
  QString word;
  for (const QChar c : line) {
    if (c == u' ' || c == u'\t' || c == u'=' || c == u'\r') {
      if (!word.isEmpty()) out.append(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.isEmpty()) out.append(word);
  return out;
}

std::optional<QString> readUtf8(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(data);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

void Reader::readText(const QString &text) {
  for (const QString &raw : text.split(u'\n')) {
    const QStringList w = words(raw);
    if (w.isEmpty() || w.first().startsWith(u'#')) continue;
    const QString keyword = w.first().toLower();
    if (keyword == QLatin1String("host")) {
      close();
      pending.aliases = w.mid(1);
    } else if (keyword == QLatin1String("hostname")) {
      pending.hostName = w.size() > 1 ? std::optional<QString>(w.at(1)) : std::nullopt;
    } else if (keyword == QLatin1String("user")) {
      pending.user = w.size() > 1 ? std::optional<QString>(w.at(1)) : std::nullopt;
    } else if (keyword == QLatin1String("include")) {
      for (const QString &pattern : w.mid(1)) include(pattern);
    }
  }
}

void Reader::readFile(const QString &path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  // A file that includes itself, directly or further down, is read once.
  if (canonical.isEmpty() || open.contains(canonical) || open.size() >= SSHConfig::kMaxIncludeDepth + 1) return;
  const std::optional<QString> text = readUtf8(path);
  if (!text) return;
  open.append(canonical);
  readText(*text);
  open.removeLast();
}

void Reader::include(const QString &pattern) {
  if (home.isEmpty()) return;
  QString path = pattern;
  if (path == u'~' || path.startsWith(QLatin1String("~/")))
    path = home + path.mid(1);
  else if (!path.startsWith(u'/'))
    path = home + QStringLiteral("/.ssh/") + path;
  glob_t matches{};
  // Sorted, like the ssh client's own glob; no match reads nothing.
  if (::glob(QFile::encodeName(path).constData(), 0, nullptr, &matches) == 0) {
    for (size_t i = 0; i < matches.gl_pathc; ++i) {
      const QString file = QFile::decodeName(matches.gl_pathv[i]);
      if (QFileInfo(file).isFile()) readFile(file);
    }
  }
  ::globfree(&matches);
}

}  // namespace

QList<SSHHost> SSHConfig::hosts(const QString &home) {
  if (home.isEmpty()) return {};
  Reader reader{home, {}, {}, {}};
  reader.readFile(home + QStringLiteral("/.ssh/config"));
  reader.close();
  return reader.hosts;
}

QList<SSHHost> SSHConfig::parse(const QString &text, const QString &home) {
  Reader reader{home, {}, {}, {}};
  reader.readText(text);
  reader.close();
  return reader.hosts;
}
