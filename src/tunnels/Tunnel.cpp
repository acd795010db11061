#include "tunnels/Tunnel.h"

#include <QRegularExpression>
#include <QUrl>

std::optional<QString> Tunnel::localPort() const {
  // Strict parsing: "localhost:3000" is then a URL with the scheme
  // "localhost" and no port, and falls through to the pattern below.
  const QUrl url(localAddr, QUrl::StrictMode);
  if (url.isValid() && url.port() >= 0) return QString::number(url.port());
  static const QRegularExpression afterColon(QStringLiteral(":(\\d+)"));
  const QRegularExpressionMatch m = afterColon.match(localAddr);
  if (m.hasMatch()) return m.captured(1);
  return std::nullopt;
}

QVariant Tunnel::localPortValue() const {
  const std::optional<QString> port = localPort();
  return port ? QVariant(*port) : QVariant();
}
