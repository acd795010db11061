/*
 * Turns the store's network fields into what each element of the network tab shows. Plain
 * functions in NetworkTabRules decide the cards, copy buttons, speed row, graph and run button
 * from typed values. NetworkTabFormat's static methods unwrap what QML passes (QJSValue, variant
 * lists, null), call those rules, and flatten each result into a QVariantMap keyed by the names
 * the view binds. The anonymous-namespace helpers do the unwrapping: a value of the wrong type
 * becomes absent, or is dropped from a list, rather than failing. Only speedGraph turns palette
 * names into colours, reading the current palette when it is called.
 */
#include "network/NetworkTabRules.h"

#include "core/ThemeStore.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QJSValue>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace NetworkTabRules {

std::optional<IpCard> localCard(const QList<NetworkInterface> &interfaces) {
  // Checked first because first() must not be called on an empty QList.
  if (interfaces.isEmpty()) return std::nullopt;
  const NetworkInterface &first = interfaces.first();
  return IpCard{QStringLiteral("local ip · ") + first.name, first.ip, QStringLiteral("blue"),
                QStringLiteral("wifi")};
}

QString noConnectionText() { return QStringLiteral("No network connection"); }

PublicCard publicCard(const std::optional<QString> &publicIP, bool fetching) {
  PublicCard c;
  // An address wins over the fetching flag: during a refetch the last address stays on the card,
  // with fetching false and the text empty.
  if (publicIP) {
    c.card =
        IpCard{QStringLiteral("public ip"), *publicIP, QStringLiteral("purple"), QStringLiteral("globe")};
    return c;
  }
  c.fetching = fetching;
  c.text = fetching ? QStringLiteral("fetching public ip…") : QStringLiteral("public ip unavailable");
  return c;
}

QList<NetworkInterface> otherInterfaces(const QList<NetworkInterface> &interfaces) {
  // For [eth0, wlan0, docker0] this gives [wlan0, docker0]; with zero or one interface the result
  // is empty.
  return interfaces.size() < 2 ? QList<NetworkInterface>{} : interfaces.mid(1);
}

double interfaceNameWidth(const QList<NetworkInterface> &listed, const QFont &font) {
  const QFontMetricsF metrics(font);
  // The floor of 44 holds even for an empty list, so the column never collapses. Each advance is
  // rounded up (51.2 becomes 52), so the widest name fits whole.
  double widest = 44;
  for (const NetworkInterface &i : listed)
    widest = std::max(widest, std::ceil(metrics.horizontalAdvance(i.name)));
  return widest;
}

CopyButton copyButton(const QString &text, const QString &copiedText) {
  CopyButton b;
  // An empty copiedText matches nothing, so nothing reads as copied before the first copy. The
  // match is exact, case included.
  b.copied = !copiedText.isEmpty() && copiedText == text;
  b.symbol = b.copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
  b.text = b.copied ? QStringLiteral("copied") : QStringLiteral("copy");
  b.color = b.copied ? QStringLiteral("green") : QStringLiteral("dim");
  b.tooltip = QStringLiteral("Copy ") + text;
  return b;
}

QList<SpeedMetric> speedMetrics(std::optional<double> down, std::optional<double> up,
                                std::optional<double> ping, SpeedPhase phase) {
  // A metric is active only when phase is its own stage: with ping only latency is active, and
  // with done none is.
  return {
      {QStringLiteral("arrow.down"), SpeedFigures::text(down), QStringLiteral("Mbps"),
       QStringLiteral("green"), phase == SpeedPhase::download},
      {QStringLiteral("arrow.up"), SpeedFigures::text(up), QStringLiteral("Mbps"), QStringLiteral("cyan"),
       phase == SpeedPhase::upload},
      {QStringLiteral("bolt"), SpeedFigures::text(ping), QStringLiteral("ms"), QStringLiteral("amber"),
       phase == SpeedPhase::ping},
  };
}

double metricScale(bool active) { return active ? 1.06 : 1.0; }
double metricSymbolOpacity(bool active) { return active ? 1.0 : 0.7; }

std::optional<SpeedRow> speedRow(bool running, const std::optional<SpeedProgress> &live,
                                 const std::optional<SpeedTestResult> &result) {
  // Live figures need both a running test and a progress value; running without progress falls
  // through to the last result, or to no row.
  if (running && live)
    return SpeedRow{live->phase,
                    speedMetrics(live->downloadMbps, live->uploadMbps, live->latencyMs, live->phase)};
  if (!result) return std::nullopt;
  // The result stores 0 for a latency or a download that was never measured;
  // shown as "0 ms" that would read as a perfect measurement. The last
  // progress of the same run still knows which figures are missing.
  if (live && SpeedTestResult::from(*live) == *result)
    return SpeedRow{SpeedPhase::done,
                    speedMetrics(live->downloadMbps, live->uploadMbps, live->latencyMs, SpeedPhase::done)};
  // Used when there is no progress, or it maps to a different result; a stored 0 then reads "0".
  // For example, progress with no latency, download 93.4 and no upload maps to {0, 93.4, none}.
  // When the result equals that, the branch above shows —, 93, — instead.
  return SpeedRow{SpeedPhase::done, speedMetrics(result->downloadMbps, result->uploadMbps, result->latencyMs,
                                                 SpeedPhase::done)};
}

QString speedHint() { return QStringLiteral("measure your connection ↑"); }

SpeedGraph speedGraph(bool running, const std::optional<SpeedProgress> &live, const QList<double> &download,
                      const QList<double> &upload) {
  SpeedGraph g;
  if (running) {
    // Any phase other than upload, including ping or no progress at all, draws the download
    // samples.
    const bool uploading = live && live->phase == SpeedPhase::upload;
    const GraphSeries series = uploading ? GraphSeries{upload, QStringLiteral("cyan")}
                                         : GraphSeries{download, QStringLiteral("green")};
    // During a run, fewer than two samples in the current phase leave the graph as kind none, even
    // if the other phase has samples.
    if (series.values.size() >= 2) {
      g.kind = SpeedGraph::Kind::live;
      g.live = series;
    }
    return g;
  }
  // After a run, one series with two samples is enough. Both series are still passed, so a curve
  // of zero or one sample reaches the view beside the other.
  if (download.size() >= 2 || upload.size() >= 2) {
    g.kind = SpeedGraph::Kind::both;
    g.series = {{download, QStringLiteral("green")}, {upload, QStringLiteral("cyan")}};
  }
  return g;
}

QList<LegendEntry> legend() {
  return {{QStringLiteral("download"), QStringLiteral("green")},
          {QStringLiteral("upload"), QStringLiteral("cyan")}};
}

RunButton runButton(bool running) {
  RunButton b;
  b.enabled = !running;
  b.spinner = running;
  // While running, the symbol is left empty and spinner is set instead.
  b.symbol = running ? QString() : QStringLiteral("gauge.with.dots.needle.67percent");
  b.text = running ? QStringLiteral("testing…") : QStringLiteral("run");
  b.tooltip = QStringLiteral("Run a download/upload speed test");
  return b;
}

}  // namespace NetworkTabRules

namespace {
using namespace NetworkTabRules;

// QML hands lists and records back as JavaScript values; C++ callers pass
// them as they are.
QVariant plain(const QVariant &v) {
  return v.metaType() == QMetaType::fromType<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
}

template <typename T>
std::optional<T> optionalOf(const QVariant &value) {
  const QVariant v = plain(value);
  // The type must match exactly and no conversion is tried, so null, undefined or another type
  // give nullopt, never a default T.
  if (v.metaType() != QMetaType::fromType<T>()) return std::nullopt;
  return v.value<T>();
}

template <typename T>
QList<T> listOf(const QVariant &value) {
  const QVariant v = plain(value);
  // A list already of the right type is taken whole. Otherwise the value is read as a variant list
  // and entries of any other type are skipped, so a non-list yields an empty list.
  if (v.metaType() == QMetaType::fromType<QList<T>>()) return v.value<QList<T>>();
  QList<T> out;
  for (const QVariant &entry : v.toList())
    if (entry.metaType() == QMetaType::fromType<T>()) out.append(entry.value<T>());
  return out;
}

QVariantMap cardMap(const std::optional<IpCard> &card) {
  // An absent card gives four empty strings rather than missing keys, so each binding in the view
  // always finds its key.
  return {{"label", card ? card->label : QString()},
          {"value", card ? card->value : QString()},
          {"color", card ? card->color : QString()},
          {"symbol", card ? card->symbol : QString()}};
}
}  // namespace

QVariantList NetworkTabFormat::legend() {
  QVariantList out;
  for (const LegendEntry &e : NetworkTabRules::legend())
    out.append(QVariantMap{{"label", e.label}, {"color", e.color}});
  return out;
}

QVariantMap NetworkTabFormat::localCard(const QVariant &interfaces) {
  const auto card = NetworkTabRules::localCard(listOf<NetworkInterface>(interfaces));
  QVariantMap m = cardMap(card);
  m.insert("shown", card.has_value());
  return m;
}

QVariantMap NetworkTabFormat::publicCard(const QVariant &publicIP, bool fetching) {
  const PublicCard c = NetworkTabRules::publicCard(optionalOf<QString>(publicIP), fetching);
  QVariantMap m = cardMap(c.card);
  m.insert("hasAddress", c.card.has_value());
  m.insert("fetching", c.fetching);
  m.insert("text", c.text);
  return m;
}

double NetworkTabFormat::interfaceNameWidth(const QVariant &interfaces) {
  QFont font(Fonts::mono());
  font.setPointSizeF(Fonts::points(10.5));  // as the view sets it: 10.5 px
  font.setWeight(QFont::Medium);
  // Only the listed interfaces are measured, so a long name on the first interface, which the
  // local card shows, does not widen the column.
  const auto listed = NetworkTabRules::otherInterfaces(listOf<NetworkInterface>(interfaces));
  return NetworkTabRules::interfaceNameWidth(listed, font);
}

QVariantMap NetworkTabFormat::copyButton(const QString &text, const QString &copiedText) {
  const CopyButton b = NetworkTabRules::copyButton(text, copiedText);
  return {{"copied", b.copied},
          {"symbol", b.symbol},
          {"text", b.text},
          {"color", b.color},
          {"tooltip", b.tooltip}};
}

QVariantMap NetworkTabFormat::speedRow(bool running, const QVariant &live, const QVariant &result) {
  const auto row = NetworkTabRules::speedRow(running, optionalOf<SpeedProgress>(live),
                                             optionalOf<SpeedTestResult>(result));
  QVariantList metrics;
  // Always three entries, so the view's three metrics keep their items (and
  // their animations) whichever figures are shown.
  const QList<SpeedMetric> shown =
      row ? row->metrics
          : NetworkTabRules::speedMetrics(std::nullopt, std::nullopt, std::nullopt, SpeedPhase::done);
  // Scale and symbolOpacity come from active: an active metric gets 1.06 and 1.0, an inactive one
  // 1.0 and 0.7.
  for (const SpeedMetric &m : shown)
    metrics.append(QVariantMap{{"symbol", m.symbol},
                               {"value", m.value},
                               {"unit", m.unit},
                               {"color", m.color},
                               {"active", m.active},
                               {"scale", NetworkTabRules::metricScale(m.active)},
                               {"symbolOpacity", NetworkTabRules::metricSymbolOpacity(m.active)}});
  // Without a row the phase still reads "done"; only shown tells that case apart from a finished
  // result.
  return {{"shown", row.has_value()},
          {"phase", SpeedPhases::rawValue(row ? row->phase : SpeedPhase::done)},
          {"metrics", metrics}};
}

QVariantMap NetworkTabFormat::speedGraph(bool running, const QVariant &live, const QList<double> &download,
                                         const QList<double> &upload) {
  const SpeedGraph g =
      NetworkTabRules::speedGraph(running, optionalOf<SpeedProgress>(live), download, upload);
  // The palette is read on each call, so the colours change only when the binding is evaluated
  // again.
  const Palette &palette = currentPalette();
  QVariantList series;
  for (const GraphSeries &s : g.series)
    series.append(QVariantMap{{"values", QVariant::fromValue(s.values)}, {"color", palette.color(s.color)}});
  // When the kind is not live, g.live.color is empty and color is an invalid QColor. Series stays
  // empty unless the kind is both.
  return {{"live", g.kind == SpeedGraph::Kind::live},
          {"both", g.kind == SpeedGraph::Kind::both},
          {"values", QVariant::fromValue(g.live.values)},
          {"color", g.live.color.isEmpty() ? QColor() : palette.color(g.live.color)},
          {"series", series}};
}

QVariantMap NetworkTabFormat::runButton(bool running) {
  const RunButton b = NetworkTabRules::runButton(running);
  return {{"enabled", b.enabled},
          {"spinner", b.spinner},
          {"symbol", b.symbol},
          {"text", b.text},
          {"tooltip", b.tooltip}};
}
