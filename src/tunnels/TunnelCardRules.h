#pragma once

#include "tunnels/Tunnel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What a tunnel's card shows (the network tab lists them), and which of the
// agent's addresses may be opened.
namespace TunnelCardRules {

// The URL as the card shows it: every "https://", then every "http://", removed.
QString withoutScheme(const QString &url);
// The address the open button hands to the browser: only a well-formed http or
// https URL with a host. Anything else (garbage, a tcp:// tunnel, a file: or
// other scheme an agent might report) opens nothing.
std::optional<QUrl> openableURL(const QString &publicURL);

struct TunnelCard {
  QString url;       // the full public URL: what the QR code and the copy button carry
  QString shownURL;  // without its scheme
  QString header;    // "→ localhost:3000", or "→ localhost:tunnel" without a port
  QString provider;
  QString openTooltip;
  bool operator==(const TunnelCard &) const = default;
};
TunnelCard tunnelCard(const Tunnel &tunnel);

}  // namespace TunnelCardRules

// The card for QML: the tunnel as QML reads it (a gadget, or null), and a map
// of what the card shows.
class TunnelCardFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  // {url, shownURL, header, provider, openTooltip}
  Q_INVOKABLE static QVariantMap tunnelCard(const QVariant &tunnel);
};
