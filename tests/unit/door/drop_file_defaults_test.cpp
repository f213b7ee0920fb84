#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/door/drop_file_startup.h"
#include "kit/session/foreign_session.h"
#include "kit/session/record_codec.h"
#include "tests/support/temp_dir.h"

using namespace kit::session;
using namespace kit::door;

namespace {

std::vector<std::uint8_t> Bytes(const BoardConfig& config) {
    std::vector<std::uint8_t> bytes(BoardConfig::recordSize, 0);
    record_codec::EncodeRecord(config, bytes);
    return bytes;
}

// The door started from a drop file in a directory of the test's own.
class DoorDefaultsTest : public testing::Test {
  protected:
    void SetUp() override { std::filesystem::current_path(dir.path()); }
    void TearDown() override { std::filesystem::current_path(before); }

    const std::filesystem::path before = std::filesystem::current_path();
    door_test::TempDir dir;
    platform::screen::TextScreen screen;
};

TEST_F(DoorDefaultsTest, WithoutATemplateTheyAreTheBuiltInOnes) {
    EXPECT_EQ(Bytes(DoorDefaults(screen)), Bytes(BuiltInBoardConfig()));
}

TEST_F(DoorDefaultsTest, TheTemplateInTheDoorsDirectoryIsReadOverTheBuiltInOnes) {
    dir.Write("CONFIG.TXT", "# the board's line\nportNumber = 3\nblankerDelay = 60\n");
    BoardConfig expected = BuiltInBoardConfig();
    expected.portNumber = 3;
    expected.blankerDelay = 60;
    EXPECT_EQ(Bytes(DoorDefaults(screen)), Bytes(expected));
}

TEST_F(DoorDefaultsTest, ABadTemplateLineEndsTheDoorNamingIt) {
    dir.Write("CONFIG.TXT", "boardName = Fine\nblankerDelay = soon\n");
    EXPECT_EXIT(DoorDefaults(screen), testing::ExitedWithCode(1), "CONFIG\\.TXT line 2: blankerDelay: ");
}

// What a sysop who writes no template gets: the FOSSIL driver on port 1 at
// 8N1, and the screen blanked after five idle minutes.
TEST(BuiltInBoardConfig, AFossilPortOneAtEightNOneAndTheBlankerAfterFiveMinutes) {
    const BoardConfig config = BuiltInBoardConfig();
    EXPECT_EQ(config.portDriver, 1);
    EXPECT_EQ(config.portNumber, 1);
    EXPECT_EQ(config.parity, 'N');
    EXPECT_EQ(config.dataBits, 8);
    EXPECT_EQ(config.stopBits, 1);
    EXPECT_EQ(config.blankerDelay, 300);
    EXPECT_EQ(config.sysopName, "Sysop");
}

}  // namespace
