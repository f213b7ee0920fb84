#include "tools/wall/wall_picture.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/unit/walltool/wall_fixture.h"
#include "tools/wall/wall_text.h"
#include "wall/wall_settings.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

using wall_tool::DrawLines;
using wall_tool::PictureLine;

struct CodeCase {
    std::string piece;
    std::uint8_t attribute;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.piece);
}

class ColourCodes : public testing::TestWithParam<CodeCase> {};

// The attribute of the "x" after the codes, as the caller's terminal shows it.
TEST_P(ColourCodes, SetTheAttributeAsTheTerminalShowsThem) {
    const std::vector<std::vector<Text>> lines = {{Text(GetParam().piece + "x")}};
    const std::vector<PictureLine> picture = DrawLines(lines);
    ASSERT_EQ(picture.size(), 1U);
    ASSERT_EQ(picture[0].size(), 1U) << GetParam().piece;
    EXPECT_EQ(picture[0][0].character, 'x');
    EXPECT_EQ(picture[0][0].attribute, GetParam().attribute) << GetParam().piece;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ColourCodes,
    testing::Values(CodeCase{"", 0x07}, CodeCase{"@X1E", 0x1E}, CodeCase{"@x4F", 0x4F},
                    CodeCase{"@X0F@X01", 0x01},  // the last code counts
                    CodeCase{"@Xa3", 0xA3},      // a background digit in either case
                    CodeCase{"@X1e", 0x18},      // a foreground digit in upper case only
                    CodeCase{"@XZZ", 0x78},      // no digits: 7 and 8
                    CodeCase{"@X8C", 0x8C}));    // bit 7: blinking

TEST(DrawLines, ACodeCutShortSwallowsTheRestAndTheColourGoesOnIntoTheNextLine) {
    const std::vector<std::vector<Text>> lines = {{Text("ab@X1"), Text("@X")}, {Text("c")}};
    const std::vector<PictureLine> picture = DrawLines(lines);
    ASSERT_EQ(picture.size(), 2U);
    ASSERT_EQ(picture[0].size(), 2U);
    EXPECT_EQ(picture[0][1].attribute, 0x07);
    ASSERT_EQ(picture[1].size(), 1U);
    EXPECT_EQ(picture[1][0].attribute, 0x78);
}

TEST(RowLines, NumberTheRowsAsTheDoorDoesWithAlternatingBorders) {
    const WallSettings settings;
    const std::string bytes = wall_tool_test::WallBytes(3);
    std::vector<WallRecordBytes> records(3);
    for (std::size_t k = 0; k < 3; ++k) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(k * 111), 111, records[k].begin());
    }
    const std::vector<PictureLine> rows = wall_tool::RowLines(settings, records);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(wall_tool::PlainLine(rows[0]),
              "!row1           :comment 1" + std::string(52, ' ') + "!");
    EXPECT_EQ(wall_tool::PlainLine(rows[1]).substr(0, 3), "\u00A1r");
    EXPECT_EQ(wall_tool::PlainLine(rows[2]).substr(0, 1), "!");
    // Border in the frame colour (blue), handle and comment in their own.
    EXPECT_EQ(rows[0][0].attribute, 0x01);
    EXPECT_EQ(rows[0][1].attribute, 0x0C);
    EXPECT_EQ(rows[0][16].attribute, 0x01);  // ":"
    EXPECT_EQ(rows[0][17].attribute, 0x03);
    EXPECT_EQ(rows[0].size(), 79U);
}

TEST(ScreenLines, AnEmptyWallShowsTheFrameTitleAndSeedRowAFullOneNoSeedRow) {
    const WallSettings settings;
    const std::vector<PictureLine> empty = wall_tool::ScreenLines(settings, {});
    ASSERT_EQ(empty.size(), 5U);
    EXPECT_EQ(wall_tool::PlainLine(empty[0]),
              ".=-=#=-=-----------------=-=#=-=----------------=-=#=-=----------------=-=#=-=.");
    EXPECT_EQ(wall_tool::PlainLine(empty[1]).substr(0, 3), "\u2591");
    EXPECT_EQ(wall_tool::PlainLine(empty[3]).substr(0, 8), "!MoRDaX ");
    EXPECT_EQ(wall_tool::PlainLine(empty[4]),
              "`=-=#=-=--------^--------=-=#=-=----------------=-=#=-=----------------=-=#=-='");
    std::vector<WallRecordBytes> records(15);
    EXPECT_EQ(wall_tool::ScreenLines(settings, records).size(), 3U + 15U + 1U);
}

TEST(ColouredLine, SendsEachColourOnceAndResetsAtTheEnd) {
    const std::vector<std::vector<Text>> lines = {{Text("@X1Eab@X07c")}};
    const std::vector<PictureLine> picture = DrawLines(lines);
    EXPECT_EQ(wall_tool::ColouredLine(picture[0]), "\x1b[0;93;44mab\x1b[0;37;40mc\x1b[0m");
    EXPECT_EQ(wall_tool::PlainLine(picture[0]), "abc");
}

}  // namespace
