#pragma once

#include "core/KeyedRowsModel.h"
#include "servers/DevServer.h"

#include <QHash>
#include <QList>
#include <optional>

// Everything one row of the servers tab is drawn from: the record and what
// the other stores say about its port and process.
struct ServerRowInput {
  DevServer server;
  bool conflicting = false;
  std::optional<QString> lanURL;
  std::optional<QString> tunnelURL;
  bool ngrokInstalled = false;
  bool launching = false;  // a tunnel for this port is starting
  QList<double> cpuSamples;
  bool operator==(const ServerRowInput &) const = default;
};

// The servers tab's rows, keyed on the server's identity ("pid-port"), with
// one role per value a row shows: the record's fields and every text, colour
// and flag ServerRowRules decides. A row whose inputs did not change is not
// recomputed; one whose inputs did reports only the roles that moved.
class ServerRowsModel : public KeyedRowsModel {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  explicit ServerRowsModel(QObject *parent = nullptr);

  void setInputs(const QList<ServerRowInput> &inputs);
  // The values of one row, in the order of the role names.
  static QList<QVariant> values(const ServerRowInput &input);

 private:
  QHash<QString, std::pair<ServerRowInput, QList<QVariant>>> m_cache;
};
