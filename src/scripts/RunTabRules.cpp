/*
 * Pure functions behind the run tab: they filter and label projects, build a script's command
 * words and pick chip colours. cardValues packs one project into the values of the roles that
 * roleNames lists, in the same order. RunTabFormat only forwards to these, turning a ChipStyle
 * into a map that QML reads by key.
 */
#include "scripts/RunTabRules.h"

#include <QVariantList>

namespace {
// The colour is taken by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}
}  // namespace

QList<NodeProject> RunTabRules::filtered(const QList<NodeProject> &projects, const QString &filter) {
  if (filter.isEmpty()) return projects;
  QList<NodeProject> kept;
  for (const NodeProject &p : projects)
    if (p.folderName().contains(filter, Qt::CaseInsensitive) || p.parentName().contains(filter, Qt::CaseInsensitive))
      kept.append(p);
  return kept;
}

bool RunTabRules::searchVisible(int projectCount, const QString &filter) {
  return projectCount >= 5 || !filter.isEmpty();
}

QString RunTabRules::emptyText() { return QStringLiteral("No scripts \u2014 add project folders in \u2699\uFE0E"); }

QString RunTabRules::noMatchText(const QString &filter) {
  return QStringLiteral("No projects match \u201C") + filter + QStringLiteral("\u201D.");
}

QString RunTabRules::parentLabel(const NodeProject &project) {
  const QString parent = project.parentName();
  // A project at /p/api/web gets "api/"; one directly below the root has no parent and gets an
  // empty label.
  return parent.isEmpty() || parent == u'/' ? QString() : parent + u'/';
}

QString RunTabRules::managerLabel(PackageManager manager) {
  return u'[' + PackageManagers::text(manager) + u']';
}

bool RunTabRules::highlighted(const QString &scriptName) {
  return scriptName == QLatin1String("dev") || scriptName == QLatin1String("start");
}

QString RunTabRules::tooltip(const PackageScript &script) { return script.name + QStringLiteral(": ") + script.command; }

QString RunTabRules::dotColor(bool active) { return active ? QStringLiteral("green") : QStringLiteral("comment"); }

double RunTabRules::dotOpacity(bool active) { return active ? 1.0 : 0.5; }

QStringList RunTabRules::command(PackageManager manager, const QString &scriptName) {
  QStringList words{PackageManagers::text(manager), QStringLiteral("run")};
  // Under npm a script named "-x" gives npm run -- -x, while "dev" gives npm run dev.
  if (scriptName.startsWith(u'-')) words.append(QStringLiteral("--"));
  words.append(scriptName);
  return words;
}

RunTabRules::ChipStyle RunTabRules::chipStyle(bool highlighted, bool hovered, const QColor &fg, const QColor &dim,
                                              const QColor &accent) {
  // Hovered and highlighted inverts the chip: a fixed dark text on an almost opaque accent fill.
  if (highlighted && hovered)
    return {QColor::fromRgb(22, 22, 30), withAlpha(accent, 0.9), withAlpha(accent, 0.4)};
  // A highlighted chip at rest shows accent text on a faint accent fill.
  if (highlighted) return {accent, withAlpha(accent, 0.14), withAlpha(accent, 0.4)};
  if (hovered) return {fg, withAlpha(fg, 0.16), withAlpha(fg, 0.12)};
  // A plain chip at rest uses the dim text colour, with the faintest foreground fill.
  return {dim, withAlpha(fg, 0.06), withAlpha(fg, 0.12)};
}

QList<QByteArray> RunTabRules::roleNames() {
  return {"path", "parentLabel", "folderName", "managerLabel", "dotColor", "dotOpacity", "scripts"};
}

QList<QVariant> RunTabRules::cardValues(const NodeProject &project) {
  QVariantList scripts;
  // Each script becomes a map of name, highlighted and tooltip, so QML reads a chip's fields by
  // key.
  for (const PackageScript &s : project.scripts)
    scripts.append(QVariantMap{{QStringLiteral("name"), s.name},
                               {QStringLiteral("highlighted"), highlighted(s.name)},
                               {QStringLiteral("tooltip"), tooltip(s)}});
  // The values must follow roleNames() one for one; otherwise a model pairing them by index puts
  // each value under the wrong role.
  return {project.path,
          parentLabel(project),
          project.folderName(),
          managerLabel(project.manager),
          dotColor(project.isActive),
          dotOpacity(project.isActive),
          scripts};
}

QVariantMap RunTabFormat::chipStyle(bool highlighted, bool hovered, const QColor &fg, const QColor &dim,
                                    const QColor &accent) {
  // The map's keys are ChipStyle's three fields under the same names.
  const RunTabRules::ChipStyle s = RunTabRules::chipStyle(highlighted, hovered, fg, dim, accent);
  return {{QStringLiteral("text"), s.text}, {QStringLiteral("fill"), s.fill}, {QStringLiteral("border"), s.border}};
}
