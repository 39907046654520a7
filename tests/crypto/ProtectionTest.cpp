// Before Qt, whose `signals` keyword would rename a GLib field.
#include <gio/gio.h>

#include "core/Base64.h"
#include "crypto/Random.h"
#include "crypto/Seal.h"
#include "crypto/SecretStoreProtection.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

TEST_F(SecretStoreTest, ResealingUsesAKeyButNeverMakesOne) {
    const std::string purpose = kTestPurpose + "-reseal";
    EXPECT_EQ(SecretStoreProtection(purpose).reseal(kPlainJson), kPlainJson);
    SecretStoreProtection later(purpose);
    EXPECT_EQ(later.reseal(kPlainJson), kPlainJson) << "the first look made no key";
    EXPECT_TRUE(later.isSealed(later.protect(kPlainJson)));
    EXPECT_EQ(later.unprotect(SecretStoreProtection(purpose).reseal(kPlainJson)), kPlainJson);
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

namespace {
// The keyring the test script unlocks, reached over the session bus as any desktop client would.
constexpr const char* kLogin = "/org/freedesktop/secrets/collection/login";

GVariant* callSecrets(const char* interface, const char* method, GVariant* args) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* reply = bus ? g_dbus_connection_call_sync(
                                bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", interface, method,
                                args, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error)
                          : nullptr;
    if (bus) g_object_unref(bus);
    if (error) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
    }
    return reply;
}

void lockLogin() {
    const char* paths[] = {kLogin};
    if (GVariant* r = callSecrets("org.freedesktop.Secret.Service", "Lock",
                                  g_variant_new("(@ao)", g_variant_new_objv(paths, 1))))
        g_variant_unref(r);
}

// What the desktop's unlock prompt does once the user types the password.
void unlockLogin(const char* password) {
    GVariant* opened = callSecrets("org.freedesktop.Secret.Service", "OpenSession",
                                   g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (!opened) return;
    const gchar* session = nullptr;
    g_variant_get(opened, "(v&o)", nullptr, &session);
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, strlen(password), 1), "text/plain");
    if (GVariant* r = callSecrets("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                  "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLogin, secret)))
        g_variant_unref(r);
    g_variant_unref(opened);
}
} // namespace

// A locked store is not an empty one: no second key may be made, and the files open once it is unlocked.
TEST(LockedSecretStore, KeepsItsKeyAndOpensOnceUnlocked) {
    if (!qEnvironmentVariableIsSet("TALLYMERE_PRIVATE_KEYRING")) {
        // Locking the keyring would disturb the tests running beside this one, so it gets a keyring of its
        // own.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TALLYMERE_PRIVATE_KEYRING", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("dbus-run-session",
                    {"--", SOURCE_DIR "/scripts/with-keyring.sh", QCoreApplication::applicationFilePath(),
                     "--gtest_filter=LockedSecretStore.*"});
        ASSERT_TRUE(child.waitForFinished(60000)) << "the private keyring run did not finish";
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    SecretStoreProtection store(kTestPurpose);
    const std::string sealed = store.protect(kPlainJson);
    ASSERT_TRUE(sealed.starts_with(kMarker));

    lockLogin();
    SecretStoreProtection later(kTestPurpose);
    EXPECT_EQ(later.unprotect(sealed), std::nullopt);
    EXPECT_EQ(later.protect(kPlainJson), kPlainJson) << "nothing sealed with a key made while locked";
    EXPECT_TRUE(later.isSealed(sealed));

    unlockLogin("throwaway");
    EXPECT_EQ(later.unprotect(sealed), kPlainJson) << "the locked look-up is asked again, not remembered";
    EXPECT_EQ(SecretStoreProtection(kTestPurpose).unprotect(sealed), kPlainJson);
}
