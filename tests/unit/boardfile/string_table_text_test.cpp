/*
 * Checks the conversion between an editable text form of a string table and its binary form, in
 * both directions. The binary form is a run of 256-byte records, each a length byte followed by
 * its characters, numbered from 1. Good text is built and read back record by record, bad text
 * must give one error and no bytes, and shown text is built again so that the bytes can be
 * compared.
 */
#include "tools/boardfile/string_table_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace kit::text;
using namespace kit::session;

namespace boardfile {
namespace {

// The length byte leaves room for 255 characters, so the 256-character line among the bad lines is
// one too long.
constexpr std::size_t kEntry = 256;

std::string EntryAt(const std::vector<std::uint8_t>& bytes, std::size_t number) {
    // Entry 10 has its length byte at 9 * 256 = 2304 and its text from 2305. The number must be at
    // least 1, since 0 would wrap the unsigned subtraction.
    const std::size_t at = (number - 1) * kEntry;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + bytes[at]));
}

TEST(StringTableText, EntriesLandInTheirRecordsAndTheRestStaysEmpty) {
    const BuiltRecord built = BuildStringTable(
        "# comment\n\n10 = @X0E sysop\n200 = \"  kept blanks \"\n1 = caf\xC3\xA9\n");
    ASSERT_TRUE(built.errors.empty());
    ASSERT_EQ(built.bytes.size(), 200 * kEntry);
    EXPECT_EQ(EntryAt(built.bytes, 10), "@X0E sysop");
    EXPECT_EQ(EntryAt(built.bytes, 200), "  kept blanks ");
    EXPECT_EQ(EntryAt(built.bytes, 1), "caf\x82");  // code page 437
    // Counting the nonzero length bytes catches text that landed in a record nobody asked for,
    // which the three lookups above would miss.
    std::size_t filled = 0;
    for (std::size_t k = 0; k < 200; ++k) {
        filled += built.bytes[k * kEntry] != 0 ? 1U : 0U;
    }
    EXPECT_EQ(filled, 3U);
}

struct BadLine {
    std::string text;
    std::string message;
};

void PrintTo(const BadLine& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class StringTableErrors : public testing::TestWithParam<BadLine> {};

TEST_P(StringTableErrors, NameTheLineAndWriteNothing) {
    // The good first line makes the tested line number 2 and gives "1 = again" an entry to collide
    // with. It also shows that one bad line discards the entries that were fine.
    const BuiltRecord built = BuildStringTable("1 = fine\n" + GetParam().text + "\n");
    ASSERT_EQ(built.errors.size(), 1U);
    EXPECT_EQ(built.errors[0].line, 2);
    EXPECT_NE(built.errors[0].message.find(GetParam().message), std::string::npos)
        << built.errors[0].message;
    EXPECT_TRUE(built.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, StringTableErrors,
                         testing::Values(BadLine{"0 = x", "not an entry number"},
                                         BadLine{"201 = x", "not an entry number"},
                                         BadLine{"name = x", "not an entry number"},
                                         BadLine{"5[1] = x", "not a field name"},
                                         BadLine{"99999999999999999999 = x", "not an entry number"},
                                         BadLine{"1 = again", "given again"},
                                         BadLine{"7 = " + std::string(256, 'x'),
                                                 "longer than the field's 255"},
                                         BadLine{"7 = \xE2\x82\xAC", "outside code page 437"},
                                         BadLine{"just text", "not a field = value line"}));

TEST(StringTableText, ShowsWhatBuildsTheSameBytes) {
    const BuiltRecord built = BuildStringTable(
        "3 = \"quoted \\\" text\"\n71 = @X0FPress any key@X07\n150 = \xE2\x96\x91\n");
    ASSERT_TRUE(built.errors.empty());
    const std::optional<std::string> shown = ShowStringTable(built.bytes);
    ASSERT_TRUE(shown);
    // Bytes are compared, not text, because comments, blanks and quoting may come back in another
    // form.
    EXPECT_EQ(BuildStringTable(*shown).bytes, built.bytes) << *shown;
}

TEST(StringTableText, ShowsOnlyWholeEntriesOfAShortFile) {
    std::vector<std::uint8_t> bytes(2 * kEntry + 7, 0);
    bytes[kEntry] = 2;
    bytes[kEntry + 1] = 'h';
    bytes[kEntry + 2] = 'i';
    const std::optional<std::string> shown = ShowStringTable(bytes);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "# only the first 2 whole entries are shown\n2 = \"hi\"\n");
    // 255 bytes hold no whole entry, which gives no result at all instead of an empty text.
    EXPECT_EQ(ShowStringTable(std::vector<std::uint8_t>(kEntry - 1, 0)), std::nullopt);
}

}  // namespace
}  // namespace boardfile
