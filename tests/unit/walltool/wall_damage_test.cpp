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
    std::string damage;  // empty: a good wall
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

std::string WithByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

class WallDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(WallDamage, NamesWhatIsWrong) {
    const std::optional<std::string> damage = wall_tool::WallDamage(Bytes(GetParam().bytes));
    if (GetParam().damage.empty()) {
        EXPECT_EQ(damage, std::nullopt);
    } else {
        EXPECT_EQ(damage, GetParam().damage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallDamage,
    testing::Values(DamageCase{"empty", "", ""},
                    DamageCase{"one", wall_tool_test::WallBytes(1), ""},
                    DamageCase{"fifteen", wall_tool_test::WallBytes(15), ""},
                    DamageCase{"twenty", wall_tool_test::WallBytes(20), ""},
                    DamageCase{"partial", wall_tool_test::WallBytes(2).substr(0, 150),
                               "holds 150 bytes, not a whole number of 111-byte rows"},
                    DamageCase{"longHandle", WithByte(wall_tool_test::WallBytes(2), 111 + 9, 31),
                               "row 2: Handle is 31 characters long, more than 30"},
                    DamageCase{"longColour", WithByte(wall_tool_test::WallBytes(1), 0, 9),
                               "row 1: HandleColour is 9 characters long, more than 8"},
                    DamageCase{"longComment",
                               WithByte(wall_tool_test::WallBytes(3), 222 + 49, '\xFF'),
                               "row 3: Comment is 255 characters long, more than 61"},
                    DamageCase{"notAWall", std::string(111, '\xFF'),
                               "row 1: HandleColour is 255 characters long, more than 8"}),
    [](const testing::TestParamInfo<DamageCase>& param) { return param.param.name; });

}  // namespace
