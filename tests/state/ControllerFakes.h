/*
 * Lets tests run a real DashboardController without network, desktop or secret store. The fakes
 * count their calls and can be held at a gate, so a test can stop the controller halfway, look at
 * its state and let it go on. A test first arranges the fakes and the files, then calls make, and
 * then reads the recorded states and counters.
 */
#pragma once

#include "core/Errors.h"
#include "state/DashboardController.h"
#include "store/SnapshotJson.h"
#include "support/ControllerServices.h"
#include "support/FakeHttp.h"
#include "support/Gate.h"
#include "support/PlainProtection.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

struct FakeAuth : Auth {
    using Auth::Auth;
    bool client = true, token = true;
    std::function<void()> restoreFails; // throws the failure to raise
    Gate gate;
    int restores = 0;
    // Shared with every client handed out, so closings can still be read after the controller has
    // let its client go.
    std::shared_ptr<int> clientCloses = std::make_shared<int>(0);

    bool hasClient() const override { return client; }
    bool hasToken() const override { return token; }
    QCoro::Task<std::unique_ptr<HttpClient>> restore() override {
        // Counted before the gate, so a restore that is being held already shows. The failure is
        // looked up after the gate and can be changed while it is closed.
        ++restores;
        co_await gate.pass();
        if (restoreFails) restoreFails();
        co_return std::make_unique<FakeHttp>(clientCloses);
    }
};

struct FakeRepository : Repository {
    using Repository::Repository;
    Gate gate;
    int refreshes = 0;
    std::optional<Snapshot> lastPrevious;
    std::function<Snapshot(const std::optional<Snapshot>&)> produce;

    QCoro::Task<Snapshot> refresh(HttpClient&, std::optional<Snapshot> previous) override {
        ++refreshes;
        lastPrevious = previous;
        // What the refresh yields is decided only once the gate is open, so a test may replace
        // produce while a refresh is held.
        co_await gate.pass();
        co_return produce(previous);
    }
};

struct FakeNotifier : SystemNotifier {
    int inits = 0;
    std::vector<std::vector<Alert>> shown;
    // Set when the desktop refuses notifications, as a notification service that is gone does.
    bool refuse = false;
    QCoro::Task<> init() override {
        ++inits;
        co_return;
    }
    QCoro::Task<> show(std::vector<Alert> alerts) override {
        if (refuse) throw StateError("the notification service is gone");
        shown.push_back(std::move(alerts));
        co_return;
    }
};

inline Snapshot snapshotAt(int hour, std::string currency = "USD") {
    Snapshot s;
    // Hour 5 gives 1741323600 seconds. The conversion comes before the multiplication because the
    // microseconds do not fit in 32 bits.
    s.at = DateTime::fromUtcMicros(std::int64_t(1741305600 + hour * 3600) * 1'000'000);
    s.currency = std::move(currency);
    return s;
}

// A controller on fakes in a fresh data directory, with every hand-over recorded.
struct ControllerFixture : TempFiles {
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>(
        CredentialFiles(files, std::make_shared<PlainProtection>()), AuthEnvironment{});
    std::shared_ptr<FakeRepository> repo =
        std::make_shared<FakeRepository>(files, std::make_shared<PlainProtection>());
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<int> plainCloses = std::make_shared<int>(0);
    std::optional<UpdateInfo> update;
    Gate updateGate;
    std::vector<DashboardState> seen;
    // Declared last and so destroyed first, while the fakes, gates and list of states that its
    // callbacks use still exist.
    std::unique_ptr<DashboardController> controller;

    ControllerFixture() {
        repo->produce = [](const std::optional<Snapshot>&) { return snapshotAt(5, "EUR"); };
    }

    // The controller gets the fakes as they are now: replacing a pointer such as repo must happen
    // before this call, while changing the fake behind it works at any time.
    DashboardController& make() {
        DashboardServices s{
            .auth = auth,
            .repository = repo,
            .notifier = notifier,
            .newPlainClient = [this] { return std::make_unique<FakeHttp>(plainCloses); },
            .checkForUpdate = [this](HttpClient&,
                                     std::string version) -> QCoro::Task<std::optional<UpdateInfo>> {
                EXPECT_EQ(version, "1.2.0");
                co_await updateGate.pass();
                co_return std::optional<UpdateInfo>(update); // a copy: QCoro moves from what it returns
            },
            .alerts =
                [](const Snapshot& previous, const Snapshot& next) {
                    return std::vector<Alert>{
                        {previous.currency + "→" + next.currency, "body", std::nullopt}};
                },
            .version = "1.2.0",
        };
        controller = std::make_unique<DashboardController>(std::move(s));
        QObject::connect(controller.get(), &DashboardController::stateChanged,
                         [this] { seen.push_back(controller->state()); });
        return *controller;
    }

    void cache(const Snapshot& s) { put("snapshot.json", SnapshotJson::write(s)); }

    // Joins neighbouring repeats: starting, starting, ready gives starting, ready. A phase that is
    // returned to later appears again.
    std::vector<Phase> phases() const {
        std::vector<Phase> out;
        for (const auto& s : seen)
            if (out.empty() || out.back() != s.phase) out.push_back(s.phase);
        return out;
    }
};

// Several passes, because handling one event may post the next. Work on other threads is not
// waited for; tests use waitUntil for that.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
