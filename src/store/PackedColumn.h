#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A column of numbers packed into the text of one JSON string: the parser then sees one string where it
// saw a number for each day, and a column reads at the speed of a table lookup a character. Each character
// of the URL-safe Base64 alphabet carries six bits. An integer is zigzagged and written five bits a
// character, lowest first, with the sixth bit set on every character but its last; a real is its 64 bits
// in eleven characters, lowest first; '.' is none.
namespace PackedColumn {
void appendInteger(std::string& out, std::int64_t v);
void appendOptInteger(std::string& out, std::optional<std::int64_t> v);
// A value that is not finite is written as none, as JSON writes it as null.
void appendNumber(std::string& out, double v);
void appendOptNumber(std::string& out, std::optional<double> v);

// Reads the values in the order written; invalid (JsonRead::invalid) past the end, on a character outside
// the alphabet, an integer of more than 64 bits, a real that is not finite, or none where a value must be.
class Reader {
public:
    explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool atEnd() const { return at_ == end_; }
    std::int64_t integer();
    std::optional<std::int64_t> optInteger();
    double number();
    std::optional<double> optNumber();

private:
    bool takeNone();

    const char* at_;
    const char* end_;
};
} // namespace PackedColumn
