#pragma once

#include "servers/DevServer.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What a row of the servers tab shows, decided from its server and a few
// flags. Colours are palette field names.
namespace ServerRowRules {
bool isWebKind(ServerKind kind);
// The brand mark of a kind (its raw value is the mark's id); absent for
// `other`, which draws its fallback symbol.
std::optional<QString> logoFor(ServerKind kind);
bool showsFolder(const DevServer &s);
// Tooltip of a folded row: "Vite · node", "PID 42", the folder.
QString detailText(const DevServer &s);
QString cpuColor(std::optional<double> cpu);      // red from 80, orange from 40, else comment
QString memColor(std::optional<double> memMB);    // red from 1500, orange from 700, else comment
QString graphColor(std::optional<double> cpu);    // red from 80, orange from 40, else green
QString cpuText(double cpu);                      // "12%"
bool listensEverywhere(const QString &address);   // "*", "0.0.0.0", "::"
QString addressLine(const DevServer &s);          // "0.0.0.0:3000" or "127.0.0.1:3000"
QString openTooltip(const DevServer &s);
QString killTooltip(const DevServer &s);

struct TunnelButton {
  bool shown = false;
  QString symbol, tint, tooltip;
  bool stops = false;  // the click stops the tunnel (else it exposes the port)
  bool operator==(const TunnelButton &) const = default;
};
TunnelButton tunnelButton(const DevServer &s, bool ngrokInstalled, bool launching, bool hasTunnel,
                          bool justCopied);

// The QR area: the tunnel's URL with its caption, else the LAN URL of a web
// server, else nothing.
struct QRChoice {
  QString url;
  QString caption;
  bool operator==(const QRChoice &) const = default;
};
std::optional<QRChoice> qrChoice(const DevServer &s, const std::optional<QString> &tunnelURL,
                                 const std::optional<QString> &lanURL);
bool showsInstallLink(const DevServer &s, bool hasTunnel, bool ngrokInstalled);

// The list: the header title, the toggle's text and tooltip, the empty line.
QString headerTitle(bool showAll);
QString toggleText(bool showAll);
QString toggleTooltip(bool showAll, int allCount);
QString emptyText(bool showAll);
// Height of the list area: the rows, or a 306-high scroll area from seven rows.
double listHeight(int rows, double rowHeight = 48, double rowSpacing = 3, int maxRows = 6);
bool listScrolls(int rows, int maxRows = 6);
}  // namespace ServerRowRules

// The list's texts for QML; a row's own values are roles of ServerRowsModel.
class ServerRowFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The ngrok download page behind the install link, and its tooltip (the address without the scheme).
  Q_PROPERTY(QString ngrokDownloadUrl READ ngrokDownloadUrl CONSTANT)
  Q_PROPERTY(QString ngrokDownloadLabel READ ngrokDownloadLabel CONSTANT)
 public:
  static QString ngrokDownloadUrl() { return QStringLiteral("https://ngrok.com/download"); }
  static QString ngrokDownloadLabel() { return QStringLiteral("ngrok.com/download"); }
  Q_INVOKABLE static QString headerTitle(bool showAll) { return ServerRowRules::headerTitle(showAll); }
  Q_INVOKABLE static QString toggleText(bool showAll) { return ServerRowRules::toggleText(showAll); }
  Q_INVOKABLE static QString toggleTooltip(bool showAll, int allCount) {
    return ServerRowRules::toggleTooltip(showAll, allCount);
  }
  Q_INVOKABLE static QString emptyText(bool showAll) { return ServerRowRules::emptyText(showAll); }
  Q_INVOKABLE static double listHeight(int rows) { return ServerRowRules::listHeight(rows); }
  Q_INVOKABLE static bool listScrolls(int rows) { return ServerRowRules::listScrolls(rows); }
};
