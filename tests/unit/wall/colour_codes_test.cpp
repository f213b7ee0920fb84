#include "wall/colour_codes.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "wall/wall_dialog.h"
#include "wall/wall_random.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace wall;

namespace {

struct RuleCase {
    const char* answer;
    const char* defaultColour;
    const char* stored;
    bool empty;
    std::optional<int> nameLine;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.answer) << " over default "
        << testing::PrintToString(c.defaultColour);
}

class ColourRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ColourRule, StoresTheColourAndShowsOneNameLine) {
    const RuleCase& c = GetParam();
    const ColourChoice choice = ApplyColourRule(Text(c.answer), ColourSetting(c.defaultColour));
    EXPECT_EQ(choice.code, c.stored);
    EXPECT_EQ(choice.emptyAnswer, c.empty);
    EXPECT_EQ(choice.nameLine, c.nameLine);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ColourRule,
    ::testing::Values(RuleCase{"c", "@X0F@X09", "@X0F@X0C", false, 12},
                      RuleCase{"C", "@X0F@X09", "@X0F@X0C", false, 12},
                      RuleCase{"7", "@X0F@X09", "@X0F@X07", false, 7},
                      RuleCase{"0", "@X0F@X09", "@X0F@X09", false, 9},  // invalid: the default
                      RuleCase{"G", "@X0F@X09", "@X0F@X09", false, 9},
                      RuleCase{"!", "@X0F@X03", "@X0F@X03", false, 3},
                      RuleCase{" ", "@X0F@X03", "@X0F@X03", false, 3},
                      RuleCase{"@", "@X0F@X03", "@X0F@X03", false, 3},
                      RuleCase{"", "@X0F@X09", "@X0F@X09", true, 9},  // once, not twice
                      RuleCase{"", "@X0F@X1E", "@X0F@X1E", true, 14},
                      // A lower-case default letter shows no name and is stored upper-cased.
                      RuleCase{"", "@X0F@X1e", "@X0F@X1E", true, std::nullopt},
                      // An invalid key falls back to the default unchanged.
                      RuleCase{"x", "@X0F@X1e", "@X0F@X1e", false, std::nullopt},
                      RuleCase{"0", "@X0F@X0b", "@X0F@X0b", false, std::nullopt},
                      // A default shorter than a colour code shows no name.
                      RuleCase{"", "@X0F", "@X0F", true, std::nullopt},
                      RuleCase{"z", "@X0F", "@X0F", false, std::nullopt}));

TEST(ColourNames, DefaultLightYellowIsNamed) {
    const ColourChoice choice = ApplyColourRule(Text(), ColourSetting("@X0F@X1E"));
    ASSERT_TRUE(choice.nameLine.has_value());
    EXPECT_EQ(ColourName(*choice.nameLine), "lightyellow");
}

TEST(ColourCodes, MakeColourCodesGivesTheCodeOfEachNumber) {
    const char* expected[] = {"@X0F@X01", "@X0F@X02", "@X0F@X03", "@X0F@X04", "@X0F@X05",
                              "@X0F@X06", "@X0F@X07", "@X0F@X08", "@X0F@X09", "@X0F@X0A",
                              "@X0F@X0B", "@X0F@X0C", "@X0F@X0D", "@X0F@X0E", "@X0F@X0F"};
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(MakeColourCodes(n), expected[n - 1]) << n;
        EXPECT_EQ(ColourCodeText(n), expected[n - 1]) << n;
    }
    EXPECT_EQ(ColourName(1), "blue");
    EXPECT_EQ(ColourName(15), "lightwhite");
    EXPECT_EQ(ColourName(0), "");
}

TEST(RandomColours, DrawsEveryColourAndNeverBlack) {
    Door door;
    WallDialog wall{door};
    SeedWallRandom(wall, 12345);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int colour = RandomColourNumber(wall);
        ASSERT_GE(colour, 1);
        ASSERT_LE(colour, 15);
        seen.insert(colour);
    }
    EXPECT_EQ(seen.size(), 15U);
}

// Each run of the door makes its dialog anew: a thousand runs' first
// handle and comment colours cover every colour, as draws that do not
// depend on when the run started do.
TEST(RandomColours, AThousandRunsFirstDrawsCoverEveryColour) {
    std::set<int> handles;
    std::set<int> comments;
    std::map<std::pair<int, int>, int> pairs;
    for (int run = 0; run < 1000; ++run) {
        Door door;
        WallDialog wall{door};
        const int handle = RandomColourNumber(wall);
        const int comment = RandomColourNumber(wall);
        ASSERT_TRUE(handle >= 1 && handle <= 15) << handle;
        ASSERT_TRUE(comment >= 1 && comment <= 15) << comment;
        handles.insert(handle);
        comments.insert(comment);
        ++pairs[{handle, comment}];
    }
    EXPECT_EQ(handles.size(), 15U);
    EXPECT_EQ(comments.size(), 15U);
    // 225 pairs, about four runs each: no pair stands out.
    for (const auto& [pair, runs] : pairs) {
        EXPECT_LT(runs, 25) << pair.first << "/" << pair.second;
    }
}

TEST(RandomColours, TwoDrawsAreIndependent) {
    Door door;
    WallDialog wall{door};
    SeedWallRandom(wall, 99);
    int equal = 0;
    for (int i = 0; i < 3000; ++i) {
        const int handle = RandomColourNumber(wall);
        const int comment = RandomColourNumber(wall);
        equal += handle == comment ? 1 : 0;
    }
    // About one pair in fifteen agrees; a generator tying the two would give far more or none.
    EXPECT_GT(equal, 100);
    EXPECT_LT(equal, 320);
}

}  // namespace
