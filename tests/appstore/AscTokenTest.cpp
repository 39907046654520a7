#include "appstore/AscToken.h"
#include "appstore/AppStoreSource.h"
#include "appstore/P8Key.h"
#include "core/Errors.h"
#include "crypto/Ecdsa.h"
#include "net/NetworkClient.h"
#include "support/ScopedLang.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// The private key of RFC 6979's P-256 examples as a PKCS#8 file, public key included as Apple's files have
// it.
const std::string kRfcKey = "-----BEGIN PRIVATE KEY-----\n"
                            "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgya+p2EW6dRZrXCFX\n"
                            "Z7HWk05Qw9s26JsSe4piKxIPZyGhRANCAARg/tS6JVqdMclh63TGNW1owEm4kjth\n"
                            "+mzmaWIuYPKftnkD/hAIuLyZpBrp6VYovGTy8bIMLX6fUXejwpTURiKZ\n"
                            "-----END PRIVATE KEY-----\n";
const std::string kRfcScalar = "C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";

const std::string kRsaKey = "-----BEGIN PRIVATE KEY-----\n"
                            "MIIBUwIBADANBgkqhkiG9w0BAQEFAASCAT0wggE5AgEAAkEAs/i1gV8Bsuq2Wadc\n"
                            "9YuJATOI4zGnSvpns70VQP2CzqaBVwyvSy5AJTw5sfm29CXfo7GmN07lYmO3SeFs\n"
                            "b54/SwIDAQABAkAVtT0ncq9AxoDiRYa383G+HFo5lUapi5SwoHEM2sdJZ6Y1Xb38\n"
                            "A7oAsXhBQmAY4rWd6/rszlnVyM+1m+Ix9Jk5AiEA5L3q81bq1OBPruXdXNzSUdwr\n"
                            "GDnj0n9tkr9/g/49BgUCIQDJavxA/3IFFROhzJN7sqYmjKGRfo8Y10g4vCNpgCdh\n"
                            "DwIgGvSSemiUtc9VNIwcAPR4yHLElU9FHKotlGyCr2BHeq0CIFRrLsbfSZ6vssbB\n"
                            "w564xcKqdp1QehFjSbXdxMnXGKopAiAUJQonkB+aD6tGyTLosJHn0WLOwmw5J0V6\n"
                            "2wpqk1rRWQ==\n"
                            "-----END PRIVATE KEY-----\n";

std::string hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}
std::string unhex(const std::string& text) {
    return QByteArray::fromHex(QByteArray::fromStdString(text)).toStdString();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::string base64Body(const std::string& pem) {
    std::string body;
    std::string line;
    for (char c : pem + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind("-----", 0) != 0) body += line;
        line.clear();
    }
    return body;
}

std::string p8Message(const std::string& text) {
    try {
        parseP8(text);
    } catch (const FormatError& e) {
        return e.text();
    }
    return "parsed";
}

std::string decodedSegment(const std::string& segment) {
    return QByteArray::fromBase64(QByteArray::fromStdString(segment), QByteArray::Base64UrlEncoding)
        .toStdString();
}

std::vector<std::string> segments(const std::string& token) {
    std::vector<std::string> parts(1);
    for (char c : token) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

const AscCredentials kCredentials{"69a6de7e-a11e-47e3-e053-5b8c7c11a4d1", "2X9R4HXF34", kRfcKey, ""};
// 7 March 2025, 12:00:00.75 UTC.
const DateTime kMoment = DateTime::fromUtcMicros(1'741'348'800'750'000);

} // namespace

TEST(AscToken, SignsLikeRfc6979AppendixA25) {
    const BigInt d = toBigInt(unhex(kRfcScalar));
    struct Case {
        const char* message;
        const char* r;
        const char* s;
    };
    for (const Case& c : {
             Case{"sample", "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716",
                  "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8"},
             Case{"test", "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367",
                  "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083"},
         }) {
        const EcdsaSignature sig = signP256Sha256(d.get(), c.message);
        EXPECT_EQ(hex(fixed32(sig.r.get())), c.r) << c.message;
        EXPECT_EQ(hex(fixed32(sig.s.get())), c.s) << c.message;
    }
}

TEST(AscToken, Fixed32PadsAndCutsBigIntegers) {
    EXPECT_EQ(hex(fixed32(toBigInt(std::string("\x01\x02", 2)).get())), std::string(60, '0') + "0102");
    EXPECT_EQ(hex(fixed32(toBigInt("").get())), std::string(64, '0'));
    const std::string wide = "\xAA" + unhex(kRfcScalar);
    EXPECT_EQ(hex(fixed32(toBigInt(wide).get())), kRfcScalar) << "the low 32 bytes";
    EXPECT_EQ(hex(fixed32(toBigInt(std::string(3, '\0') + unhex(kRfcScalar)).get())), kRfcScalar);
}

TEST(AscToken, KeyFilesParseWhateverTheirLayout) {
    const std::string body = base64Body(kRfcKey);
    const std::pair<const char*, std::string> layouts[] = {
        {"as downloaded", kRfcKey},
        {"Windows line ends", replaced(kRfcKey, "\n", "\r\n")},
        {"indented", "    " + replaced(kRfcKey, "\n", "\n\t  ")},
        {"blank lines", "\n\n" + replaced(kRfcKey, "\n", "\n\n")},
        {"bare Base64", body},
        {"one long line", "-----BEGIN PRIVATE KEY-----" + body + "-----END PRIVATE KEY-----"},
        {"byte order mark", "\xEF\xBB\xBF" + kRfcKey},
        {"no-break spaces", replaced(kRfcKey, "\n", "\xC2\xA0\n")},
    };
    for (const auto& [name, text] : layouts) {
        EcPrivateKey key;
        ASSERT_NO_THROW(key = parseP8(text)) << name;
        EXPECT_EQ(hex(fixed32(key.d.get())), kRfcScalar) << name;
    }
}

TEST(AscToken, BadKeyFilesGetTheirMessage) {
    ScopedLang lang(AppLang::en);
    const std::string notPem = "Couldn't read the .p8 file (not PEM).";
    const std::string notKey = "The .p8 file doesn't look like an App Store Connect API key.";
    const std::string body = base64Body(kRfcKey);
    const std::string der = QByteArray::fromBase64(QByteArray::fromStdString(body)).toStdString();
    const auto b64 = [](const std::string& bytes) {
        return QByteArray::fromStdString(bytes).toBase64().toStdString();
    };
    const std::pair<std::string, std::string> cases[] = {
        {"not Base64 at all: a JSON file", notPem},
        {body.substr(0, body.size() - 3), notPem}, // cut short: no longer whole Base64 groups
        {"-----BEGIN PRIVATE KEY-----\nMIGH*gEA\n-----END PRIVATE KEY-----", notPem},
        {kRsaKey, notKey},
        {"", notKey},
        {b64("random bytes that are no DER at all"), notKey},
        {b64(der.substr(0, der.size() - 10)), notKey},                     // truncated DER
        {b64(std::string("\x30\x80\x02\x01\x00\x00\x00", 7)), notKey},     // indefinite length
        {b64(std::string("\x30\x84\xff\xff\xff\xff", 6)), notKey},         // length beyond the data
        {b64(std::string("\x30\x06\x02\x01\x00\x04\x01\x00", 8)), notKey}, // two elements only
        {"-----BEGIN CERTIFICATE-----\n" + b64(std::string("\x30\x03\x02\x01\x00", 5)) +
             "\n-----END CERTIFICATE-----",
         notKey},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(p8Message(text), message) << text;

    lang.set(AppLang::tr);
    EXPECT_EQ(p8Message("???"), ".p8 dosyası okunamadı (PEM değil).");
    EXPECT_EQ(p8Message(kRsaKey), ".p8 dosyası App Store Connect API anahtarı gibi görünmüyor.");
}

TEST(AscToken, TokenIsADeterministicEs256JwtOf19Minutes) {
    const std::string token = ascToken(kCredentials, kMoment);
    EXPECT_EQ(ascToken(kCredentials, kMoment), token);
    EXPECT_NE(ascToken(kCredentials, kMoment.addMicros(1'000'000)), token);

    const auto parts = segments(token);
    ASSERT_EQ(parts.size(), 3u);
    for (const std::string& part : parts) {
        EXPECT_FALSE(part.empty());
        EXPECT_EQ(part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << part;
    }
    EXPECT_EQ(decodedSegment(parts[0]), R"({"alg":"ES256","kid":"2X9R4HXF34","typ":"JWT"})");
    EXPECT_EQ(decodedSegment(parts[1]), R"({"iss":"69a6de7e-a11e-47e3-e053-5b8c7c11a4d1","iat":1741348800,)"
                                        R"("exp":1741349940,"aud":"appstoreconnect-v1"})");
    const std::string signature = decodedSegment(parts[2]);
    ASSERT_EQ(signature.size(), 64u);
    const BigInt d = toBigInt(unhex(kRfcScalar));
    const EcdsaSignature expected = signP256Sha256(d.get(), parts[0] + "." + parts[1]);
    EXPECT_EQ(signature, fixed32(expected.r.get()) + fixed32(expected.s.get()));
}

TEST(AscToken, BadKeyFailsTheTokenWithItsMessage) {
    const ScopedLang lang(AppLang::en);
    AscCredentials rsa = kCredentials;
    rsa.p8 = kRsaKey;
    try {
        ascToken(rsa, kMoment);
        ADD_FAILURE() << "an RSA key signed a token";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.text(), "The .p8 file doesn't look like an App Store Connect API key.");
    }
}

TEST(AscToken, SourceReusesItsTokenForFourteenWholeMinutes) {
    NetworkClient http;
    DateTime now = kMoment;
    AppStoreSource source(http, kCredentials, "http://127.0.0.1:9", [&now] { return now; });
    const std::string first = source.auth();
    EXPECT_EQ(first, "Bearer " + ascToken(kCredentials, kMoment));
    now = kMoment.addMicros((14 * 60 + 59) * 1'000'000LL);
    EXPECT_EQ(source.auth(), first);
    now = kMoment.addMicros(15 * 60 * 1'000'000LL);
    const std::string second = source.auth();
    EXPECT_EQ(second, "Bearer " + ascToken(kCredentials, now));
    now = now.addMicros(60 * 1'000'000LL);
    EXPECT_EQ(source.auth(), second) << "the new token starts its own 15 minutes";
}
