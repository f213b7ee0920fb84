#include "tools/wall/wall_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "platform/dos/file_replace.h"
#include "tests/support/child_process.h"
#include "tests/support/descriptors.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/walltool/wall_fixture.h"
#include "version/program_version.h"
#include "wall/wall_dialog.h"
#include "wall/wall_store.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace wall;

namespace {

using wall_tool_test::WallBytes;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class WallTool : public testing::Test {
  protected:
    Outcome Run(std::vector<std::string_view> args, bool colours = false) {
        std::ostringstream out;
        std::ostringstream err;
        Outcome outcome;
        outcome.exitCode = wall_tool::RunWallCommand(args, {out, err, colours});
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // The command on the wall file holding bytes (none: no wall file).
    Outcome OnWall(std::vector<std::string_view> command, const std::optional<std::string>& bytes) {
        if (bytes) {
            dir_.Write("SKRIBLET.DAT", *bytes);
        }
        command.insert(command.begin(), {"--wall", wall_});
        return Run(command);
    }

    std::vector<std::string> Handles() {
        std::vector<std::string> handles;
        for (const WallRecordBytes& record : OpenWall(wall, wall_)) {
            handles.push_back(DecodeWallEntry(record).Handle.str());
        }
        return handles;
    }

    static std::size_t Lines(const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    door_test::TempDir dir_;
    std::string wall_ = dir_ / "SKRIBLET.DAT";
    // The door's side of the wall: its store reads and writes through a dialog.
    Door door;
    WallDialog wall{door};
};

struct WallCase {
    int rows;
};

void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.rows << " rows";
}

class WallToolOnWalls : public WallTool, public testing::WithParamInterface<WallCase> {};

TEST_P(WallToolOnWalls, ListAndExportShowEveryRowNumberedFromTheOldest) {
    const int rows = GetParam().rows;
    const Outcome list = OnWall({"list"}, WallBytes(rows));
    EXPECT_EQ(list.exitCode, wall_tool::kExitOk) << list.err;
    EXPECT_EQ(Lines(list.out), static_cast<std::size_t>(rows));
    if (rows > 0) {
        EXPECT_TRUE(list.out.starts_with(" 1 !row1           :comment 1 ")) << list.out;
        const std::string last = std::to_string(rows) + " " + (rows % 2 == 1 ? "!" : "\u00A1") +
                                 "row" + std::to_string(rows);
        EXPECT_NE(list.out.find(last), std::string::npos) << list.out;
    }
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);  // not a terminal: plain

    const Outcome text = OnWall({"export", "text"}, std::nullopt);
    EXPECT_EQ(text.exitCode, wall_tool::kExitOk);
    EXPECT_EQ(Lines(text.out), static_cast<std::size_t>(rows));
    EXPECT_EQ(text.out.starts_with("!row1 "), rows > 0) << text.out;  // no numbers

    const Outcome html = OnWall({"export", "html"}, std::nullopt);
    EXPECT_EQ(html.exitCode, wall_tool::kExitOk);
    EXPECT_TRUE(html.out.ends_with("</html>\n"));
    // An empty wall shows the seed row, as the door always does there.
    EXPECT_EQ(html.out.find(">M</span><span class=\"f15 b0\">o<") != std::string::npos, rows == 0);
    EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), WallBytes(rows));  // nothing of it changed
}

TEST_P(WallToolOnWalls, RemoveTakesOutTheFirstAndLastRowsInOneStep) {
    const int rows = GetParam().rows;
    if (rows == 0) {
        const Outcome none = OnWall({"remove", "1"}, WallBytes(0));
        EXPECT_EQ(none.exitCode, wall_tool::kExitFailed);
        EXPECT_EQ(none.err, "skriblet-wall: " + wall_ + ": there is no row 1 (the wall has 0)\n");
        return;
    }
    const std::string last = std::to_string(rows);
    const Outcome removed = OnWall({"remove", last, "1", last}, WallBytes(rows));
    EXPECT_EQ(removed.exitCode, wall_tool::kExitOk) << removed.err;
    EXPECT_TRUE(removed.out.starts_with("removed  1 !row1 ")) << removed.out;
    EXPECT_EQ(Lines(removed.out), rows == 1 ? 1U : 2U);
    std::string kept;
    for (int k = 2; k < rows; ++k) {
        kept += wall_tool_test::RecordOf(
            wall_tool_test::Entry("row" + std::to_string(k), "comment " + std::to_string(k)));
    }
    EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), kept);
}

INSTANTIATE_TEST_SUITE_P(Rows, WallToolOnWalls,
                         testing::Values(WallCase{0}, WallCase{1}, WallCase{15}));

TEST_F(WallTool, DryRunShowsWhatWouldGoAndChangesNothing) {
    const Outcome dry = OnWall({"remove", "2", "--dry-run"}, WallBytes(15));
    EXPECT_EQ(dry.exitCode, wall_tool::kExitOk);
    EXPECT_TRUE(dry.out.starts_with("would remove  2 \u00A1row2 ")) << dry.out;
    EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), WallBytes(15));
}

TEST_F(WallTool, ARowNotOnTheWallRemovesNothing) {
    const Outcome outOfRange = OnWall({"remove", "3", "16"}, WallBytes(15));
    EXPECT_EQ(outOfRange.exitCode, wall_tool::kExitFailed);
    EXPECT_NE(outOfRange.err.find("there is no row 16 (the wall has 15)"), std::string::npos);
    EXPECT_EQ(outOfRange.out, "");
    EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), WallBytes(15));
    EXPECT_EQ(OnWall({"remove", "0"}, std::nullopt).exitCode, wall_tool::kExitFailed);
}

TEST_F(WallTool, AMissingWallIsRefusedByEveryCommand) {
    for (const std::vector<std::string_view>& command : std::vector<std::vector<std::string_view>>{
             {"list"}, {"remove", "1"}, {"export", "text"}, {"export", "html"}}) {
        std::filesystem::remove(wall_);
        const Outcome missing = OnWall(command, std::nullopt);
        EXPECT_EQ(missing.exitCode, wall_tool::kExitFailed);
        EXPECT_EQ(missing.err, "skriblet-wall: " + wall_ + ": no such wall file\n");
        EXPECT_FALSE(std::filesystem::exists(wall_));
    }
}

// A torn last row and a length byte past its field, as a crash or another
// program can leave them: the door shows the whole rows, cut to their
// fields, and so does every command, saying on err what it left out.
std::string TornWall() {
    std::string bytes = WallBytes(1) +
                        wall_tool_test::RecordOf(wall_tool_test::Entry(std::string(30, 'H'))) +
                        WallBytes(3).substr(2 * 111);
    bytes[111 + 9] = 40;  // row 2's handle "runs" 40 characters into the comment colour
    return bytes + WallBytes(1, "torn").substr(0, 60);
}

const std::string kLeftOut =
    ": row 2: Handle is 40 characters long, more than 30; its first 30 are shown\n";
const std::string kTornTail = ": the last 60 bytes are no whole row and are left out\n";

TEST_F(WallTool, ATornWallIsShownAsTheDoorShowsIt) {
    const std::string torn = TornWall();
    for (const std::vector<std::string_view>& command : std::vector<std::vector<std::string_view>>{
             {"list"}, {"export", "text"}, {"export", "html"}}) {
        const Outcome shown = OnWall(command, torn);
        EXPECT_EQ(shown.exitCode, wall_tool::kExitOk) << command[0];
        EXPECT_EQ(shown.err,
                  "skriblet-wall: " + wall_ + kLeftOut + "skriblet-wall: " + wall_ + kTornTail);
        EXPECT_EQ(shown.out.find("torn"), std::string::npos) << shown.out;
        if (command[0] == "list") {
            EXPECT_EQ(Lines(shown.out), 3U);
            EXPECT_NE(shown.out.find(" 2 \u00A1" + std::string(30, 'H') + ":"), std::string::npos)
                << shown.out;
            EXPECT_NE(shown.out.find(" 3 !row3 "), std::string::npos) << shown.out;
        }
        EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), torn) << "reading changes nothing";
    }
}

TEST_F(WallTool, RemoveKeepsTheWholeRowsAndDropsOnlyTheTornTail) {
    const std::string torn = TornWall();
    const Outcome dry = OnWall({"remove", "1", "--dry-run"}, torn);
    EXPECT_EQ(dry.exitCode, wall_tool::kExitOk);
    EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), torn);

    const Outcome removed = OnWall({"remove", "3"}, torn);
    EXPECT_EQ(removed.exitCode, wall_tool::kExitOk) << removed.err;
    EXPECT_EQ(removed.err,
              "skriblet-wall: " + wall_ + kLeftOut + "skriblet-wall: " + wall_ + kTornTail);
    EXPECT_TRUE(removed.out.starts_with("removed  3 !row3 ")) << removed.out;
    // Rows 1 and 2 byte for byte, row 2's long length byte too; the tail gone.
    EXPECT_EQ(dir_.Read("SKRIBLET.DAT"), torn.substr(0, 2 * 111));
}

TEST_F(WallTool, TheDoorsSettingsNameTheWallAndItsColours) {
    dir_.Write("doors/SKRIBLET.INI", "GRAFFITI.DAT\r\n\r\n@X02\r\n");
    dir_.Write("doors/GRAFFITI.DAT", WallBytes(1));
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path() / "doors");
    const Outcome coloured = Run({"list"}, true);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(coloured.exitCode, wall_tool::kExitOk) << coloured.err;
    // The border in the settings' frame colour (green), the row's own colours after it.
    EXPECT_TRUE(coloured.out.starts_with(" 1 \x1b[0;32;40m!\x1b[0;91;40mrow1")) << coloured.out;

    const Outcome beside = Run({"--wall", dir_ / "doors/GRAFFITI.DAT", "list"}, true);
    EXPECT_EQ(beside.out, coloured.out);
}

TEST_F(WallTool, ArgumentsItCannotUseGiveTheUsage) {
    for (const std::vector<std::string_view>& args :
         std::vector<std::vector<std::string_view>>{{},
                                                    {"--wall"},
                                                    {"show"},
                                                    {"list", "1"},
                                                    {"remove"},
                                                    {"remove", "x"},
                                                    {"remove", "--dry-run"},
                                                    {"export"},
                                                    {"export", "pdf"},
                                                    {"--help", "list"}}) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, wall_tool::kExitUsage) << args.size();
        EXPECT_NE(outcome.err.find("usage: skriblet-wall [--wall FILE] list"), std::string::npos);
        EXPECT_EQ(outcome.err.find("exit codes:"), std::string::npos) << "the usage, not the help";
        EXPECT_EQ(outcome.err.find("Looks after the wall"), std::string::npos);
    }
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, wall_tool::kExitOk);
    EXPECT_TRUE(help.out.starts_with("usage: skriblet-wall [--wall FILE] list\n"));
    EXPECT_NE(help.out.find("exit codes:"), std::string::npos);
    EXPECT_EQ(Run({"--version"}).out, "skriblet-wall " + std::string(kProgramVersion) + "\n");
}

// A door holding the wall's lock stores a row before it lets go; the removal
// waits for it and keeps the row, so it took the door's own lock.
TEST_F(WallTool, RemoveWaitsForTheLockADoorHolds) {
    dir_.Write("SKRIBLET.DAT", WallBytes(3));
    const door_test::Pipe ready;
    ASSERT_TRUE(ready.ok());
    door_test::ChildProcess doorProcess([&] {
        const std::optional<platform::dos::FileLock> lock = platform::dos::FileLock::TryNow(wall_);
        if (!lock) {
            door_test::ExitAtOnce(1);
        }
        (void)ready.writeEnd.Write("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<WallRecordBytes> records = OpenWall(wall, wall_);
        records.push_back(EncodeWallEntry(wall_tool_test::Entry("late")));
        ReplaceWallLocked(wall_, wall_, records);
    });
    ASSERT_TRUE(doorProcess.started());
    char byte = 0;
    ASSERT_EQ(ready.readEnd.Read(byte), 1);
    const Outcome removed = Run({"--wall", wall_, "remove", "1"});
    ASSERT_TRUE(doorProcess.Wait());
    EXPECT_EQ(removed.exitCode, wall_tool::kExitOk) << removed.err;
    EXPECT_EQ(Handles(), (std::vector<std::string>{"row2", "row3", "late"}));
}

// Doors store while the tool removes: every row is there once or was
// removed once, none lost, none doubled.
TEST_F(WallTool, RemovingWhileDoorsStoreLosesAndDoublesNothing) {
    constexpr int kRounds = 10;
    constexpr int kDoors = 4;
    constexpr int kRemovals = 5;
    for (int round = 0; round < kRounds; ++round) {
        dir_.Write("SKRIBLET.DAT", WallBytes(10, "old"));
        door_test::Pipe removedOut;
        ASSERT_TRUE(removedOut.ok());
        std::vector<door_test::ChildProcess> children;
        for (int n = 0; n < kDoors; ++n) {
            children.emplace_back([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(n));
                AppendEntry(wall, wall_, wall_tool_test::Entry("door" + std::to_string(n)));
            });
            ASSERT_TRUE(children.back().started());
        }
        children.emplace_back([&] {
            std::string removed;
            for (int k = 0; k < kRemovals; ++k) {
                std::ostringstream out;
                std::ostringstream err;
                if (wall_tool::RunWallCommand(
                        std::vector<std::string_view>{"--wall", wall_, "remove", "1"},
                        {out, err, false}) != 0) {
                    door_test::ExitAtOnce(1);
                }
                removed += out.str();
            }
            (void)removedOut.writeEnd.Write(removed);
        });
        ASSERT_TRUE(children.back().started());
        for (door_test::ChildProcess& child : children) {
            ASSERT_TRUE(child.Wait());
            ASSERT_TRUE(child.EndedWithCodeZero());
        }
        removedOut.writeEnd.Close();
        const std::string removed = removedOut.readEnd.ReadAll();

        std::multiset<std::string> seen;
        for (const std::string& handle : Handles()) {
            seen.insert(handle);
        }
        std::istringstream lines(removed);
        for (std::string line; std::getline(lines, line);) {
            // "removed  1 !old1   ..." or with the other border
            const std::size_t start = line.find("old");
            ASSERT_NE(start, std::string::npos) << line;
            seen.insert(line.substr(start, line.find(' ', start) - start));
        }
        std::multiset<std::string> expected;
        for (int k = 1; k <= 10; ++k) {
            expected.insert("old" + std::to_string(k));
        }
        for (int n = 0; n < kDoors; ++n) {
            expected.insert("door" + std::to_string(n));
        }
        ASSERT_EQ(seen, expected) << "round " << round << "\n" << removed;
    }
}

}  // namespace
