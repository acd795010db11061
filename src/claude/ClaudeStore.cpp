#include "claude/ClaudeStore.h"

#include "core/CopyOf.h"
#include "core/Executors.h"

#include "claude/ClaudeUsageAPI.h"

#include <QPointer>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

namespace {

constexpr qint64 kLocalUsagePauseMs = 600'000;
constexpr qint64 kAccountUsagePauseMs = 60'000;
// A token this close to its expiry is read again before it is sent.
constexpr qint64 kTokenMarginMs = 120'000;
// Server readings this low say too little to scale the local sums by.
constexpr double kMinCalibrationPct = 2.0;

const QString kNoLogin = QStringLiteral("No encontré tu login de Claude Code.");
const QString kTokenExpired = QStringLiteral("Token de Claude expirado — usá Claude Code una vez.");
const QString kRateLimited = QStringLiteral("Rate limit — reintentando…");
const QString kCannotRead = QStringLiteral("No pude leer el uso real.");

std::optional<double> impliedLimit(std::optional<double> current,
                                   const std::optional<ClaudeLimitWindow> &window,
                                   const ClaudeUsageWindow &local) {
  if (current || !window || window->usedPercentage <= kMinCalibrationPct) return current;
  // With nothing counted locally the ratio says nothing; a limit of 0 would
  // switch the estimate off for the rest of the process.
  if (local.limitTokens() <= 0) return current;
  return double(local.limitTokens()) / (window->usedPercentage / 100.0);
}

std::optional<double> percentOf(const std::optional<double> &implied,
                                const std::optional<ClaudeLocalUsage> &usage,
                                ClaudeUsageWindow ClaudeLocalUsage::*window) {
  if (!implied || *implied <= 0 || !usage) return std::nullopt;
  return double(((*usage).*window).limitTokens()) / *implied * 100.0;
}

}  // namespace

ClaudeUsageAPI *ClaudeStore::claudeClient() {
  if (!m_claudeApi) m_claudeApi = new ClaudeUsageAPI(m_deps.claudeApi, m_deps.wallClock, this);
  return m_claudeApi;
}

ClaudeStore::ClaudeStore(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

ClaudeStore::~ClaudeStore() { stop(); }

void ClaudeStore::start() {
  if (!m_claudeTask)
    m_claudeTask = PeriodicLoop::started([this] { return claudeUsagePass(); }, [] { return kLocalUsagePauseMs; },
                                         this, m_deps.clock);
  if (!m_realClaudeTask)
    m_realClaudeTask = PeriodicLoop::started([this] { return pollRealUsage(); },
                                             [] { return kAccountUsagePauseMs; }, this, m_deps.clock);
}

void ClaudeStore::stop() {
  PeriodicLoop::end(m_claudeTask);
  PeriodicLoop::end(m_realClaudeTask);
}

QCoro::Task<> ClaudeStore::claudeUsagePass() {
  QPointer<ClaudeStore> self(this);
  const ClaudeLocalUsage usage = co_await m_claudeReader.load();
  if (!self) co_return;
  setClaudeUsage(usage);
  calibrateLocalLimits();
}

QCoro::Task<std::optional<QString>> ClaudeStore::freshToken(bool forceReread) {
  if (!forceReread && m_claudeToken && m_claudeTokenExpiry &&
      m_deps.wallClock().msecsTo(*m_claudeTokenExpiry) > kTokenMarginMs)
    co_return copyOf(m_claudeToken);

  std::optional<ClaudeCreds> creds;
  if (m_deps.claudeCredentials) {
    QPointer<ClaudeStore> self(this);
    // The Secret Service and the file system may block: read on a worker.
    creds = co_await QtConcurrent::run(&Executors::io(), m_deps.claudeCredentials);
    if (!self) co_return std::nullopt;
  }
  m_claudeToken = creds ? std::optional<QString>(creds->accessToken) : std::nullopt;
  setClaudeTokenExpiry(creds ? creds->expiresAt : std::nullopt);
  co_return copyOf(m_claudeToken);
}

QCoro::Task<> ClaudeStore::pollRealUsage() {
  // Timer, wake and button all land here; one poll at a time, no queue.
  if (m_isRefreshingClaude) co_return;
  setIsRefreshingClaude(true);
  QPointer<ClaudeStore> self(this);

  const std::optional<QString> token = co_await freshToken(false);
  if (!self) co_return;
  if (!token) {
    setClaudeError(kNoLogin);
    setIsRefreshingClaude(false);
    co_return;
  }

  ClaudeFetchResult result = co_await claudeClient()->fetch(*token);
  if (!self) co_return;

  using Kind = ClaudeUsageError::Kind;
  if (result.error && result.error->kind == Kind::unauthorized) {
    // The stored login may have been refreshed by Claude Code since we read
    // it: read it again, whatever the cached expiry says, and try once more.
    const std::optional<QString> second = co_await freshToken(true);
    if (!self) co_return;
    if (!second) {
      setClaudeError(kTokenExpired);
    } else {
      result = co_await claudeClient()->fetch(*second);
      if (!self) co_return;
      if (result.error) setClaudeError(kTokenExpired);
    }
  } else if (result.error && result.error->kind == Kind::rateLimited) {
    // With a reading on screen, it and its status stay as they are.
    if (!m_claudeReal) setClaudeError(kRateLimited);
  } else if (result.error) {
    if (!m_claudeReal) setClaudeError(kCannotRead);
  }

  if (result.usage) {
    setClaudeReal(result.usage);
    setClaudeError(std::nullopt);
    calibrateLocalLimits();
  }
  setIsRefreshingClaude(false);
}

void ClaudeStore::calibrateLocalLimits() {
  if (!m_claudeUsage || !m_claudeReal) return;
  setImplied5h(impliedLimit(m_implied5h, m_claudeReal->fiveHour, m_claudeUsage->last5h));
  setImplied7d(impliedLimit(m_implied7d, m_claudeReal->sevenDay, m_claudeUsage->last7d));
}

std::optional<double> ClaudeStore::localPct5h() const {
  return percentOf(m_implied5h, m_claudeUsage, &ClaudeLocalUsage::last5h);
}

std::optional<double> ClaudeStore::localPct7d() const {
  return percentOf(m_implied7d, m_claudeUsage, &ClaudeLocalUsage::last7d);
}
