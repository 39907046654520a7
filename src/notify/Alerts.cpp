#include "notify/Alerts.h"

#include "core/TextUtil.h"
#include "core/l10n.h"
#include "present/Stability.h"
#include "present/StatusInfo.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {
constexpr size_t kRecentDays = 7;
constexpr size_t kReviewChars = 120;

// A stability rule: its label and the rate it judges.
struct RateRule {
    std::string_view labelTr, labelEn;
    DayRate value;
    double threshold;
};

const RateRule kRules[] = {
    {"Çökme", "Crash", dayCrashRate, kCrashThreshold},
    {"ANR", "ANR", dayAnrRate, kAnrThreshold},
};

// A fraction as a percentage with two decimals and a point, whatever the language.
std::string percent(double rate) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rate * 100, std::chars_format::fixed, 2);
    return std::string(buf, ec == std::errc() ? end : buf);
}

// The first `limit` characters of a UTF-8 text followed by an ellipsis, when it has more; counting code
// points keeps a character from being cut in half.
std::string shortened(std::string text, size_t limit) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == limit) {
            text.resize(i);
            return text + "…";
        }
    }
    return text;
}

void statusAlert(const AppData& was, const AppData& now, std::vector<Alert>& out) {
    if (now.status == was.status || now.status == AppStatus::unknown || was.status == AppStatus::unknown)
        return;
    const std::string& name = now.app.title;
    Alert alert{.packageName = now.app.packageName};
    switch (now.status) {
    case AppStatus::live:
        alert.title = L10n::t(name + " yayında 🎉", name + " is live 🎉");
        alert.body =
            L10n::t("Uygulama artık Google Play'de görünüyor.", "The app now shows up on Google Play.");
        break;
    case AppStatus::removed:
        alert.title = L10n::t(name + " mağazadan kalktı", name + " left the store");
        alert.body =
            L10n::t("Askıya alınmış ya da yayından kaldırılmış olabilir. Play Console → Politika durumu.",
                    "It may be suspended or unpublished. Play Console → Policy status.");
        break;
    default:
        alert.title = L10n::t(name + ": durum değişti", name + ": status changed");
        alert.body = statusInfo(was.status).label + " → " + statusInfo(now.status).label;
    }
    out.push_back(std::move(alert));
}

void reviewsAlert(const AppData& was, const AppData& now, std::vector<Alert>& out) {
    std::unordered_set<std::string_view> known;
    for (const Review& r : was.reviews)
        known.insert(r.id());
    std::vector<const Review*> fresh;
    for (const Review& r : now.reviews)
        if (!known.contains(r.id())) fresh.push_back(&r);
    if (fresh.empty()) return;
    std::string body;
    if (fresh.size() == 1) {
        body = "★" + std::to_string(fresh[0]->stars()) + " · " +
               shortened(trimmed(fresh[0]->text()), kReviewChars);
    } else {
        for (const Review* r : fresh)
            body += (body.empty() ? "★" : " ★") + std::to_string(r->stars());
    }
    out.push_back({.title = now.app.title + ": " + std::to_string(fresh.size()) + " yeni yorum",
                   .body = std::move(body),
                   .packageName = now.app.packageName,
                   .aboutReviews = true});
}

void rateAlerts(const AppData& was, const AppData& now, std::vector<Alert>& out) {
    const std::string& name = now.app.title;
    for (const RateRule& rule : kRules) {
        const auto rate = recentRate(now.vitals.items(), rule.value);
        if (!rate || *rate < rule.threshold) continue;
        const auto before = recentRate(was.vitals.items(), rule.value);
        if (before && *before >= rule.threshold) continue;
        const std::string label = L10n::t(rule.labelTr, rule.labelEn);
        const std::string shown = percent(*rate), limit = percent(rule.threshold);
        out.push_back({
            .title = L10n::t(name + ": " + label + " oranı eşiğin üstünde",
                             name + ": " + label + " rate above threshold"),
            .body = L10n::t("%" + shown + " (Play eşiği %" + limit + "). Kararlılık sekmesine bak.",
                            shown + "% (Play threshold " + limit + "%). See the Stability tab."),
            .packageName = now.app.packageName,
        });
    }
}
} // namespace

std::optional<double> recentRate(const std::vector<VitalsDay>& days, DayRate value) {
    std::vector<const VitalsDay*> newest;
    newest.reserve(days.size());
    for (const VitalsDay& d : days)
        newest.push_back(&d);
    const size_t taken = std::min(kRecentDays, newest.size());
    std::partial_sort(newest.begin(), newest.begin() + static_cast<std::ptrdiff_t>(taken), newest.end(),
                      [](const VitalsDay* a, const VitalsDay* b) { return a->day > b->day; });
    WeightedRate rate;
    for (size_t i = 0; i < taken; ++i)
        rate.add(*newest[i], value(*newest[i]));
    return rate.value();
}

std::vector<Alert> diffSnapshots(const Snapshot& previous, const Snapshot& next) {
    std::unordered_map<std::string_view, const AppData*> before;
    for (const AppData& a : previous.apps)
        before.emplace(a.app.packageName, &a);
    std::vector<Alert> alerts;
    for (const AppData& now : next.apps) {
        const auto found = before.find(now.app.packageName);
        if (found == before.end()) continue;
        const AppData& was = *found->second;
        statusAlert(was, now, alerts);
        reviewsAlert(was, now, alerts);
        rateAlerts(was, now, alerts);
    }
    return alerts;
}
