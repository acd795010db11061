#pragma once

#include "core/KeyedRowsModel.h"
#include "core/ObservableField.h"
#include "ssh/SSHHost.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

// The SSH tab's data: the configured hosts (read at start and on each
// expansion), the filter, the rows the tab draws, and the actions that open a
// connection in the terminal and the configuration in the editor.
class SSHStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  // The filtered hosts, keyed by alias.
  Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
  Q_PROPERTY(int hostCount READ hostCount NOTIFY sshHostsChanged)
  Q_PROPERTY(bool searchVisible READ searchVisible NOTIFY searchVisibleChanged)

  ORV_FIELD(QList<SSHHost>, sshHosts, setSshHosts);
  ORV_FIELD(QString, sshFilter, setSshFilterField);

 public:
  // The seams. Defaults touch nothing: no file is read and nothing opens.
  struct Deps {
    // Reads the hosts (blocking; run off the main thread).
    std::function<QList<SSHHost>()> readHosts;
    // The user's home: connections start there and the config lives under it.
    QString home;
    // Runs the words in a folder in the user's terminal.
    std::function<void(const QStringList &command, const QString &directory)> runInTerminal;
    // Opens a file in the code editor.
    std::function<void(const QString &path)> openInEditor;
  };

  explicit SSHStore(Deps deps, QObject *parent = nullptr);

  KeyedRowsModel *rows() { return &m_rows; }
  int hostCount() const { return int(m_sshHosts.size()); }
  bool searchVisible() const { return m_searchVisible; }

  // Reads the configuration off the main thread; the list is replaced when it differs.
  QCoro::Task<> reloadHosts();

  Q_INVOKABLE void setSshFilter(const QString &filter) { setSshFilterField(filter); }
  // Opens "ssh <alias>" in the terminal, in the home folder.
  Q_INVOKABLE void connectTo(const QString &alias);
  Q_INVOKABLE void openConfig();

 Q_SIGNALS:
  void searchVisibleChanged();

 private:
  void updateRows();

  Deps m_deps;
  KeyedRowsModel m_rows;
  bool m_searchVisible = false;
};
