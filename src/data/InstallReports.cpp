#include "InstallReports.h"

#include "DateTime.h"
#include "TextUtil.h"

#include <QString>
#include <charconv>
#include <cstdint>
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

const std::string* cellAt(const CsvRow& row, std::optional<std::size_t> col) {
    return col && *col < row.size() ? &row[*col] : nullptr;
}

std::optional<QDate> readDay(const CsvRow& row, std::optional<std::size_t> col) {
    const std::string* cell = cellAt(row, col);
    if (!cell) return std::nullopt;
    return parseDay(trimmed(*cell));
}

// A plain decimal integer with an optional sign; anything else, or a value out of range, is 0.
std::int64_t readCount(const CsvRow& row, std::optional<std::size_t> col) {
    const std::string* cell = cellAt(row, col);
    if (!cell) return 0;
    const std::string text = trimmed(*cell);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // from_chars takes a minus itself; a second sign after the plus is not a number.
    if (digits.empty() || (digits.front() == '-' && digits.size() != text.size())) return 0;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

Table tableOf(std::string_view bytes) {
    return Table::of(parseCsv(decodeReport(bytes)));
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
    CsvRow row;
    std::string cell;
    bool inQuotes = false;
    std::size_t width = 0;
    const auto endRow = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        bool keep = false;
        for (const std::string& c : row)
            keep = keep || !c.empty();
        width = row.size();
        if (keep) rows.push_back(std::move(row));
        row.clear();
        row.reserve(width);
    };
    // Runs of ordinary characters are copied whole: reports are megabytes of short cells.
    const auto runEnd = [&text](std::size_t i, std::string_view stops) {
        const std::size_t next = text.find_first_of(stops, i);
        return next == std::string_view::npos ? text.size() : next;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    i += 2;
                } else {
                    inQuotes = false;
                    ++i;
                }
            } else {
                const std::size_t end = runEnd(i, "\"");
                cell.append(text.substr(i, end - i));
                i = end;
            }
        } else if (c == '"') {
            inQuotes = true;
            ++i;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            ++i;
        } else if (c == '\n' || c == '\r') {
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            endRow();
        } else {
            const std::size_t end = runEnd(i, ",\"\r\n");
            cell.append(text.substr(i, end - i));
            i = end;
        }
    }
    endRow();
    return rows;
}

std::vector<InstallDay> parseOverviewCsv(std::string_view bytes) {
    const Table t = tableOf(bytes);
    const auto day = t.col(kDay), installs = t.col(kInstalls), uninstalls = t.col(kUninstalls),
               active = t.col(kActive);
    std::vector<InstallDay> out;
    out.reserve(t.rows.size());
    for (const CsvRow& row : t.rows) {
        const auto d = readDay(row, day);
        if (!d) continue;
        out.push_back({*d, readCount(row, installs), readCount(row, uninstalls), readCount(row, active)});
    }
    return out;
}

std::vector<CountryInstalls> parseCountryCsv(std::string_view bytes, QDate from, QDate to) {
    const Table t = tableOf(bytes);
    const auto day = t.col(kDay), country = t.col(kCountry), installs = t.col(kInstalls),
               active = t.col(kActive);
    struct Entry {
        std::string country;
        std::int64_t installs = 0;
        QDate latest;
        std::int64_t active = 0;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
    for (const CsvRow& row : t.rows) {
        const auto d = readDay(row, day);
        if (!d || *d < from || *d > to) continue;
        const std::string* cell = cellAt(row, country);
        std::string code = cell ? trimmed(*cell) : std::string();
        if (code.empty()) continue;
        auto [it, added] = index.try_emplace(code, entries.size());
        if (added) entries.push_back({std::move(code)});
        Entry& e = entries[it->second];
        e.installs = saturatingAdd(e.installs, readCount(row, installs));
        if (!e.latest.isValid() || !(*d < e.latest)) {
            e.latest = *d;
            e.active = readCount(row, active);
        }
    }
    std::vector<CountryInstalls> out;
    out.reserve(entries.size());
    for (Entry& e : entries)
        out.push_back({std::move(e.country), e.installs, e.active});
    return out;
}
