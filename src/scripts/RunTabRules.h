#pragma once

#include "scripts/NodeProject.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the run tab shows and runs, decided from the projects and the filter.
// Colours are palette field names or colours computed from the palette's.
namespace RunTabRules {
// The projects whose folder name or parent folder's name contains the
// filter, case-insensitively, in their order; all of them for an empty filter.
QList<NodeProject> filtered(const QList<NodeProject> &projects, const QString &filter);
// From five projects on, or while a filter is typed (so it does not vanish under the cursor).
bool searchVisible(int projectCount, const QString &filter);
QString emptyText();                         // no projects at all
QString noMatchText(const QString &filter);  // No projects match “xyz”.
QString parentLabel(const NodeProject &project);  // "api/", or empty without a parent
QString managerLabel(PackageManager manager);     // "[pnpm]"
bool highlighted(const QString &scriptName);      // dev and start
QString tooltip(const PackageScript &script);     // "dev: vite"
QString dotColor(bool active);                    // green when active, else comment
double dotOpacity(bool active);
// The words that run a script: the manager, "run", the name. A name that
// begins with "-" comes after "--", so the manager never reads it as an option.
QStringList command(PackageManager manager, const QString &scriptName);

// A chip's text, fill and border for its state.
struct ChipStyle {
  QColor text, fill, border;
  bool operator==(const ChipStyle &) const = default;
};
ChipStyle chipStyle(bool highlighted, bool hovered, const QColor &fg, const QColor &dim, const QColor &accent);

// The roles of a card, in the order of roleNames().
QList<QByteArray> roleNames();
QList<QVariant> cardValues(const NodeProject &project);
}  // namespace RunTabRules

// The tab's texts and chip colours for QML.
class RunTabFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
 public:
  static QString emptyText() { return RunTabRules::emptyText(); }
  Q_INVOKABLE static QString noMatchText(const QString &filter) { return RunTabRules::noMatchText(filter); }
  // {text, fill, border}
  Q_INVOKABLE static QVariantMap chipStyle(bool highlighted, bool hovered, const QColor &fg, const QColor &dim,
                                           const QColor &accent);
};
