#include "store/SeriesColumns.h"

#include <map>

using namespace JsonRead;

namespace {
template <class Days> void writeDays(JsonWriter& w, const Days& days) {
    w.key("d");
    w.beginArray();
    qint64 before = 0;
    for (const auto& d : days) {
        w.integer(d.day.toJulianDay() - before);
        before = d.day.toJulianDay();
    }
    w.endArray();
}

template <class Days, class Write>
void writeColumn(JsonWriter& w, const char* key, const Days& days, Write write) {
    w.key(key);
    w.beginArray();
    for (const auto& d : days)
        write(d);
    w.endArray();
}

// A series' columns by name, walked in step with its days.
class Columns {
public:
    explicit Columns(Object o) {
        for (auto [k, v] : o) {
            simdjson::dom::array a;
            if (v.get_array().get(a)) invalid();
            columns_.emplace_back(k, a);
        }
    }

    // One row for each day, with its day.
    template <class Day> std::vector<Day> days() const {
        const simdjson::dom::array days = column("d");
        std::vector<Day> rows;
        rows.reserve(days.size());
        qint64 at = 0;
        for (Element d : days) {
            const std::int64_t step = integer(d);
            // Far outside any calendar a report could give: a damaged file.
            if (step > kFarthest || step < -kFarthest) invalid();
            at += step;
            Day row;
            row.day = QDate::fromJulianDay(at);
            if (!row.day.isValid()) invalid();
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Sets each row's field from the column of that name, as long as the rows.
    template <class Day, class Set> void fill(std::vector<Day>& rows, std::string_view name, Set set) const {
        const simdjson::dom::array values = column(name);
        if (values.size() != rows.size()) invalid();
        size_t i = 0;
        for (Element e : values)
            set(rows[i++], e);
    }

    simdjson::dom::array column(std::string_view name) const {
        for (const auto& [k, a] : columns_)
            if (k == name) return a;
        invalid();
    }

private:
    static constexpr std::int64_t kFarthest = 10'000'000;
    std::vector<std::pair<std::string_view, simdjson::dom::array>> columns_;
};
} // namespace

void SeriesColumns::write(JsonWriter& w, const SharedList<InstallDay>& days) {
    w.beginObject();
    writeDays(w, days);
    writeColumn(w, "i", days, [&w](const InstallDay& d) { w.integer(d.installs); });
    writeColumn(w, "u", days, [&w](const InstallDay& d) { w.integer(d.uninstalls); });
    writeColumn(w, "a", days, [&w](const InstallDay& d) { w.integer(d.active); });
    w.endObject();
}

void SeriesColumns::write(JsonWriter& w, const SharedList<VitalsDay>& days) {
    w.beginObject();
    writeDays(w, days);
    writeColumn(w, "c", days, [&w](const VitalsDay& d) { w.optNumber(d.crashRate); });
    writeColumn(w, "uc", days, [&w](const VitalsDay& d) { w.optNumber(d.userPerceivedCrashRate); });
    writeColumn(w, "a", days, [&w](const VitalsDay& d) { w.optNumber(d.anrRate); });
    writeColumn(w, "ua", days, [&w](const VitalsDay& d) { w.optNumber(d.userPerceivedAnrRate); });
    writeColumn(w, "u", days, [&w](const VitalsDay& d) { w.optInteger(d.users); });
    w.endObject();
}

void SeriesColumns::write(JsonWriter& w, std::span<const RevenueDay> days) {
    // Each AdMob app once, in the order it first comes; the rows keep theirs.
    std::map<std::string_view, std::int64_t> index;
    std::vector<std::string_view> apps;
    for (const RevenueDay& d : days)
        if (index.try_emplace(d.adMobAppId, std::int64_t(apps.size())).second) apps.push_back(d.adMobAppId);
    w.beginObject();
    w.key("apps");
    w.beginArray();
    for (std::string_view a : apps)
        w.string(a);
    w.endArray();
    writeDays(w, days);
    writeColumn(w, "x", days, [&](const RevenueDay& d) { w.integer(index.at(d.adMobAppId)); });
    writeColumn(w, "e", days, [&w](const RevenueDay& d) { w.number(d.earnings); });
    writeColumn(w, "i", days, [&w](const RevenueDay& d) { w.integer(d.impressions); });
    writeColumn(w, "r", days, [&w](const RevenueDay& d) { w.integer(d.requests); });
    writeColumn(w, "m", days, [&w](const RevenueDay& d) { w.integer(d.matchedRequests); });
    w.endObject();
}

std::vector<InstallDay> SeriesColumns::readInstalls(Object o) {
    const Columns c(o);
    auto rows = c.days<InstallDay>();
    c.fill(rows, "i", [](InstallDay& d, Element e) { d.installs = integer(e); });
    c.fill(rows, "u", [](InstallDay& d, Element e) { d.uninstalls = integer(e); });
    c.fill(rows, "a", [](InstallDay& d, Element e) { d.active = integer(e); });
    return rows;
}

std::vector<VitalsDay> SeriesColumns::readVitals(Object o) {
    const Columns c(o);
    auto rows = c.days<VitalsDay>();
    c.fill(rows, "c", [](VitalsDay& d, Element e) { d.crashRate = optNumber(e); });
    c.fill(rows, "uc", [](VitalsDay& d, Element e) { d.userPerceivedCrashRate = optNumber(e); });
    c.fill(rows, "a", [](VitalsDay& d, Element e) { d.anrRate = optNumber(e); });
    c.fill(rows, "ua", [](VitalsDay& d, Element e) { d.userPerceivedAnrRate = optNumber(e); });
    c.fill(rows, "u", [](VitalsDay& d, Element e) { d.users = optInteger(e); });
    return rows;
}

std::vector<RevenueDay> SeriesColumns::readRevenue(Object o) {
    const Columns c(o);
    std::vector<std::string> apps;
    for (Element n : c.column("apps"))
        apps.push_back(text(n));
    auto rows = c.days<RevenueDay>();
    c.fill(rows, "x", [&apps](RevenueDay& d, Element e) {
        const std::int64_t i = integer(e);
        if (i < 0 || i >= std::int64_t(apps.size())) invalid();
        d.adMobAppId = apps[static_cast<size_t>(i)];
    });
    c.fill(rows, "e", [](RevenueDay& d, Element e) { d.earnings = number(e); });
    c.fill(rows, "i", [](RevenueDay& d, Element e) { d.impressions = integer(e); });
    c.fill(rows, "r", [](RevenueDay& d, Element e) { d.requests = integer(e); });
    c.fill(rows, "m", [](RevenueDay& d, Element e) { d.matchedRequests = integer(e); });
    return rows;
}
