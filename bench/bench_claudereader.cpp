// Transcript reader against grep. Generates a folder of Claude Code-like
// transcripts under /tmp (a few hundred files, assistant lines of a few
// kilobytes, one line in four with usage), then reports the CPU time of
//   - the reader's first pass over the folder,
//   - a second pass over the unchanged folder,
//   - `grep -c '"usage"'` over the same files (counts written to a file),
//   - a pass after one transcript gained a 200 MB line with no line feed yet
//     (a writer that never finishes it), a pass after that, and the peak
//     memory of both,
// and removes the folder.
//
//   bench_claudereader [SIZE]     SIZE in bytes, or with K, M or G (default 1G)
//
// Targets: first pass within twice grep's CPU time, second pass under 20 ms;
// the pass after the endless line has nothing new to read and costs about
// what the unchanged folder does, and no pass holds the line in memory.

#include "claude/ClaudeUsageReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 300;

double cpuSeconds(const rusage &r) {
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double selfCpu() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return cpuSeconds(r);
}

// The peak resident size in MB since the last resetPeak() (-1: unknown).
double peakMb() {
  std::ifstream status("/proc/self/status");
  std::string l;
  while (std::getline(status, l))
    if (l.rfind("VmHWM:", 0) == 0) return double(std::atoll(l.c_str() + 6)) / 1024;
  return -1;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double wallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long long parseSize(const char *text) {
  char *end = nullptr;
  double value = std::strtod(text, &end);
  switch (end && *end ? *end : 0) {
    case 'k':
    case 'K':
      value *= 1024;
      break;
    case 'm':
    case 'M':
      value *= 1024 * 1024;
      break;
    case 'g':
    case 'G':
      value *= 1024.0 * 1024 * 1024;
      break;
    default:
      break;
  }
  return (long long)value;
}

// Text that looks like conversation: words, code, and the escapes JSON needs.
class Prose {
 public:
  explicit Prose(unsigned seed) : m_rng(seed) {}
  std::string make(size_t bytes) {
    static const char *words[] = {
        "the",       "function", "returns",        "a",      "value",   "when",      "config",
        "file",      "is",       "missing",        "const",  "let",     "import",    "from",
        "'./utils'", "await",    "fetch(url)",     "error",  "handler", "component", "state",
        "\\n",       "\\t",      "\\\"quoted\\\"", "{",      "}",       "=>",        "npm",
        "run",       "build",    "test",           "passes", "über",    "naïve",     "日本",
        "refactor",  "the",      "module",         "and",    "update",  "types"};
    std::string out;
    out.reserve(bytes + 16);
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
    while (out.size() < bytes) {
      out += words[pick(m_rng)];
      out += ' ';
    }
    return out;
  }
  size_t between(size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(m_rng); }

 private:
  std::mt19937 m_rng;
};

std::string stamp(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

struct Generated {
  long long bytes = 0;
  long long usageLines = 0;
  std::vector<std::string> files;
};

Generated generate(const fs::path &home, long long target, qint64 nowMs) {
  Generated g;
  Prose prose(42);
  const long long perFile = target / kFiles;
  for (int f = 0; f < kFiles; ++f) {
    const fs::path dir = home / ".claude" / "projects" / ("-home-dev-project-" + std::to_string(f % 40));
    fs::create_directories(dir);
    const fs::path file = dir / ("session-" + std::to_string(f) + ".jsonl");
    std::ofstream out(file, std::ios::binary);
    long long written = 0;
    // Each session sits somewhere in the last six days, a line a few seconds apart.
    qint64 t = nowMs - qint64(prose.between(0, 6 * 86400)) * 1000;
    for (long long n = 0; written < perFile; ++n) {
      std::string line;
      t += qint64(prose.between(1000, 20000));
      const std::string ts = stamp(std::min(t, nowMs));
      const std::string session =
          "\"sessionId\":\"7d3f" + std::to_string(f) + "\",\"cwd\":\"/home/dev/project\"";
      switch (n % 4) {
        case 0:  // the user's prompt
          line = "{\"parentUuid\":null,\"isSidechain\":false,\"userType\":\"external\"," + session +
                 ",\"version\":\"1.0.0\",\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"" +
                 prose.make(prose.between(300, 1500)) + "\"},\"uuid\":\"u-" + std::to_string(n) +
                 "\",\"timestamp\":\"" + ts + "\"}";
          break;
        case 1:  // the assistant's reply, with usage
          line =
              "{\"parentUuid\":\"u-" + std::to_string(n - 1) + "\",\"isSidechain\":false," + session +
              ",\"message\":{\"id\":\"msg_01\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\"m\","
              "\"content\":[{\"type\":\"text\",\"text\":\"" +
              prose.make(prose.between(1500, 6000)) +
              "\"},{\"type\":\"tool_use\",\"id\":\"toolu_1\",\"name\":\"Read\",\"input\":{\"file_path\":"
              "\"/home/dev/project/src/index.ts\"}}],\"stop_reason\":\"tool_use\",\"stop_sequence\":null,"
              "\"usage\":{\"input_tokens\":" +
              std::to_string(prose.between(1, 50)) +
              ",\"cache_creation_input_tokens\":" + std::to_string(prose.between(0, 5000)) +
              ",\"cache_read_input_tokens\":" + std::to_string(prose.between(1000, 80000)) +
              ",\"output_tokens\":" + std::to_string(prose.between(10, 2000)) +
              ",\"service_tier\":\"standard\"}},\"requestId\":\"req_1\",\"type\":\"assistant\",\"uuid\":"
              "\"a-" +
              std::to_string(n) + "\",\"timestamp\":\"" + ts + "\"}";
          ++g.usageLines;
          break;
        case 2:  // a tool result: the bulk of a transcript
          line =
              "{\"parentUuid\":\"a-" + std::to_string(n - 1) + "\"," + session +
              ",\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"toolu_1\","
              "\"type\":\"tool_result\",\"content\":\"" +
              prose.make(prose.between(2000, 8000)) +
              "\"}]},\"toolUseResult\":{\"type\":\"text\"},\"uuid\":\"t-" + std::to_string(n) +
              "\",\"timestamp\":\"" + ts + "\"}";
          break;
        default:  // a system or summary line
          line = "{\"type\":\"system\",\"content\":\"" + prose.make(prose.between(200, 3000)) +
                 "\",\"level\":\"info\"," + session + ",\"uuid\":\"s-" + std::to_string(n) +
                 "\",\"timestamp\":\"" + ts + "\"}";
          break;
      }
      line += '\n';
      out.write(line.data(), std::streamsize(line.size()));
      written += (long long)line.size();
    }
    g.bytes += written;
    g.files.push_back(file.string());
  }
  return g;
}

// grep in its own process; its CPU time from wait4.
double grepCpu(const std::vector<std::string> &files, const fs::path &countsFile, double &wall) {
  std::vector<char *> argv;
  std::string grep = "grep", count = "-c", pattern = "\"usage\"";
  argv.push_back(grep.data());
  argv.push_back(count.data());
  argv.push_back(pattern.data());
  std::vector<std::string> copies(files);
  for (std::string &f : copies) argv.push_back(f.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, countsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const double start = wallSeconds();
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("grep");
    return -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  wall = wallSeconds() - start;
  return cpuSeconds(usage);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const long long target = argc > 1 ? parseSize(argv[1]) : 1024LL * 1024 * 1024;
  if (target <= 0) {
    std::fprintf(stderr, "usage: %s [SIZE]   e.g. 1G, 256M\n", argv[0]);
    return 2;
  }
  char pattern[] = "/tmp/orvane-bench-claude-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path home(pattern);
  const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();

  std::printf("generating %.0f MB in %s ...\n", double(target) / 1048576, home.c_str());
  const Generated g = generate(home, target, nowMs);
  std::printf("%zu files, %.1f MB, %lld lines with usage\n\n", g.files.size(), double(g.bytes) / 1048576,
              g.usageLines);

  ClaudeUsageReader reader({QString::fromStdString((home / ".claude").string())});

  double cpu0 = selfCpu(), wall0 = wallSeconds();
  const ClaudeLocalUsage first = reader.load().result();
  const double firstCpu = selfCpu() - cpu0, firstWall = wallSeconds() - wall0;

  cpu0 = selfCpu();
  wall0 = wallSeconds();
  const ClaudeLocalUsage second = reader.load().result();
  const double secondCpu = selfCpu() - cpu0, secondWall = wallSeconds() - wall0;

  double grepWall = 0;
  const double grepCpuTime = grepCpu(g.files, home / "grep-counts.txt", grepWall);
  long long grepTotal = 0;
  {
    std::ifstream counts(home / "grep-counts.txt");
    std::string l;
    while (std::getline(counts, l)) grepTotal += std::atoll(l.substr(l.rfind(':') + 1).c_str());
  }

  std::printf("%-28s %10s %10s\n", "", "CPU ms", "wall ms");
  std::printf("%-28s %10.1f %10.1f   %lld messages\n", "reader, first pass", firstCpu * 1e3, firstWall * 1e3,
              (long long)first.last7d.messageCount);
  std::printf("%-28s %10.1f %10.1f   %lld messages\n", "reader, unchanged folder", secondCpu * 1e3,
              secondWall * 1e3, (long long)second.last7d.messageCount);
  std::printf("%-28s %10.1f %10.1f   %lld lines\n", "grep -c '\"usage\"'", grepCpuTime * 1e3, grepWall * 1e3,
              grepTotal);
  std::printf("\nfirst pass / grep: %.2fx (target <= 2x); second pass: %.1f ms (target < 20 ms)\n",
              firstCpu / grepCpuTime, secondCpu * 1e3);

  // A line that never gets its line feed, as long as a huge paste.
  constexpr long long kEndless = 200LL * 1024 * 1024;
  {
    std::ofstream out(g.files.front(), std::ios::binary | std::ios::app);
    const std::string head = "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"";
    out.write(head.data(), std::streamsize(head.size()));
    const std::string block(1 << 20, 'x');
    for (long long written = 0; written < kEndless; written += (long long)block.size())
      out.write(block.data(), std::streamsize(block.size()));
  }
  resetPeak();
  const double peakBefore = peakMb();
  cpu0 = selfCpu();
  const ClaudeLocalUsage third = reader.load().result();
  const double thirdCpu = selfCpu() - cpu0;
  cpu0 = selfCpu();
  const ClaudeLocalUsage fourth = reader.load().result();
  const double fourthCpu = selfCpu() - cpu0;
  const double peakGrowth = peakMb() - peakBefore;
  std::printf("%-28s %10.1f %10s   %lld messages\n", "reader, 200 MB open line", thirdCpu * 1e3, "",
              (long long)third.last7d.messageCount);
  std::printf("%-28s %10.1f %10s   %lld messages\n", "reader, the pass after", fourthCpu * 1e3, "",
              (long long)fourth.last7d.messageCount);
  std::printf("peak memory growth over both: %.1f MB\n", peakGrowth);

  const bool consistent = first.last7d.messageCount == g.usageLines && second.last7d == first.last7d &&
                          grepTotal == g.usageLines && third.last7d == first.last7d &&
                          fourth.last7d == first.last7d;
  if (!consistent) std::printf("MISMATCH: the reader or grep did not count every generated usage line\n");

  std::error_code ec;
  fs::remove_all(home, ec);
  return consistent ? 0 : 1;
}
