#include "present/StatusInfo.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>
#include <set>

namespace {
constexpr AppStatus kAll[] = {AppStatus::live,    AppStatus::pending, AppStatus::rejected,
                              AppStatus::removed, AppStatus::testing, AppStatus::draft,
                              AppStatus::notLive, AppStatus::unknown};
} // namespace

TEST(StatusInfo, LanguageSwitchChangesEveryText) {
    ScopedLang lang(AppLang::tr);
    std::vector<StatusInfo> turkish;
    for (const auto s : kAll)
        turkish.push_back(statusInfo(s));
    lang.set(AppLang::en);
    std::set<std::string> labels;
    for (size_t i = 0; i < std::size(kAll); ++i) {
        const StatusInfo english = statusInfo(kAll[i]);
        labels.insert(english.label);
        EXPECT_NE(english.label, turkish[i].label);
        EXPECT_NE(english.help, turkish[i].help);
        EXPECT_EQ(english.color, turkish[i].color);
        EXPECT_EQ(english.icon, turkish[i].icon);
    }
    EXPECT_EQ(labels.size(), std::size(kAll));
    EXPECT_EQ(statusInfo(AppStatus::live).label, "Live");
    EXPECT_EQ(statusInfo(AppStatus::live).color, 0xFF3FB950u);
    EXPECT_EQ(statusInfo(AppStatus::rejected).color, 0xFFF85149u);
    lang.set(AppLang::tr);
    EXPECT_EQ(statusInfo(AppStatus::notLive).label, "Mağazada değil");
}

TEST(StatusInfo, ReleaseLabels) {
    struct Case {
        TrackRelease release;
        const char* turkish;
        const char* english;
    };
    const Case cases[] = {
        {{"production", "inProgress", "1.4.0", {"41", "42"}},
         "Üretim · 1.4.0 (41, 42) · kademeli dağıtımda",
         "Production · 1.4.0 (41, 42) · rolling out"},
        {{"qa", "inProgress", std::nullopt, {}}, "qa · ? · kademeli dağıtımda", "qa · ? · rolling out"},
        {{"beta", "halted", "2.0", {"7"}},
         "Açık test · 2.0 (7) · durduruldu",
         "Open testing · 2.0 (7) · halted"},
        {{"appstore", "PENDING_DEVELOPER_RELEASE", "3.1", {}},
         "App Store · 3.1 · onaylandı, yayınlamanı bekliyor",
         "App Store · 3.1 · approved, waiting for you to release"},
        {{"appstore", "METADATA_REJECTED", "3.1", {}},
         "App Store · 3.1 · reddedildi",
         "App Store · 3.1 · rejected"},
        {{"appstore", "PENDING_APPLE_RELEASE", "3.2", {}},
         "App Store · 3.2 · PENDING_APPLE_RELEASE",
         "App Store · 3.2 · PENDING_APPLE_RELEASE"},
    };
    for (const auto& c : cases) {
        ScopedLang lang(AppLang::tr);
        EXPECT_EQ(releaseLabel(c.release), c.turkish);
        lang.set(AppLang::en);
        EXPECT_EQ(releaseLabel(c.release), c.english);
    }
}

TEST(StatusInfo, AppStoreHelpFallsBackToTheGeneralHelp) {
    ScopedLang lang(AppLang::en);
    EXPECT_EQ(iosStatusHelp(AppStatus::live), "On sale on the App Store.");
    EXPECT_EQ(iosStatusHelp(AppStatus::draft), "Not submitted for review yet.");
    EXPECT_EQ(iosStatusHelp(AppStatus::testing), statusInfo(AppStatus::testing).help);
    lang.set(AppLang::tr);
    EXPECT_EQ(iosStatusHelp(AppStatus::unknown), "Durum alınamadı; yenilemeyi dene.");
    EXPECT_EQ(iosStatusHelp(AppStatus::rejected),
              "Apple reddetti. Sebep: App Store Connect → Uygulama İnceleme.");
}
