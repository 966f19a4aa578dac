// The sync key in the user's keyring, through libsecret: one item per
// folder, found by the attributes app=orvane and folder=<absolute path>.
// Every call has a deadline of its own: a keyring that does not answer
// (no Secret Service on the bus) is taken as none, and the file is used.
#include <libsecret/secret.h>

#include <fmt/format.h>

#include "sync/sync_service.h"

namespace orvane::sync {
namespace {

const SecretSchema* key_schema() {
  static const SecretSchema schema = {"app.orvane.Orvane.SyncKey",
                                      SECRET_SCHEMA_NONE,
                                      {{"app", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

std::string message_of(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

class SecretKeyStore final : public KeyStore {
 public:
  std::string_view kind() const override { return "keyring"; }

  Result<std::optional<std::string>> load(const std::string& folder) override {
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(key_schema(), nullptr, &error, "app", "orvane", "folder", folder.c_str(), nullptr);
    if (error) return fail(fmt::format("the keyring did not answer: {}", message_of(error)));
    if (!found) return std::optional<std::string>();
    std::string key(found);
    secret_password_free(found);
    return std::optional<std::string>(std::move(key));
  }

  Status save(const std::string& folder, const std::string& key_hex) override {
    GError* error = nullptr;
    const std::string label = fmt::format("Orvane sync key for {}", folder);
    if (!secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), key_hex.c_str(), nullptr,
                                    &error, "app", "orvane", "folder", folder.c_str(), nullptr)) {
      return fail(fmt::format("the keyring did not keep the key: {}", message_of(error)));
    }
    return {};
  }
};

// Whether a Secret Service owns its name on the session bus: asked
// directly, with a short deadline, so no keyring daemon is started and a
// missing bus costs no waiting.
bool secret_service_answers() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return false;
  }
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    if (error) g_error_free(error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

}  // namespace

std::unique_ptr<KeyStore> open_system_keyring() {
  if (!secret_service_answers()) return nullptr;
  return std::make_unique<SecretKeyStore>();
}

}  // namespace orvane::sync
