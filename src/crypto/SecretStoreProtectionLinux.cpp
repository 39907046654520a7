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

// The stored key; none when the store does not answer or holds something that is not a key.
std::optional<std::string> lookUpOrCreate(const std::string& purpose) {
    GError* rawError = nullptr;
    std::unique_ptr<gchar, PasswordFree> found(
        secret_password_lookup_sync(schema(), nullptr, &rawError, "purpose", purpose.c_str(), nullptr));
    std::unique_ptr<GError, ErrorFree> error(rawError);
    if (error) {
        g_message("Secret store unavailable, credential files stay unsealed: %s", error->message);
        return std::nullopt;
    }
    if (found) {
        auto key = base64Decode(found.get());
        if (key && key->size() == kKeySize) return key;
        // Overwriting it would lose whatever it sealed, so leave it and seal nothing.
        g_message("Secret store holds a malformed file key, credential files stay unsealed");
        return std::nullopt;
    }
    std::string key = randomBytes(kKeySize);
    const std::string text = base64Encode(key);
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Tallymere file key", text.c_str(),
                                   nullptr, &rawError, "purpose", purpose.c_str(), nullptr);
    error.reset(rawError);
    // A key that was not stored would leave sealed files unreadable after a restart.
    if (!stored || error) {
        g_message("Secret store did not keep the file key, credential files stay unsealed: %s",
                  error ? error->message : "unknown error");
        return std::nullopt;
    }
    return key;
}
} // namespace

SecretStoreProtection::SecretStoreProtection(std::string purpose) : purpose_(std::move(purpose)) {}

const std::string* SecretStoreProtection::key() {
    std::lock_guard lock(mutex_);
    if (!lookedUp_) {
        key_ = lookUpOrCreate(purpose_);
        lookedUp_ = true;
    }
    return key_ ? &*key_ : nullptr;
}

bool SecretStoreProtection::active() {
    return key() != nullptr;
}

std::string SecretStoreProtection::protect(const std::string& plain) {
    const std::string* k = key();
    if (!k) return plain;
    return std::string(kMarker) + base64Encode(seal(*k, plain));
}

std::optional<std::string> SecretStoreProtection::unprotect(const std::string& stored) {
    if (!std::string_view(stored).starts_with(kMarker)) return stored;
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
