/*
 * Converts between big-endian byte strings and OpenSSL integers.
 */
#include "crypto/BigInt.h"

#include <algorithm>
#include <new>

BigInt toBigInt(std::string_view bytes) {
    BIGNUM* n = BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()), nullptr);
    if (!n) throw std::bad_alloc();
    return BigInt(n);
}

std::string fixed32(const BIGNUM* n) {
    // A 33-byte number is written in full and loses its top byte below; a 31-byte one gains a
    // leading zero.
    const int length = std::max(32, BN_num_bytes(n));
    std::string out(static_cast<size_t>(length), '\0');
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(out.data()), length);
    return out.substr(out.size() - 32);
}
