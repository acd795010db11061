#include "claude/ClaudeCredentials.h"

// GLib's headers name struct members `signals`, which Qt turns into a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <memory>

namespace ClaudeCredentials {

namespace {

// Bearer tokens are printable ASCII without spaces. Anything else would be
// pasted into a request header as is, so a document carrying it yields nothing.
bool isHeaderSafe(const QString &token) {
  for (QChar c : token)
    if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
  return true;
}

// QDateTime's range is far wider than any real expiry, but a document may say
// 1e300; clamp to +-275,000 years so the ranking still orders it sensibly.
QDateTime fromEpochMs(double ms) {
  constexpr double kLimit = 8.64e15;
  ms = std::clamp(ms, -kLimit, kLimit);
  return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

struct UnrefObject {
  void operator()(GObject *o) const { g_object_unref(o); }
};
struct FreeObjectList {
  void operator()(GList *l) const { g_list_free_full(l, g_object_unref); }
};
struct UnrefHash {
  void operator()(GHashTable *h) const { g_hash_table_unref(h); }
};
struct UnrefValue {
  void operator()(SecretValue *v) const { secret_value_unref(v); }
};
using ServicePtr = std::unique_ptr<GObject, UnrefObject>;
using ObjectList = std::unique_ptr<GList, FreeObjectList>;
using HashPtr = std::unique_ptr<GHashTable, UnrefHash>;
using ValuePtr = std::unique_ptr<SecretValue, UnrefValue>;

// A connection of our own rather than libsecret's process-wide one, so a
// restarted keyring daemon is simply found again on the next read.
ServicePtr openService() {
  GError *error = nullptr;
  SecretService *service = secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr,
      SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr, &error);
  g_clear_error(&error);
  return ServicePtr(G_OBJECT(service));
}

SecretService *asService(const ServicePtr &p) { return SECRET_SERVICE(p.get()); }

QStringList listServices(SecretService *service) {
  QStringList names{QString::fromLatin1(kServiceBase)};
  if (!service) return names;
  // The Secret Service has no prefix search: walk every collection's items and
  // filter the `service` attribute here, in the order the daemon lists them.
  ObjectList collections(secret_service_get_collections(service));
  for (GList *c = collections.get(); c; c = c->next) {
    auto *collection = SECRET_COLLECTION(c->data);
    GError *error = nullptr;
    if (!secret_collection_load_items_sync(collection, nullptr, &error)) {
      g_clear_error(&error);
      continue;
    }
    ObjectList items(secret_collection_get_items(collection));
    for (GList *i = items.get(); i; i = i->next) {
      HashPtr attributes(secret_item_get_attributes(SECRET_ITEM(i->data)));
      if (!attributes) continue;
      const auto *value = static_cast<const char *>(g_hash_table_lookup(attributes.get(), "service"));
      if (!value) continue;
      const QString name = QString::fromUtf8(value);
      if (name.startsWith(QLatin1String(kServiceBase)) && !names.contains(name)) names.append(name);
    }
  }
  return names;
}

// The document stored under one service name, from the first unlocked item
// that carries it. Locked items are left alone: unlocking would put up a
// password prompt every minute.
std::optional<QByteArray> readService(SecretService *service, const QString &name) {
  if (!service) return std::nullopt;
  const QByteArray utf8 = name.toUtf8();
  HashPtr query(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(query.get(), const_cast<char *>("service"), const_cast<char *>(utf8.constData()));
  GError *error = nullptr;
  ObjectList found(
      secret_service_search_sync(service, nullptr, query.get(), SECRET_SEARCH_LOAD_SECRETS, nullptr, &error));
  g_clear_error(&error);
  if (!found) return std::nullopt;
  ValuePtr value(secret_item_get_secret(SECRET_ITEM(found->data)));
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar *bytes = secret_value_get(value.get(), &length);
  if (!bytes) return std::nullopt;
  return QByteArray(bytes, qsizetype(length));
}

}  // namespace

std::optional<ClaudeCreds> extract(QByteArrayView document) {
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(document.toByteArray(), &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
  const QJsonValue oauth = json.object().value(QLatin1String("claudeAiOauth"));
  if (!oauth.isObject()) return std::nullopt;
  const QJsonObject o = oauth.toObject();
  const QJsonValue token = o.value(QLatin1String("accessToken"));
  if (!token.isString() || token.toString().isEmpty() || !isHeaderSafe(token.toString())) return std::nullopt;
  ClaudeCreds creds;
  creds.accessToken = token.toString();
  const QJsonValue expires = o.value(QLatin1String("expiresAt"));
  if (expires.isDouble()) creds.expiresAt = fromEpochMs(expires.toDouble());
  return creds;
}

std::optional<ClaudeCreds> fromFile(const QStringList &folders) {
  for (const QString &folder : folders) {
    for (const char *name : {".credentials.json", "credentials.json"}) {
      QFile file(folder + QLatin1Char('/') + QLatin1String(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      if (auto creds = extract(file.readAll())) return creds;
    }
  }
  return std::nullopt;
}

QStringList secretServices() {
  const ServicePtr service = openService();
  return listServices(asService(service));
}

QList<ClaudeCreds> fromSecretService() {
  QList<ClaudeCreds> out;
  const ServicePtr service = openService();
  for (const QString &name : listServices(asService(service))) {
    if (const auto document = readService(asService(service), name))
      if (auto creds = extract(*document)) out.append(*creds);
  }
  return out;
}

std::optional<ClaudeCreds> pickLongestLived(const QList<ClaudeCreds> &candidates) {
  if (candidates.isEmpty()) return std::nullopt;
  ClaudeCreds best = candidates.first();
  for (qsizetype i = 1; i < candidates.size(); ++i) {
    const ClaudeCreds &c = candidates[i];
    // Absent expiry is the distant past: it loses to any dated candidate.
    const bool later = c.expiresAt && (!best.expiresAt || *best.expiresAt < *c.expiresAt);
    if (later) best = c;
  }
  return best;
}

std::optional<ClaudeCreds> read(const QStringList &folders) {
  QList<ClaudeCreds> candidates;
  if (auto file = fromFile(folders)) candidates.append(*file);
  candidates.append(fromSecretService());
  return pickLongestLived(candidates);
}

}  // namespace ClaudeCredentials
