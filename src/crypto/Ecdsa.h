#pragma once

#include "crypto/BigInt.h"

#include <string_view>

struct EcdsaSignature {
    BigInt r;
    BigInt s;
};

// ECDSA on P-256 over the SHA-256 digest of `message`, with the nonce derived from the key and the digest
// as RFC 6979 prescribes (HMAC-SHA-256): the same key and message always give the same signature.
// OpenSSL 3.0 only draws random nonces, so the nonce and the signature are computed here.
EcdsaSignature signP256Sha256(const BIGNUM* d, std::string_view message);
