/*
 * Turns the daily installs, vitals and AdMob revenue into one packed string a field, and back into
 * rows. Each `write` goes over the same days once a column, so the strings line up by position and
 * hold no row marks. Each reader wraps the parsed object in `Columns`, makes the rows from the day
 * column first, then fills the other fields into them by position. The one-letter names are the
 * only link between a writer and its reader, so both must change together. Whatever does not fit
 * ends in `invalid()`, never in a shortened list.
 */
#include "store/SeriesColumns.h"

#include "store/PackedColumn.h"

#include <functional>
#include <map>

using namespace JsonRead;

namespace {
// Julian days 2460000, 2460001, 2460001 and 2460003 are written as 2460000, 1, 0 and 2. The zero
// is ordinary in the revenue, where several apps share a day.
template <class Days> void writeDays(JsonWriter& w, const Days& days) {
    w.key("d");
    w.plainString([&days](std::string& out) {
        // Starts from zero on each call, so every block of revenue days can be read without the
        // one before it.
        qint64 before = 0;
        for (const auto& d : days) {
            PackedColumn::appendInteger(out, d.day.toJulianDay() - before);
            before = d.day.toJulianDay();
        }
    });
}

// A column of each day's `value`, a member or a function of the day, packed by `append`.
template <class Days, class Value, class Append>
void writeColumn(JsonWriter& w, const char* key, const Days& days, Value value, Append append) {
    w.key(key);
    w.plainString([&](std::string& out) {
        for (const auto& d : days)
            append(out, std::invoke(value, d));
    });
}

// A series' columns by name, walked in step with its days.
class Columns {
public:
    explicit Columns(Object o) {
        for (auto [k, v] : o)
            columns_.emplace_back(k, v);
    }

    // One row for each day, with its day.
    template <class Day> std::vector<Day> days() const {
        const std::string_view packed = column("d");
        std::vector<Day> rows;
        // A day takes a character at least.
        rows.reserve(packed.size());
        qint64 at = 0;
        for (PackedColumn::Reader days(packed); !days.atEnd();) {
            const std::int64_t step = days.integer();
            // Far outside any calendar a report could give: a damaged file.
            if (step > kFarthest || step < -kFarthest) invalid();
            // The step was bounded before this sum and the date is checked after it, row by row,
            // so a damaged column is refused long before `at` could overflow.
            at += step;
            Day row;
            row.day = QDate::fromJulianDay(at);
            if (!row.day.isValid()) invalid();
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Sets each row's field from the column of that name, which holds as many values as there are rows.
    template <class Day, class Set> void fill(std::vector<Day>& rows, std::string_view name, Set set) const {
        PackedColumn::Reader values(column(name));
        // One reader runs through all rows, so `set` must take exactly one value a call; taking
        // more or fewer would shift the values of every later row.
        for (Day& row : rows)
            set(row, values);
        // Values left over mean a column longer than the days.
        if (!values.atEnd()) invalid();
    }
    // Each row's `field`, read with `read`.
    template <class Day, class Field, class Read>
    void fill(std::vector<Day>& rows, std::string_view name, Field Day::*field, Read read) const {
        fill(rows, name, [field, read](Day& d, PackedColumn::Reader& r) { d.*field = (r.*read)(); });
    }

    std::string_view column(std::string_view name) const { return textView(element(name)); }
    // A plain search, as an object has only a handful of columns. The first of two equal names
    // wins, and columns nobody asks for are ignored.
    Element element(std::string_view name) const {
        for (const auto& [k, v] : columns_)
            if (k == name) return v;
        invalid();
    }

private:
    // Also bounds the first step, which is a whole Julian day number, about 2,460,000 for present
    // dates: the limit must stay well above that.
    static constexpr std::int64_t kFarthest = 10'000'000;
    // Names and elements point into the parser's document, so a `Columns` must be done with before
    // that parser reads its next piece.
    std::vector<std::pair<std::string_view, Element>> columns_;
};
} // namespace

void SeriesColumns::write(JsonWriter& w, const SharedList<InstallDay>& days) {
    w.beginObject();
    writeDays(w, days);
    writeColumn(w, "i", days, &InstallDay::installs, PackedColumn::appendInteger);
    writeColumn(w, "u", days, &InstallDay::uninstalls, PackedColumn::appendInteger);
    writeColumn(w, "a", days, &InstallDay::active, PackedColumn::appendInteger);
    w.endObject();
}

// Days without a rate or a user count still take a place in their column, or the values after them
// would land on the wrong days. Names count within one series only: "a" is active installs above
// and the ANR rate here.
void SeriesColumns::write(JsonWriter& w, const SharedList<VitalsDay>& days) {
    w.beginObject();
    writeDays(w, days);
    writeColumn(w, "c", days, &VitalsDay::crashRate, PackedColumn::appendOptNumber);
    writeColumn(w, "uc", days, &VitalsDay::userPerceivedCrashRate, PackedColumn::appendOptNumber);
    writeColumn(w, "a", days, &VitalsDay::anrRate, PackedColumn::appendOptNumber);
    writeColumn(w, "ua", days, &VitalsDay::userPerceivedAnrRate, PackedColumn::appendOptNumber);
    writeColumn(w, "u", days, &VitalsDay::users, PackedColumn::appendOptInteger);
    w.endObject();
}

void SeriesColumns::write(JsonWriter& w, std::span<const RevenueDay> days) {
    // Each AdMob app once, in the order it first comes; the rows keep theirs.
    std::map<std::string_view, std::int64_t> index;
    // The views, like the keys of `index`, point into the ids of `days`, which outlive both.
    std::vector<std::string_view> apps;
    // Rows of the apps A, B, A give the names [A, B] and the column "x" 0, 1, 0: an app's number
    // is the size of `apps` when it first comes.
    for (const RevenueDay& d : days)
        if (index.try_emplace(d.adMobAppId, std::int64_t(apps.size())).second) apps.push_back(d.adMobAppId);
    w.beginObject();
    w.key("apps");
    w.beginArray();
    for (std::string_view a : apps)
        w.string(a);
    w.endArray();
    writeDays(w, days);
    writeColumn(
        w, "x", days, [&index](const RevenueDay& d) { return index.at(d.adMobAppId); },
        PackedColumn::appendInteger);
    writeColumn(w, "e", days, &RevenueDay::earnings, PackedColumn::appendNumber);
    writeColumn(w, "i", days, &RevenueDay::impressions, PackedColumn::appendInteger);
    writeColumn(w, "r", days, &RevenueDay::requests, PackedColumn::appendInteger);
    writeColumn(w, "m", days, &RevenueDay::matchedRequests, PackedColumn::appendInteger);
    w.endObject();
}

std::vector<InstallDay> SeriesColumns::readInstalls(Object o) {
    const Columns c(o);
    auto rows = c.days<InstallDay>();
    c.fill(rows, "i", &InstallDay::installs, &PackedColumn::Reader::integer);
    c.fill(rows, "u", &InstallDay::uninstalls, &PackedColumn::Reader::integer);
    c.fill(rows, "a", &InstallDay::active, &PackedColumn::Reader::integer);
    return rows;
}

std::vector<VitalsDay> SeriesColumns::readVitals(Object o) {
    const Columns c(o);
    auto rows = c.days<VitalsDay>();
    c.fill(rows, "c", &VitalsDay::crashRate, &PackedColumn::Reader::optNumber);
    c.fill(rows, "uc", &VitalsDay::userPerceivedCrashRate, &PackedColumn::Reader::optNumber);
    c.fill(rows, "a", &VitalsDay::anrRate, &PackedColumn::Reader::optNumber);
    c.fill(rows, "ua", &VitalsDay::userPerceivedAnrRate, &PackedColumn::Reader::optNumber);
    c.fill(rows, "u", &VitalsDay::users, &PackedColumn::Reader::optInteger);
    return rows;
}

std::vector<RevenueDay> SeriesColumns::readRevenue(Object o) {
    const Columns c(o);
    std::vector<std::string> apps;
    simdjson::dom::array names;
    if (c.element("apps").get_array().get(names)) invalid();
    for (Element n : names)
        apps.push_back(text(n));
    // The names are read before any row is filled, as "x" holds positions in that list.
    auto rows = c.days<RevenueDay>();
    c.fill(rows, "x", [&apps](RevenueDay& d, PackedColumn::Reader& r) {
        const std::int64_t i = r.integer();
        // Checked before the cast and the lookup: a negative number would turn into a huge index.
        if (i < 0 || i >= std::int64_t(apps.size())) invalid();
        d.adMobAppId = apps[static_cast<size_t>(i)];
    });
    c.fill(rows, "e", &RevenueDay::earnings, &PackedColumn::Reader::number);
    c.fill(rows, "i", &RevenueDay::impressions, &PackedColumn::Reader::integer);
    c.fill(rows, "r", &RevenueDay::requests, &PackedColumn::Reader::integer);
    c.fill(rows, "m", &RevenueDay::matchedRequests, &PackedColumn::Reader::integer);
    return rows;
}
