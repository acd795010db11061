/*
 * Turns a ServerKind into its raw name, label, tint, symbol and logo id through one table indexed
 * by the enum's value. Also guesses a kind from a command name and derives DevServer's id and
 * display values, with QVariant wrappers that give QML null for an absent value.
 */
#include "servers/DevServer.h"

#include <array>

namespace {
struct KindInfo {
  ServerKind kind;
  const char *raw, *label, *tint, *symbol;
};
// Rows follow the enum's declaration order, vite 0 to other 6, because info indexes the array by
// the enum's value; reordering either side mislabels every kind.
constexpr std::array<KindInfo, 7> kKinds{{
    {ServerKind::vite, "vite", "Vite", "purple", "bolt.fill"},
    {ServerKind::expo, "expo", "Expo", "blue", "apps.iphone"},
    {ServerKind::next, "next", "Next", "fg", "n.square.fill"},
    {ServerKind::node, "node", "Node", "green", "hexagon.fill"},
    {ServerKind::python, "python", "Python", "amber", "chevron.left.forwardslash.chevron.right"},
    {ServerKind::docker, "docker", "Docker", "cyan", "shippingbox.fill"},
    {ServerKind::other, "other", "Server", "comment", "network"},
}};
const KindInfo &info(ServerKind kind) { return kKinds[static_cast<size_t>(kind)]; }
}  // namespace

QString ServerKinds::rawValue(ServerKind kind) { return QString::fromLatin1(info(kind).raw); }

std::optional<ServerKind> ServerKinds::fromRawValue(const QString &raw) {
  for (const KindInfo &k : kKinds)
    if (raw == QLatin1String(k.raw)) return k.kind;
  return std::nullopt;
}

QString ServerKinds::label(ServerKind kind) { return QString::fromLatin1(info(kind).label); }
QString ServerKinds::tint(ServerKind kind) { return QString::fromLatin1(info(kind).tint); }
QString ServerKinds::symbol(ServerKind kind) { return QString::fromLatin1(info(kind).symbol); }
QString ServerKinds::logoId(ServerKind kind) {
  return kind == ServerKind::other ? QString() : rawValue(kind);
}

ServerKind ServerKinds::infer(const QString &command) {
  // Order matters: "next" before "node", "python" before "node".
  static const std::array<std::pair<const char *, ServerKind>, 7> rules{{
      {"expo", ServerKind::expo},
      {"metro", ServerKind::expo},
      {"vite", ServerKind::vite},
      {"next", ServerKind::next},
      {"python", ServerKind::python},
      {"docker", ServerKind::docker},
      {"node", ServerKind::node},
  }};
  // Lowercasing makes the match case-insensitive: "Python3" gives python, "metro-bundler" gives
  // expo, and a name matching no rule gives other.
  const QString lower = command.toLower();
  for (const auto &[needle, kind] : rules)
    if (lower.contains(QLatin1String(needle))) return kind;
  return ServerKind::other;
}

QString DevServer::id() const { return QString::number(pid) + u'-' + QString::number(port); }

std::optional<QString> DevServer::projectFolder() const {
  if (!cwd || cwd->isEmpty()) return std::nullopt;
  QString path = *cwd;
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path.section(u'/', -1);
}

std::optional<QString> DevServer::memLabel() const {
  if (!memMB) return std::nullopt;
  // 1536 MB gives "1.5 GB"; 87.4 MB gives "87 MB".
  if (*memMB >= 1024) return QString::asprintf("%.1f GB", *memMB / 1024);
  return QString::asprintf("%.0f MB", *memMB);
}

QVariant DevServer::projectFolderValue() const {
  auto f = projectFolder();
  return f ? QVariant(*f) : QVariant();
}

QVariant DevServer::memLabelValue() const {
  auto m = memLabel();
  return m ? QVariant(*m) : QVariant();
}
