#include "servers/ProcessManager.h"


#include <QFile>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

// A real child process, reaped by a thread of its own the moment it ends, so
// that a probe with signal 0 cannot find it as a zombie.
class Child {
 public:
  explicit Child(const QStringList &argv) {
    std::vector<QByteArray> store;
    for (const QString &a : argv) store.push_back(a.toLocal8Bit());
    std::vector<char *> args;
    for (QByteArray &b : store) args.push_back(b.data());
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Default dispositions, whatever the test runner ignores.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_pid, args[0], &actions, &attr, args.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (m_pid > 0) {
      m_reaper = std::thread([this] {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_status = status;
        m_ended = true;
      });
    } else {
      m_ended = true;
    }
  }
  ~Child() {
    if (!m_ended) ::kill(m_pid, SIGKILL);
    if (m_reaper.joinable()) m_reaper.join();
  }

  qint32 pid() const { return m_pid; }
  bool ended() const { return m_ended; }
  // The signal that ended it; 0 while it runs or when it exited normally.
  int deathSignal() const { return m_ended && WIFSIGNALED(m_status.load()) ? WTERMSIG(m_status.load()) : 0; }
  // Whether the process has set SIGTERM to be ignored.
  bool ignoresTerm() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
      if (!line.startsWith("SigIgn:")) continue;
      return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
  }

 private:
  pid_t m_pid = -1;
  std::thread m_reaper;
  std::atomic<int> m_status{0};
  std::atomic<bool> m_ended{false};
};

const QStringList kExitsOnTerm{"/bin/sleep", "30"};
const QStringList kIgnoresTerm{"/bin/sh", "-c", "trap '' TERM; exec /bin/sleep 30"};

// Shell::kill, with every send written down. Sends to pids of 0 and below
// are only written down: should the guard against them ever break, the test
// must not signal its own process group or every process on the machine.
struct RecordingSignaller {
  QStringList sent;
  ProcessManager::Signaller signaller() {
    return [this](qint32 pid, const QString &signal) {
      sent.append(signal);
      return pid > 0 && Shell::kill(pid, signal);
    };
  }
};

// A pid above the kernel's limit, which no process can have.
qint32 impossiblePid() {
  QFile f(QStringLiteral("/proc/sys/kernel/pid_max"));
  if (!f.open(QIODevice::ReadOnly)) return 4194305;
  return f.readAll().trimmed().toInt() + 1;
}

}  // namespace

class TestProcessManager : public QObject {
  Q_OBJECT
 private slots:
  void killSync_data() {
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QStringList>("sends");
    QTest::addColumn<int>("deathSignal");
    QTest::newRow("exits on TERM: no KILL") << kExitsOnTerm << QStringList{"TERM", "0"} << int(SIGTERM);
    QTest::newRow("ignores TERM: killed") << kIgnoresTerm << QStringList{"TERM", "0", "KILL"} << int(SIGKILL);
  }
  void killSync() {
    QFETCH(QStringList, argv);
    QFETCH(QStringList, sends);
    QFETCH(int, deathSignal);
    Child child(argv);
    QVERIFY(child.pid() > 0);
    // The shell must have set its trap before TERM arrives.
    if (argv == kIgnoresTerm) QTRY_VERIFY(child.ignoresTerm());

    RecordingSignaller recorder;
    ProcessManager::killSync(child.pid(), recorder.signaller());
    QCOMPARE(recorder.sent, sends);
    QTRY_VERIFY(child.ended());
    QCOMPARE(child.deathSignal(), deathSignal);
  }

  // Nothing to stop: the probe fails, so no KILL; pids kill(1) would read as
  // a process group or as "everything" get no send at all.
  void killSync_noProcess_data() {
    QTest::addColumn<qint32>("pid");
    QTest::addColumn<QStringList>("sends");
    QTest::newRow("no such process") << impossiblePid() << QStringList{"TERM", "0"};
    QTest::newRow("zero (own process group)") << qint32(0) << QStringList{};
    QTest::newRow("minus one (every process)") << qint32(-1) << QStringList{};
    QTest::newRow("negative (a process group)") << qint32(-4242) << QStringList{};
  }
  void killSync_noProcess() {
    QFETCH(qint32, pid);
    QFETCH(QStringList, sends);
    RecordingSignaller recorder;
    ProcessManager::killSync(pid, recorder.signaller());
    QCOMPARE(recorder.sent, sends);
  }

  // The real signaller, off the caller's thread.
  void kill_runsInBackground() {
    Child child(kIgnoresTerm);
    QVERIFY(child.pid() > 0);
    QTRY_VERIFY(child.ignoresTerm());
    QFuture<void> done = ProcessManager::kill(child.pid());
    QVERIFY2(!done.isFinished(), "the stop sequence ran on the calling thread");
    QTRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 10000);
    QTRY_VERIFY(child.ended());
    QCOMPARE(child.deathSignal(), int(SIGKILL));
  }
};

QTEST_GUILESS_MAIN(TestProcessManager)
#include "tst_processmanager.moc"
