#include "wall/contribution_filter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

struct FilterCase {
    const char* comment;
    bool rewritten;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.comment) << (c.rewritten ? " rewritten" : " kept");
}

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, RewritesExactlyTheAdvertisements) {
    WallEntry entry;
    entry.Handle = "Bob";
    entry.HandleColour = "@X0F@X09";
    entry.CommentColour = "@X0F@X03";
    entry.Comment = GetParam().comment;
    const WallEntry before = entry;

    FilterContribution(entry, Text("Bob: "));

    if (GetParam().rewritten) {
        EXPECT_EQ(entry.Comment, "Bob: NO FUCKING BOARD ADVERTISMENTS!!!!!");
        EXPECT_EQ(entry.Handle, "MoRDaX");
        EXPECT_EQ(entry.HandleColour, "@X0F@X04");
        EXPECT_EQ(entry.CommentColour, "@X0F@X04");
    } else {
        EXPECT_EQ(entry, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Comments, FilterTable,
    ::testing::Values(FilterCase{"call 555-1234", true},  // dash and call rules, 7 digits
                      FilterCase{"555-12", true},         // dash with 5 digits
                      FilterCase{"55-12", false},         // dash with 4 digits
                      FilterCase{"CaLL me 1234", false},  // call with 4 digits
                      FilterCase{"CaLL me 12345", true},
                      FilterCase{"during 12345", true},  // "ring" inside a word counts
                      FilterCase{"a string of 1 2 3 4 5", true}, FilterCase{"during 1234", false},
                      FilterCase{"0123456789", true},  // long number starting with 0
                      FilterCase{"123456789", false},  // long number starting with 1
                      FilterCase{"my 4 lucky numbers 12345678", true},  // 9 digits, first 4
                      FilterCase{"1 and 0123456789", false},  // the first digit counts, not the run
                      FilterCase{"12345 call", true},         // digits anywhere in the comment
                      FilterCase{"cal l 12345", false}, FilterCase{"", false},
                      FilterCase{"5-", false},  // a dash at the end matches nothing
                      FilterCase{"1234-", false}));

TEST(Filter, AnonymousThirtyCharacterHandleIsCutAtSixtyOne) {
    const std::string handle(30, 'h');
    WallEntry entry;
    entry.Handle = "Anonymous";
    entry.Comment = "ring 12345";
    FilterContribution(entry, Text(handle + ": "));

    const std::string expected = (handle + ": NO FUCKING BOARD ADVERTISMENTS!!!!!").substr(0, 61);
    EXPECT_EQ(entry.Comment.str(), expected);
    EXPECT_EQ(entry.Comment.size(), 61U);
    EXPECT_EQ(entry.Handle, "MoRDaX");
}

TEST(Filter, DigitsAreCountedOverTheWholeComment) {
    EXPECT_EQ(DigitCount("a1b22c333"), 6U);
    EXPECT_EQ(DigitCount("no digits"), 0U);
    EXPECT_EQ(NthDigit("x47y", 1), '4');
    EXPECT_EQ(NthDigit("x47y", 2), '7');
    EXPECT_EQ(NthDigit("x47y", 3), '\0');
}

}  // namespace
