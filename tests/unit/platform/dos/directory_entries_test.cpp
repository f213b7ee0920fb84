#include "platform/dos/directory_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/base_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Names long enough that a few hundred of them take many reads of the folder.
std::string LongName(int k) {
    return "entry-" + std::to_string(k) + "-" + std::string(90, 'x');
}

std::vector<std::string> ReadAll(const std::string& path) {
    platform::dos::DirectoryEntries entries(path);
    std::vector<std::string> names;
    while (const auto name = entries.Next()) {
        names.emplace_back(*name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectoryEntries, ReadsEveryNameOfAFolderLargerThanOneRead) {
    door_test::TempDir dir;
    std::vector<std::string> expected = {".", ".."};
    for (int k = 0; k < 400; ++k) {
        dir.Write(LongName(k), "");
        expected.push_back(LongName(k));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ReadAll(dir.path().string()), expected);
    const auto listed = platform::dos::DirectoryNames(dir.path().string());
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), expected.size());
}

TEST(DirectoryEntries, WhatIsNoReadableFolderHasNoEntries) {
    door_test::TempDir dir;
    const std::string file = dir.Write("plain.txt", "x");
    for (const std::string& path : {file, dir / "missing", std::string()}) {
        platform::dos::DirectoryEntries entries(path);
        EXPECT_FALSE(entries.IsOpen()) << path;
        EXPECT_FALSE(entries.Next().has_value()) << path;
        EXPECT_FALSE(platform::dos::DirectoryNames(path).has_value()) << path;
    }
}

}  // namespace
