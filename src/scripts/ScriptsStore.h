#pragma once

#include "core/KeyedRowsModel.h"
#include "core/ObservableField.h"
#include "scripts/NodeProject.h"
#include "scripts/ScriptScanner.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

// The run tab's data: the projects of the project folders with their
// scripts, the filter, the cards the tab draws, and the action that runs a
// script in the user's terminal. The root's git-and-projects loop calls
// refreshProjects().
class ScriptsStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  // The filtered projects as cards, keyed by path.
  Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
  Q_PROPERTY(int projectCount READ projectCount NOTIFY nodeProjectsChanged)
  Q_PROPERTY(bool searchVisible READ searchVisible NOTIFY searchVisibleChanged)

  ORV_FIELD(QList<NodeProject>, nodeProjects, setNodeProjects);
  ORV_FIELD(QString, runFilter, setRunFilterField);

 public:
  // The seams. Defaults touch nothing: no folder is read and nothing runs.
  struct Deps {
    // The configured project folders (a setting), read at each refresh.
    std::function<QStringList()> projectFolders = [] { return QStringList(); };
    // What a leading ~ stands for.
    QString home;
    // Runs the words in a folder in the user's terminal.
    std::function<void(const QStringList &command, const QString &directory)> runInTerminal;
  };
  // From the root: the working folders of the running dev servers.
  struct Links {
    std::function<QStringList()> serverCwds = [] { return QStringList(); };
  };

  explicit ScriptsStore(Deps deps, QObject *parent = nullptr);
  void setLinks(Links links) { m_links = std::move(links); }

  KeyedRowsModel *rows() { return &m_rows; }
  int projectCount() const { return int(m_nodeProjects.size()); }
  bool searchVisible() const { return m_searchVisible; }

  // One scan of the folders off the main thread; the result replaces the
  // list when it differs.
  QCoro::Task<> refreshProjects();

  Q_INVOKABLE void setRunFilter(const QString &filter) { setRunFilterField(filter); }
  // Runs the project's script through its manager, in its folder.
  Q_INVOKABLE void runScript(const QString &projectPath, const QString &scriptName);

 Q_SIGNALS:
  void searchVisibleChanged();

 private:
  void updateRows();

  Deps m_deps;
  Links m_links;
  KeyedRowsModel m_rows;
  ScriptScanner::Cache m_cache;
  bool m_searchVisible = false;
};
