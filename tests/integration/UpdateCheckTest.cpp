/*
 * Serves one manifest after another from a local sandbox and checks what the update check makes of
 * each for version 1.1.0. Only the newer, well-formed manifest with an https address gives a
 * result; the other cases must come back empty, not fail. The cases share one sandbox and run in
 * order, so what one arranges stays in force until another replaces it.
 */
#include "notify/UpdateCheck.h"
#include "integration/SandboxFixture.h"

TEST(UpdateCheck, ManifestCases) {
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.start());
    const QUrl manifest(QString::fromStdString(sandbox.baseUrl() + "/tallymere/version.json"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<UpdateInfo> expected;
    };
    const std::string url = "https://example.com/Tallymere-Setup.exe";
    const Case cases[] = {
        {"newer",
         [&] {
             // The first raw string ends just after an opening quote and the next begins with the
             // closing one, so the address lands inside a JSON string.
             sandbox.manifest().set(R"({"version":"1.2.0+5","windows_url":")" + url + R"(","notes":"n"})");
         },
         UpdateInfo{"1.2.0+5", url, sandbox.baseUrl() + "/tallymere/"}},
        {"same", [&] { sandbox.manifest().set(R"({"version":"1.1.0","windows_url":")" + url + R"("})"); },
         std::nullopt},
        {"notes of another kind",
         [&] { sandbox.manifest().set(R"({"version":"9.0.0","windows_url":")" + url + R"(","notes":5})"); },
         std::nullopt},
        {"no address", [&] { sandbox.manifest().set(R"({"version":"9.0.0","windows_url":null})"); },
         std::nullopt},
        {"plain http address",
         [&] { sandbox.manifest().set(R"({"version":"9.0.0","windows_url":"http://example.com/x.exe"})"); },
         std::nullopt},
        {"not an object", [&] { sandbox.manifest().set("[1]"); }, std::nullopt},
        {"404",
         [&] {
             // The manifest itself is valid and newer, so only the status can explain the empty
             // result.
             sandbox.manifest().set(R"({"version":"9.0.0","windows_url":")" + url + R"("})");
             sandbox.manifest().setStatus(404);
         },
         std::nullopt},
        {"too slow",
         [&] {
             // With status 200 the manifest of the case before would count as an update again.
             // Only the delay prevents it: 1500 ms against the limit of 500 passed below.
             sandbox.manifest().setStatus(200);
             sandbox.faults().add({.pathPrefix = "/tallymere/", .delayMs = 1500});
         },
         std::nullopt},
        {"dropped", [&] { sandbox.faults().add({.pathPrefix = "/tallymere/", .drop = true}); }, std::nullopt},
    };
    for (const auto& c : cases) {
        c.arrange();
        // A new client for each case, so no open connection carries over from the one before.
        NetworkClient client;
        EXPECT_EQ(await(checkForUpdate(client, manifest, "1.1.0", 500)), c.expected) << c.name;
        client.close();
    }
    NetworkClient offline;
    // Here the connection itself is meant to fail, and the limit is left at its default.
    EXPECT_EQ(await(checkForUpdate(offline, QUrl("http://127.0.0.1:1/tallymere/version.json"), "1.1.0")),
              std::nullopt);
}
