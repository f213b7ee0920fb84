#include "kit/session/activity_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/session/session.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;

namespace {

class ActivityLog : public testing::Test {
  protected:
    void SetUp() override {
        session.config.logDir = dir.path().string();
        session.drop.nodeNumber = 5;
        clock.Set(platform::process::LocalTime{1998, 5, 3, 21, 5, 9, 0});
        session.clock = &clock;
    }

    Session session;
    door_test::TempDir dir;
    door_test::FakeClock clock;
};

TEST_F(ActivityLog, TextLineIsTimeTwoBlanksAndText) {
    WriteLogLine(session, "Sysop started linechat.");
    EXPECT_EQ(dir.Read("LOG5.TXT"), "21:05:09  Sysop started linechat.\r\n");
}

TEST_F(ActivityLog, EmptyTextWritesTheSeparatorLine) {
    clock.Set(platform::process::LocalTime{1998, 5, 3, 8, 0, 0, 0});
    WriteLogLine(session, "");
    const std::string hyphens(29, '-');
    const std::string line = hyphens + "05-03-98 08:00:00" + hyphens;
    EXPECT_EQ(line.size(), 75u);
    EXPECT_EQ(dir.Read("LOG5.TXT"), line + "\r\n");
}

TEST_F(ActivityLog, LinesAreAppendedToAnExistingLog) {
    dir.Write("LOG5.TXT", "earlier line\r\n");
    WriteLogLine(session, "first");
    clock.SetTime(21, 6, 0);
    WriteLogLine(session, "second");
    EXPECT_EQ(dir.Read("LOG5.TXT"), "earlier line\r\n21:05:09  first\r\n21:06:00  second\r\n");
}

TEST_F(ActivityLog, ExistingLogIsFoundWhateverItsLetterCase) {
    dir.Write("log5.txt", "old\r\n");
    WriteLogLine(session, "new");
    EXPECT_EQ(dir.Read("log5.txt"), "old\r\n21:05:09  new\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "LOG5.TXT"));
}

TEST_F(ActivityLog, LocalSessionWritesNothing) {
    session.drop.localMode = 1;
    WriteLogLine(session, "Sysop started linechat.");
    WriteLogLine(session, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ActivityLog, LogThatCannotBeOpenedIsSkipped) {
    session.config.logDir = dir.path().string() + "/NO_SUCH_DIR";
    WriteLogLine(session, "lost");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ActivityLog, NodeOfTheDropRecordNamesTheLog) {
    session.nodeNumber = 9;
    session.drop.nodeNumber = 12;
    WriteLogLine(session, "x");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "LOG12.TXT"));
}

TEST_F(ActivityLog, ALogOnAFullDiskIsSkippedWithoutEndingTheSession) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::filesystem::create_symlink("/dev/full", dir.path() / "LOG5.TXT");
    // Ending the program here would fail the test in the test main's guard.
    WriteLogLine(session, "Sysop started linechat.");
    WriteLogLine(session, "");
    // Nothing of the lost lines is held back for later: once the disk has room,
    // the next line is the log's only line.
    std::filesystem::remove(dir.path() / "LOG5.TXT");
    WriteLogLine(session, "after the full disk");
    EXPECT_EQ(dir.Read("LOG5.TXT"), "21:05:09  after the full disk\r\n");
}

}  // namespace
