#pragma once

#include "network/NetworkInterface.h"
#include "network/SpeedRecords.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What the network tab shows, decided from the model's network fields.
// Colours are palette field names; symbols are the names of the symbol table.
namespace NetworkTabRules {

// A card with one address and its copy button.
struct IpCard {
  QString label;
  QString value;
  QString color;
  QString symbol;
  bool operator==(const IpCard &) const = default;
};

// The first interface as "local ip · wlp2s0"; nothing without any interface
// (the tab then says there is no connection).
std::optional<IpCard> localCard(const QList<NetworkInterface> &interfaces);
QString noConnectionText();

// The public address card, or the line that stands in for it while there is
// no address: a spinner and "fetching public ip…" during a fetch, else
// "public ip unavailable".
struct PublicCard {
  std::optional<IpCard> card;
  bool fetching = false;
  QString text;
  bool operator==(const PublicCard &) const = default;
};
PublicCard publicCard(const std::optional<QString> &publicIP, bool fetching);

// The interfaces listed under "interfaces": every one after the first (which
// the local card shows). Empty with fewer than two, and then the section is
// left out.
QList<NetworkInterface> otherInterfaces(const QList<NetworkInterface> &interfaces);

// Width of the name column of the interfaces list: 44 for short names (eth0,
// wlan0), wider when a name needs it, so that no name is cut off (Linux names
// run to 15 characters, and docker bridges differ only after "br-") while the
// addresses still line up. `font` is the font the names are drawn in.
double interfaceNameWidth(const QList<NetworkInterface> &listed, const QFont &font);

// A copy button for `text`, given the text copied last (empty: none). Every
// button for the copied text shows "copied" in green; the rest "copy" in dim.
struct CopyButton {
  bool copied = false;
  QString symbol;
  QString text;
  QString color;
  QString tooltip;
  bool operator==(const CopyButton &) const = default;
};
CopyButton copyButton(const QString &text, const QString &copiedText);

// One figure of the speed row.
struct SpeedMetric {
  QString symbol;
  QString value;  // a whole number, or an em dash when not measured
  QString unit;
  QString color;
  bool active = false;  // the phase that measures it is running
  bool operator==(const SpeedMetric &) const = default;
};
// Download, upload and latency, in that order.
QList<SpeedMetric> speedMetrics(std::optional<double> down, std::optional<double> up,
                                std::optional<double> ping, SpeedPhase phase);
// An active metric stands out by 6 %; an inactive one dims its symbol.
double metricScale(bool active);
double metricSymbolOpacity(bool active);

// The figures: the live ones while a test runs; else the last result; else
// none, and the tab shows the hint. A result whose figures were not measured
// reads "—" for them, not the 0 the result stores: when the last progress is
// the one the result was made from, its absent figures stay absent.
struct SpeedRow {
  SpeedPhase phase = SpeedPhase::done;
  QList<SpeedMetric> metrics;
  bool operator==(const SpeedRow &) const = default;
};
std::optional<SpeedRow> speedRow(bool running, const std::optional<SpeedProgress> &live,
                                 const std::optional<SpeedTestResult> &result);
QString speedHint();

// The graph under the figures. While a test runs, the samples of the phase in
// progress alone (upload in cyan during the upload, else download in green);
// afterwards both curves on one scale with a legend. Nothing below two samples.
struct GraphSeries {
  QList<double> values;
  QString color;
  bool operator==(const GraphSeries &) const = default;
};
struct SpeedGraph {
  enum class Kind { none, live, both };
  Kind kind = Kind::none;
  GraphSeries live;           // kind live
  QList<GraphSeries> series;  // kind both: download, then upload
  bool operator==(const SpeedGraph &) const = default;
};
SpeedGraph speedGraph(bool running, const std::optional<SpeedProgress> &live, const QList<double> &download,
                      const QList<double> &upload);

struct LegendEntry {
  QString label;
  QString color;
  bool operator==(const LegendEntry &) const = default;
};
QList<LegendEntry> legend();

// The run button: a spinner and "testing…" while a test runs (and then it
// takes no clicks), else the gauge and "run".
struct RunButton {
  bool enabled = true;
  bool spinner = false;
  QString symbol;
  QString text;
  QString tooltip;
  bool operator==(const RunButton &) const = default;
};
RunButton runButton(bool running);

}  // namespace NetworkTabRules

// The same rules for QML: each call takes the model's fields as QML reads
// them (lists, gadgets, or null for an absent value) and returns a map of what
// one element shows. Colours come as palette field names, except the graph's
// series, which the graph item needs as colours (bind with ThemeStore.palette
// to follow a theme change).
class NetworkTabFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString noConnectionText READ noConnectionText CONSTANT)
  Q_PROPERTY(QString speedHint READ speedHint CONSTANT)
  Q_PROPERTY(QVariantList legend READ legend CONSTANT)
 public:
  static QString noConnectionText() { return NetworkTabRules::noConnectionText(); }
  static QString speedHint() { return NetworkTabRules::speedHint(); }
  static QVariantList legend();

  // {shown, label, value, color, symbol}
  Q_INVOKABLE static QVariantMap localCard(const QVariant &interfaces);
  // {hasAddress, label, value, color, symbol, fetching, text}
  Q_INVOKABLE static QVariantMap publicCard(const QVariant &publicIP, bool fetching);
  // Of the interfaces listed (all but the first), in their font: 10.5 px medium mono.
  Q_INVOKABLE static double interfaceNameWidth(const QVariant &interfaces);
  // {copied, symbol, text, color, tooltip}
  Q_INVOKABLE static QVariantMap copyButton(const QString &text, const QString &copiedText);
  // {shown, phase, metrics: [{symbol, value, unit, color, active, scale, symbolOpacity}] x3}
  Q_INVOKABLE static QVariantMap speedRow(bool running, const QVariant &live, const QVariant &result);
  // {live, both, values and color (live), series: [{values, color}] (both)}
  Q_INVOKABLE static QVariantMap speedGraph(bool running, const QVariant &live, const QList<double> &download,
                                            const QList<double> &upload);
  // {enabled, spinner, symbol, text, tooltip}
  Q_INVOKABLE static QVariantMap runButton(bool running);
};
