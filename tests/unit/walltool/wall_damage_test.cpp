#include "tools/wall/wall_damage.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/unit/walltool/wall_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct DamageCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> leftOut;  // empty: a wall read whole
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

std::string WithByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

class WallDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(WallDamage, SaysWhatTheDoorLeavesOut) {
    EXPECT_EQ(wall_tool::WallDamage(Bytes(GetParam().bytes)), GetParam().leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallDamage,
    testing::Values(
        DamageCase{"empty", "", {}}, DamageCase{"one", wall_tool_test::WallBytes(1), {}},
        DamageCase{"fifteen", wall_tool_test::WallBytes(15), {}},
        DamageCase{"twenty", wall_tool_test::WallBytes(20), {}},
        DamageCase{"tornTail",
                   wall_tool_test::WallBytes(2).substr(0, 150),
                   {"the last 39 bytes are no whole row and are left out"}},
        DamageCase{"oneByteOver",
                   wall_tool_test::WallBytes(1) + "x",
                   {"the last 1 byte is no whole row and is left out"}},
        DamageCase{"onlyATail",
                   std::string(110, 'x'),
                   {"the last 110 bytes are no whole row and are left out"}},
        DamageCase{"longHandle",
                   WithByte(wall_tool_test::WallBytes(2), 111 + 9, 31),
                   {"row 2: Handle is 31 characters long, more than 30; its first 30 are shown"}},
        DamageCase{"longColour",
                   WithByte(wall_tool_test::WallBytes(1), 0, 9),
                   {"row 1: HandleColour is 9 characters long, more than 8; its first 8 are "
                    "shown"}},
        DamageCase{"longCommentAndTornTail",
                   WithByte(wall_tool_test::WallBytes(3), 222 + 49, '\xFF') + "tail",
                   {"row 3: Comment is 255 characters long, more than 61; its first 61 are shown",
                    "the last 4 bytes are no whole row and are left out"}},
        DamageCase{"notAWall",
                   std::string(111, '\xFF'),
                   {"row 1: HandleColour is 255 characters long, more than 8; its first 8 are "
                    "shown",
                    "row 1: Handle is 255 characters long, more than 30; its first 30 are shown",
                    "row 1: CommentColour is 255 characters long, more than 8; its first 8 are "
                    "shown",
                    "row 1: Comment is 255 characters long, more than 61; its first 61 are "
                    "shown"}}),
    [](const testing::TestParamInfo<DamageCase>& param) { return param.param.name; });

}  // namespace
