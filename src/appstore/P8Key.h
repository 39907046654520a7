#pragma once

#include "crypto/BigInt.h"

#include <string_view>

// The private half of an App Store Connect API key; the curve is always P-256.
struct EcPrivateKey {
    BigInt d;
};

// The key of a `.p8` file (PKCS#8 PEM, markers and white space optional). Raises `FormatError` with
// "not PEM" for text that is not Base64, and "doesn't look like an App Store Connect API key" for Base64
// of anything but a PKCS#8 EC key.
EcPrivateKey parseP8(std::string_view text);
