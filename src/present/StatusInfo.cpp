/*
 * Supplies the words, colours and icons for an app's status and a one-line description of a
 * release. statusInfo is the general table with texts written for Google Play, and iosStatusHelp
 * replaces its help text where the App Store differs, falling back to it otherwise. releaseLabel
 * joins the track and state words from the two private helpers. Texts are chosen by language
 * during the call, so a stored result keeps its old language after a switch.
 */
#include "present/StatusInfo.h"

#include "core/l10n.h"

namespace {
constexpr std::uint32_t kGreen = 0xFF3FB950;
constexpr std::uint32_t kBlue = 0xFF58A6FF;
constexpr std::uint32_t kRed = 0xFFF85149;
constexpr std::uint32_t kAmber = 0xFFD29922;
constexpr std::uint32_t kPurple = 0xFFA371F7;
constexpr std::uint32_t kGrey = 0xFF8B949E;

// Material Icons code points.
constexpr char16_t kCheckCircle = 0xE86C;
constexpr char16_t kHourglassTop = 0xEA5B;
constexpr char16_t kNoEntry = 0xE644;
constexpr char16_t kRemoveCircleOutline = 0xE15D;
constexpr char16_t kScience = 0xEA4B;
constexpr char16_t kEditNote = 0xE745;
constexpr char16_t kVisibilityOff = 0xE8F5;
constexpr char16_t kHelpOutline = 0xE8FD;

// The comparison is exact and case-sensitive. A track with a name of its own matches nothing and
// is shown under that name.
std::string trackLabel(const std::string& track) {
    if (track == "production") return L10n::t("Üretim", "Production");
    if (track == "beta") return L10n::t("Açık test", "Open testing");
    if (track == "alpha") return L10n::t("Kapalı test", "Closed testing");
    if (track == "internal") return L10n::t("Dahili test", "Internal testing");
    if (track == "appstore") return "App Store";
    return track;
}

// Play release states and App Store version states side by side.
std::string stateLabel(const std::string& s) {
    if (s == "completed") return L10n::t("gönderildi", "sent");
    if (s == "inProgress") return L10n::t("kademeli dağıtımda", "rolling out");
    if (s == "halted") return L10n::t("durduruldu", "halted");
    if (s == "draft") return L10n::t("taslak", "draft");
    // Several store states share one wording where the difference does not matter to the reader;
    // the same goes for the rejected and removed groups below.
    if (s == "READY_FOR_SALE" || s == "READY_FOR_DISTRIBUTION") return L10n::t("satışta", "on sale");
    if (s == "WAITING_FOR_REVIEW") return L10n::t("inceleme bekliyor", "waiting for review");
    if (s == "IN_REVIEW") return L10n::t("incelemede", "in review");
    if (s == "PENDING_DEVELOPER_RELEASE")
        return L10n::t("onaylandı, yayınlamanı bekliyor", "approved, waiting for you to release");
    if (s == "REJECTED" || s == "METADATA_REJECTED" || s == "INVALID_BINARY")
        return L10n::t("reddedildi", "rejected");
    if (s == "PREPARE_FOR_SUBMISSION") return L10n::t("hazırlanıyor", "preparing");
    if (s == "DEVELOPER_REMOVED_FROM_SALE" || s == "REMOVED_FROM_SALE")
        return L10n::t("satıştan kaldırıldı", "removed from sale");
    // An unfamiliar state is shown raw, so a new one from a store appears untranslated instead of
    // leaving a gap in the label.
    return s;
}
} // namespace

StatusInfo statusInfo(AppStatus status) {
    // There is no default case, which lets a compiler warn when a new status has no entry here.
    switch (status) {
    case AppStatus::live:
        return {L10n::t("Yayında", "Live"), kGreen, kCheckCircle,
                L10n::t("Mağazada herkese açık.", "Public on the store.")};
    // The help text admits a limit of the data: a sent release missing from the store looks the
    // same whether it is waiting, rejected or unpublished. The user's mark settles it through
    // Metrics::status.
    case AppStatus::pending:
        return {
            L10n::t("İncelemede", "In review"), kBlue, kHourglassTop,
            L10n::t("Üretim sürümü gönderildi ama mağazada henüz görünmüyor. Google inceleme durumunu API'de "
                    "vermediği için ret veya yayından kaldırmadan ayırt edilemez: öyleyse sağdaki \"Durumu "
                    "düzelt\" ile işaretle.",
                    "A production release was sent but the app isn't on the store yet. Google's API doesn't "
                    "expose review state, so this can't be told apart from a rejection or unpublishing: if "
                    "so, mark it with \"Fix status\" on the right.")};
    case AppStatus::rejected:
        // The promise that the mark clears itself rests on Metrics::status, which reports live
        // before it looks at any mark. Changing that order would make this text untrue.
        return {L10n::t("Reddedildi", "Rejected"), kRed, kNoEntry,
                L10n::t("Senin işaretin; uygulama yayına girince kendiliğinden kalkar. Sebep: Play Console → "
                        "Politika durumu.",
                        "Your mark; it clears itself once the app goes live. Reason: Play Console → Policy "
                        "status.")};
    case AppStatus::removed:
        return {
            L10n::t("Kaldırıldı", "Removed"), kAmber, kRemoveCircleOutline,
            L10n::t("Mağazada değil: askıya alındı ya da yayından kaldırıldı. Sebep: Play Console → Politika "
                    "durumu.",
                    "Not on the store: suspended or unpublished. Reason: Play Console → Policy status.")};
    case AppStatus::testing:
        return {L10n::t("Test", "Testing"), kPurple, kScience,
                L10n::t("Yalnızca test kanallarında (dahili / kapalı / açık test).",
                        "Only on testing tracks (internal / closed / open).")};
    case AppStatus::draft:
        return {L10n::t("Taslak", "Draft"), kGrey, kEditNote,
                L10n::t("Henüz gönderilmiş bir sürüm yok.", "No release has been sent yet.")};
    // Used for an app that is not visible when no finer state is known; the text therefore names
    // the setting that supplies the detail. It shares its grey with draft and unknown, so the icon
    // and the label tell them apart.
    case AppStatus::notLive:
        return {
            L10n::t("Mağazada değil", "Not on store"), kGrey, kVisibilityOff,
            L10n::t("Mağazada görünmüyor. Ayrıntılı durum için Ayarlar → \"Sürüm durumunu Play Console'dan "
                    "oku\"yu aç.",
                    "Not visible on the store. For details turn on Settings → \"Read release status from "
                    "Play Console\".")};
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case AppStatus::unknown:
        break;
    }
    return {L10n::t("Bilinmiyor", "Unknown"), kGrey, kHelpOutline,
            L10n::t("Durum alınamadı; yenilemeyi dene.", "Couldn't get the status; try refreshing.")};
}

// In English, a production release named 2.1 with codes 41 and 42 and state completed reads
// "Production · 2.1 (41, 42) · sent".
std::string releaseLabel(const TrackRelease& release) {
    std::string out = trackLabel(release.track);
    out += " · ";
    // Only a missing name becomes a question mark; a name that is present but empty stays empty.
    out += release.name.value_or("?");
    // Without codes the brackets are left out as well: "Open testing · ? · draft".
    if (!release.versionCodes.empty()) {
        out += " (";
        for (size_t i = 0; i < release.versionCodes.size(); ++i) {
            if (i > 0) out += ", ";
            out += release.versionCodes[i];
        }
        out += ')';
    }
    out += " · ";
    out += stateLabel(release.status);
    return out;
}

// Gives only the help text; label, colour and icon still come from statusInfo for both stores.
std::string iosStatusHelp(AppStatus status) {
    switch (status) {
    case AppStatus::live:
        return L10n::t("App Store'da satışta.", "On sale on the App Store.");
    case AppStatus::pending:
        return L10n::t("Apple incelemesinde ya da onaylandı ve yayınlanmayı bekliyor.",
                       "In Apple review, or approved and waiting to be released.");
    case AppStatus::rejected:
        return L10n::t("Apple reddetti. Sebep: App Store Connect → Uygulama İnceleme.",
                       "Rejected by Apple. Reason: App Store Connect → App Review.");
    case AppStatus::removed:
        return L10n::t("App Store'dan kaldırıldı.", "Removed from the App Store.");
    case AppStatus::draft:
        return L10n::t("Henüz incelemeye gönderilmedi.", "Not submitted for review yet.");
    // Reached by testing, notLive and unknown, which then show the Google Play wording. Because of
    // this default, a status added later lands here with no compiler warning.
    default:
        return statusInfo(status).help;
    }
}
