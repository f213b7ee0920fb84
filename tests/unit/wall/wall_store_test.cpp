#include "wall/wall_store.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/file_lock.h"
#include "platform/process/program_exit.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"
#include "tests/support/files.h"
#include "tests/support/mounts.h"
#include "tests/support/temp_dir.h"
#include "wall/text_copy.h"
#include "wall/wall_dialog.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace wall;

namespace {

WallEntry Entry(const std::string& handle, const std::string& comment = "hello") {
    WallEntry entry;
    entry.HandleColour = "@X0F@X0C";
    entry.Handle = handle;
    entry.CommentColour = "@X0F@X03";
    entry.Comment = comment;
    return entry;
}

std::string WallBytes(int records, const std::string& prefix = "old") {
    std::string bytes;
    for (int k = 1; k <= records; ++k) {
        const WallRecordBytes record = EncodeWallEntry(Entry(prefix + std::to_string(k)));
        bytes.append(record.begin(), record.end());
    }
    return bytes;
}

std::vector<std::string> Handles(WallDialog& wall, const std::string& wallFile) {
    std::vector<std::string> handles;
    for (const WallRecordBytes& record : OpenWall(wall, wallFile)) {
        handles.push_back(DecodeWallEntry(record).Handle.str());
    }
    return handles;
}

std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> names;
    for (int k = from; k <= to; ++k) {
        names.push_back(prefix + std::to_string(k));
    }
    return names;
}

// The names in directory besides the wall and its lock: a temporary file
// left behind, whatever its name.
std::vector<std::string> Leftovers(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name != "SKRIBLET.DAT" && name != "SKRIBLET.DAT.lck" && name != "filler") {
            names.push_back(name);
        }
    }
    return names;
}

// Waits for every forked door; each must have ended well.
void WaitForAll(std::vector<door_test::ChildProcess>& doors) {
    for (door_test::ChildProcess& door : doors) {
        ASSERT_TRUE(door.Wait());
        ASSERT_TRUE(door.EndedWithCodeZero());
    }
}

TEST(WallEntry, RecordLayoutIsFourCountedStringsWithZeroTails) {
    WallEntry entry = Entry("Bob", "hi");
    const WallRecordBytes bytes = EncodeWallEntry(entry);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 9), "@X0F@X0C");
    EXPECT_EQ(bytes[9], 3);
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 13), "Bob");
    EXPECT_EQ(bytes[40], 8);
    EXPECT_EQ(bytes[49], 2);
    EXPECT_EQ(std::string(bytes.begin() + 50, bytes.begin() + 52), "hi");
    // Nothing of a longer earlier value survives behind a shorter one.
    for (std::size_t i = 13; i < 40; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(DecodeWallEntry(bytes), entry);
}

TEST(WallEntry, OverlongLengthBytesFromOutsideAreReadWithinTheField) {
    WallRecordBytes bytes{};
    bytes.fill('x');
    bytes[0] = 255;
    bytes[9] = 255;
    bytes[40] = 255;
    bytes[49] = 255;
    const WallEntry entry = DecodeWallEntry(bytes);
    EXPECT_EQ(entry.HandleColour.size(), 8U);
    EXPECT_EQ(entry.Handle.size(), 30U);
    EXPECT_EQ(entry.Comment.size(), 61U);
}

TEST(WallStore, FirstOpenMakesAnEmptyWall) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "SKRIBLET.DAT";
    EXPECT_TRUE(OpenWall(wall, wallFile).empty());
    EXPECT_FALSE(wall.wallExisted);
    EXPECT_TRUE(std::filesystem::exists(wallFile));
    EXPECT_EQ(std::filesystem::file_size(wallFile), 0U);
    EXPECT_TRUE(OpenWall(wall, wallFile).empty());
    EXPECT_TRUE(wall.wallExisted);
}

struct StoreCase {
    int before;
    int firstKept;  // the first old record left
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.before << " records before, first kept " << c.firstKept;
}

class WallStoreTrim : public ::testing::TestWithParam<StoreCase> {};

TEST_P(WallStoreTrim, KeepsTheNewestFourteenOnceFull) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir.Write("SKRIBLET.DAT", WallBytes(GetParam().before));
    AppendEntry(wall, wallFile, Entry("new"));
    std::vector<std::string> expected = Numbered("old", GetParam().firstKept, GetParam().before);
    expected.push_back("new");
    EXPECT_EQ(Handles(wall, wallFile), expected);
    EXPECT_EQ(std::filesystem::file_size(wallFile), expected.size() * WallEntry::recordSize);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WallStoreTrim,
                         ::testing::Values(StoreCase{0, 1}, StoreCase{1, 1}, StoreCase{14, 1},
                                           StoreCase{15, 2}, StoreCase{20, 7}));

TEST(WallStore, APartialTailIsNeverReadAndIsWrittenOver) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir.Write("SKRIBLET.DAT", WallBytes(3) + std::string(50, 'z'));
    EXPECT_EQ(OpenWall(wall, wallFile).size(), 3U);
    AppendEntry(wall, wallFile, Entry("new"));
    EXPECT_EQ(Handles(wall, wallFile), (std::vector<std::string>{"old1", "old2", "old3", "new"}));
    EXPECT_EQ(std::filesystem::file_size(wallFile), 4 * WallEntry::recordSize);
}

TEST(WallStore, StoredRecordsKeepTheirBytesWhole) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    std::string record(WallEntry::recordSize, '\x7e');  // tails full of bytes nobody reads
    record[0] = 0;
    record[9] = 1;
    record[40] = 0;
    record[49] = 0;
    const std::string wallFile = dir.Write("SKRIBLET.DAT", record);
    AppendEntry(wall, wallFile, Entry("new"));
    EXPECT_EQ(dir.Read("SKRIBLET.DAT").substr(0, WallEntry::recordSize), record);
}

TEST(WallStore, TrimKeepsTheLastFourteen) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir.Write("SKRIBLET.DAT", WallBytes(15));
    TrimWall(wall, wallFile);
    EXPECT_EQ(Handles(wall, wallFile), Numbered("old", 2, 15));
}

TEST(WallStore, ThirtyTwoDoorsStoringAtOnceLeaveFifteenWholeRecordsOfTheirs) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir.Write("SKRIBLET.DAT", WallBytes(15));
    constexpr int kDoors = 32;
    std::vector<door_test::ChildProcess> doors;
    for (int n = 0; n < kDoors; ++n) {
        doors.emplace_back([&] {
            for (int store = 0; store < 3; ++store) {
                AppendEntry(wall, wallFile,
                            Entry("door" + std::to_string(n) + "." + std::to_string(store)));
            }
        });
        ASSERT_TRUE(doors.back().started());
    }
    WaitForAll(doors);
    EXPECT_EQ(std::filesystem::file_size(wallFile), 15 * WallEntry::recordSize);
    std::set<std::string> distinct;
    for (const std::string& handle : Handles(wall, wallFile)) {
        EXPECT_EQ(handle.rfind("door", 0), 0U) << handle;
        distinct.insert(handle);
    }
    EXPECT_EQ(distinct.size(), 15U);
    EXPECT_EQ(Leftovers(std::filesystem::path(wallFile).parent_path()), std::vector<std::string>{});
}

TEST(WallStoreDeathTest, AStoreThatCannotBeWrittenLeavesTheOldWall) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string old = WallBytes(15);
    const std::string wallFile = dir.Write("SKRIBLET.DAT", old);
    auto store_with_small_files = [&] {
        // Files may not grow past 1000 bytes: the new wall's write fails half way.
        door_test::LimitFileSize(1000);
        AppendEntry(wall, wallFile, Entry("new"));
    };
    EXPECT_EXIT(store_with_small_files(), ::testing::ExitedWithCode(101), "101");
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), old);
    EXPECT_EQ(Leftovers(std::filesystem::path(wallFile).parent_path()), std::vector<std::string>{});
}

TEST(WallStoreDeathTest, AStoreOnAFullDiskLeavesTheOldWall) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string disk = dir / "disk";
    std::filesystem::create_directory(disk);
    const door_test::SmallDisk smallDisk(disk, "8k");
    if (!smallDisk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    const std::string wallFile = disk + "/SKRIBLET.DAT";
    const std::string old = WallBytes(15);
    {
        std::FILE* file = std::fopen(wallFile.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(old.data(), 1, old.size(), file);
        std::fclose(file);
    }
    // Fill the rest of the disk, so the new wall's copy finds no room.
    {
        std::FILE* filler = std::fopen((disk + "/filler").c_str(), "wb");
        const std::string block(512, 'f');
        while (filler != nullptr &&
               std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler != nullptr) {
            std::fclose(filler);
        }
    }
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new")), ::testing::ExitedWithCode(101), "101");
    EXPECT_EQ(dir.Read("disk/SKRIBLET.DAT"), old);
    EXPECT_EQ(Leftovers(std::filesystem::path(wallFile).parent_path()), std::vector<std::string>{});
}

TEST(WallStoreDeathTest, AWallThatIsThereButCannotBeReadIsNotReplaced) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "SKRIBLET.DAT";
    std::filesystem::create_directory(wallFile);  // nothing a wall can be read from
    EXPECT_EXIT(OpenWall(wall, wallFile), ::testing::ExitedWithCode(5), "");
    EXPECT_TRUE(std::filesystem::is_directory(wallFile));
}

}  // namespace

namespace {

TEST(WallStoreDeathTest, APipeUnderTheWallsNameStopsTheDoorAtOnce) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "SKRIBLET.DAT";
    ASSERT_TRUE(door_test::MakeFifo(wallFile));
    EXPECT_EXIT(OpenWall(wall, wallFile), ::testing::ExitedWithCode(5), "");
}

}  // namespace

namespace {

// r--r--r--: nobody may write the file.
constexpr std::filesystem::perms kReadOnly = std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read;

std::string CommentOf(const WallRecordBytes& record) {
    return DecodeWallEntry(record).Comment.str();
}

TEST(WallStoreDeathTest, AWallInAReadOnlyDirectoryIsShownAndRefusedOnStore) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string doorDir = dir / "door";
    const std::string wallFile = dir.Write("door/SKRIBLET.DAT", WallBytes(3));
    const door_test::ReadOnlyDirectory readOnly(doorDir);
    if (!readOnly.ready()) {
        GTEST_SKIP() << "the directory cannot be made read-only here";
    }
    EXPECT_EQ(Handles(wall, wallFile), Numbered("old", 1, 3));
    EXPECT_FALSE(std::filesystem::exists(wallFile + ".lck"));
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new")), ::testing::ExitedWithCode(5),
                "Runtime error 5: .*SKRIBLET\\.DAT\\s*$");
    EXPECT_EQ(Handles(wall, wallFile), Numbered("old", 1, 3));
}

TEST(WallStoreDeathTest, AWriteProtectedWallIsNotReplaced) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string old = WallBytes(4);
    const std::string wallFile = dir.Write("SKRIBLET.DAT", old);
    const door_test::FileMode readOnly(wallFile, kReadOnly);
    ASSERT_TRUE(readOnly.set());
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new")), ::testing::ExitedWithCode(5),
                "Runtime error 5: .*SKRIBLET\\.DAT\\s*$");
    EXPECT_EXIT(TrimWall(wall, wallFile), ::testing::ExitedWithCode(5), "SKRIBLET\\.DAT\\s*$");
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), old);
    EXPECT_EQ(std::filesystem::status(wallFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
}

TEST(WallStoreDeathTest, AWriteProtectedTextCopyIsNotReplaced) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "SKRIBLET.DAT";
    const std::string copy = dir.Write("COPY.TXT", "Bob: old\r\n");
    const door_test::FileMode readOnly(copy, kReadOnly);
    ASSERT_TRUE(readOnly.set());
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new"), TextCopyLine{copy, Text("Bob: new")}),
                ::testing::ExitedWithCode(5), "Runtime error 5: .*COPY\\.TXT\\s*$");
    EXPECT_EQ(dir.Read("COPY.TXT"), "Bob: old\r\n");
}

// A directory in the name that is not there: path not found, naming the file as written.
TEST(WallStoreDeathTest, AMissingDirectoryIsPathNotFoundNamingTheFile) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "gone/SKRIBLET.DAT";
    const std::string copy = dir / "gone/COPY.TXT";
    EXPECT_EXIT(OpenWall(wall, wallFile), ::testing::ExitedWithCode(3),
                "Runtime error 3: path not found, " + wallFile + "\\s*$");
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new")), ::testing::ExitedWithCode(3),
                "Runtime error 3: path not found, " + wallFile + "\\s*$");
    const std::string goodWall = dir / "SKRIBLET.DAT";
    EXPECT_EXIT(AppendEntry(wall, goodWall, Entry("new"), TextCopyLine{copy, Text("Bob: new")}),
                ::testing::ExitedWithCode(3), "Runtime error 3: path not found, " + copy + "\\s*$");
    EXPECT_EXIT(AppendTextCopy(copy, Text("Bob: new")), ::testing::ExitedWithCode(3),
                "Runtime error 3: path not found, " + copy + "\\s*$");
}

TEST(WallStore, SixtyFourDoorsStoringAtOnceKeepTheCopyInStepWithTheWall) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "SKRIBLET.DAT";
    const std::string copy = dir / "COPY.TXT";
    constexpr int kDoors = 64;
    std::vector<door_test::ChildProcess> doors;
    for (int n = 0; n < kDoors; ++n) {
        doors.emplace_back([&] {
            for (int store = 0; store < 2; ++store) {
                const std::string comment =
                    "door" + std::to_string(n) + "." + std::to_string(store);
                AppendEntry(wall, wallFile, Entry("door", comment),
                            TextCopyLine{copy, Text(comment)});
            }
        });
        ASSERT_TRUE(doors.back().started());
    }
    WaitForAll(doors);
    std::vector<std::string> onWall;
    for (const WallRecordBytes& record : OpenWall(wall, wallFile)) {
        onWall.push_back(CommentOf(record));
    }
    std::vector<std::string> inCopy;
    for (const Text& line : TextLines(dir.Read("COPY.TXT"))) {
        inCopy.push_back(line.str());
    }
    ASSERT_EQ(onWall.size(), kWallRecords);
    EXPECT_EQ(inCopy, onWall);
}

TEST(WallStore, AStoreKilledAtAnyMomentNeverPutsALineInTheCopyThatTheWallLacks) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir / "SKRIBLET.DAT";
    const std::string copy = dir / "COPY.TXT";
    int next = 0;
    for (int round = 0; round < 50; ++round) {
        const int first = next;
        door_test::ChildProcess storing([&] {
            for (int k = first;; ++k) {
                const std::string comment = std::to_string(k);
                AppendEntry(wall, wallFile, Entry("door", comment),
                            TextCopyLine{copy, Text(comment)});
            }
        });
        ASSERT_TRUE(storing.started());
        std::this_thread::sleep_for(std::chrono::microseconds(500 + (round * 7919) % 20000));
        storing.Kill();
        ASSERT_TRUE(storing.Wait());

        std::vector<int> onWall;
        for (const WallRecordBytes& record : OpenWall(wall, wallFile)) {
            onWall.push_back(std::stoi(CommentOf(record)));
        }
        std::set<int> inCopy;
        if (std::filesystem::exists(copy)) {
            for (const Text& line : TextLines(dir.Read("COPY.TXT"))) {
                inCopy.insert(std::stoi(line.str()));
            }
        }
        if (onWall.empty()) {
            EXPECT_TRUE(inCopy.empty()) << round;
            continue;
        }
        next = onWall.back() + 1;
        // Never a line the wall has not got ...
        const std::set<int> wallSet(onWall.begin(), onWall.end());
        for (const int line : inCopy) {
            EXPECT_TRUE(line < onWall.front() || wallSet.contains(line)) << round << ": " << line;
        }
        // ... and of this round's stores only the last one can be missing.
        for (std::size_t k = 0; k + 1 < onWall.size(); ++k) {
            if (onWall[k] >= first) {
                EXPECT_TRUE(inCopy.contains(onWall[k])) << round << ": " << onWall[k];
            }
        }
    }
}

}  // namespace

namespace {

// Another node keeps the wall's lock: the store gives up after its patience,
// as a DOS share violation ends a program, naming the wall and leaving it whole.
TEST(WallStoreDeathTest, ALockKeptByAnotherNodeEndsTheStoreAfterThirtySeconds) {
    Door door;
    door_test::FakeClock clock;
    door.session.clock = &clock;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string old = WallBytes(3);
    const std::string wallFile = dir.Write("SKRIBLET.DAT", old);
    const std::optional<platform::dos::FileLock> otherNode =
        platform::dos::FileLock::TryNow(wallFile);
    ASSERT_TRUE(otherNode);
    const auto store = [&] {
        AppendEntry(wall, wallFile, Entry("new"));
        std::fputs("stored\n", stderr);
        std::_Exit(7);
    };
    EXPECT_EXIT(
        {
            platform::process::AtProgramEnd([&] {
                std::fprintf(stderr, "after %lld ms\n",
                             static_cast<long long>(clock.delayed().count()));
            });
            store();
        },
        ::testing::ExitedWithCode(5),
        "after 30000 ms\n.*Runtime error 5: file access denied, " + wallFile + "\\s*$");
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), old);
}

struct LockFileCase {
    const char* name;
    std::function<bool(const std::string&)> make;
};

void PrintTo(const LockFileCase& c, std::ostream* os) {
    *os << c.name;
}

class NoRegularLockFile : public ::testing::TestWithParam<LockFileCase> {};

// Whatever stands at the lock's name, the sysop is told which file is wrong.
TEST_P(NoRegularLockFile, StopsTheStoreNamingTheLockFile) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string old = WallBytes(2);
    const std::string wallFile = dir.Write("SKRIBLET.DAT", old);
    ASSERT_TRUE(GetParam().make(wallFile + ".lck"));
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new")), ::testing::ExitedWithCode(5),
                "Runtime error 5: file access denied, " + wallFile + "\\.lck\\s*$");
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), old);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NoRegularLockFile,
    ::testing::Values(
        LockFileCase{"Directory",
                     [](const std::string& at) { return std::filesystem::create_directory(at); }},
        LockFileCase{"LinkToADevice",
                     [](const std::string& at) {
                         std::filesystem::create_symlink("/dev/null", at);
                         return true;
                     }},
        LockFileCase{"LinkToAFile",
                     [](const std::string& at) {
                         std::filesystem::create_symlink(at + ".elsewhere", at);
                         return true;
                     }},
        LockFileCase{"Pipe", [](const std::string& at) { return door_test::MakeFifo(at); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// Nodes in directories of their own share one wall and one copy through
// symbolic links: a store replaces what the links point at, the links stay,
// and every node locks the one lock file beside the shared wall.
TEST(WallStore, AWallAndCopySharedThroughLinksAreReplacedWhereTheLinksPoint) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string shared = dir.Write("shared/WALL.DAT", WallBytes(2));
    dir.Write("shared/COPY.TXT", "old1: hello\r\n");
    std::filesystem::create_directories(dir.path() / "node1");
    std::filesystem::create_directories(dir.path() / "node2");
    const std::string wall1 = dir / "node1/SKRIBLET.DAT";
    const std::string wall2 = dir / "node2/SKRIBLET.DAT";
    const std::string copy1 = dir / "node1/COPY.TXT";
    std::filesystem::create_symlink("../shared/WALL.DAT", wall1);  // relative
    std::filesystem::create_symlink(shared, wall2);                // absolute
    std::filesystem::create_symlink("../shared/COPY.TXT", copy1);

    AppendEntry(wall, wall1, Entry("node1"), TextCopyLine{copy1, Text("node1: hi")});
    AppendEntry(wall, wall2, Entry("node2"));

    for (const std::string& link : {wall1, wall2, copy1}) {
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    }
    EXPECT_EQ(Handles(wall, shared), (std::vector<std::string>{"old1", "old2", "node1", "node2"}));
    EXPECT_EQ(Handles(wall, wall1), Handles(wall, shared));
    EXPECT_EQ(dir.Read("shared/COPY.TXT"), "old1: hello\r\nnode1: hi\r\n");
    EXPECT_TRUE(std::filesystem::exists(shared + ".lck"));
    EXPECT_FALSE(std::filesystem::exists(wall1 + ".lck"));
    EXPECT_FALSE(std::filesystem::exists(wall2 + ".lck"));
}

// The wall is stored first, then the copy's line: a copy that cannot be
// written leaves the new row on the wall, a wall that cannot be written
// leaves the copy without the line.
TEST(WallStoreDeathTest, TheWallIsStoredBeforeTheTextCopy) {
    Door door;
    WallDialog wall{door};
    const door_test::TempDir dir;
    const std::string wallFile = dir.Write("SKRIBLET.DAT", WallBytes(2));
    const std::string copy = dir.Write("COPY.TXT", "old1: hello\r\n");
    {
        const door_test::FileMode readOnly(copy, kReadOnly);
        ASSERT_TRUE(readOnly.set());
        EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("new"), TextCopyLine{copy, Text("new: hi")}),
                    ::testing::ExitedWithCode(5), "COPY\\.TXT\\s*$");
    }
    EXPECT_EQ(Handles(wall, wallFile), (std::vector<std::string>{"old1", "old2", "new"}));
    EXPECT_EQ(dir.Read("COPY.TXT"), "old1: hello\r\n");

    const door_test::FileMode readOnly(wallFile, kReadOnly);
    ASSERT_TRUE(readOnly.set());
    EXPECT_EXIT(AppendEntry(wall, wallFile, Entry("newer"), TextCopyLine{copy, Text("newer: hi")}),
                ::testing::ExitedWithCode(5), "SKRIBLET\\.DAT\\s*$");
    EXPECT_EQ(dir.Read("COPY.TXT"), "old1: hello\r\n");
}

}  // namespace
