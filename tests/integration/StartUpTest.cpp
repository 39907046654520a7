/*
 * Starts the dashboard controller against a local sandbox and checks the phase, the message and
 * the refreshes that follow. Each test stores a client and a refresh token first, then builds the
 * controller and awaits start(). Two tests count refreshes on a fake repository, while the offline
 * one keeps the wired repository so that the outage and the recovery go through the real fetch.
 */
#include "integration/SandboxFixture.h"
#include "state/ControllerFakes.h"
#include "state/DashboardController.h"
#include "support/ScopedLang.h"

namespace {
// The controller on the real sign-in against the sandbox; the data collection is a fake.
struct StartUp : SandboxFixture {
    // Shared with the controller, so a test can still read the refresh count after handing it
    // over.
    std::shared_ptr<FakeRepository> repo =
        std::make_shared<FakeRepository>(files, std::make_shared<PlainProtection>());
    // Declared last and so destroyed first, while the repository and the sandbox still exist.
    std::unique_ptr<DashboardController> controller;

    DashboardController& make() {
        repo->produce = [](const std::optional<Snapshot>&) { return snapshotAt(5, "EUR"); };
        DashboardServices services = wireServices(wiring());
        // The repository is swapped before the services move into the controller; the other
        // services stay as wired.
        services.repository = repo;
        controller = std::make_unique<DashboardController>(std::move(services));
        return *controller;
    }
};
} // namespace

TEST(StartUp, RestoresTheSignInAndRefreshes) {
    StartUp s;
    s.importClient();
    s.storeRefreshToken();
    auto& c = s.make();
    await(c.start());
    EXPECT_EQ(c.state().phase, Phase::ready);
    EXPECT_FALSE(c.state().message);
    EXPECT_TRUE(c.hasClient());
    EXPECT_EQ(s.repo->refreshes, 1);
    // The stored token is exchanged once for the whole start.
    EXPECT_EQ(s.sandbox.requests().count("/token"), 1);
    await(c.close());
}

TEST(StartUp, RejectedTokenLeadsBackToSignIn) {
    const ScopedLang lang(AppLang::en);
    StartUp s;
    s.importClient();
    s.storeRefreshToken();
    // Revoked at the sandbox after being stored, so the refusal comes only when the controller
    // tries to use it.
    s.sandbox.oauth().revokeAll();
    auto& c = s.make();
    await(c.start());
    EXPECT_EQ(c.state().phase, Phase::needsSignIn);
    ASSERT_TRUE(c.state().message);
    // rfind with position 0 matches only at the start, so the text after the error code is left
    // open.
    EXPECT_EQ(c.state().message->rfind("Your session expired, please sign in again. (invalid_grant", 0), 0u);
    // The refused token is deleted as well, so a later start can't pick it up again.
    EXPECT_FALSE(s.files.exists("token.json"));
    EXPECT_EQ(s.repo->refreshes, 0);
}

TEST(StartUp, AnOfflineStartRecoversWhenTheNetworkReturns) {
    const ScopedLang lang(AppLang::en);
    StartUp s;
    s.importClient();
    s.storeRefreshToken();
    // Gives the offline start something to show; its currency is checked below to prove that these
    // figures survived.
    s.put("snapshot.json", SnapshotJson::write(snapshotAt(1, "TRY")));
    // The real refresh this time: the whole way back, from the sign-in to the figures.
    DashboardServices services = wireServices(s.wiring());
    s.sandbox.stop();
    DashboardController c(std::move(services));
    await(c.start());
    EXPECT_EQ(c.state().phase, Phase::ready);
    ASSERT_TRUE(c.state().message);
    EXPECT_EQ(c.state().message->rfind("Connection error, try refreshing.", 0), 0u) << *c.state().message;
    EXPECT_EQ(c.state().snapshot->currency, "TRY");
    ASSERT_TRUE(c.timer());
    EXPECT_TRUE(c.timer()->isActive());

    await(c.refresh()); // still offline: the same message, nothing lost
    EXPECT_EQ(c.state().phase, Phase::ready);
    EXPECT_EQ(c.state().message->rfind("Connection error, try refreshing.", 0), 0u) << *c.state().message;
    EXPECT_FALSE(c.state().refreshing);

    ASSERT_TRUE(s.sandbox.start());
    await(c.refresh());
    EXPECT_TRUE(c.hasClient());
    // The streamed part runs only when the check fails, which is when a message exists to be read.
    EXPECT_FALSE(c.state().message) << *c.state().message;
    EXPECT_GT(c.state().snapshot->apps.size(), 0u);
    await(c.close());
}
