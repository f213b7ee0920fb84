#include "platform/dos/prepared_replacement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file name under dir whose whole path is exactly length characters long,
// reached through folders of at most 200 characters (the longest name a
// folder may have is 255).
std::string PathOfLength(const door_test::TempDir& dir, std::size_t length) {
    std::string path = dir.path().string();
    while (length > path.size() + 1 + 200 + 1 + 8) {
        path += '/';
        path += std::string(200, 'd');
        std::filesystem::create_directory(path);
    }
    path += '/';
    path += std::string(length - path.size(), 'f');
    return path;
}

TEST(PreparedReplacement, ReplacesTheFileAtShortAndLongPaths) {
    // The longest path whose temporary name beside it the kernel still takes.
    const std::size_t longest = platform::dos::PreparedReplacement::kPathCapacity - 1 - 32;
    for (const std::size_t length : {std::size_t{0}, std::size_t{200}, longest}) {
        const door_test::TempDir dir;
        const std::string path =
            length == 0 ? dir.Write("LASTWORD", "old") : PathOfLength(dir, length);
        SCOPED_TRACE(path.size());
        platform::dos::PreparedReplacement file;
        ASSERT_TRUE(file.Prepare(path));
        EXPECT_TRUE(file.Replace(Bytes("the last word")));
        EXPECT_EQ(Contents(path), "the last word");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                                    std::filesystem::path(path).parent_path()),
                                std::filesystem::directory_iterator{}),
                  1)
            << "the temporary file was left beside it";
    }
}

TEST(PreparedReplacement, APathTooLongOrEmptyIsNotPrepared) {
    const door_test::TempDir dir;
    platform::dos::PreparedReplacement file;
    EXPECT_FALSE(file.Prepare(""));
    EXPECT_FALSE(file.Prepare(std::string(platform::dos::PreparedReplacement::kPathCapacity, 'x')));
    EXPECT_FALSE(file.Prepared());
    EXPECT_FALSE(file.Replace(Bytes("nothing")));
}

TEST(PreparedReplacement, PreparedAgainItWritesTheNewPathOnly) {
    const door_test::TempDir dir;
    const std::string first = dir.Write("A", "first");
    const std::string second = PathOfLength(dir, first.size() + 300);
    platform::dos::PreparedReplacement file;
    ASSERT_TRUE(file.Prepare(first));
    ASSERT_TRUE(file.Prepare(second));
    EXPECT_TRUE(file.Replace(Bytes("second")));
    EXPECT_EQ(Contents(second), "second");
    EXPECT_EQ(dir.Read("A"), "first");
}

}  // namespace
