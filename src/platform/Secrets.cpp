#include "platform/Secrets.h"

// GLib's headers name struct members `signals`, which Qt turns into a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace Secrets {

namespace {

// Matches items by their attributes only, whoever wrote them (the schema
// name is not compared), as the keychain's generic passwords do.
const SecretSchema *schema() {
  static const SecretSchema s = {"org.orvane.Secret",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

}  // namespace

std::optional<QString> read(const QString &service, const QString &account) {
  const QByteArray s = service.toUtf8(), a = account.toUtf8();
  GError *error = nullptr;
  gchar *secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                              a.constData(), nullptr);
  g_clear_error(&error);
  if (!secret) return std::nullopt;
  const QString out = QString::fromUtf8(secret);
  secret_password_free(secret);
  return out;
}

bool save(const QString &service, const QString &account, const QString &secret, const QString &label) {
  if (!clear(service, account)) return false;
  const QByteArray s = service.toUtf8(), a = account.toUtf8(), value = secret.toUtf8(), l = label.toUtf8();
  GError *error = nullptr;
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.constData(), value.constData(),
                                                 nullptr, &error, "service", s.constData(), "account", a.constData(),
                                                 nullptr);
  g_clear_error(&error);
  return ok;
}

bool clear(const QString &service, const QString &account) {
  const QByteArray s = service.toUtf8(), a = account.toUtf8();
  // One call removes the matching unlocked items; a second finds none left.
  for (int round = 0; round < 8; ++round) {
    GError *error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(),
                                                        "account", a.constData(), nullptr);
    const bool failed = error != nullptr;
    g_clear_error(&error);
    if (failed) return false;
    if (!removed) return true;
  }
  return false;
}

}  // namespace Secrets
