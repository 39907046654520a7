/*
 * Turns a failed source into the two texts shown for it, a label and a message, in the language in
 * force at the call. Both functions branch on Source::stored: such an entry already carries
 * finished text, which is passed through, while the other sources get their words looked up or
 * built.
 */
#include "present/FailureText.h"

#include "core/friendlyError.h"
#include "core/l10n.h"

namespace {
std::string sourceWords(Source s) {
    switch (s) {
    case Source::admob:
        return "AdMob";
    case Source::playApps:
        return L10n::t("Play uygulama listesi", "Play app list");
    case Source::installs:
        return L10n::t("Yüklemeler", "Installs");
    case Source::storePage:
        return L10n::t("Mağaza sayfası", "Store page");
    case Source::releases:
        return L10n::t("Sürümler", "Releases");
    case Source::stability:
        return L10n::t("Kararlılık", "Stability");
    case Source::errorIssues:
        return L10n::t("Hatalar", "Errors");
    case Source::reviews:
        return L10n::t("Yorumlar", "Reviews");
    case Source::appStoreApps:
        return L10n::t("App Store uygulama listesi", "App Store app list");
    case Source::appStoreSales:
        return L10n::t("App Store indirmeleri", "App Store downloads");
    case Source::appStoreVersions:
        return L10n::t("App Store sürümleri", "App Store versions");
    case Source::appStoreReviews:
        return L10n::t("App Store yorumları", "App Store reviews");
    case Source::appStoreKey:
        return "App Store Connect";
    // sourceLabel answers for stored entries before asking here, so this case completes the switch
    // and yields an empty string.
    case Source::stored:
        break;
    }
    return {};
}
} // namespace

std::string sourceLabel(const SourceFailure& f) {
    if (f.source == Source::stored) return f.label;
    std::string label = sourceWords(f.source);
    // Without an app the separator goes too: "Reviews" alone, not "Reviews · ".
    return f.app.empty() ? label : label + " · " + f.app;
}

std::string sourceMessage(const SourceFailure& f) {
    return f.source == Source::stored ? f.failure.detail : friendlyError(f.failure);
}
