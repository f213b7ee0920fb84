/*
 * Pins down a text with a fixed capacity: building, appending and converting cut at the capacity
 * instead of failing, and reading past the length gives zero. The record tests cover the stored
 * form, one length byte followed by the characters, in both directions. When reading, the smallest
 * of length byte, capacity and bytes present decides.
 */
#include "kit/text/counted_string.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit::text;

namespace {

TEST(CountedString, KeepsTheFirstCharactersUpToItsCapacity) {
    CountedString<5> text("abcdefgh");
    EXPECT_EQ(text, "abcde");
    text.Append("xyz");
    EXPECT_EQ(text, "abcde");

    CountedString<5> shorter("ab");
    shorter += "cdefg";
    EXPECT_EQ(shorter, "abcde");
}

TEST(CountedString, ConvertsBetweenCapacitiesByCutting) {
    const Text longText("a fairly long text of more than eight");
    const CountedString<8> clock = longText;
    EXPECT_EQ(clock, "a fairly");
    const Text back = clock;
    EXPECT_EQ(back.size(), 8u);
}

TEST(CountedString, IndexPastTheLengthReadsZero) {
    const CountedString<10> text("ab");
    EXPECT_EQ(text[1], 'b');
    EXPECT_EQ(text[2], '\0');
    EXPECT_EQ(text[300], '\0');
}

TEST(CountedString, HoldsCodePage437BytesAsTheyAre) {
    using namespace std::string_view_literals;
    // The sv literal carries its length, so the zero byte stays inside; a plain character pointer
    // would end the text after three bytes.
    const Text text("\xC4\xFE\x01\x00z"sv);
    EXPECT_EQ(text.size(), 5u);
    EXPECT_EQ(text.ByteAt(0), 0xC4);
    EXPECT_EQ(text.ByteAt(3), 0x00);
}

struct RecordCase {
    std::vector<std::uint8_t> field;
    std::string expected;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.field) << " reads " << testing::PrintToString(c.expected);
}

class FromRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(FromRecord, ReadsNoMoreThanTheCapacityOrTheField) {
    const RecordCase& c = GetParam();
    EXPECT_EQ(CountedString<4>::FromRecord(c.field).str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(LengthBytes, FromRecord,
                         testing::Values(RecordCase{{3, 'a', 'b', 'c', 'x', 'y'}, "abc"},
                                         RecordCase{{0, 'a', 'b', 'c', 'd'}, ""},
                                         // a length byte above the capacity reads the capacity
                                         RecordCase{{200, 'a', 'b', 'c', 'd', 'e', 'f'}, "abcd"},
                                         // a field cut short by its record reads what is there
                                         RecordCase{{4, 'a', 'b'}, "ab"}, RecordCase{{}, ""}));

TEST(CountedString, LengthByteOf200InACapacity30FieldReads30Characters) {
    // One length byte and 30 characters, so the field is full and the capacity, not the 200, sets
    // the limit.
    std::vector<std::uint8_t> field(31, 'q');
    field[0] = 200;
    EXPECT_EQ(CountedString<30>::FromRecord(field).size(), 30u);
}

TEST(CountedString, WritesItsLengthByteAndCharactersOnly) {
    // The 0xEE filler shows that bytes behind the written characters stay untouched.
    std::vector<std::uint8_t> field(6, 0xEE);
    CountedString<5>("hi").ToRecord(field);
    EXPECT_EQ(field, (std::vector<std::uint8_t>{2, 'h', 'i', 0xEE, 0xEE, 0xEE}));
}

TEST(CountedString, ConcatenationStopsAt255) {
    const Text full(std::string(250, 'x'));
    const Text joined = full + std::string_view("0123456789");
    EXPECT_EQ(joined.size(), 255u);
    // The 250 x's fill indexes 0 to 249, so index 254 holds the fifth appended character and
    // "56789" is dropped.
    EXPECT_EQ(joined[254], '4');
}

}  // namespace
