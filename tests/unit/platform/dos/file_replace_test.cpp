#include "platform/dos/file_replace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> Names(const door_test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, WritesTheWholeFileAndKeepsItsPermissions) {
    const door_test::TempDir dir;
    const std::string file = dir.Write("CONFIG.1", "old contents, longer than the new");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(platform::dos::TryReplaceFile(file, Bytes("new")), std::nullopt);
    EXPECT_EQ(dir.Read("CONFIG.1"), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"CONFIG.1"});
}

TEST(ReplaceFile, MakesAFileThatWasNotThere) {
    const door_test::TempDir dir;
    EXPECT_EQ(platform::dos::TryReplaceFile(dir / "NODE.1", Bytes("made")), std::nullopt);
    EXPECT_EQ(dir.Read("NODE.1"), "made");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"NODE.1"});
}

// Whatever stands under a name a temporary file might take (an old
// ".new", a planted link or directory) is never opened nor in the way.
TEST(ReplaceFile, NothingUnderAnOldTemporaryNameIsWrittenThroughOrInTheWay) {
    const door_test::TempDir dir;
    const std::string victim = dir.Write("victim", "keep me");
    const std::string file = dir.Write("SKRIBLET.DAT", "old");
    std::filesystem::create_symlink(victim, file + ".new");
    std::filesystem::create_directories(dir / "SKRIBLET.DAT.tmp");
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(platform::dos::TryReplaceFile(file, Bytes("new wall")), std::nullopt);
    }
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), "new wall");
    EXPECT_EQ(dir.Read("victim"), "keep me");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"SKRIBLET.DAT", "SKRIBLET.DAT.new",
                                                    "SKRIBLET.DAT.tmp", "victim"}));
}

// A link at the name is replaced itself: its target, wherever it points, is
// never written. Anything but a file or a link is no file to replace.
TEST(ReplaceFile, ALinkIsReplacedItselfAndAPipeOrDirectoryIsRefused) {
    const door_test::TempDir dir;
    const std::string victim = dir.Write("victim", "keep me");
    const std::string node = dir / "NODE.1";
    std::filesystem::create_symlink(victim, node);
    EXPECT_EQ(platform::dos::TryReplaceFile(node, Bytes("record")), std::nullopt);
    EXPECT_FALSE(std::filesystem::is_symlink(node));
    EXPECT_EQ(dir.Read("NODE.1"), "record");
    EXPECT_EQ(dir.Read("victim"), "keep me");

    std::filesystem::remove(node);
    ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
    const std::optional<platform::dos::ReplaceFailure> overPipe =
        platform::dos::TryReplaceFile(node, Bytes("record"));
    ASSERT_TRUE(overPipe);
    EXPECT_EQ(overPipe->error, platform::dos::DosError::accessDenied);
    EXPECT_EQ(overPipe->reason, "not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(node));

    std::filesystem::remove(node);
    std::filesystem::create_directory(node);  // empty: rename could replace it
    const std::optional<platform::dos::ReplaceFailure> overDirectory =
        platform::dos::TryReplaceFile(node, Bytes("record"));
    ASSERT_TRUE(overDirectory);
    EXPECT_EQ(overDirectory->error, platform::dos::DosError::accessDenied);
    EXPECT_TRUE(std::filesystem::is_directory(node));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"NODE.1", "victim"}));
}

// Programs replacing one file at the same moment never meet in a temporary
// file: every replacement succeeds and puts one whole version in place.
TEST(ReplaceFile, ReplacementsAtTheSameMomentEachPutOneWholeVersion) {
    const door_test::TempDir dir;
    const std::string file = dir / "SKRIBLET.DAT";
    constexpr int kWriters = 6;
    constexpr int kRounds = 40;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::vector<std::uint8_t> bytes(8192, static_cast<std::uint8_t>('a' + writer));
            for (int round = 0; round < kRounds; ++round) {
                if (platform::dos::TryReplaceFile(file, bytes)) {
                    std::_Exit(1);
                }
            }
            std::_Exit(0);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a replacement failed";
    }
    const std::string wall = dir.Read("SKRIBLET.DAT");
    ASSERT_EQ(wall.size(), 8192U);
    EXPECT_EQ(wall, std::string(8192, wall.front()));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"SKRIBLET.DAT"});
}

TEST(ReplaceFile, AReplacementThatCannotHappenSaysWhyAndLeavesTheOldFile) {
    const door_test::TempDir dir;
    const std::string file = dir.Write("SKRIBLET.DAT", "the old wall");
    // A disk that takes no more than 100 bytes.
    const auto overfull = [&file] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::optional<platform::dos::ReplaceFailure> failure =
            platform::dos::TryReplaceFile(file, std::vector<std::uint8_t>(4096, 'x'));
        std::fputs(failure ? failure->reason.c_str() : "replaced", stderr);
        std::_Exit(failure && failure->error == platform::dos::DosError::diskWriteError ? 0 : 1);
    };
    EXPECT_EXIT(overfull(), testing::ExitedWithCode(0), "cannot write .*SKRIBLET\\.DAT\\.");
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), "the old wall");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"SKRIBLET.DAT"});

    const std::optional<platform::dos::ReplaceFailure> noDirectory =
        platform::dos::TryReplaceFile(dir / "missing/CONFIG.1", Bytes("new"));
    ASSERT_TRUE(noDirectory);
    EXPECT_EQ(noDirectory->error, platform::dos::DosError::pathNotFound);
    EXPECT_THAT(noDirectory->reason,
                testing::MatchesRegex("cannot create " + (dir / "missing/CONFIG\\.1\\.") +
                                      "[A-Za-z0-9]{6}: No such file or directory"));
}

TEST(ReplaceFileDeathTest, TheDoorsReplacementEndsWithTheRunTimeError) {
    const door_test::TempDir dir;
    EXPECT_EXIT(platform::dos::ReplaceFile(dir / "missing/SKRIBLET.DAT", Bytes("x")),
                ::testing::ExitedWithCode(3), "");
}

}  // namespace
