#pragma once

#include <openssl/bn.h>

#include <memory>
#include <string>
#include <string_view>

struct BigIntFree {
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
// An unsigned big integer; cleared when freed, since it may hold a private key.
using BigInt = std::unique_ptr<BIGNUM, BigIntFree>;

// The bytes read as an unsigned big-endian integer.
BigInt toBigInt(std::string_view bytes);
// Exactly 32 bytes: the low 32 bytes of n, big-endian, with leading zeros as needed.
std::string fixed32(const BIGNUM* n);
