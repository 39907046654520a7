#include "core/Base64.h"
#include "crypto/Random.h"
#include "crypto/Seal.h"
#include "crypto/SecretStoreProtection.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace std::string_literals;

namespace {
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += char(i);
    return s;
}
} // namespace

TEST(Base64, KnownVectors) {
    // Bytes with their standard and URL-safe encodings.
    struct Case {
        std::string bytes, standard, url;
    };
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff", "+/8=", "-_8"},
        {"\0\0\0"s, "AAAA", "AAAA"},
        {"\xff\xff\xff\xff", "/////w==", "_____w"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.standard);
        EXPECT_EQ(base64UrlEncode(c.bytes), c.url);
        EXPECT_EQ(base64Decode(c.standard), c.bytes) << c.standard;
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryTailLength) {
    const std::string bytes = allBytes() + allBytes();
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const std::string in = bytes.substr(bytes.size() - n);
        const std::string text = base64Encode(in);
        ASSERT_EQ(base64Decode(text), in) << n;
        // The URL form is the standard one with two letters swapped and no padding.
        std::string url = text;
        for (char& ch : url)
            ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
        url.erase(url.find_last_not_of('=') + 1);
        ASSERT_EQ(base64UrlEncode(in), url) << n;
    }
}

TEST(Base64, DecodeRejectsMalformedText) {
    const char* cases[] = {
        "Zg",       // missing padding
        "Zg=",      // length not a multiple of four
        "Zm9vY",    // length not a multiple of four
        "Zg=a",     // padding before a digit
        "Zg==Zg==", // padding in the middle
        "Z===",     // too much padding
        "====",     // padding only
        "Zh==",     // leftover bits set
        "Zm9=",     // leftover bits set
        "Zm-_",     // URL alphabet
        "Zm9v\n",   // line end
        "Zm 9",     // space
        "Zm9\x80",  // byte outside ASCII
    };
    for (const char* text : cases)
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    EXPECT_EQ(base64Decode("Zm\0v"s), std::nullopt);
}

TEST(Seal, OpensWhatItSealed) {
    const std::string key = randomBytes(32);
    for (const std::string& plain :
         {""s, "x"s, "{\"token\":\"s3cr\0t\"}"s, allBytes(), std::string(100000, 'a')}) {
        const std::string sealed = seal(key, plain);
        EXPECT_EQ(sealed.size(), 12 + plain.size() + 16);
        EXPECT_EQ(unseal(key, sealed), plain);
    }
}

TEST(Seal, UsesAFreshNonceEachTime) {
    const std::string key = randomBytes(32);
    EXPECT_NE(seal(key, "same text"), seal(key, "same text"));
    EXPECT_NE(randomBytes(32), randomBytes(32));
    EXPECT_EQ(randomBytes(7).size(), 7u);
}

TEST(Seal, RejectsAlteredInput) {
    const std::string key = randomBytes(32);
    const std::string sealed = seal(key, "credentials");
    // Nonce, ciphertext and tag are all covered.
    for (size_t i = 0; i < sealed.size(); ++i) {
        std::string bad = sealed;
        bad[i] = char(bad[i] ^ 0x01);
        EXPECT_EQ(unseal(key, bad), std::nullopt) << "byte " << i;
    }
    EXPECT_EQ(unseal(key, sealed.substr(0, sealed.size() - 1)), std::nullopt);
    EXPECT_EQ(unseal(key, sealed + "x"), std::nullopt);
    for (size_t n = 0; n < 28; ++n)
        EXPECT_EQ(unseal(key, std::string(n, '\0')), std::nullopt) << n;
}

TEST(Seal, RejectsOtherKeys) {
    const std::string key = randomBytes(32);
    const std::string sealed = seal(key, "credentials");
    EXPECT_EQ(unseal(randomBytes(32), sealed), std::nullopt);
    std::string nearKey = key;
    nearKey[31] = char(nearKey[31] ^ 0x80);
    EXPECT_EQ(unseal(nearKey, sealed), std::nullopt);
    EXPECT_EQ(unseal(key.substr(0, 16), sealed), std::nullopt);
    EXPECT_THROW(seal(key.substr(0, 16), "x"), std::invalid_argument);
}

namespace {
// Its own purpose, so running the tests against a real keyring leaves the user's key alone; one per process,
// as tests run side by side and two processes creating the same key at once would each keep their own.
const std::string kTestPurpose = "test-file-protection-" + std::to_string(QCoreApplication::applicationPid());
constexpr const char* kMarker = "tallymere-sealed:1:";
const std::string kPlainJson = R"({"issuerId":"69a6de70","keyId":"2X9R4HXF34","privateKey":"-----BEGIN..."})";

// Keyring tests fail rather than skip: the test script always provides a secret service.
class SecretStoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.active())
            << "no secret service answered; run under dbus-run-session -- scripts/with-keyring.sh";
    }
    SecretStoreProtection store{kTestPurpose};
};
} // namespace

TEST_F(SecretStoreTest, SealsAndOpens) {
    const std::string stored = store.protect(kPlainJson);
    EXPECT_TRUE(stored.starts_with(kMarker)) << stored;
    EXPECT_EQ(stored.find("issuerId"), std::string::npos);
    EXPECT_EQ(store.unprotect(stored), kPlainJson);
    EXPECT_EQ(store.unprotect(stored + "\n"), kPlainJson);
    EXPECT_EQ(store.unprotect(store.protect("")), "");
}

TEST_F(SecretStoreTest, KeyIsKeptInTheStore) {
    const std::string stored = store.protect(kPlainJson);
    // A fresh object has no cached key, so it can only open this with the stored one.
    SecretStoreProtection later(kTestPurpose);
    EXPECT_EQ(later.unprotect(stored), kPlainJson);
    EXPECT_EQ(store.unprotect(later.protect(kPlainJson)), kPlainJson);
}

TEST_F(SecretStoreTest, PurposesHaveTheirOwnKeys) {
    SecretStoreProtection other(kTestPurpose + "-other");
    ASSERT_TRUE(other.active());
    EXPECT_EQ(other.unprotect(store.protect(kPlainJson)), std::nullopt);
}

TEST_F(SecretStoreTest, PlainTextPassesThrough) {
    for (const std::string& plain : {kPlainJson, ""s, "tallymere-sealed:2:abc"s, " tallymere-sealed:1:"s})
        EXPECT_EQ(store.unprotect(plain), plain);
}

TEST_F(SecretStoreTest, MarkedGarbageDoesNotOpen) {
    const std::string sealed = *base64Decode(store.protect(kPlainJson).substr(std::string(kMarker).size()));
    const std::string cases[] = {
        "",
        "not base64!",
        base64Encode("short"),
        base64Encode(randomBytes(64)),
        base64Encode(seal(randomBytes(32), kPlainJson)),
        base64Encode(sealed.substr(0, sealed.size() - 1)),
        base64UrlEncode(sealed) + "==",
    };
    for (const auto& text : cases)
        EXPECT_EQ(store.unprotect(kMarker + text), std::nullopt) << text;
}

// Runs in a re-executed child, so no earlier test has connected GLib to the working bus.
TEST(SecretStoreFallbackDeathTest, NoSessionBusLeavesTextPlain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tallymere-test-bus", 1);
            SecretStoreProtection store(kTestPurpose);
            const std::string sealed = kMarker + base64Encode(seal(randomBytes(32), kPlainJson));
            const bool ok = !store.active() && store.protect(kPlainJson) == kPlainJson &&
                            store.unprotect(kPlainJson) == kPlainJson && !store.unprotect(sealed);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
