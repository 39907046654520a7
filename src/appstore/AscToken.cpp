/*
 * Writes the token's header and payload as JSON, encodes both and signs them, joined by a dot,
 * with the key from the credentials.
 */
#include "appstore/AscToken.h"

#include "appstore/P8Key.h"
#include "core/JsonWriter.h"
#include "crypto/Ecdsa.h"

std::string ascToken(const AscCredentials& credentials, DateTime now) {
    const std::int64_t seconds = now.us / 1'000'000;

    std::string header;
    JsonWriter h(header);
    h.beginObject();
    h.key("alg");
    h.string("ES256");
    h.key("kid");
    h.string(credentials.key);
    h.key("typ");
    h.string("JWT");
    h.endObject();

    std::string payload;
    JsonWriter p(payload);
    p.beginObject();
    p.key("iss");
    p.string(credentials.issuer);
    p.key("iat");
    p.integer(seconds);
    p.key("exp");
    p.integer(seconds + 1140);
    p.key("aud");
    p.string("appstoreconnect-v1");
    p.endObject();

    const std::string input = b64url(header) + "." + b64url(payload);
    const EcPrivateKey key = parseP8(credentials.p8);
    const EcdsaSignature sig = signP256Sha256(key.d.get(), input);
    // ES256 expects r and s as two 32-byte halves, 64 bytes together, not a DER structure, so
    // leading zeros must be kept.
    return input + "." + b64url(fixed32(sig.r.get()) + fixed32(sig.s.get()));
}
