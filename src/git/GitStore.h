#pragma once

#include "core/KeyedRowsModel.h"
#include "core/ObservableField.h"
#include "git/CIRun.h"
#include "git/GitHubCI.h"
#include "git/GitRepo.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

using GitRepoList = QList<GitRepo>;

// The git tab's figures: the repositories of the project folders and of the
// running servers' folders, the latest CI run of each, the filter, and the
// row actions. The root runs the two passes (refreshGit, refreshCI) in its
// loops; this store holds no loop of its own.
class GitStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")

  // What the tab draws: the filtered repositories, keyed by path, with every
  // text and colour of a row as a role.
  Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
  Q_PROPERTY(int repoCount READ repoCount NOTIFY gitReposChanged)
  Q_PROPERTY(bool showsFilter READ showsFilter NOTIFY showsFilterChanged)
  Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY gitFilterChanged)

  ORV_FIELD(GitRepoList, gitRepos, setGitRepos);
  ORV_FIELD(CIRunMap, ciRuns, setCiRuns);
  ORV_FIELD(QString, gitFilter, setGitFilterField);

 public:
  // The seams. Defaults reach nothing: no scan finds a repository, no token
  // is stored, no request is sent and nothing is opened.
  struct Deps {
    // One scan of the servers' folders and the configured folders.
    std::function<QFuture<GitRepoList>(QStringList serverCwds, QStringList folders)> scanRepos;
    // The configured project folders (a setting).
    std::function<QStringList()> gitFolders = [] { return QStringList{}; };
    // The token store; each call blocks, the store runs it on the io pool.
    std::function<std::optional<QString>()> readToken;
    std::function<bool(const QString &)> saveToken;
    std::function<bool()> clearToken;
    GitHubConfig github;
    GitHubCI::WallClock wallClock;
    std::function<void(const QString &path)> openInEditor;
    std::function<void(const QString &path)> openInTerminal;
    // Opens an address with its default handler (a folder in the file
    // manager, a run's page in the browser).
    std::function<void(const QUrl &)> openUrl;
  };
  // What the root hands this store: the working folders of the listening
  // processes (all of them, before any filtering).
  struct Links {
    std::function<QStringList()> serverCwds = [] { return QStringList{}; };
  };

  explicit GitStore(Deps deps, QObject *parent = nullptr);
  void setLinks(Links links) { m_links = std::move(links); }

  KeyedRowsModel *rows() { return &m_rows; }
  int repoCount() const { return int(m_gitRepos.size()); }
  bool showsFilter() const;
  QString noMatchText() const;
  GitHubCI &ci() { return m_ci; }

  // One scan; the list is stored when it changed.
  QCoro::Task<> refreshGit();
  // The newest run of every GitHub repository's branch, all at once. Without
  // a token nothing is sent and no run is shown.
  QCoro::Task<> refreshCI();

  // The token API of the settings window. A blank token deletes it.
  QCoro::Task<bool> saveToken(QString token);
  QCoro::Task<std::optional<QString>> readToken();
  QCoro::Task<bool> clearToken();

  Q_INVOKABLE void setGitFilter(const QString &filter) { setGitFilterField(filter); }
  Q_INVOKABLE void openInEditor(const QString &path);
  Q_INVOKABLE void openInTerminal(const QString &path);
  Q_INVOKABLE void revealInFileManager(const QString &path);
  // A run's page; a string that is no web address does nothing.
  Q_INVOKABLE void openCI(const QString &url);

 Q_SIGNALS:
  void showsFilterChanged();

 private:
  void refreshRows();

  Deps m_deps;
  Links m_links;
  GitHubCI m_ci;
  KeyedRowsModel m_rows;
  bool m_showsFilter = false;
};
