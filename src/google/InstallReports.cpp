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

// Walks a CSV text cell by cell: `onCell(column, cell, lasting)` for every cell, then `onRowEnd()` after each
// row. A cell is a view into `text` (`lasting`), or, for a cell with quotes, into a buffer that the next cell
// reuses. Nothing here grows with the number of cells, so a report of millions of
// empty cells costs only what its reader keeps.
template <class OnCell, class OnRowEnd>
void scanCsv(std::string_view text, OnCell&& onCell, OnRowEnd&& onRowEnd) {
    const auto isStop = [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; };
    std::string unquoted;
    std::size_t i = 0, column = 0;
    const std::size_t n = text.size();
    while (true) {
        std::size_t stop = i;
        while (stop < n && !isStop(text[stop]))
            ++stop;
        std::string_view cell = text.substr(i, stop - i);
        i = stop;
        if (i < n && text[i] == '"') {
            // A quote anywhere in the cell: copy it out, with "" standing for one quote inside quotes.
            unquoted.assign(cell);
            bool inQuotes = true;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (inQuotes) {
                    if (c != '"') {
                        unquoted += c;
                    } else if (i + 1 < n && text[i + 1] == '"') {
                        unquoted += '"';
                        ++i;
                    } else {
                        inQuotes = false;
                    }
                } else if (c == '"') {
                    inQuotes = true;
                } else if (c == ',' || c == '\r' || c == '\n') {
                    break;
                } else {
                    unquoted += c;
                }
            }
            cell = unquoted;
        }
        onCell(column, cell, cell.data() != unquoted.data());
        if (i < n && text[i] == ',') {
            ++i;
            ++column;
            continue;
        }
        onRowEnd();
        column = 0;
        if (i >= n) break;
        i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    }
}

// The columns a reader wants, each by its names in order of preference, found in the header as its cells
// stream past.
class Columns {
public:
    explicit Columns(std::initializer_list<std::initializer_list<std::string_view>> wanted) {
        for (const auto& names : wanted) {
            std::vector<QString> lower;
            for (std::string_view name : names)
                lower.push_back(qText(name).toLower());
            fields_.push_back({std::move(lower)});
        }
    }

    void see(std::size_t column, std::string_view cell) {
        std::string copy;
        const std::string_view text = trimmedCell(cell, copy);
        if (text.empty()) return;
        const QString lower = qText(text).toLower();
        for (Field& f : fields_)
            for (std::size_t rank = 0; rank < f.names.size() && rank < f.rank; ++rank)
                if (f.names[rank] == lower) {
                    f.column = column;
                    f.rank = rank;
                    break;
                }
    }
    std::optional<std::size_t> at(std::size_t field) const { return fields_[field].column; }
    // How many leading cells of a row hold every column found.
    std::size_t width() const {
        std::size_t w = 0;
        for (const Field& f : fields_)
            if (f.column) w = std::max(w, *f.column + 1);
        return w;
    }

private:
    struct Field {
        std::vector<QString> names;
        std::optional<std::size_t> column;
        std::size_t rank = SIZE_MAX;
    };
    std::vector<Field> fields_;
};

// A report's header, found by `columns`, then the cells of each row that those columns need. Rows whose
// cells are all empty are left out, the header's too.
void readReport(std::string_view bytes, Columns& columns, const std::function<void(const Cells&)>& onRow) {
    const std::string text = decodeReport(bytes);
    bool inHeader = true, anyText = false;
    std::size_t width = 0;
    Cells row;
    std::deque<std::string> kept; // the quoted cells of the row, which the scanner's buffer does not keep
    scanCsv(
        text,
        [&](std::size_t column, std::string_view cell, bool lasting) {
            anyText |= !cell.empty();
            if (inHeader) return columns.see(column, cell);
            if (column >= width) return;
            row.push_back(lasting ? cell : std::string_view(kept.emplace_back(cell)));
        },
        [&] {
            if (anyText && inHeader) {
                inHeader = false;
                width = columns.width();
            } else if (anyText) {
                onRow(row);
            }
            anyText = false;
            row.clear();
            kept.clear();
        });
}

} // namespace

std::string decodeReport(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return fromUtf16Le(bytes.substr(2));
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return validUtf8(bytes.substr(3));
    // UTF-16LE saved without its mark: an ASCII character followed by a zero byte is never UTF-8 text.
    if (bytes.size() >= 2 && byte(0) != 0 && byte(0) < 0x80 && byte(1) == 0) return fromUtf16Le(bytes);
    return validUtf8(bytes);
}

std::vector<CsvRow> parseCsv(std::string_view text) {
    std::vector<CsvRow> rows;
    CsvRow row;
    bool anyText = false;
    scanCsv(
        text,
        [&](std::size_t, std::string_view cell, bool) {
            anyText |= !cell.empty();
            row.emplace_back(cell);
        },
        [&] {
            if (anyText) rows.push_back(std::move(row));
            row.clear();
            anyText = false;
        });
    return rows;
}

std::vector<InstallDay> parseOverviewCsv(std::string_view bytes) {
    Columns columns({kDay, kInstalls, kUninstalls, kActive});
    DayReader readDay;
    std::vector<InstallDay> out;
    readReport(bytes, columns, [&](const Cells& row) {
        const auto d = readDay(row, columns.at(0));
        if (d)
            out.push_back({*d, readCount(row, columns.at(1)), readCount(row, columns.at(2)),
                           readCount(row, columns.at(3))});
    });
    return out;
}

std::vector<CountryInstalls> parseCountryCsv(std::string_view bytes, QDate from, QDate to) {
    Columns columns({kDay, kCountry, kInstalls, kActive});
    DayReader readDay;
    struct Entry {
        std::string country;
        std::int64_t installs = 0;
        QDate latest;
        std::int64_t active = 0;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
    readReport(bytes, columns, [&](const Cells& row) {
        const auto d = readDay(row, columns.at(0));
        if (!d || *d < from || *d > to) return;
        const auto cell = cellAt(row, columns.at(1));
        std::string code = cell ? trimmed(*cell) : std::string();
        if (code.empty()) return;
        auto [it, added] = index.try_emplace(code, entries.size());
        if (added) entries.push_back({std::move(code)});
        Entry& e = entries[it->second];
        e.installs = saturatingAdd(e.installs, readCount(row, columns.at(2)));
        if (!e.latest.isValid() || !(*d < e.latest)) {
            e.latest = *d;
            e.active = readCount(row, columns.at(3));
        }
    });
    std::vector<CountryInstalls> out;
    out.reserve(entries.size());
    for (Entry& e : entries)
        out.push_back({std::move(e.country), e.installs, e.active});
    return out;
}
