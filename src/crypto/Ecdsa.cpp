/*
 * Signs a message in one pass: it hashes the message, derives a nonce from the key and digest, and
 * computes r and s with OpenSSL's big-number and curve functions. `NonceGenerator` supplies
 * candidates one at a time, and the signing loop goes back for another whenever a nonce, r or s is
 * unusable. Every OpenSSL result goes through `check` or `checked`, so a failure surfaces as an
 * exception, while the owning pointers release what was allocated.
 */
#include "crypto/Ecdsa.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/obj_mac.h>

#include <array>
#include <stdexcept>
#include <string>

namespace {

using Bytes = std::string;

// The free function is a template argument, so the deleter holds no state and the pointer stays
// the size of a raw one.
template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Group = std::unique_ptr<EC_GROUP, Freer<EC_GROUP, EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Freer<EC_POINT, EC_POINT_free>>;
using Context = std::unique_ptr<BN_CTX, Freer<BN_CTX, BN_CTX_free>>;

// For calls that report failure with a null pointer; `check` is for those that return 1 on
// success.
template <class T> T checked(T value) {
    if (!value) throw std::runtime_error("ECDSA signing failed");
    return value;
}
void check(int ok) {
    if (ok != 1) throw std::runtime_error("ECDSA signing failed");
}

BigInt newBigInt() {
    return BigInt(checked(BN_new()));
}

Bytes sha256(std::string_view data) {
    std::array<unsigned char, 32> digest{};
    check(EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr));
    return Bytes(reinterpret_cast<const char*>(digest.data()), digest.size());
}

Bytes hmac(const Bytes& key, const Bytes& data) {
    std::array<unsigned char, 32> mac{};
    unsigned int length = 0;
    checked(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                 reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(), &length));
    return Bytes(reinterpret_cast<const char*>(mac.data()), length);
}

// The 32-byte form of n mod q (RFC 6979's int2octets after the reduction of bits2octets).
Bytes octetsModQ(const BIGNUM* n, const BIGNUM* q, BN_CTX* ctx) {
    BigInt reduced = newBigInt();
    check(BN_nnmod(reduced.get(), n, q, ctx));
    return fixed32(reduced.get());
}

// RFC 6979 section 3.2 for a 256-bit order and a 256-bit hash: bits2int is the plain big-endian read.
class NonceGenerator {
public:
    // The order of these four steps fixes the nonce sequence, so changing it changes every
    // signature.
    NonceGenerator(const BIGNUM* d, const Bytes& digest, const BIGNUM* q, BN_CTX* ctx)
        : v_(32, '\x01'), k_(32, '\0') {
        const BigInt h = toBigInt(digest);
        const Bytes seed = octetsModQ(d, q, ctx) + octetsModQ(h.get(), q, ctx);
        // '\x00' is appended as a char and adds a real zero byte; an empty string literal would
        // add nothing.
        k_ = hmac(k_, v_ + '\x00' + seed);
        v_ = hmac(k_, v_);
        k_ = hmac(k_, v_ + '\x01' + seed);
        v_ = hmac(k_, v_);
    }
    // The next candidate; after the first, the state moves on as for a rejected one.
    BigInt next() {
        // Without this step a retry would not follow the sequence RFC 6979 defines for a rejected
        // candidate.
        if (started_) {
            k_ = hmac(k_, v_ + '\x00');
            v_ = hmac(k_, v_);
        }
        started_ = true;
        v_ = hmac(k_, v_);
        return toBigInt(v_);
    }

private:
    Bytes v_, k_;
    bool started_ = false;
};

} // namespace

EcdsaSignature signP256Sha256(const BIGNUM* d, std::string_view message) {
    const Group group(checked(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1)));
    const Context ctx(checked(BN_CTX_new()));
    const BIGNUM* q = EC_GROUP_get0_order(group.get());
    const Bytes digest = sha256(message);
    // Left unreduced, as the modular addition below brings the sum under q.
    const BigInt e = toBigInt(digest);
    BigInt dq = newBigInt();
    check(BN_nnmod(dq.get(), d, q, ctx.get()));

    NonceGenerator nonces(d, digest, q, ctx.get());
    const Point point(checked(EC_POINT_new(group.get())));
    BigInt x = newBigInt();
    BigInt qMinus2 = BigInt(checked(BN_dup(q)));
    // q is prime, so k^(q-2) is the inverse of k mod q. With q = 7 and k = 3, 3^5 = 243 = 5 mod 7,
    // and 3 * 5 = 15 = 1.
    check(BN_sub_word(qMinus2.get(), 2));
    while (true) {
        BigInt k = nonces.next();
        // A nonce must lie in 1..q-1. An out-of-range one is dropped rather than reduced, which
        // would favour some values.
        if (BN_is_zero(k.get()) || BN_cmp(k.get(), q) >= 0) continue;
        // Asks OpenSSL for its constant-time paths, since a leaked nonce reveals the private key.
        BN_set_flags(k.get(), BN_FLG_CONSTTIME);
        check(EC_POINT_mul(group.get(), point.get(), k.get(), nullptr, nullptr, ctx.get()));
        check(EC_POINT_get_affine_coordinates(group.get(), point.get(), x.get(), nullptr, ctx.get()));
        EcdsaSignature sig{newBigInt(), newBigInt()};
        // x is a coordinate modulo the field prime, which is larger than q on this curve, so it
        // can exceed q.
        check(BN_nnmod(sig.r.get(), x.get(), q, ctx.get()));
        if (BN_is_zero(sig.r.get())) continue;
        // s = k^-1 (e + r d) mod q, the inverse by Fermat so it takes the same time for every k.
        BigInt kInverse = newBigInt();
        check(BN_mod_exp_mont_consttime(kInverse.get(), k.get(), qMinus2.get(), q, ctx.get(), nullptr));
        BigInt rd = newBigInt();
        check(BN_mod_mul(rd.get(), sig.r.get(), dq.get(), q, ctx.get()));
        BigInt sum = newBigInt();
        check(BN_mod_add(sum.get(), e.get(), rd.get(), q, ctx.get()));
        check(BN_mod_mul(sig.s.get(), kInverse.get(), sum.get(), q, ctx.get()));
        if (BN_is_zero(sig.s.get())) continue;
        return sig;
    }
}
