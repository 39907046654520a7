#include "refresh/RefreshRules.h"
#include "core/Errors.h"
#include "core/friendlyError.h"
#include "google/GoogleApiClient.h"
#include "refresh/Guard.h"
#include "refresh/pooled.h"
#include "support/ScopedLang.h"
#include "support/TestSupport.h"

#include <QCoro/QCoroTimer>

namespace {
constexpr std::int64_t kHour = 3'600'000'000LL;

// Counts the waits instead of sleeping.
struct Waits {
    std::vector<int> ms;
    std::function<QCoro::Task<>(int)> fn() {
        return [this](int wait) -> QCoro::Task<> {
            ms.push_back(wait);
            co_return;
        };
    }
};
} // namespace

TEST(Guard, RetriesTransientFailuresAndRecordsTheRest) {
    const ScopedLang lang(AppLang::en);
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::vector<int> waits;
        std::string message;
    };
    const Case cases[] = {
        {"503 three times",
         [] { throw ApiError(503, "Unavailable"); },
         {1500, 3000},
         "HTTP 503 — Unavailable"},
        {"404 once", [] { throw ApiError(404, "Not found"); }, {}, "HTTP 404 — Not found"},
        {"429", [] { throw ApiError(429, "Slow down"); }, {1500, 3000}, "HTTP 429 — Slow down"},
        {"socket",
         [] { throw TransportError("reset"); },
         {1500, 3000},
         "Connection error, try refreshing. (reset)"},
        // App Store Connect is retried like Google; a refused key is not.
        {"App Store 503",
         [] { throw AscError(503, "Service Unavailable"); },
         {1500, 3000},
         "App Store Connect HTTP 503: Service Unavailable"},
        {"App Store 401",
         [] { throw AscError(401, "Unauthorized"); },
         {},
         "App Store Connect HTTP 401: Unauthorized"},
        {"own state error", [] { throw StateError("No bucket"); }, {}, "No bucket"},
    };
    for (const auto& c : cases) {
        ErrorMap errors;
        Waits waits;
        int calls = 0;
        const auto result = await(guard<int>(
            errors, Source::stability, "Notes",
            [&]() -> QCoro::Task<int> {
                ++calls;
                c.fail();
                co_return 1;
            },
            waits.fn()));
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(waits.ms, c.waits) << c.name;
        EXPECT_EQ(calls, static_cast<int>(c.waits.size()) + 1) << c.name;
        ASSERT_EQ(errors.entries().size(), 1u) << c.name;
        EXPECT_EQ(errors.entries()[0].app, "Notes") << c.name;
        EXPECT_EQ(friendlyError(errors.entries()[0].failure), c.message) << c.name;
    }

    ErrorMap errors;
    Waits waits;
    int calls = 0;
    const auto result = await(guard<int>(
        errors, Source::admob, "",
        [&]() -> QCoro::Task<int> {
            if (++calls == 1) throw ApiError(500, "once");
            co_return 7;
        },
        waits.fn()));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(errors.entries().empty());
}

TEST(ErrorMap, ASourceSetAgainKeepsItsPlace) {
    // Two apps of one title share an entry; the same source of another app, or the account, does not.
    ErrorMap m;
    m.set(Source::reviews, "A", {FailureKind::google, 500, "1"});
    m.set(Source::reviews, "B", {FailureKind::google, 500, "2"});
    m.set(Source::installs, "", {.kind = FailureKind::noBucket});
    m.set(Source::reviews, "A", {FailureKind::network, 0, "3"});
    ASSERT_EQ(m.entries().size(), 3u);
    EXPECT_EQ(m.entries()[0].app, "A");
    EXPECT_EQ(m.entries()[0].failure, (Failure{FailureKind::network, 0, "3"}));
    EXPECT_EQ(m.entries()[1].app, "B");
    EXPECT_EQ(m.entries()[2].source, Source::installs);
}

TEST(Pooled, FourAtATimeResultsInOrder) {
    std::vector<int> items{5, 1, 4, 2, 3, 0};
    int running = 0, most = 0;
    const auto results = await(pooled(items, [&](int v) -> QCoro::Task<int> {
        most = std::max(most, ++running);
        co_await QCoro::sleepFor(std::chrono::milliseconds(v * 3));
        --running;
        co_return v * 10;
    }));
    EXPECT_EQ(results, (std::vector<int>{50, 10, 40, 20, 30, 0}));
    EXPECT_EQ(most, 4);
    EXPECT_TRUE(await(pooled(std::vector<int>{}, [](int v) -> QCoro::Task<int> { co_return v; })).empty());
}

TEST(Pooled, AFailureStartsNoMoreAndWaitsForTheRunningOnes) {
    // The running items use the pool's frame: it may not end under them.
    std::vector<int> items{0, 1, 2, 3, 4, 5, 6, 7};
    int started = 0, finished = 0;
    EXPECT_THROW(await(pooled(items,
                              [&](int v) -> QCoro::Task<int> {
                                  ++started;
                                  co_await QCoro::sleepFor(std::chrono::milliseconds(v == 1 ? 5 : 30));
                                  if (v == 1) throw std::runtime_error("item 1 failed");
                                  ++finished;
                                  co_return v;
                              })),
                 std::runtime_error);
    EXPECT_EQ(started, 4);
    EXPECT_EQ(finished, 3);
}

TEST(ShouldReadConsole, LimitsByStoreState) {
    const DateTime now = DateTime::fromUtcMicros(1741341600LL * 1'000'000);
    struct Case {
        bool setting;
        std::optional<std::int64_t> ago;
        bool live;
        bool read;
    };
    const Case cases[] = {
        {false, std::nullopt, false, false},        {true, std::nullopt, true, true},
        {true, 6 * kHour + 1'000'000, false, true}, {true, 6 * kHour, false, true},
        {true, 6 * kHour - 1, false, false},        {true, 6 * 24 * kHour, true, false},
        {true, 7 * 24 * kHour, true, true},
    };
    for (const auto& c : cases) {
        const auto last = c.ago ? std::optional(now.addMicros(-*c.ago)) : std::nullopt;
        EXPECT_EQ(shouldReadConsole(c.setting, last, c.live, now), c.read)
            << c.setting << " " << c.ago.value_or(-1) << " " << c.live;
    }
}
