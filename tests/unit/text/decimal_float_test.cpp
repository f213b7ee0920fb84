/*
 * Checks writing a double as its shortest decimal text and reading such texts back. Writing is
 * compared with std::to_chars over chosen edge values, random bit patterns and whole numbers.
 * Reading is checked against a table of accepted and refused texts, and last the two are joined in
 * a round trip that must return the same value.
 */
#include "kit/text/decimal_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace kit::text {
namespace {

// Called without a format or precision, std::to_chars writes the fewest digits that still read
// back as the same double.
std::string StandardShortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // std::to_chars writes no closing zero, so the end has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

// The text form must stay what the standard library's shortest form wrote,
// so that texts written before read and print the same.
TEST(ShortestDecimal, WritesWhatTheStandardShortestFormWrites) {
    // Covers both zeros, powers of ten where the form may change to an exponent, the smallest and
    // largest doubles and the infinities. 9007199254740993 is 2^53 + 1, which no double holds, so
    // it is stored as 9007199254740992.
    const double chosen[] = {0.0,
                             -0.0,
                             1.0,
                             -0.25,
                             0.1,
                             100.0,
                             1000.0,
                             0.0001,
                             0.001,
                             123456.0,
                             1234567.0,
                             12345678901.0,
                             1e15,
                             1e16,
                             1e21,
                             1e22,
                             1e300,
                             5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             9007199254740993.0,
                             0.30000000000000004};
    for (const double value : chosen) {
        EXPECT_EQ(ShortestDecimal(value), StandardShortest(value)) << StandardShortest(value);
    }
    std::mt19937_64 bits(20261226);
    for (int k = 0; k < 20000; ++k) {
        // Random bits reach all exponents evenly, tiny values included; random numbers from a
        // range would almost all be large.
        const double value = std::bit_cast<double>(bits());
        // Only NaN differs from itself.
        if (value != value) {
            continue;
        }
        ASSERT_EQ(ShortestDecimal(value), StandardShortest(value));
    }
    std::mt19937_64 wholes(7);
    for (int k = 0; k < 2000; ++k) {
        // Shifting by 0 to 59 leaves between 64 and 5 bits, so both long and short whole numbers
        // occur.
        const auto value = static_cast<double>(wholes() >> (k % 60));
        ASSERT_EQ(ShortestDecimal(value), StandardShortest(value));
    }
}

struct ReadCase {
    const char* text;
    // When false, the two fields below are not looked at.
    bool number;
    double value;
    bool outOfRange;
};

// Overflow and a written infinity give the same value and differ only in the flag: "1e999" sets
// outOfRange, "INF" does not. "1e-400" is too small, reads as 0 and sets it too. A minus is taken,
// a plus or a blank is not.
TEST(ReadDecimalFloat, TakesDecimalNumbersWholeAndNothingElse) {
    const double inf = std::numeric_limits<double>::infinity();
    const ReadCase cases[] = {
        {"1E3", true, 1000.0, false},  {".5", true, 0.5, false},
        {"-.5", true, -0.5, false},    {"5.", true, 5.0, false},
        {"2.5e-1", true, 0.25, false}, {"007", true, 7.0, false},
        {"INF", true, inf, false},     {"-infinity", true, -inf, false},
        {"1e999", true, inf, true},    {"-1e999", true, -inf, true},
        {"1e-400", true, 0.0, true},   {"5e-324", true, 5e-324, false},
        {"+1", false, 0, false},       {" 1", false, 0, false},
        {"1 ", false, 0, false},       {"0x10", false, 0, false},
        {"1e", false, 0, false},       {"1e+", false, 0, false},
        {"1.2.3", false, 0, false},    {"--1", false, 0, false},
        {".", false, 0, false},        {"-", false, 0, false},
        {"", false, 0, false},         {"e5", false, 0, false},
        {"infinite", false, 0, false}, {"1,5", false, 0, false},
    };
    for (const ReadCase& c : cases) {
        const std::optional<DecimalFloat> read = ReadDecimalFloat(c.text);
        ASSERT_EQ(read.has_value(), c.number) << c.text;
        if (read) {
            EXPECT_EQ(read->value, c.value) << c.text;
            EXPECT_EQ(read->outOfRange, c.outOfRange) << c.text;
        }
    }
    for (const char* nan : {"nan", "NaN", "-nan", "nan(abc_1)"}) {
        const std::optional<DecimalFloat> read = ReadDecimalFloat(nan);
        ASSERT_TRUE(read) << nan;
        // NaN equals nothing, itself included, so being unequal to itself is the proof.
        EXPECT_NE(read->value, read->value) << nan;
    }
    // The blank inside the parentheses spoils the whole text, unlike the letters, digit and
    // underscore of "abc_1".
    EXPECT_FALSE(ReadDecimalFloat("nan(a b)"));
}

TEST(ReadDecimalFloat, ReadsBackWhatShortestDecimalWrote) {
    std::mt19937_64 bits(99);
    for (int k = 0; k < 5000; ++k) {
        const double value = std::bit_cast<double>(bits());
        // A NaN would fail the equality below even when read correctly.
        if (value != value) {
            continue;
        }
        const std::optional<DecimalFloat> read = ReadDecimalFloat(ShortestDecimal(value));
        ASSERT_TRUE(read) << ShortestDecimal(value);
        ASSERT_EQ(read->value, value) << ShortestDecimal(value);
    }
}

}  // namespace
}  // namespace kit::text
