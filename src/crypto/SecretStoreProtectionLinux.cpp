#include "crypto/SecretStoreProtection.h"

#include "core/Base64.h"
#include "crypto/Random.h"
#include "crypto/Seal.h"

#include <libsecret/secret.h>

#include <memory>
#include <string_view>

namespace {
constexpr std::string_view kMarker = "tallymere-sealed:1:";
constexpr size_t kKeySize = 32;

const SecretSchema* schema() {
    static const SecretSchema s = {
        "com.quillmoor.Tallymere.FileKey", SECRET_SCHEMA_NONE, {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
    return &s;
}

// Frees a GError owned by a unique_ptr.
struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
// Frees a secret with secret_password_free, which wipes it first.
struct PasswordFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};

// Whether the store holds a key for `purpose`, locked or not, without asking to unlock it; none when the
// store does not answer. Asked over D-Bus directly: libsecret's own search builds item objects it never
// frees.
std::optional<bool> keyExists(const std::string& purpose) {
    GError* rawError = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError);
    GVariant* reply = nullptr;
    if (bus) {
        GVariantBuilder attributes;
        g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
        g_variant_builder_add(&attributes, "{ss}", "xdg:schema", schema()->name);
        g_variant_builder_add(&attributes, "{ss}", "purpose", purpose.c_str());
        reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                            "org.freedesktop.Secret.Service", "SearchItems",
                                            g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"),
                                            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &rawError);
        g_object_unref(bus);
    }
    std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!reply) {
        g_message("Secret store unavailable: %s", error ? error->message : "no answer");
        return std::nullopt;
    }
    GVariant* unlocked = g_variant_get_child_value(reply, 0);
    GVariant* locked = g_variant_get_child_value(reply, 1);
    const bool any = g_variant_n_children(unlocked) + g_variant_n_children(locked) > 0;
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(reply);
    return any;
}

std::optional<std::string> createKey(const std::string& purpose) {
    std::string key = randomBytes(kKeySize);
    const std::string text = base64Encode(key);
    GError* rawError = nullptr;
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Tallymere file key", text.c_str(),
                                   nullptr, &rawError, "purpose", purpose.c_str(), nullptr);
    std::unique_ptr<GError, ErrorFree> error(rawError);
    // A key that was not stored would leave sealed files unreadable after a restart.
    if (!stored || error) {
        g_message("Secret store did not keep the file key: %s", error ? error->message : "unknown error");
        return std::nullopt;
    }
    return key;
}

// The stored key, created when the store answers and holds none; none when the store does not answer, stays
// locked, or holds something that is not a key.
std::optional<std::string> lookUpOrCreate(const std::string& purpose, bool create) {
    const std::optional<bool> exists = keyExists(purpose);
    if (!exists) return std::nullopt;
    if (!*exists) return create ? createKey(purpose) : std::nullopt;
    GError* rawError = nullptr;
    // Asks to unlock the store when it is locked; a dismissed prompt gives nothing, and no error.
    std::unique_ptr<gchar, PasswordFree> found(
        secret_password_lookup_sync(schema(), nullptr, &rawError, "purpose", purpose.c_str(), nullptr));
    std::unique_ptr<GError, ErrorFree> error(rawError);
    if (error || !found) {
        // A new key here would make every file sealed with the old one unreadable.
        g_message("Secret store did not open the file key: %s", error ? error->message : "still locked");
        return std::nullopt;
    }
    auto key = base64Decode(found.get());
    if (key && key->size() == kKeySize) return key;
    // Overwriting it would lose whatever it sealed, so leave it and seal nothing.
    g_message("Secret store holds a malformed file key");
    return std::nullopt;
}
} // namespace

SecretStoreProtection::SecretStoreProtection(std::string purpose) : purpose_(std::move(purpose)) {}

const std::string* SecretStoreProtection::key(bool create) {
    std::lock_guard lock(mutex_);
    // Only a key is kept: a store that was locked or away is asked again at the next use.
    if (!key_) key_ = lookUpOrCreate(purpose_, create);
    return key_ ? &*key_ : nullptr;
}

bool SecretStoreProtection::active() {
    return key() != nullptr;
}

namespace {
// `plain` sealed with `key`, or as it is without one.
std::string sealedWith(const std::string* key, const std::string& plain) {
    if (!key) return plain;
    return std::string(kMarker) + base64Encode(seal(*key, plain));
}
} // namespace

std::string SecretStoreProtection::protect(const std::string& plain) {
    return sealedWith(key(true), plain);
}

std::string SecretStoreProtection::reseal(const std::string& plain) {
    return sealedWith(key(false), plain);
}

bool SecretStoreProtection::isSealed(const std::string& stored) const {
    return std::string_view(stored).starts_with(kMarker);
}

std::optional<std::string> SecretStoreProtection::unprotect(const std::string& stored) {
    if (!isSealed(stored)) return stored;
    std::string_view text = std::string_view(stored).substr(kMarker.size());
    // Tolerate the line end an editor may add.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    const auto sealed = base64Decode(text);
    if (!sealed) return std::nullopt;
    const std::string* k = key();
    if (!k) return std::nullopt;
    return unseal(*k, *sealed);
}

namespace {
// Hands out one object for the whole process, so the store is asked only once.
class SharedProtection : public Protection {
public:
    std::string protect(const std::string& plain) override { return instance().protect(plain); }
    std::optional<std::string> unprotect(const std::string& stored) override {
        return instance().unprotect(stored);
    }
    bool isSealed(const std::string& stored) const override { return instance().isSealed(stored); }
    std::string reseal(const std::string& plain) override { return instance().reseal(plain); }

private:
    static SecretStoreProtection& instance() {
        static SecretStoreProtection shared;
        return shared;
    }
};
} // namespace

std::unique_ptr<Protection> platformProtection() {
    return std::make_unique<SharedProtection>();
}
