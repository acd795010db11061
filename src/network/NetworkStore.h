#pragma once

#include "core/BootTimer.h"
#include "core/ObservableField.h"
#include "core/PeriodicLoop.h"
#include "core/KeyedRowsModel.h"
#include "network/NetworkInterface.h"
#include "network/SpeedRecords.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// The network tab's figures: the machine's addresses (read by the root's
// refresh pass), the public address (its own ten-minute loop) and the speed
// test with its live samples.
class NetworkStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  Q_PROPERTY(QString hostname READ hostname CONSTANT)
  // The interfaces listed under the local card (all but the first), keyed by
  // name, with the roles name and ip.
  Q_PROPERTY(KeyedRowsModel *otherInterfaces READ otherInterfaces CONSTANT)

  ORV_OPTIONAL(QString, localIP, setLocalIP);
  ORV_FIELD(QList<NetworkInterface>, networkInterfaces, setNetworkInterfaces);
  ORV_OPTIONAL(QString, publicIP, setPublicIP);
  ORV_FIELD(bool, isFetchingPublicIP, setIsFetchingPublicIP) = false;
  ORV_OPTIONAL(SpeedTestResult, speedTest, setSpeedTest);
  ORV_OPTIONAL(SpeedProgress, liveSpeed, setLiveSpeed);
  ORV_FIELD(bool, isRunningSpeedTest, setIsRunningSpeedTest) = false;
  ORV_FIELD(QList<double>, downloadSamples, setDownloadSamples);
  ORV_FIELD(QList<double>, uploadSamples, setUploadSamples);

 public:
  // The seams. Defaults reach nothing: no interface is read, no address is
  // fetched and the speed test has no service.
  struct Deps {
    std::function<QList<NetworkInterface>()> interfaces;
    // The plain-text service that answers with the caller's public address.
    QUrl publicIPURL;
    SpeedTestConfig speedTestConfig;
    BootTimer::Clock clock = BootTimer::bootNowNs;
  };

  explicit NetworkStore(Deps deps, QObject *parent = nullptr);
  ~NetworkStore() override;

  QString hostname() const { return m_hostname; }
  KeyedRowsModel *otherInterfaces() { return &m_otherInterfaces; }

  // The refresh pass's step: the interfaces, and the first one's address as
  // the LAN address.
  void readInterfaces();

  // start(): the public address loop (600 s). stop(): ends it.
  void start();
  void stop();

  // One fetch of the public address at a time; a failure keeps the last one.
  QCoro::Task<> fetchPublicIP();
  // One speed test at a time: live progress, samples, then the result.
  QCoro::Task<> runSpeedTest();
  Q_INVOKABLE void startSpeedTest() { runSpeedTest(); }

 private:
  Deps m_deps;
  QString m_hostname;
  KeyedRowsModel m_otherInterfaces{{"name", "ip"}};
  PeriodicLoop *m_publicIPTask = nullptr;
  // Made on the first fetch; each request holds it too, so a reply in flight
  // outlives the store without a dangling manager.
  std::shared_ptr<QNetworkAccessManager> m_net;
};
