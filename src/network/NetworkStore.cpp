#include "network/NetworkStore.h"

#include "network/NetworkTabRules.h"
#include "network/SpeedTest.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSysInfo>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {
// Without progress for this long a fetch gives up, so a stalled service cannot
// hold the busy flag (and with it every later fetch) forever.
constexpr int kPublicIPTimeoutMs = 60'000;
constexpr qint64 kPublicIPPauseMs = 600'000;
// Far more than any address; a larger answer is not one and is cut off.
constexpr qint64 kMaxAddressBytes = 1024;

// The address in the service's answer: a 2xx answer whose body, trimmed, is
// one IPv4 or IPv6 address. Anything else (an error page with its status, a
// captive portal's page, garbage) is no address and must not be shown as one.
std::optional<QString> addressIn(QNetworkReply *reply) {
  if (reply->error() != QNetworkReply::NoError) return std::nullopt;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status < 200 || status >= 300) return std::nullopt;
  const QString text = QString::fromUtf8(reply->read(kMaxAddressBytes)).trimmed();
  if (text.isEmpty()) return std::nullopt;
  for (const QChar c : text)
    if (!(c.isDigit() || c == u'.' || c == u':' || (c.toLower() >= u'a' && c.toLower() <= u'f')))
      return std::nullopt;
  QHostAddress address;
  if (!address.setAddress(text)) return std::nullopt;
  // Only the full dotted form of IPv4 (Qt would also take "1.2.3").
  if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() != text) return std::nullopt;
  return text;
}
}  // namespace

NetworkStore::NetworkStore(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)), m_hostname(QSysInfo::machineHostName()) {
  connect(this, &NetworkStore::networkInterfacesChanged, this, [this] {
    QList<KeyedRowsModel::Row> rows;
    for (const NetworkInterface &i : NetworkTabRules::otherInterfaces(m_networkInterfaces))
      rows.append({i.name, {i.name, i.ip}});
    m_otherInterfaces.setRows(rows);
  });
}

NetworkStore::~NetworkStore() { stop(); }

void NetworkStore::readInterfaces() {
  if (!m_deps.interfaces) return;
  setNetworkInterfaces(m_deps.interfaces());
  setLocalIP(m_networkInterfaces.isEmpty() ? std::nullopt
                                           : std::optional<QString>(m_networkInterfaces.first().ip));
}

void NetworkStore::start() {
  if (!m_publicIPTask)
    m_publicIPTask = PeriodicLoop::started([this] { return fetchPublicIP(); }, [] { return kPublicIPPauseMs; },
                                           this, m_deps.clock);
}

void NetworkStore::stop() { PeriodicLoop::end(m_publicIPTask); }

QCoro::Task<> NetworkStore::fetchPublicIP() {
  if (m_isFetchingPublicIP || m_deps.publicIPURL.isEmpty()) co_return;
  setIsFetchingPublicIP(true);
  QPointer<NetworkStore> self(this);

  if (!m_net) m_net = std::make_shared<QNetworkAccessManager>();
  const std::shared_ptr<QNetworkAccessManager> net = m_net;
  QNetworkRequest request(m_deps.publicIPURL);
  request.setTransferTimeout(kPublicIPTimeoutMs);
  std::unique_ptr<QNetworkReply> reply(net->get(request));
  QNetworkReply *r = reply.get();
  QObject::connect(r, &QNetworkReply::downloadProgress, r, [r](qint64 received, qint64) {
    if (received > kMaxAddressBytes) r->abort();
  });
  co_await r;

  if (!self) co_return;
  // A failure changes nothing: the last address stays.
  if (const std::optional<QString> address = addressIn(r)) setPublicIP(address);
  setIsFetchingPublicIP(false);
}

QCoro::Task<> NetworkStore::runSpeedTest() {
  if (m_isRunningSpeedTest) co_return;
  setIsRunningSpeedTest(true);
  setLiveSpeed(SpeedProgress{});
  setDownloadSamples({});
  setUploadSamples({});
  QPointer<NetworkStore> self(this);

  // The stream goes before the test it reads from; leaving early drops both,
  // which aborts the transfer in flight.
  SpeedTest test(m_deps.speedTestConfig);
  QCoro::AsyncGenerator<SpeedProgress> progress = test.stream();
  for (auto it = co_await progress.begin(); it != progress.end(); co_await ++it) {
    if (!self) co_return;
    const SpeedProgress &value = *it;
    setLiveSpeed(value);
    // Samples only of the phase that is running: the forced value that opens
    // the upload still carries the last download rate.
    if (value.phase == SpeedPhase::download && value.downloadMbps)
      setDownloadSamples(m_downloadSamples + QList<double>{*value.downloadMbps});
    else if (value.phase == SpeedPhase::upload && value.uploadMbps)
      setUploadSamples(m_uploadSamples + QList<double>{*value.uploadMbps});
  }
  if (!self) co_return;
  if (m_liveSpeed) setSpeedTest(SpeedTestResult::from(*m_liveSpeed));
  setIsRunningSpeedTest(false);
}
