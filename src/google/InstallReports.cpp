#include "google/InstallReports.h"

#include "core/DateTime.h"
#include "core/TextUtil.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>

namespace {
const std::initializer_list<std::string_view> kDay = {"Date"};
const std::initializer_list<std::string_view> kCountry = {"Country"};
const std::initializer_list<std::string_view> kInstalls = {"Daily User Installs", "Install events",
                                                           "Daily Device Installs"};
const std::initializer_list<std::string_view> kUninstalls = {"Daily User Uninstalls", "Uninstall events",
                                                             "Daily Device Uninstalls"};
const std::initializer_list<std::string_view> kActive = {"Active Device Installs", "Total User Installs"};

QString qText(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string fromUtf16Le(std::string_view bytes) {
    // Reports are nearly always ASCII: then every other byte is the text, with no conversion to do.
    std::string ascii(bytes.size() / 2, '\0');
    bool plain = true;
    for (std::size_t i = 0; i < ascii.size() && plain; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        plain = low < 0x80 && bytes[2 * i + 1] == 0;
        ascii[i] = static_cast<char>(low);
    }
    if (plain) return ascii;
    QString text(static_cast<qsizetype>(bytes.size() / 2), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out[i / 2] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text.toStdString();
}

std::string fromUtf8(std::string_view bytes) {
    return qText(bytes).toStdString();
}

using Cells = std::vector<std::string_view>;

std::optional<std::string_view> cellAt(const Cells& row, std::optional<std::size_t> col) {
    if (!col || *col >= row.size()) return std::nullopt;
    return row[*col];
}

// The cell without surrounding white space; `copy` holds the text when trimming had to make one.
std::string_view trimmedCell(std::string_view cell, std::string& copy) {
    const auto plain = [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x80;
    };
    if (cell.empty() || (plain(cell.front()) && plain(cell.back()))) return cell;
    copy = trimmed(cell);
    return copy;
}

// Reads the day of a row; rows come grouped by day, so the last answer is kept for the next row.
struct DayReader {
    std::string lastText;
    std::optional<QDate> lastDay;

    std::optional<QDate> operator()(const Cells& row, std::optional<std::size_t> col) {
        const auto cell = cellAt(row, col);
        if (!cell) return std::nullopt;
        std::string copy;
        const std::string_view text = trimmedCell(*cell, copy);
        if (text != lastText) {
            lastText = std::string(text);
            lastDay = parseDay(text);
        }
        return lastDay;
    }
};

// A plain decimal integer with an optional sign; anything else, or a value out of range, is 0.
std::int64_t readCount(const Cells& row, std::optional<std::size_t> col) {
    const auto cell = cellAt(row, col);
    if (!cell) return 0;
    std::string copy;
    const std::string_view text = trimmedCell(*cell, copy);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // from_chars takes a minus itself; a second sign after the plus is not a number.
    if (digits.empty() || (digits.front() == '-' && digits.size() != text.size())) return 0;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

// Calls `onRow` for every row that has a non-empty cell. Cells are views into `text`, except those with
// quotes, which are unquoted into storage that lasts until the next row: reports are megabytes of short
// cells, and copying each one cost more than reading it.
void forEachCsvRow(std::string_view text, const std::function<void(const Cells&)>& onRow) {
    const auto isStop = [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; };
    Cells row;
    std::deque<std::string> unquoted;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        std::size_t stop = i;
        while (stop < n && !isStop(text[stop]))
            ++stop;
        std::string_view cell = text.substr(i, stop - i);
        i = stop;
        if (i < n && text[i] == '"') {
            // A quote anywhere in the cell: copy it out, with "" standing for one quote inside quotes.
            std::string& out = unquoted.emplace_back(cell);
            bool inQuotes = true;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (inQuotes) {
                    if (c != '"') {
                        out += c;
                    } else if (i + 1 < n && text[i + 1] == '"') {
                        out += '"';
                        ++i;
                    } else {
                        inQuotes = false;
                    }
                } else if (c == '"') {
                    inQuotes = true;
                } else if (c == ',' || c == '\r' || c == '\n') {
                    break;
                } else {
                    out += c;
                }
            }
            cell = out;
        }
        row.push_back(cell);
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        if (std::any_of(row.begin(), row.end(), [](std::string_view c) { return !c.empty(); })) onRow(row);
        row.clear();
        unquoted.clear();
        if (i >= n) break;
        i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    }
}

// A report's header, then each of its rows.
void readReport(std::string_view bytes, const std::function<void(const Table&)>& onHeader,
                const std::function<void(const Cells&)>& onRow) {
    const std::string text = decodeReport(bytes);
    bool first = true;
    forEachCsvRow(text, [&](const Cells& row) {
        if (!first) return onRow(row);
        first = false;
        onHeader(Table::of({CsvRow(row.begin(), row.end())}));
    });
}

} // namespace

Table Table::of(std::vector<CsvRow> parsed) {
    Table t;
    if (parsed.empty()) return t;
    t.header.reserve(parsed.front().size());
    for (const std::string& cell : parsed.front())
        t.header.push_back(trimmed(cell));
    t.rows.assign(std::make_move_iterator(parsed.begin() + 1), std::make_move_iterator(parsed.end()));
    return t;
}

std::optional<std::size_t> Table::col(std::initializer_list<std::string_view> names) const {
    std::vector<QString> lower;
    lower.reserve(header.size());
    for (const std::string& cell : header)
        lower.push_back(qText(cell).toLower());
    for (std::string_view name : names) {
        const QString wanted = qText(name).toLower();
        for (std::size_t i = 0; i < lower.size(); ++i)
            if (lower[i] == wanted) return i;
    }
    return std::nullopt;
}

std::string decodeReport(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return fromUtf16Le(bytes.substr(2));
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return fromUtf8(bytes.substr(3));
    // UTF-16LE saved without its mark: an ASCII character followed by a zero byte is never UTF-8 text.
    if (bytes.size() >= 2 && byte(0) != 0 && byte(0) < 0x80 && byte(1) == 0) return fromUtf16Le(bytes);
    return fromUtf8(bytes);
}

std::vector<CsvRow> parseCsv(std::string_view text) {
    std::vector<CsvRow> rows;
    forEachCsvRow(text, [&rows](const Cells& row) { rows.emplace_back(row.begin(), row.end()); });
    return rows;
}

std::vector<InstallDay> parseOverviewCsv(std::string_view bytes) {
    std::optional<std::size_t> day, installs, uninstalls, active;
    DayReader readDay;
    std::vector<InstallDay> out;
    readReport(
        bytes,
        [&](const Table& t) {
            day = t.col(kDay), installs = t.col(kInstalls), uninstalls = t.col(kUninstalls),
            active = t.col(kActive);
        },
        [&](const Cells& row) {
            const auto d = readDay(row, day);
            if (d)
                out.push_back(
                    {*d, readCount(row, installs), readCount(row, uninstalls), readCount(row, active)});
        });
    return out;
}

std::vector<CountryInstalls> parseCountryCsv(std::string_view bytes, QDate from, QDate to) {
    std::optional<std::size_t> day, country, installs, active;
    DayReader readDay;
    struct Entry {
        std::string country;
        std::int64_t installs = 0;
        QDate latest;
        std::int64_t active = 0;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
    readReport(
        bytes,
        [&](const Table& t) {
            day = t.col(kDay), country = t.col(kCountry), installs = t.col(kInstalls),
            active = t.col(kActive);
        },
        [&](const Cells& row) {
            const auto d = readDay(row, day);
            if (!d || *d < from || *d > to) return;
            const auto cell = cellAt(row, country);
            std::string code = cell ? trimmed(*cell) : std::string();
            if (code.empty()) return;
            auto [it, added] = index.try_emplace(code, entries.size());
            if (added) entries.push_back({std::move(code)});
            Entry& e = entries[it->second];
            e.installs = saturatingAdd(e.installs, readCount(row, installs));
            if (!e.latest.isValid() || !(*d < e.latest)) {
                e.latest = *d;
                e.active = readCount(row, active);
            }
        });
    std::vector<CountryInstalls> out;
    out.reserve(entries.size());
    for (Entry& e : entries)
        out.push_back({std::move(e.country), e.installs, e.active});
    return out;
}
