/*
 * Checks the conversions between numbers and texts. TextToInt reads a whole text as decimal or "$"
 * hexadecimal and gives 0 when it is no number, while IntToText, LongToText and FloatToText write
 * right-aligned in a least width. Tables cover each direction on its own, and one loop writes
 * 16-bit numbers and reads them back, which ties the two together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "kit/text/text_functions.h"

using namespace kit::text;

namespace {

// ---- TextToInt

struct ReadCase {
    // A std::string with its own length, so that a row can hold a zero byte.
    std::string text;
    int expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " -> " << c.expected;
}

class TextToIntCases : public testing::TestWithParam<ReadCase> {};

// The result is the low 16 bits as a signed number: 70000 - 65536 gives 4464, and 65535 has all 16
// bits set and gives -1. A result of 0 may stand for "0", for "65536" or for a text that is no
// number, so callers can't tell these apart.
TEST_P(TextToIntCases, ReadsTheWholeTextAsANumber) {
    EXPECT_EQ(TextToInt(Text(GetParam().text)), GetParam().expected);
}

// Blanks in front are skipped, then one sign may follow. The last two rows are the ends of the
// 16-bit range, which come back unchanged.
INSTANTIATE_TEST_SUITE_P(Decimal, TextToIntCases,
                         testing::Values(ReadCase{"42", 42}, ReadCase{" 42", 42},
                                         ReadCase{"   42", 42}, ReadCase{"-7", -7},
                                         ReadCase{"+7", 7}, ReadCase{" -7", -7}, ReadCase{"007", 7},
                                         ReadCase{"0", 0}, ReadCase{"-0", 0},
                                         ReadCase{"32767", 32767}, ReadCase{"-32768", -32768}));

// The sign stands before the "$", and the digits may be of either case. "$FFFF" is 65535 and so
// -1; "$12345" loses everything above its low 16 bits and leaves 0x2345.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, TextToIntCases,
                         testing::Values(ReadCase{"$1F", 31}, ReadCase{"$1f", 31},
                                         ReadCase{"  $ff", 255}, ReadCase{"-$1F", -31},
                                         ReadCase{"+$10", 16}, ReadCase{"$0", 0},
                                         ReadCase{"$7FFF", 32767}, ReadCase{"$FFFF", -1},
                                         ReadCase{"$12345", 0x2345}));

// Computed in 32 bits, then cut to the low 16.
INSTANTIATE_TEST_SUITE_P(LowSixteenBits, TextToIntCases,
                         testing::Values(ReadCase{"70000", 4464}, ReadCase{"65535", -1},
                                         ReadCase{"32768", -32768}, ReadCase{"65536", 0},
                                         ReadCase{"65537", 1}, ReadCase{"-65537", -1},
                                         ReadCase{"2147483647", -1}, ReadCase{"-2147483647", 1},
                                         ReadCase{"$7FFFFFFF", -1}, ReadCase{"-$7FFFFFFF", 1},
                                         ReadCase{"0000000000000000000070000", 4464}));

// Beyond 32 bits the text is no number at all.
INSTANTIATE_TEST_SUITE_P(OutsideThirtyTwoBits, TextToIntCases,
                         testing::Values(ReadCase{"2147483649", 0}, ReadCase{"-2147483649", 0},
                                         ReadCase{"4294967297", 0}, ReadCase{"$80000001", 0},
                                         ReadCase{"$FFFFFFFF", 0}, ReadCase{"$100000001", 0},
                                         ReadCase{"99999999999999999999999999999", 0}));

// One wrong character anywhere makes the whole text 0, with no partial reading: "12a" is not 12.
// Blanks count only in front, so "42 " and "- 7" fail, and a tab is not a blank. The last row
// passes its length of 2, since otherwise the string would end before the zero byte and read as 1.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, TextToIntCases,
    testing::Values(ReadCase{"", 0}, ReadCase{"   ", 0}, ReadCase{"42 ", 0}, ReadCase{"4 2", 0},
                    ReadCase{"-", 0}, ReadCase{"+", 0}, ReadCase{"$", 0}, ReadCase{"-$", 0},
                    ReadCase{"- 7", 0}, ReadCase{"+-7", 0}, ReadCase{"--7", 0}, ReadCase{"$-1F", 0},
                    ReadCase{"1F", 0}, ReadCase{"0x1F", 0}, ReadCase{"12a", 0}, ReadCase{"$1G", 0},
                    ReadCase{"\t7", 0}, ReadCase{"7\r", 0}, ReadCase{"1.5", 0}, ReadCase{"$$1", 0},
                    ReadCase{std::string("1\0", 2), 0}));

// ---- IntToText, LongToText

struct WriteCase {
    // Wide enough for both suites; each test casts it to the 16 or 32 bits its function takes, so
    // a row must stay within that range.
    std::int64_t value;
    int width;
    std::string expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.value << ", " << c.width << " -> \"" << c.expected << '"';
}

class IntToTextCases : public testing::TestWithParam<WriteCase> {};

TEST_P(IntToTextCases, WritesRightAligned) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(
        IntToText(static_cast<std::int16_t>(c.value), static_cast<std::uint16_t>(c.width)).str(),
        c.expected);
}

// The width is a least width: 12345 in 2 columns is written whole. The sign takes a column, so -5
// in 4 gets two blanks. A text holds 255 characters, so widths 255 and 300 both give 254 blanks
// and the digit.
INSTANTIATE_TEST_SUITE_P(
    Table, IntToTextCases,
    testing::Values(WriteCase{5, 3, "  5"}, WriteCase{-12, 0, "-12"}, WriteCase{12345, 2, "12345"},
                    WriteCase{0, 0, "0"}, WriteCase{0, 3, "  0"}, WriteCase{-5, 4, "  -5"},
                    WriteCase{-5, 2, "-5"}, WriteCase{-5, 1, "-5"}, WriteCase{32767, 6, " 32767"},
                    WriteCase{-32768, 0, "-32768"}, WriteCase{-32768, 7, " -32768"},
                    WriteCase{1, 255, std::string(254, ' ') + "1"},
                    // Filling stops at the capacity of a text.
                    WriteCase{1, 300, std::string(254, ' ') + "1"}));

class LongToTextCases : public testing::TestWithParam<WriteCase> {};

TEST_P(LongToTextCases, WritesRightAligned) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(
        LongToText(static_cast<std::int32_t>(c.value), static_cast<std::uint16_t>(c.width)).str(),
        c.expected);
}

// The smallest 32-bit number has no positive counterpart in 32 bits, so turning it positive before
// writing its digits would overflow. It takes 11 characters, which leaves one blank in a width of
// 12.
INSTANTIATE_TEST_SUITE_P(
    Table, LongToTextCases,
    testing::Values(WriteCase{5, 3, "  5"}, WriteCase{-12, 0, "-12"}, WriteCase{0, 0, "0"},
                    WriteCase{1234567, 3, "1234567"}, WriteCase{-1, 5, "   -1"},
                    WriteCase{100000, 8, "  100000"},
                    WriteCase{std::numeric_limits<std::int32_t>::max(), 0, "2147483647"},
                    WriteCase{std::numeric_limits<std::int32_t>::min(), 0, "-2147483648"},
                    WriteCase{std::numeric_limits<std::int32_t>::min(), 12, " -2147483648"}));

TEST(NumberText, WrittenNumbersReadBack) {
    // The counter is an int because a 16-bit one could never exceed 32767 and the loop would not
    // end. Steps of 7 run from -32768 to 32766.
    for (int value = -32768; value <= 32767; value += 7) {
        const auto v = static_cast<std::int16_t>(value);
        ASSERT_EQ(TextToInt(IntToText(v, 0)), v);
        ASSERT_EQ(TextToInt(IntToText(v, 9)), v);  // leading blanks are skipped
    }
}

// ---- FloatToText

struct FloatCase {
    double value;
    int width;
    std::string expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.value << ", " << c.width << " -> \"" << c.expected << '"';
}

class FloatToTextCases : public testing::TestWithParam<FloatCase> {};

// Rounds to a whole number first and then fills to the width. Values outside the signed 64-bit
// range stop at its ends: 9223372036854775808.0 is one above the largest and is written as
// 9223372036854775807.
TEST_P(FloatToTextCases, WritesTheNearestWholeNumber) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(FloatToText(c.value, static_cast<std::uint16_t>(c.width)).str(), c.expected);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would give 2 and
// -2. 4503599627370497 is 2^52 + 1, from where doubles are 1 apart; adding 0.5 to it would land on
// 4503599627370498.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FloatToTextCases,
    testing::Values(FloatCase{0.0, 0, "0"}, FloatCase{12.0, 4, "  12"}, FloatCase{2.4999, 0, "2"},
                    FloatCase{2.5, 0, "3"}, FloatCase{3.5, 0, "4"}, FloatCase{-2.5, 0, "-3"},
                    FloatCase{0.5, 0, "1"}, FloatCase{-0.5, 0, "-1"}, FloatCase{2.6, 0, "3"},
                    FloatCase{-2.6, 0, "-3"}, FloatCase{-7.0, 4, "  -7"},
                    // The largest double below a half stays 0,
                    // where adding 0.5 first would round it up.
                    FloatCase{0.49999999999999994, 0, "0"}, FloatCase{-0.49999999999999994, 0, "0"},
                    FloatCase{4503599627370497.0, 0, "4503599627370497"},
                    // Small negatives round to a plain 0, never "-0".
                    FloatCase{-0.4, 0, "0"}, FloatCase{-0.0, 2, " 0"}));

// These lie beyond 32 bits or near the end of what a double holds exactly. 9007199254740993 is
// already 9007199254740992 once stored, so the text shows the stored value. The last row is
// exactly the smallest signed 64-bit number and needs no clamping.
INSTANTIATE_TEST_SUITE_P(
    LargeValues, FloatToTextCases,
    testing::Values(FloatCase{1234567.0, 10, "   1234567"}, FloatCase{3e9, 0, "3000000000"},
                    FloatCase{-3e9, 0, "-3000000000"},
                    FloatCase{9007199254740993.0, 0, "9007199254740992"},
                    FloatCase{-9223372036854775808.0, 0, "-9223372036854775808"}));

// No value can make the conversion undefined: NaN is 0, the rest is clamped.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheRange, FloatToTextCases,
    testing::Values(FloatCase{std::numeric_limits<double>::quiet_NaN(), 3, "  0"},
                    FloatCase{-std::numeric_limits<double>::quiet_NaN(), 0, "0"},
                    FloatCase{std::numeric_limits<double>::infinity(), 0, "9223372036854775807"},
                    FloatCase{-std::numeric_limits<double>::infinity(), 0, "-9223372036854775808"},
                    FloatCase{9223372036854775808.0, 0, "9223372036854775807"},
                    FloatCase{1e300, 0, "9223372036854775807"},
                    FloatCase{-1e300, 0, "-9223372036854775808"},
                    FloatCase{std::numeric_limits<double>::max(), 0, "9223372036854775807"}));

}  // namespace
