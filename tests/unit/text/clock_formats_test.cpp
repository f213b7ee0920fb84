/*
 * Checks the text forms of a clock reading and the distance between two clock texts. Table-driven
 * suites feed rows to one shared assertion body each, and the separator, length and no-time tables
 * all reuse the SecondsUntil body. Two loops then go beyond the tables: one compares a grid of
 * times with modular arithmetic, the other feeds random texts and checks only the bounds of the
 * result. Each row type has its own PrintTo, so a failing row shows its contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "kit/text/text_functions.h"

using namespace kit::text;

namespace {

// Two digits are a least width, not a cut: 7 gains a zero, while 100 keeps all three digits.
TEST(TwoDigits, PutsAZeroBeforeOneDigit) {
    EXPECT_EQ(TwoDigits(0).str(), "00");
    EXPECT_EQ(TwoDigits(7).str(), "07");
    EXPECT_EQ(TwoDigits(12).str(), "12");
    EXPECT_EQ(TwoDigits(59).str(), "59");
    EXPECT_EQ(TwoDigits(100).str(), "100");
}

// ---- TimeText, DateText, ClockText

struct ReadingCase {
    // Filled in the order year, month, day, hour, minute, second, so {2005, 7, 4, 12, 30, 0} is
    // 12:30:00 on 07-04-05.
    ClockReading reading;
    std::string time;
    std::string date;
    std::string clock;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// row type. Without it a failing row would be shown as raw bytes.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.reading.year << '-' << c.reading.month << '-' << c.reading.day << ' ' << c.reading.hour
        << ':' << c.reading.minute << ':' << c.reading.second;
}

class ClockFormats : public testing::TestWithParam<ReadingCase> {};

TEST_P(ClockFormats, WriteTwoDigitFields) {
    const ReadingCase& c = GetParam();
    EXPECT_EQ(TimeText(c.reading).str(), c.time);
    // Month comes first and the year keeps its last two digits, so 1900 and 2000 both end in
    // "-00".
    EXPECT_EQ(DateText(c.reading).str(), c.date);
    EXPECT_EQ(ClockText(c.reading).str(), c.clock);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockFormats,
    testing::Values(ReadingCase{{2001, 3, 1, 9, 5, 3}, "09:05:03", "03-01-01", "09:05"},
                    ReadingCase{{1999, 12, 31, 23, 59, 59}, "23:59:59", "12-31-99", "23:59"},
                    ReadingCase{{2000, 1, 1, 0, 0, 0}, "00:00:00", "01-01-00", "00:00"},
                    ReadingCase{{2005, 7, 4, 12, 30, 0}, "12:30:00", "07-04-05", "12:30"},
                    ReadingCase{{1980, 10, 9, 10, 10, 10}, "10:10:10", "10-09-80", "10:10"},
                    ReadingCase{{2026, 12, 22, 1, 2, 3}, "01:02:03", "12-22-26", "01:02"},
                    ReadingCase{{1900, 2, 28, 0, 0, 1}, "00:00:01", "02-28-00", "00:00"}));

// ---- SecondsUntil

struct UntilCase {
    // The way runs from a forward to b; expected is in seconds, or kNoValidTime when there is no
    // answer.
    std::string a;
    std::string b;
    std::int32_t expected;
};

void PrintTo(const UntilCase& c, std::ostream* os) {
    *os << '"' << c.a << "\" to \"" << c.b << "\" -> " << c.expected;
}

class SecondsUntilCases : public testing::TestWithParam<UntilCase> {};

// Only hours and minutes make up the distance: 10:00:30 to 10:01:00 is one minute, so 60, while
// 10:00:00 to 10:00:59 stays within a minute and gives 0.
TEST_P(SecondsUntilCases, CountsWholeMinutesForward) {
    const UntilCase& c = GetParam();
    EXPECT_EQ(SecondsUntil(Text(c.a), Text(c.b)), c.expected);
}

// The way never runs backwards: 23:30 to 00:15 is 30 + 15 = 45 minutes, or 2700 seconds, and 10:00
// to 09:59 takes 1439 minutes, or 86340.
INSTANTIATE_TEST_SUITE_P(
    ValidTimes, SecondsUntilCases,
    testing::Values(UntilCase{"10:00:00", "10:00:59", 0}, UntilCase{"10:00:30", "10:01:00", 60},
                    UntilCase{"10:00:59", "10:01:00", 60}, UntilCase{"12:00:00", "12:00:00", 0},
                    UntilCase{"10:00:00", "11:30:00", 5400}, UntilCase{"09:59:00", "10:00:00", 60},
                    // Across midnight.
                    UntilCase{"23:30:00", "00:15:00", 2700}, UntilCase{"23:59:00", "00:00:00", 60},
                    UntilCase{"10:00:00", "09:59:00", 86340},
                    UntilCase{"00:00:00", "23:59:59", 86340}));

// Intermediate times take B's separators: B with other separators is a day away.
INSTANTIATE_TEST_SUITE_P(Separators, SecondsUntilCases,
                         testing::Values(UntilCase{"10:00:00", "10-00-00", 86400},
                                         UntilCase{"10:00:00", "10.05.00", 300},
                                         UntilCase{"10.00.00", "10.05.00", 300},
                                         UntilCase{"10:00:00", "10:00-00", 86400},
                                         UntilCase{"10:00:00", "10-00:00", 86400}));

// Both texts must be exactly eight characters long. Two empty texts are equal and still give
// kNoValidTime, not the 0 that two equal times give.
INSTANTIATE_TEST_SUITE_P(WrongLength, SecondsUntilCases,
                         testing::Values(UntilCase{"10:00", "10:01:00", kNoValidTime},
                                         UntilCase{"10:00:00", "10:01", kNoValidTime},
                                         UntilCase{"", "", kNoValidTime},
                                         UntilCase{"10:00:000", "10:01:000", kNoValidTime},
                                         UntilCase{"10:00:00 ", "10:01:00", kNoValidTime}));

// A B that no minute of the day meets, or an A that never arrives at B within a day.
INSTANTIATE_TEST_SUITE_P(NoValidTime, SecondsUntilCases,
                         testing::Values(UntilCase{"10:00:00", "99:00:00", kNoValidTime},
                                         UntilCase{"10:00:00", "24:00:00", kNoValidTime},
                                         UntilCase{"10:00:00", "10:60:00", kNoValidTime},
                                         UntilCase{"10:00:00", "10:75:00", kNoValidTime},
                                         UntilCase{"10:00:00", "ab:cd:ef", kNoValidTime},
                                         UntilCase{"10:00:00", " 9:00:00", kNoValidTime},
                                         UntilCase{"99:00:00", "10:00:00", kNoValidTime},
                                         UntilCase{"10:99:00", "10:00:00", kNoValidTime},
                                         UntilCase{"garbage!", "12:00:00", kNoValidTime},
                                         UntilCase{"12:00:00", "12:00:61", kNoValidTime},
                                         UntilCase{"1a:00:00", "12:00:00", kNoValidTime}));

// Takes the expected distance from minute numbers alone, so it does not repeat the stepping it
// checks.
TEST(SecondsUntil, AgreesWithTheMinutesOfTheDay) {
    // Both ends carry the same seconds and colons, which leaves the minute of the day as the only
    // difference.
    const auto clock = [](int minuteOfDay) {
        return TwoDigits(minuteOfDay / 60) + ":" + TwoDigits(minuteOfDay % 60) + ":30";
    };
    // Steps of 37 and 41 minutes give 39 starts and 36 ends, so 1404 pairs with many mixes of hour
    // and minute instead of all two million.
    for (int from = 0; from < 1440; from += 37) {
        for (int to = 0; to < 1440; to += 41) {
            // Adding 1440 first keeps the remainder from going negative: from 1406 to 0 is (0 -
            // 1406 + 1440) % 1440 = 34 minutes. Equal times give 0, not a whole day.
            const int minutes = (to - from + 1440) % 1440;
            ASSERT_EQ(SecondsUntil(clock(from), clock(to)), minutes * 60)
                << clock(from).str() << " to " << clock(to).str();
        }
    }
}

TEST(SecondsUntil, AnyEightCharactersGiveADayAtMostOrNoValidTime) {
    // Texts made of digits, separators, signs, "$", blanks and letters: whatever they hold,
    // the stepping ends within a day and the result is whole minutes of one day or no time.
    const std::string alphabet = "0123456789:$-+ aFz\xFF";
    // A fixed seed gives the same texts on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(1994);
    // Both bounds are inclusive, hence the - 1; size() itself would also pick the string's closing
    // zero.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    const auto garbage = [&] {
        std::string text(8, ' ');
        for (char& c : text) {
            c = alphabet[pick(random)];
        }
        return Text(text);
    };
    for (int i = 0; i < 3000; ++i) {
        const Text a = garbage();
        // Each third round aims at a real time, which two random texts would rarely produce, so
        // that the stepping is also tried towards an end that exists.
        const Text b = i % 3 == 0 ? Text("12:00:00") : garbage();
        const std::int32_t seconds = SecondsUntil(a, b);
        if (seconds != kNoValidTime) {
            ASSERT_GE(seconds, 0) << a.str() << " to " << b.str();
            // A full 86400 is allowed: the same minute written with other separators is a day
            // away.
            ASSERT_LE(seconds, 86400) << a.str() << " to " << b.str();
            ASSERT_EQ(seconds % 60, 0) << a.str() << " to " << b.str();
        }
    }
}

}  // namespace
