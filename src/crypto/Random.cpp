/*
 * Fills a string in place; the length is tested first because `RAND_bytes` takes an int.
 */
#include "crypto/Random.h"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    if (n > INT_MAX || RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}
