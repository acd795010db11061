#include "claude/ClaudeUsageReader.h"

#include "claude/ClaudeTime.h"

#include <QFile>
#include <QHash>
#include <QPromise>
#include <simdjson.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

namespace ondemand = simdjson::ondemand;

constexpr std::string_view kUsageMarker = "\"usage\"";

struct Entry {
  qint64 dateMs = 0;
  ClaudeUsageWindow window;
};

// Which file a state belongs to. A file keeps its device and inode however
// many paths lead to it, so links and overlapping folders count it once.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity &) const = default;
};

struct FileIdentityHash {
  size_t operator()(const FileIdentity &id) const {
    return std::hash<quint64>{}(quint64(id.inode) ^ (quint64(id.device) * 0x9e3779b97f4a7c15ULL));
  }
};

// A stretch of a file as it was when last read: its end, length and hash.
struct Sample {
  quint64 end = 0;
  quint64 length = 0;
  size_t hash = 0;
  bool operator==(const Sample &) const = default;
};

// Appending leaves every byte already read as it was. A file whose first
// bytes, or the bytes just before where reading stopped, now differ was
// rewritten (truncated and written again, or deleted and created anew on a
// reused inode), whatever its size.
struct Fingerprint {
  Sample head;
  Sample tail;
  bool operator==(const Fingerprint &) const = default;
};

struct FileState {
  quint64 offset = 0;     // the start of the first line not yet handled
  quint64 scanned = 0;    // how far the file was read; no line feed in [offset, scanned)
  bool skipping = false;  // the line at `offset` is too long for a usage record
  Fingerprint fingerprint;
  std::vector<Entry> entries;
};

// A byte buffer whose end is always followed by the padding simdjson reads
// past a document, so lines are decoded in place without a copy.
class PaddedBuffer {
 public:
  char *data() { return m_data.get(); }
  size_t size() const { return m_size; }
  size_t capacity() const { return m_capacity; }
  // Room for `more` bytes past the current content, plus the padding.
  void reserveMore(size_t more) {
    const size_t need = m_size + more + simdjson::SIMDJSON_PADDING;
    if (need <= m_capacity) return;
    const size_t capacity = std::max(need, m_capacity * 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (m_size) std::memcpy(grown.get(), m_data.get(), m_size);
    m_data = std::move(grown);
    m_capacity = capacity;
  }
  void grow(size_t n) { m_size += n; }
  // Room for `n` bytes before the current content; returns where they go.
  char *insertFront(size_t n) {
    const size_t need = m_size + n + simdjson::SIMDJSON_PADDING;
    if (need > m_capacity) {
      std::unique_ptr<char[]> grown(new char[need]);
      if (m_size) std::memcpy(grown.get() + n, m_data.get(), m_size);
      m_data = std::move(grown);
      m_capacity = need;
    } else if (m_size) {
      std::memmove(m_data.get() + n, m_data.get(), m_size);
    }
    m_size += n;
    return m_data.get();
  }
  // Keeps only the bytes from `from` on, moved to the front.
  void dropFront(size_t from) {
    const size_t rest = m_size - from;
    if (rest) std::memmove(m_data.get(), m_data.get() + from, rest);
    m_size = rest;
  }
  void clear() { m_size = 0; }
  // Gives back the memory after a file with a huge line.
  void shrink() {
    if (m_capacity <= kKeepBytes) return;
    m_data.reset();
    m_size = m_capacity = 0;
  }
  static constexpr size_t kKeepBytes = 4 << 20;

 private:
  std::unique_ptr<char[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

// Walks a value we do not use, so that it still has to be valid JSON: the
// parser's own skipping only balances brackets. Strings are checked for their
// quotes and UTF-8 (done up front for the whole line), not unescaped.
bool validate(ondemand::value value) {
  ondemand::json_type type;
  if (value.type().get(type)) return false;
  switch (type) {
    case ondemand::json_type::object: {
      ondemand::object object;
      if (value.get_object().get(object)) return false;
      for (auto field : object) {
        ondemand::value inner;
        if (field.key().error() || field.value().get(inner) || !validate(inner)) return false;
      }
      return true;
    }
    case ondemand::json_type::array: {
      ondemand::array array;
      if (value.get_array().get(array)) return false;
      for (auto element : array) {
        ondemand::value inner;
        if (element.get(inner) || !validate(inner)) return false;
      }
      return true;
    }
    case ondemand::json_type::string:
      return !value.get_raw_json_string().error();
    case ondemand::json_type::number:
      return !value.get_number().error();
    case ondemand::json_type::boolean:
      return !value.get_bool().error();
    case ondemand::json_type::null: {
      bool isNull = false;
      return !value.is_null().get(isNull) && isNull;
    }
  }
  return false;
}

// Reads an optional integer count: absent or null is 0; any other type, or a
// number that is not a 64-bit integer, makes the line undecodable.
bool readCount(ondemand::value value, qint64 &out) {
  bool isNull = false;
  if (value.is_null().get(isNull)) return false;
  if (isNull) return true;
  int64_t n = 0;
  if (value.get_int64().get(n)) return false;
  out = n;
  return true;
}

// "usage": the four counts; other members are skipped.
bool readUsage(ondemand::object usage, ClaudeUsageWindow &w) {
  for (auto field : usage) {
    std::string_view key;
    if (field.unescaped_key().get(key)) return false;
    ondemand::value value;
    if (field.value().get(value)) return false;
    qint64 *target = nullptr;
    if (key == "input_tokens")
      target = &w.inputTokens;
    else if (key == "output_tokens")
      target = &w.outputTokens;
    else if (key == "cache_creation_input_tokens")
      target = &w.cacheCreationTokens;
    else if (key == "cache_read_input_tokens")
      target = &w.cacheReadTokens;
    if (target) {
      *target = 0;  // a repeated member: the last one counts
      if (!readCount(value, *target)) return false;
    } else if (!validate(value)) {
      return false;
    }
  }
  return true;
}

// One transcript line as an entry. Nothing when the line does not decode (bad
// JSON, a listed member of the wrong type), when it has no message usage or no
// timestamp, or when the timestamp lacks fractional seconds.
//
// Every member is walked, the ones we do not read included, so a broken
// document fails even where nothing we read is broken.
std::optional<Entry> decodeLine(ondemand::parser &parser, const char *line, size_t length, size_t capacity) {
  ondemand::document doc;
  if (parser.iterate(line, length, capacity).get(doc)) return std::nullopt;
  ondemand::object root;
  if (doc.get_object().get(root)) return std::nullopt;

  // Plain flags rather than optionals: the compiler cannot see through the
  // latter here and warns.
  std::string_view timestamp;
  bool hasTimestamp = false;
  ClaudeUsageWindow usage;
  bool hasUsage = false;
  for (auto field : root) {
    std::string_view key;
    if (field.unescaped_key().get(key)) return std::nullopt;
    ondemand::value value;
    if (field.value().get(value)) return std::nullopt;
    if (key == "timestamp") {
      bool isNull = false;
      if (value.is_null().get(isNull)) return std::nullopt;
      hasTimestamp = false;
      if (isNull) continue;
      if (value.get_string().get(timestamp)) return std::nullopt;
      hasTimestamp = true;
    } else if (key == "message") {
      bool isNull = false;
      if (value.is_null().get(isNull)) return std::nullopt;
      hasUsage = false;
      if (isNull) continue;
      ondemand::object message;
      if (value.get_object().get(message)) return std::nullopt;
      for (auto inner : message) {
        std::string_view innerKey;
        if (inner.unescaped_key().get(innerKey)) return std::nullopt;
        ondemand::value innerValue;
        if (inner.value().get(innerValue)) return std::nullopt;
        if (innerKey != "usage") {
          if (!validate(innerValue)) return std::nullopt;
          continue;
        }
        if (innerValue.is_null().get(isNull)) return std::nullopt;
        hasUsage = false;
        if (isNull) continue;
        ondemand::object usageObject;
        if (innerValue.get_object().get(usageObject)) return std::nullopt;
        usage = ClaudeUsageWindow{};
        if (!readUsage(usageObject, usage)) return std::nullopt;
        hasUsage = true;
      }
    } else if (!validate(value)) {
      return std::nullopt;
    }
  }
  // Anything after the root object is an error too.
  if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) return std::nullopt;

  // The string view points into the parser's buffer, still valid here.
  if (!hasUsage || !hasTimestamp) return std::nullopt;
  const auto date = ClaudeTime::parseInternetDateMs(timestamp, ClaudeTime::Fraction::required);
  if (!date) return std::nullopt;
  Entry entry{*date, usage};
  entry.window.messageCount = 1;
  return entry;
}

// Every regular *.jsonl file below `dir`, hidden folders included. Links to
// files are read; links to folders are not followed, so no cycle can trap the
// walk. A folder that cannot be opened (or vanished meanwhile) is skipped and
// the walk goes on.
template <typename OnFile>
void walkTranscripts(const std::string &dir, int depth, const std::atomic<bool> &closing, OnFile &&onFile) {
  constexpr int kMaxDepth = 64;
  if (depth > kMaxDepth) return;
  DIR *handle = ::opendir(dir.c_str());
  if (!handle) return;
  while (const dirent *entry = ::readdir(handle)) {
    if (closing.load(std::memory_order_relaxed)) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + '/' + entry->d_name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat link {};
      if (::lstat(path.c_str(), &link) != 0) continue;
      type = S_ISDIR(link.st_mode) ? DT_DIR : S_ISLNK(link.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
      walkTranscripts(path, depth + 1, closing, onFile);
      continue;
    }
    if (!name.ends_with(".jsonl")) continue;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    onFile(path, info);
  }
  ::closedir(handle);
}

// Reads exactly `n` bytes at `at`; false on an error or an early end.
bool readFully(int fd, char *out, size_t n, quint64 at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, out, n, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    n -= size_t(got);
    at += quint64(got);
  }
  return true;
}

// The up to kFingerprintBytes bytes that end at `end`.
std::optional<Sample> takeSample(int fd, quint64 end) {
  char bytes[ClaudeUsageReader::kFingerprintBytes];
  const quint64 length = std::min<quint64>(end, sizeof bytes);
  if (!readFully(fd, bytes, size_t(length), end - length)) return std::nullopt;
  return Sample{end, length, qHashBits(bytes, size_t(length))};
}

bool stillMatches(int fd, const Sample &sample) {
  if (sample.length == 0) return true;
  const auto now = takeSample(fd, sample.end);
  return now && *now == sample;
}

std::optional<Fingerprint> takeFingerprint(int fd, quint64 scanned) {
  const auto head = takeSample(fd, std::min<quint64>(scanned, ClaudeUsageReader::kFingerprintBytes));
  const auto tail = takeSample(fd, scanned);
  if (!head || !tail) return std::nullopt;
  return Fingerprint{*head, *tail};
}

struct CloseFd {
  int fd;
  ~CloseFd() { ::close(fd); }
};

}  // namespace

struct ClaudeUsageReader::State {
  std::unordered_map<FileIdentity, FileState, FileIdentityHash> files;
  ondemand::parser parser;
  PaddedBuffer buffer;

  void ingest(const std::string &path, FileIdentity identity, const std::atomic<bool> &closing);
  void handleLines(const char *begin, size_t length, std::vector<Entry> &out);
  void releaseMemory();
};

void ClaudeUsageReader::State::handleLines(const char *begin, size_t length, std::vector<Entry> &out) {
  // Rather than splitting every line and searching each, search the whole
  // block for the marker and decode only the lines around the hits: most lines
  // never leave the fast byte search.
  const char *end = begin + length;
  const char *cursor = begin;  // always the start of a line
  const char *bufferEnd = buffer.data() + buffer.capacity();
  while (cursor < end) {
    const void *hit = memmem(cursor, size_t(end - cursor), kUsageMarker.data(), kUsageMarker.size());
    if (!hit) break;
    const char *at = static_cast<const char *>(hit);
    const void *before = memrchr(cursor, '\n', size_t(at - cursor));
    const char *lineStart = before ? static_cast<const char *>(before) + 1 : cursor;
    const void *after = std::memchr(at, '\n', size_t(end - at));
    const char *lineEnd = after ? static_cast<const char *>(after) : end;
    if (auto entry =
            decodeLine(parser, lineStart, size_t(lineEnd - lineStart), size_t(bufferEnd - lineStart)))
      out.push_back(*entry);
    cursor = lineEnd + 1;
  }
}

void ClaudeUsageReader::State::ingest(const std::string &path, FileIdentity identity,
                                      const std::atomic<bool> &closing) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // keeps the previous state
  const CloseFd closer{fd};
  struct stat info {};
  // Replaced between the walk and the open: the next pass sees the new file.
  if (::fstat(fd, &info) != 0 || !(FileIdentity{info.st_dev, info.st_ino} == identity)) return;
  const quint64 size = quint64(info.st_size);

  FileState &state = files[identity];
  // Shorter than what we read, or rewritten: the old entries are void and the
  // file is read from its start.
  if (size < state.scanned || !stillMatches(fd, state.fingerprint.head) ||
      !stillMatches(fd, state.fingerprint.tail))
    state = FileState{};
  if (size == state.scanned) return;  // nothing appended

  // The buffer holds the file's bytes from `bufferStart` to `position`: the
  // line at `offset` and the ones after it, except that a line left unfinished
  // by an earlier pass is not read again until its line feed has arrived.
  buffer.clear();
  quint64 position = state.scanned;
  quint64 bufferStart = position;
  for (;;) {
    if (closing.load(std::memory_order_relaxed)) return;  // the reader is going away
    buffer.reserveMore(size_t(kChunkBytes));
    char *chunk = buffer.data() + buffer.size();
    const ssize_t n = ::pread(fd, chunk, size_t(kChunkBytes), off_t(position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    position += quint64(n);
    buffer.grow(size_t(n));
    if (state.skipping) {
      const void *feed = std::memchr(chunk, '\n', size_t(n));
      if (!feed) {
        buffer.clear();
        bufferStart = position;
        continue;
      }
      // The long line ends here; what follows is read as usual.
      const size_t after = size_t(static_cast<const char *>(feed) - buffer.data()) + 1;
      buffer.dropFront(after);
      state.offset = bufferStart + after;
      state.skipping = false;
      bufferStart = state.offset;
      chunk = buffer.data();
    }
    const size_t fresh = size_t(buffer.data() + buffer.size() - chunk);
    // The bytes before this chunk hold no line feed, so the last one is here.
    const void *lastFeed = fresh ? memrchr(chunk, '\n', fresh) : nullptr;
    if (!lastFeed) {
      if (position - state.offset > quint64(kMaxLineBytes)) {
        state.skipping = true;
        buffer.clear();
        bufferStart = position;
      }
      continue;
    }
    size_t complete = size_t(static_cast<const char *>(lastFeed) - buffer.data());
    if (bufferStart > state.offset) {
      // The start of a line that an earlier pass left unfinished, read once
      // more now that the line is whole (never more than kMaxLineBytes).
      const size_t missing = size_t(bufferStart - state.offset);
      if (!readFully(fd, buffer.insertFront(missing), missing, state.offset)) {
        state = FileState{};  // shrunk meanwhile: start over next pass
        return;
      }
      bufferStart = state.offset;
      complete += missing;
    }
    handleLines(buffer.data(), complete, state.entries);
    buffer.dropFront(complete + 1);
    state.offset = bufferStart + complete + 1;
    bufferStart = state.offset;
  }
  // An unfinished last line is left where it is; the next pass reads on from
  // `scanned`.
  state.scanned = position;
  if (const auto fingerprint = takeFingerprint(fd, position))
    state.fingerprint = *fingerprint;
  else
    state = FileState{};  // shrunk meanwhile: start over next pass
}

// Gives back the memory that a huge line took.
void ClaudeUsageReader::State::releaseMemory() {
  buffer.shrink();
  if (parser.capacity() > PaddedBuffer::kKeepBytes) parser = ondemand::parser{};
}

ClaudeUsageReader::ClaudeUsageReader(QStringList folders, WallClock now)
    : m_folders(std::move(folders)), m_now(std::move(now)), m_state(std::make_unique<State>()) {
  if (!m_now) m_now = [] { return QDateTime::currentDateTimeUtc(); };
  m_executor.setMaxThreadCount(1);
}

ClaudeUsageReader::~ClaudeUsageReader() {
  m_closing = true;
  m_executor.clear();
  m_executor.waitForDone();
}

QFuture<ClaudeLocalUsage> ClaudeUsageReader::load() {
  // A promise rather than QtConcurrent::run: a future made by run() may have
  // its task stolen onto a thread that waits for it, and this work must never
  // land on the GUI thread.
  auto promise = std::make_shared<QPromise<ClaudeLocalUsage>>();
  QFuture<ClaudeLocalUsage> future = promise->future();
  promise->start();
  m_executor.start([this, promise] {
    promise->addResult(runPass());
    promise->finish();
  });
  return future;
}

ClaudeLocalUsage ClaudeUsageReader::runPass() {
  const qint64 now = m_now().toMSecsSinceEpoch();
  const qint64 fiveHourCut = now - kFiveHoursMs;
  const qint64 sevenDayCut = now - kSevenDaysMs;

  std::unordered_set<FileIdentity, FileIdentityHash> seen;
  for (const QString &folder : m_folders) {
    const std::string root = QFile::encodeName(folder).toStdString() + "/projects";
    walkTranscripts(root, 0, m_closing, [&](const std::string &path, const struct stat &info) {
      const qint64 modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
      if (modifiedMs < sevenDayCut) return;  // not opened, and forgotten below
      const FileIdentity identity{info.st_dev, info.st_ino};
      if (!seen.insert(identity).second) return;  // reached before through another path
      m_state->ingest(path, identity, m_closing);
    });
  }
  m_state->releaseMemory();
  if (m_closing) return {};

  ClaudeLocalUsage usage;
  for (auto file = m_state->files.begin(); file != m_state->files.end();) {
    if (!seen.contains(file->first)) {
      file = m_state->files.erase(file);
      continue;
    }
    std::vector<Entry> &entries = file->second.entries;
    std::erase_if(entries, [&](const Entry &e) { return e.dateMs < sevenDayCut; });
    for (const Entry &e : entries) {
      usage.last7d += e.window;
      if (e.dateMs >= fiveHourCut) usage.last5h += e.window;
    }
    ++file;
  }
  return usage;
}
