/*
 * Builds each servers-tab row as a flat QVariant list, one value per name in kRoles, and hands the
 * rows to KeyedRowsModel keyed on the server's id. values() derives a row from one ServerRowInput
 * through ServerRowRules. setInputs() reuses the previous values of a row whose whole input
 * compares equal, and calls values() only for new or changed inputs.
 */
#include "servers/ServerRowsModel.h"

#include "servers/ServerRowRules.h"

namespace {
// The roles, in the order `values` fills them.
const QList<QByteArray> kRoles{
    "server",      "pid",           "port",        "portText",    "kindLabel",    "tint",
    "logoPath",    "symbol",        "conflicting", "folder",      "uptime",       "cpuText",
    "cpuColor",    "memText",       "memColor",    "graphColor",  "detailText",   "lanChip",
    "lanTooltip",  "processLine",   "addressLine", "cwd",         "isWeb",        "openTooltip",
    "killTooltip", "tunnelURL",     "launching",   "tunnelChip",   "tunnelShown", "tunnelButton", "copiedTunnelButton",
    "qrUrl",       "qrCaption",     "installLink", "cpuSamples",
};

// shown is left out here because it has its own tunnelShown role.
QVariantMap buttonMap(const ServerRowRules::TunnelButton &b) {
  return {{"symbol", b.symbol}, {"tint", b.tint}, {"tooltip", b.tooltip}, {"stops", b.stops}};
}
}  // namespace

ServerRowsModel::ServerRowsModel(QObject *parent) : KeyedRowsModel(kRoles, parent) {}

QList<QVariant> ServerRowsModel::values(const ServerRowInput &in) {
  using namespace ServerRowRules;
  const DevServer &s = in.server;
  const bool hasTunnel = in.tunnelURL.has_value();
  // The row shows the second look for 1.6 s after its tunnel came up (the
  // view owns that tick).
  const TunnelButton tb = tunnelButton(s, in.ngrokInstalled, in.launching, hasTunnel, false);
  // Built with justCopied set, so the view can switch looks without new inputs.
  const TunnelButton copied = tunnelButton(s, in.ngrokInstalled, in.launching, hasTunnel, true);
  const auto qr = qrChoice(s, in.tunnelURL, in.lanURL);
  // These must match kRoles position by position: a role added to one list and not the other fails
  // the assert below, and a misplaced value is read under the wrong role.
  QList<QVariant> v{
      QVariant::fromValue(s),
      s.pid,
      s.port,
      QStringLiteral(":") + QString::number(s.port),
      QString(u'[' + ServerKinds::label(s.kind).toLower() + u']'),
      ServerKinds::tint(s.kind),
      logoFor(s.kind).value_or(QString()),
      ServerKinds::symbol(s.kind),
      in.conflicting,
      showsFolder(s) ? s.projectFolder().value_or(QString()) : QString(),
      s.uptime.value_or(QString()),
      s.cpuPercent ? cpuText(*s.cpuPercent) : QString(),
      cpuColor(s.cpuPercent),
      s.memLabel().value_or(QString()),
      memColor(s.memMB),
      graphColor(s.cpuPercent),
      detailText(s),
      listensEverywhere(s.address),
      QStringLiteral("Exposed on network (%1)").arg(s.address),
      s.command + QStringLiteral(" · PID ") + QString::number(s.pid),
      addressLine(s),
      s.cwd.value_or(QString()),
      isWebKind(s.kind),
      openTooltip(s),
      killTooltip(s),
      in.tunnelURL.value_or(QString()),
      in.launching,
      !in.launching && hasTunnel,  // the green "ngrok" chip; the spinner takes its place
      tb.shown,
      buttonMap(tb),
      buttonMap(copied),
      qr ? qr->url : QString(),
      qr ? qr->caption : QString(),
      showsInstallLink(s, hasTunnel, in.ngrokInstalled),
      QVariant::fromValue(in.cpuSamples),
  };
  // This checks the pairing only in debug builds.
  Q_ASSERT(v.size() == kRoles.size());
  return v;
}

void ServerRowsModel::setInputs(const QList<ServerRowInput> &inputs) {
  // Built only from this call's inputs, so servers that left the list drop out of the cache when
  // it replaces m_cache.
  QHash<QString, std::pair<ServerRowInput, QList<QVariant>>> cache;
  cache.reserve(inputs.size());
  QList<Row> rows;
  rows.reserve(inputs.size());
  for (const ServerRowInput &in : inputs) {
    const QString key = in.server.id();
    auto known = m_cache.constFind(key);
    // Equality covers every field, cpuSamples included, so a row whose history gained a sample is
    // recomputed.
    QList<QVariant> v = known != m_cache.cend() && known->first == in ? known->second : values(in);
    cache.insert(key, {in, v});
    rows.append({key, std::move(v)});
  }
  m_cache = std::move(cache);
  setRows(rows);
}
