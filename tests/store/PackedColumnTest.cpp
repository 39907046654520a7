#include "store/PackedColumn.h"

#include "core/JsonRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
using Limits = std::numeric_limits<std::int64_t>;

// Every value comes back as written, in order, and the column then ends.
TEST(PackedColumn, ValuesComeBackAsWritten) {
    const std::vector<std::optional<std::int64_t>> integers = {0,
                                                               1,
                                                               -1,
                                                               15,
                                                               -16,
                                                               16,
                                                               31,
                                                               32,
                                                               1023,
                                                               -1024,
                                                               2460767,
                                                               -1751252795,
                                                               std::nullopt,
                                                               Limits::max(),
                                                               Limits::min(),
                                                               Limits::max() - 1,
                                                               Limits::min() + 1};
    const std::vector<std::optional<double>> reals = {0.0,
                                                      -0.0,
                                                      0.0069856992,
                                                      1e-300,
                                                      -1.25,
                                                      std::numeric_limits<double>::max(),
                                                      std::numeric_limits<double>::denorm_min(),
                                                      std::nullopt};
    std::string text;
    for (const auto& i : integers)
        PackedColumn::appendOptInteger(text, i);
    for (const auto& r : reals)
        PackedColumn::appendOptNumber(text, r);
    PackedColumn::appendInteger(text, 7);
    PackedColumn::appendNumber(text, 2.5);
    for (const char c : text)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') << text;

    PackedColumn::Reader r(text);
    for (const auto& i : integers)
        EXPECT_EQ(r.optInteger(), i);
    for (const auto& v : reals) {
        const auto read = r.optNumber();
        ASSERT_EQ(read.has_value(), v.has_value());
        if (v) {
            EXPECT_EQ(std::signbit(*read), std::signbit(*v));
        }
        EXPECT_EQ(read, v);
    }
    EXPECT_EQ(r.integer(), 7);
    EXPECT_EQ(r.number(), 2.5);
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.integer(), JsonRead::Invalid);
}

// A value that is not finite is none, as in JSON.
TEST(PackedColumn, NotFiniteIsWrittenAsNone) {
    std::string text;
    PackedColumn::appendNumber(text, NAN);
    PackedColumn::appendOptNumber(text, INFINITY);
    EXPECT_EQ(text, "..");
}

TEST(PackedColumn, DamagedTextIsInvalid) {
    const struct {
        const char* text;
        bool real;
        const char* why;
    } cases[] = {
        {"", false, "nothing left"},
        {"g", false, "a character that says more follows, and none does"},
        {"g=", false, "outside the alphabet"},
        {"*", false, "outside the alphabet"},
        {"_____________A", false, "more than 64 bits"},
        {"____________Q", false, "the 64th bit's character holding more"},
        {".", false, "none where an integer must be"},
        {"AAAAAAAAAA", true, "a real cut short"},
        {"AAAAAAAAAAQ", true, "the last character of a real holding more than four bits"},
        {"AAAAAAAAw_H", true, "infinity: the exponent's bits all set"},
        {".", true, "none where a real must be"},
    };
    for (const auto& c : cases) {
        PackedColumn::Reader r(c.text);
        if (c.real)
            EXPECT_THROW(r.number(), JsonRead::Invalid) << c.why;
        else
            EXPECT_THROW(r.integer(), JsonRead::Invalid) << c.why;
    }
    PackedColumn::Reader largest("____________P");
    EXPECT_EQ(largest.integer(), Limits::min());
}
} // namespace
