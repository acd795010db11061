#include "tunnels/TunnelCardRules.h"

#include <QJSValue>

namespace TunnelCardRules {

QString withoutScheme(const QString &url) {
  QString shown = url;
  shown.remove(QLatin1String("https://"));
  shown.remove(QLatin1String("http://"));
  return shown;
}

std::optional<QUrl> openableURL(const QString &publicURL) {
  // Strict parsing: a URL that Qt would silently repair is not the address
  // the agent reported, and is not opened.
  const QUrl url(publicURL, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme();
  if (scheme != u"https" && scheme != u"http") return std::nullopt;
  return url;
}

TunnelCard tunnelCard(const Tunnel &tunnel) {
  TunnelCard c;
  c.url = tunnel.publicURL;
  c.shownURL = withoutScheme(tunnel.publicURL);
  c.header = QStringLiteral("→ localhost:") + tunnel.localPort().value_or(QStringLiteral("tunnel"));
  c.provider = tunnel.provider;
  c.openTooltip = QStringLiteral("Open ") + tunnel.publicURL;
  return c;
}

}  // namespace TunnelCardRules

namespace {
// The tunnel QML passed (a gadget, possibly wrapped in a JS value); an empty
// one for anything else.
Tunnel tunnelOf(const QVariant &value) {
  const QVariant v =
      value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
  return v.metaType() == QMetaType::fromType<Tunnel>() ? v.value<Tunnel>() : Tunnel{};
}
}  // namespace

QVariantMap TunnelCardFormat::tunnelCard(const QVariant &tunnel) {
  const TunnelCardRules::TunnelCard c = TunnelCardRules::tunnelCard(tunnelOf(tunnel));
  return {{"url", c.url},
          {"shownURL", c.shownURL},
          {"header", c.header},
          {"provider", c.provider},
          {"openTooltip", c.openTooltip}};
}
