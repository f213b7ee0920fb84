#include "platform/dos/file_replace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

// A link planted under the temporary name is removed, never written through.
TEST(ReplaceFile, NeverWritesThroughWhatStandsUnderTheTemporaryName) {
    const door_test::TempDir dir;
    const std::string victim = dir.Write("victim", "keep me");
    const std::string file = dir.Write("SKRIBLET.DAT", "old");
    std::filesystem::create_symlink(victim, file + ".new");
    EXPECT_EQ(platform::dos::TryReplaceFile(file, Bytes("new wall")), std::nullopt);
    EXPECT_EQ(dir.Read("SKRIBLET.DAT"), "new wall");
    EXPECT_EQ(dir.Read("victim"), "keep me");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"SKRIBLET.DAT", "victim"}));
}

TEST(ReplaceFile, AReplacementThatCannotHappenSaysWhyAndLeavesTheOldFile) {
    const door_test::TempDir dir;
    // A directory with something in it cannot be renamed over.
    dir.Write("CONFIG.1/inside", "x");
    const std::optional<platform::dos::ReplaceFailure> overDirectory =
        platform::dos::TryReplaceFile(dir / "CONFIG.1", Bytes("new"));
    ASSERT_TRUE(overDirectory);
    EXPECT_NE(overDirectory->error, platform::dos::DosError::none);
    EXPECT_NE(overDirectory->reason.find("cannot put the new file in place: "), std::string::npos)
        << overDirectory->reason;
    EXPECT_EQ(dir.Read("CONFIG.1/inside"), "x");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"CONFIG.1"});

    const std::optional<platform::dos::ReplaceFailure> noDirectory =
        platform::dos::TryReplaceFile(dir / "missing/CONFIG.1", Bytes("new"));
    ASSERT_TRUE(noDirectory);
    EXPECT_EQ(noDirectory->error, platform::dos::DosError::pathNotFound);
    EXPECT_EQ(noDirectory->reason,
              "cannot create " + (dir / "missing/CONFIG.1.new") + ": No such file or directory");
}

TEST(ReplaceFileDeathTest, TheDoorsReplacementEndsWithTheRunTimeError) {
    const door_test::TempDir dir;
    EXPECT_EXIT(platform::dos::ReplaceFile(dir / "missing/SKRIBLET.DAT", Bytes("x")),
                ::testing::ExitedWithCode(3), "");
}

}  // namespace
