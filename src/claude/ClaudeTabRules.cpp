/*
 * Turns the store's usage fields into the tab's texts, colours and lists. The free functions in
 * ClaudeTabRules are pure: they are given a reading, the local sums, percentages and "now", and
 * they hold no state. ClaudeTabModel::update calls them whenever one of six store signals fires,
 * packs the gauges and local cards into QVariantMaps, and stores each result in its own field. A
 * field's change signal is emitted only when the new value differs from the cached one, so QML
 * sees just the parts that actually changed.
 */
#include "claude/ClaudeTabRules.h"

#include "claude/ClaudeTime.h"
#include "claude/TokenFormat.h"
#include "claude/ClaudeStore.h"

#include <algorithm>
#include <cmath>

namespace ClaudeTabRules {

// Each bound is inclusive, so exactly 85 is red. A NaN fails every comparison and comes out green.
QString thresholdColor(double pct) {
  if (pct >= 85) return "red";
  if (pct >= 60) return "orange";
  if (pct >= 40) return "amber";
  return "green";
}

QString percentText(double pct) {
  // Rounded as a double and printed without decimals: no integer conversion
  // to overflow on an absurd figure, and + 0.0 turns -0 into 0.
  return QString::number(std::round(pct) + 0.0, 'f', 0) + u'%';
}

// With fewer than one segment no bar is drawn at all.
int Gauge::filled() const {
  if (segments <= 0) return 0;
  // For example, 50 % of 28 segments gives 14, and 1.7 % gives round(0.476), which is 0.
  const double lit = std::round(pct / 100.0 * segments);
  // Clamped before the conversion, so 1e300 % or a NaN cannot overflow it.
  if (!(lit > 0)) return 0;
  return lit >= segments ? segments : int(lit);
}

QString Gauge::resetText(const QDateTime &now) const {
  if (!resetsAt) return {};
  return QStringLiteral("↻ resets in ") + ClaudeTime::resetIn(*resetsAt, now);
}

// Each entry points at a window of the reading, so the titles always follow this fixed order.
// Windows that are absent are skipped without leaving a gap.
QList<Gauge> gauges(const std::optional<ClaudeRealUsage> &reading) {
  QList<Gauge> out;
  if (!showsGauges(reading)) return out;
  const std::pair<const std::optional<ClaudeLimitWindow> *, const char *> windows[] = {
      {&reading->fiveHour, "5-hour window"},
      {&reading->sevenDay, "weekly (7 days)"},
      {&reading->sevenDayOpus, "weekly · opus"},
      {&reading->sevenDaySonnet, "weekly · sonnet"},
  };
  for (const auto &[window, title] : windows) {
    if (!*window) continue;
    Gauge g;
    g.title = QString::fromUtf8(title);
    g.pct = (*window)->usedPercentage;
    g.resetsAt = (*window)->resetsAt;
    out.append(g);
  }
  return out;
}

bool showsGauges(const std::optional<ClaudeRealUsage> &reading) { return reading && reading->hasData(); }

QString updatedText(const std::optional<ClaudeRealUsage> &reading, const QDateTime &now) {
  return showsGauges(reading) ? ClaudeTime::ago(reading->updatedAt, now) : QString();
}

// A running poll takes precedence over any stored error. Without a poll or an error, the card
// shows the prompt to connect an account.
WaitingCard waitingCard(bool refreshing, const std::optional<QString> &error) {
  if (refreshing) return {true, QStringLiteral("Reading your usage…")};
  return {false, error.value_or(QStringLiteral("Connect your Claude account."))};
}

QString refreshLabel(bool refreshing) { return refreshing ? QStringLiteral("…") : QStringLiteral("refresh"); }

QString refreshTooltip() { return QStringLiteral("Refresh usage now"); }

LocalCard localCard(const QString &title, const ClaudeUsageWindow &window, std::optional<double> pct,
                    const QString &accent) {
  LocalCard c;
  c.title = title;
  c.accent = accent;
  // Without a calibrated percentage the percent text and its colour stay empty, and only the token
  // sums are shown.
  if (pct) {
    c.percentText = u'~' + percentText(*pct);
    c.percentColor = thresholdColor(*pct);
  }
  c.tokens = TokenFormat::shortForm(window.limitTokens());
  c.detail = QString::number(window.messageCount) + QStringLiteral(" msgs · ") +
             TokenFormat::shortForm(window.cacheReadTokens) + QStringLiteral(" cache");
  return c;
}

QList<LocalCard> localCards(const ClaudeLocalUsage &usage, std::optional<double> pct5h,
                            std::optional<double> pct7d) {
  return {localCard(QStringLiteral("last 5h"), usage.last5h, pct5h, QStringLiteral("orange")),
          localCard(QStringLiteral("last 7 days"), usage.last7d, pct7d, QStringLiteral("purple"))};
}

}  // namespace ClaudeTabRules

namespace {
// Returns whether the field actually changed. update uses this result to decide whether to emit
// the field's change signal.
template <typename T>
bool assign(T &field, const T &value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

// Running update with no store fills the defaults, so QML gets "Connect your Claude account." and
// "refresh" before any model is set.
ClaudeTabModel::ClaudeTabModel(QObject *parent) : QObject(parent) { update(); }

void ClaudeTabModel::setModel(ClaudeStore *model) {
  if (m_model == model) return;
  // Cuts every connection from the previous store to this object, so a store that has been swapped
  // out can no longer trigger update.
  if (m_model) disconnect(m_model, nullptr, this, nullptr);
  m_model = model;
  if (model) {
    for (auto signal : {&ClaudeStore::claudeRealChanged, &ClaudeStore::claudeErrorChanged,
                        &ClaudeStore::isRefreshingClaudeChanged, &ClaudeStore::claudeUsageChanged,
                        &ClaudeStore::implied5hChanged, &ClaudeStore::implied7dChanged})
      connect(model, signal, this, &ClaudeTabModel::update);
  }
  Q_EMIT modelChanged();
  update();
}

void ClaudeTabModel::update() {
  // Each input falls back to empty or false when no store is set, and the rules then produce the
  // defaults for the waiting state.
  const std::optional<ClaudeRealUsage> real = m_model ? m_model->claudeReal() : std::nullopt;
  const QDateTime at = m_model ? m_model->now() : QDateTime();
  const bool refreshing = m_model && m_model->isRefreshingClaude();
  const ClaudeTabRules::WaitingCard waiting = ClaudeTabRules::waitingCard(refreshing, m_model ? m_model->claudeError() : std::nullopt);

  QVariantList gaugeList;
  for (const ClaudeTabRules::Gauge &g : ClaudeTabRules::gauges(real))
    gaugeList.append(QVariantMap{{"title", g.title},
                                 {"percentText", ClaudeTabRules::percentText(g.pct)},
                                 {"color", g.color()},
                                 {"filled", g.filled()},
                                 {"segments", g.segments},
                                 {"estimate", g.estimate},
                                 {"resetText", g.resetText(at)}});
  // The local cards are built only once a transcript pass has produced sums; until then the list
  // stays empty and hasLocal is false.
  const bool hasLocal = m_model && m_model->claudeUsage();
  QVariantList cards;
  if (hasLocal)
    for (const ClaudeTabRules::LocalCard &c : ClaudeTabRules::localCards(*m_model->claudeUsage(), m_model->localPct5h(), m_model->localPct7d()))
      cards.append(QVariantMap{{"title", c.title},
                               {"accent", c.accent},
                               {"percentText", c.percentText},
                               {"percentColor", c.percentColor},
                               {"tokens", c.tokens},
                               {"detail", c.detail}});

  if (assign(m_updatedText, m_model ? ClaudeTabRules::updatedText(real, at) : QString())) Q_EMIT updatedTextChanged();
  if (assign(m_showsGauges, bool(m_model) && ClaudeTabRules::showsGauges(real))) Q_EMIT showsGaugesChanged();
  if (assign(m_gauges, gaugeList)) Q_EMIT gaugesChanged();
  if (assign(m_waitingBusy, waiting.busy)) Q_EMIT waitingBusyChanged();
  if (assign(m_waitingText, waiting.text)) Q_EMIT waitingTextChanged();
  if (assign(m_refreshing, refreshing)) Q_EMIT refreshingChanged();
  if (assign(m_refreshLabel, ClaudeTabRules::refreshLabel(refreshing))) Q_EMIT refreshLabelChanged();
  if (assign(m_hasLocal, hasLocal)) Q_EMIT hasLocalChanged();
  if (assign(m_localCards, cards)) Q_EMIT localCardsChanged();
}

// A second click while a poll is running returns at once, because pollRealUsage checks the
// refreshing flag before doing anything.
void ClaudeTabModel::refresh() {
  if (m_model) m_model->pollRealUsage();
}
