// The servers tab's actions on the model: stop a process, open a server in
// the browser, copy an address.
#include "core/NotchViewModel.h"
#include "servers/ProcessManager.h"

#include <qcoro/qcorofuture.h>

QCoro::Task<> NotchViewModel::kill(const DevServer &server) {
  QPointer<NotchViewModel> self(this);
  co_await ProcessManager::kill(server.pid);
  if (!self) co_return;
  // Refresh at once so the list, the conflict marks and keep-awake reflect the
  // stopped server now rather than at the next periodic pass.
  co_await refresh();
}

void NotchViewModel::killServer(const QVariant &server) {
  if (!server.canConvert<DevServer>()) return;
  kill(server.value<DevServer>());
}

void NotchViewModel::openInBrowser(int port) {
  if (!m_services.openUrl) return;
  const QUrl url = ProcessManager::localUrl(port);
  if (url.isValid()) m_services.openUrl(url);
}

void NotchViewModel::copyText(const QString &text) {
  if (m_services.setClipboardText) m_services.setClipboardText(text);
}

void NotchViewModel::openAddress(const QString &url) {
  const QUrl address(url);
  if (m_services.openUrl && address.isValid() && !address.isRelative()) m_services.openUrl(address);
}
