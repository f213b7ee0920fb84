/*
 * Checks how the caller's handle is taken from a drop file in the node directory. The fixture
 * points the door's session at a temporary directory, and each test chooses the file put there
 * before calling ReadCallerHandle. The handle is kept twice, as read and cleaned, and a missing or
 * short file ends the process.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/output/door.h"
#include "kit/session/session.h"
#include "tests/support/temp_dir.h"
#include "wall/contribution_dialog.h"
#include "wall/wall_dialog.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace wall;

namespace {

class CallerHandleFromDropFile : public ::testing::Test {
  protected:
    void SetUp() override { door.session.config.nodeDir = dir.path().string(); }

    void WriteDrop(const std::string& extension, const std::string& handle) {
        std::string record(1453, '\0');
        // The handle is the first field, a length byte and then its characters; the rest of the
        // record stays zero.
        record[0] = static_cast<char>(handle.size());
        record.replace(1, handle.size(), handle);
        dir.Write("DESDOOR." + extension, record);
    }

    door_test::TempDir dir;
    // Members are built in the order declared, and wall needs door, so door must come first.
    Door door;
    WallDialog wall{door};
};

TEST_F(CallerHandleFromDropFile, IsReadWholeAndCleaned) {
    WriteDrop("1", "@HANGUP@\x01Mallory");
    ReadCallerHandle(wall, "1");
    EXPECT_EQ(wall.callerHandleAsRead, "@HANGUP@\x01Mallory");
    EXPECT_EQ(wall.callerHandle, "HANGUPMallory");
    EXPECT_EQ(DropFileName(wall, "1"), dir.path().string() + "\\DesDoor.1");
}

TEST_F(CallerHandleFromDropFile, UsesTheNodeWordUnchangedAsItsExtension) {
    WriteDrop("01", "Zero One");
    ReadCallerHandle(wall, "01");
    EXPECT_EQ(wall.callerHandle, "Zero One");
}

TEST_F(CallerHandleFromDropFile, AMissingDropFileStopsTheDoor) {
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the tests; the
    // pattern must match what it wrote to stderr.
    EXPECT_EXIT(ReadCallerHandle(wall, "7"), ::testing::ExitedWithCode(2), "DesDoor.7");
}

TEST_F(CallerHandleFromDropFile, AShortDropFileStopsTheDoor) {
    dir.Write("DESDOOR.2", std::string(100, '\0'));
    // The empty pattern matches any output, so only the exit code counts.
    EXPECT_EXIT(ReadCallerHandle(wall, "2"), ::testing::ExitedWithCode(100), "");
}

}  // namespace
