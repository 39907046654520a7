/*
 * Collects an app's install figures from the monthly CSV reports in Cloud Storage buckets. For one
 * bucket, `fetch` walks the months oldest first, downloads the overview and the country report of
 * each, merges the parsed rows and sorts them at the end. `MultiInstallsSource` offers the same
 * interface over several sources and returns the first result that has figures.
 */
#include "google/InstallsSource.h"

#include "core/TextUtil.h"
#include "core/l10n.h"
#include "google/InstallReports.h"
#include "net/PathSegment.h"

#include <QRegularExpression>
#include <algorithm>
#include <exception>
#include <unordered_map>

// Compares year and month and ignores the day: 2024-11-30 to 2025-01-01 gives 202411, 202412 and
// 202501. An invalid date, or a `from` in a later month than `to`, gives no keys, so `fetch` then
// downloads nothing and returns an empty result.
std::vector<std::string> InstallsSource::months(QDate from, QDate to) {
    std::vector<std::string> keys;
    if (!from.isValid() || !to.isValid()) return keys;
    int y = from.year(), m = from.month();
    while (y < to.year() || (y == to.year() && m <= to.month())) {
        keys.push_back(std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m));
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return keys;
}

QCoro::Task<std::optional<QByteArray>> InstallsSource::download(std::string objectName) {
    // The object name contains slashes, yet the API takes it as a single path segment.
    std::string path = "/storage/v1/b/" + pathSegment(bucket_) + "/o/" + pathSegment(objectName);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await storage_.media(std::move(path));
    } catch (const ApiError& e) {
        // A month without a report is no failure; a bucket that does not exist is, though Cloud Storage
        // answers 404 to both: taken for an empty bucket it would wipe the installs without a word.
        if (e.status() != 404 || e.detail().find("bucket does not exist") != std::string::npos) throw;
    }
    co_return bytes;
}

QCoro::Task<InstallsResult> InstallsSource::fetch(std::string packageName, QDate from, QDate to) {
    InstallsResult result;
    std::unordered_map<std::string, std::size_t> countryIndex;
    for (const std::string& month : months(from, to)) {
        const std::string prefix = "stats/installs/installs_" + packageName + "_" + month;
        std::string overviewName = prefix + "_overview.csv";
        const auto overview = co_await download(std::move(overviewName));
        if (overview) {
            // The overview parser knows no period and returns the whole file, so days outside it
            // are dropped here; the country parser is given the dates.
            for (const InstallDay& d :
                 parseOverviewCsv(std::string_view(overview->constData(), overview->size())))
                if (d.day >= from && d.day <= to) result.days.push_back(d);
        }
        std::string countryName = prefix + "_country.csv";
        const auto country = co_await download(std::move(countryName));
        if (country) {
            const std::string_view bytes(country->constData(), country->size());
            for (CountryInstalls& c : parseCountryCsv(bytes, from, to)) {
                // The map holds positions rather than pointers, because `result.countries` may
                // reallocate as it grows. The key is copied before `c` is moved from.
                auto [it, added] = countryIndex.try_emplace(c.country, result.countries.size());
                if (added) {
                    result.countries.push_back(std::move(c));
                    continue;
                }
                CountryInstalls& stored = result.countries[it->second];
                stored.installs = saturatingAdd(stored.installs, c.installs);
                // Installs add up, but active devices are a level, so the later month replaces the
                // earlier one: 10 installs and 50 active, then 5 and 48, give 15 and 48. This
                // relies on the months running oldest first.
                stored.active = c.active;
            }
        }
    }
    std::stable_sort(result.days.begin(), result.days.end(),
                     [](const InstallDay& a, const InstallDay& b) { return a.day < b.day; });
    // Countries with equal installs stay in order of first appearance.
    std::stable_sort(
        result.countries.begin(), result.countries.end(),
        [](const CountryInstalls& a, const CountryInstalls& b) { return a.installs > b.installs; });
    co_return result;
}

MultiInstallsSource::MultiInstallsSource(std::vector<InstallsSource> sources) {
    sources_.reserve(sources.size());
    for (InstallsSource& s : sources)
        sources_.push_back(std::make_unique<InstallsSource>(std::move(s)));
}

QCoro::Task<InstallsResult> MultiInstallsSource::fetch(std::string packageName, QDate from, QDate to) {
    // With at least one source, the loop below leaves either an empty result or a failure behind,
    // so the rethrow at the end always has an exception.
    if (sources_.empty()) throw StateError(L10n::t("Rapor kovası yok", "No reports bucket"));
    std::optional<InstallsResult> lastEmpty;
    std::exception_ptr lastFailure;
    for (const auto& source : sources_) {
        std::optional<InstallsResult> got;
        try {
            got = co_await source->fetch(packageName, from, to);
        } catch (...) {
            // A failing bucket does not end the search, since a later one may hold the app's
            // figures.
            lastFailure = std::current_exception();
        }
        if (!got) continue;
        if (!got->isEmpty()) {
            InstallsResult found = std::move(*got);
            co_return found;
        }
        lastEmpty = std::move(got);
    }
    // An empty answer outranks a failure: if one bucket fails and another answers without figures,
    // the result is empty. The last failure is rethrown only when every source failed.
    if (!lastEmpty) std::rethrow_exception(lastFailure);
    InstallsResult empty = std::move(*lastEmpty);
    co_return empty;
}
