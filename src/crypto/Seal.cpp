/*
 * Encrypts and authenticates short texts with AES-256-GCM, packing nonce, ciphertext and tag into
 * one string that `unseal` splits at the same fixed offsets. Each direction is a single chain of
 * OpenSSL calls joined by `&&`, so the first failure skips the rest. `seal` reports problems by
 * throwing, while `unseal` returns none for each of its failed checks, a wrong key length
 * included.
 */
#include "crypto/Seal.h"

#include "crypto/Random.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace {
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Frees a cipher context owned by a unique_ptr.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}
} // namespace

std::string seal(const std::string& key32, std::string_view plain) {
    if (key32.size() != kKeySize) throw std::invalid_argument("seal needs a 32-byte key");
    // Leaves room for nonce and tag, so the sealed size stays within the INT_MAX limit `unseal`
    // applies.
    if (plain.size() > INT_MAX - kNonceSize - kTagSize) throw std::invalid_argument("text too long to seal");
    // Each call draws a new nonce, because repeating one under the same key breaks GCM's
    // protection.
    std::string out = randomBytes(kNonceSize);
    // Growing the string keeps the nonce in front. For a 5-byte text the total is 12 + 5 + 16 =
    // 33, with the tag at offset 17.
    out.resize(kNonceSize + plain.size() + kTagSize);
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int tail = 0;
    // GCM's default nonce length is 12 bytes, so no EVP_CTRL_GCM_SET_IVLEN is needed.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key32), bytes(out)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), bytes(out) + kNonceSize, &len, bytes(plain), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), bytes(out) + kNonceSize + len, &tail) == 1 &&
        size_t(len + tail) == plain.size() &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize),
                            bytes(out) + kNonceSize + plain.size()) == 1;
    if (!ok) throw std::runtime_error("sealing failed");
    return out;
}

std::optional<std::string> unseal(const std::string& key32, std::string_view sealed) {
    // Exactly 28 bytes is allowed: that is a sealed empty text.
    if (key32.size() != kKeySize || sealed.size() < kNonceSize + kTagSize || sealed.size() > INT_MAX)
        return std::nullopt;
    const std::string_view nonce = sealed.substr(0, kNonceSize);
    const std::string_view body = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
    // A copy, because the control call takes a non-const pointer.
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    std::string out(body.size(), '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int tail = 0;
    // The tag has to be set before the final call, which verifies it. Until that succeeds the
    // bytes in `out` are unauthenticated and must not be returned.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key32), bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(body), int(body.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), bytes(tag)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), bytes(out) + len, &tail) == 1;
    if (!ok) return std::nullopt;
    out.resize(size_t(len + tail));
    return out;
}
