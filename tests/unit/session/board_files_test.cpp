#include "kit/session/board_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/session/record_codec.h"
#include "kit/session/session.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/session/record_bytes.h"

using namespace kit::text;
using namespace kit::session;

namespace {

using record_bytes::PutLong;
using record_bytes::PutText;

class BoardFiles : public testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DESIRE", dir.path().c_str(), 1);
        session.nodeNumber = 7;
        session.config.nodeDir = dir.path().string() + "\\NODES";
        std::filesystem::create_directories(dir.path() / "NODES");
    }
    void TearDown() override { ::unsetenv("DESIRE"); }

    static std::vector<std::uint8_t> DropBytes(std::string_view userName, std::int32_t timeLeft) {
        std::vector<std::uint8_t> bytes(DropRecord::recordSize, 0);
        PutText(bytes, 0, userName);
        PutLong(bytes, 368, timeLeft);
        return bytes;
    }

    [[nodiscard]] std::vector<std::uint8_t> EncodedDrop() const {
        std::vector<std::uint8_t> bytes(DropRecord::recordSize, 0);
        record_codec::EncodeRecord(session.drop, bytes);
        return bytes;
    }

    Session session;
    door_test::TempDir dir;
};

TEST_F(BoardFiles, ConfigurationIsReadFromTheBoardDirectoryForTheNode) {
    std::vector<std::uint8_t> bytes(BoardConfig::recordSize, 0);
    PutText(bytes, 0, "Node Seven Board");
    PutLong(bytes, 858, 19200);
    dir.Write("CONFIG.7", bytes);
    PutText(bytes, 0, "Wrong Node");
    dir.Write("CONFIG.07", bytes);
    dir.Write("CONFIG.17", bytes);

    EXPECT_EQ(ReadBoardConfig(session), 0);
    EXPECT_EQ(session.config.boardName, "Node Seven Board");
    EXPECT_EQ(session.config.baudRate, 19200);
}

TEST_F(BoardFiles, MissingConfigurationReportsTheOpenErrorAndKeepsTheRecord) {
    session.config.boardName = "kept";
    EXPECT_EQ(ReadBoardConfig(session), 2);
    EXPECT_EQ(session.config.boardName, "kept");
    EXPECT_EQ(session.config.nodeDir, dir.path().string() + "\\NODES");

    ::setenv("DESIRE", (dir / "NO_SUCH_DIR").c_str(), 1);
    EXPECT_EQ(ReadBoardConfig(session), 3);
}

TEST_F(BoardFiles, DropFileIsReadFromTheNodeDirectory) {
    dir.Write("NODES/DESDOOR.7", DropBytes("Jane Caller", 1800));
    ReadDropFile(session);
    EXPECT_EQ(session.drop.userName, "Jane Caller");
    EXPECT_EQ(session.drop.timeLeft, 1800);
}

TEST_F(BoardFiles, MissingDropFileLeavesTheRecordAllZero) {
    ReadDropFile(session);
    EXPECT_EQ(EncodedDrop(), std::vector<std::uint8_t>(DropRecord::recordSize, 0));
    EXPECT_TRUE(session.drop.userName.empty());
    EXPECT_EQ(session.drop.timeLeft, 0);
}

TEST_F(BoardFiles, SxDoorIsIgnoredWhileTheConfigurationDoesNotEnableIt) {
    dir.Write("NODES/DESDOOR.7", DropBytes("From Desdoor", 1800));
    dir.Write("NODES/SXDOOR.7", DropBytes("From Sxdoor", 60));
    session.config.sxDoorEnabled = 0;
    ReadDropFile(session);
    EXPECT_EQ(session.drop.userName, "From Desdoor");
    EXPECT_EQ(session.drop.timeLeft, 1800);
}

TEST_F(BoardFiles, EnabledSxDoorReplacesTheWholeDropRecord) {
    std::vector<std::uint8_t> desdoor = DropBytes("From Desdoor", 1800);
    desdoor[765] = 1;  // localMode, which SXDOOR leaves off
    dir.Write("NODES/DESDOOR.7", desdoor);
    const std::vector<std::uint8_t> sxdoor = DropBytes("From Sxdoor", 60);
    dir.Write("NODES/SXDOOR.7", sxdoor);
    session.config.sxDoorEnabled = 1;
    ReadDropFile(session);
    EXPECT_EQ(session.drop.userName, "From Sxdoor");
    EXPECT_EQ(session.drop.timeLeft, 60);
    EXPECT_EQ(session.drop.localMode, 0);
    EXPECT_EQ(EncodedDrop(), sxdoor);
}

TEST_F(BoardFiles, EnabledSxDoorThatIsMissingKeepsTheDesdoorRecord) {
    dir.Write("NODES/DESDOOR.7", DropBytes("From Desdoor", 1800));
    session.config.sxDoorEnabled = 1;
    ReadDropFile(session);
    EXPECT_EQ(session.drop.userName, "From Desdoor");
}

TEST_F(BoardFiles, NodeFilesUseThePlainDecimalNodeNumber) {
    session.nodeNumber = 12;
    dir.Write("NODES/DESDOOR.012", DropBytes("Padded", 1));
    dir.Write("NODES/DESDOOR.12", DropBytes("Plain", 2));
    ReadDropFile(session);
    EXPECT_EQ(session.drop.userName, "Plain");
    EXPECT_EQ(NodeExtension(session), "12");
}

using BoardFilesDeathTest = BoardFiles;

TEST_F(BoardFilesDeathTest, DropFileShorterThanOneRecordEndsWithRunTimeError100) {
    std::vector<std::uint8_t> bytes = DropBytes("Jane Caller", 1800);
    bytes.pop_back();
    dir.Write("NODES/DESDOOR.7", bytes);
    EXPECT_EXIT(ReadDropFile(session), testing::ExitedWithCode(100),
                "Runtime error 100.*DESDOOR\\.7");
}

TEST_F(BoardFilesDeathTest, ConfigurationShorterThanOneRecordEndsWithRunTimeError100) {
    dir.Write("CONFIG.7", std::vector<std::uint8_t>(BoardConfig::recordSize - 1, 0));
    EXPECT_EXIT(ReadBoardConfig(session), testing::ExitedWithCode(100),
                "Runtime error 100.*CONFIG\\.7");
}

TEST_F(BoardFiles, NodeStatusRecordHoldsExactlyItsBytes) {
    session.drop.userName = "Jane";
    session.drop.userLocation = "Town";
    session.drop.nodeInfoValue = 0x11223344;
    session.drop.whoListed = 1;
    session.drop.timeLeft = 3600;
    session.drop.nodeStatusValue = -1;
    session.drop.conferenceNumber = 258;
    session.drop.nodeFlagValue = 0x80;
    session.drop.realName = "not in the node record";
    session.config.baudRate = 38400;

    WriteNodeStatus(session, 4, Text("Writing on the wall ABCDE"));  // 25 characters

    std::vector<std::uint8_t> expected(106, 0);
    PutText(expected, 0, "Jane");
    PutText(expected, 31, "Town");
    PutLong(expected, 62, 0x11223344);
    PutLong(expected, 66, 38400);
    expected[70] = 1;
    expected[71] = 4;
    PutText(expected, 72, "Writing on the wall ");
    PutLong(expected, 93, 3600);
    PutLong(expected, 97, -1);
    PutLong(expected, 101, 258);
    expected[105] = 0x80;
    EXPECT_EQ(dir.ReadBytes("NODES/NODE.7"), expected);
}

TEST_F(BoardFiles, NodeStatusReplacesAnOlderLongerFile) {
    dir.Write("NODES/NODE.7", std::string(500, 'x'));
    WriteNodeStatus(session, 1, Text());
    EXPECT_EQ(dir.ReadBytes("NODES/NODE.7").size(), 106u);
}

TEST_F(BoardFiles, NodeStatusIgnoresAFileThatCannotBeWritten) {
    session.config.nodeDir = dir.path().string() + "\\MISSING";
    const std::optional<std::string> missing = WriteNodeStatus(session, 1, Text("gone"));
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("MISSING\\NODE.7 not written: "), std::string::npos) << *missing;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "MISSING"));
}

// What stands under the node record's name is never written through: a link
// is replaced itself, anything but a file is left as it is and named.
TEST_F(BoardFiles, NodeStatusNeverWritesThroughWhatStandsThere) {
    const std::filesystem::path node = dir.path() / "NODES" / "NODE.7";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool written;
    };
    const std::string victim = dir.Write("victim", "keep me");
    const Case cases[] = {
        {"a link", [&] { std::filesystem::create_symlink(victim, node); }, true},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir.path() / "nowhere", node); },
         true},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0); }, false},
        {"a directory", [&] { std::filesystem::create_directories(node / "inside"); }, false},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", node); }, true},
        {"a write-protected file",
         [&] {
             dir.Write("NODES/NODE.7", "old");
             std::filesystem::permissions(node, std::filesystem::perms::owner_read);
         },
         false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(node);
        c.make();
        const std::filesystem::file_status before = std::filesystem::symlink_status(node);
        const std::optional<std::string> failure = WriteNodeStatus(session, 1, Text("x"));
        EXPECT_EQ(!failure.has_value(), c.written) << c.what;
        if (c.written) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(node)))
                << c.what;
            EXPECT_EQ(dir.ReadBytes("NODES/NODE.7").size(), 106U) << c.what;
        } else {
            ASSERT_TRUE(failure) << c.what;
            EXPECT_NE(failure->find("NODE.7 not written: "), std::string::npos) << *failure;
            EXPECT_EQ(std::filesystem::symlink_status(node).type(), before.type()) << c.what;
        }
        EXPECT_EQ(dir.Read("victim"), "keep me") << c.what;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null")) << c.what;
    }
    EXPECT_EQ(dir.Read("NODES/NODE.7"), "old") << "the write-protected record stays";
    std::filesystem::remove_all(node);
    // Nothing but the record is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "NODES")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.starts_with("NODE.7"); }),
              0)
        << "no temporary file left";
}

// A fresh session is the reset: assigning one clears whatever the last held.
TEST(SessionData, AFreshSessionClearsEveryValue) {
    Session session;
    session.config.baudRate = 1;
    session.drop.userName = "x";
    session.nodeNumber = 3;
    session.quickMode = true;
    session.record = std::make_unique<DoorSession>();
    session = Session{};
    EXPECT_EQ(session.config.baudRate, 0);
    EXPECT_TRUE(session.drop.userName.empty());
    EXPECT_EQ(session.nodeNumber, 0);
    EXPECT_FALSE(session.quickMode);
    EXPECT_EQ(session.record, nullptr);
}

}  // namespace
