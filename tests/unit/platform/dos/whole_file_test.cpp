// Reading a file whole: what the read gives back for files of each size,
// cut at a limit, and for what is no plain file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/dos/byte_file.h"
#include "platform/dos/file_replace.h"
#include "tests/support/temp_dir.h"

namespace {

// Bytes that differ from place to place, so a piece read twice or left out shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return bytes;
}

TEST(WholeFile, ReadsEveryByteOfFilesOfEachSize) {
    door_test::TempDir dir;
    for (const std::size_t size : {0UL, 1UL, 4095UL, 4096UL, 4097UL, 70000UL}) {
        const std::string path = dir.Write("f" + std::to_string(size), Pattern(size));
        const auto whole = platform::dos::ReadWholeFile(path);
        ASSERT_TRUE(whole.has_value()) << size;
        EXPECT_EQ(std::string(whole->begin(), whole->end()), Pattern(size)) << size;
        std::string error;
        const auto upTo = platform::dos::ReadFileUpTo(path, 1 << 20, error);
        ASSERT_TRUE(upTo.has_value()) << size << " " << error;
        EXPECT_EQ(*upTo, Pattern(size)) << size;
    }
    EXPECT_FALSE(platform::dos::ReadWholeFile(dir / "missing").has_value());
}

TEST(WholeFile, ReadUpToALimitCutsThereAndNamesWhatCannotBeRead) {
    door_test::TempDir dir;
    const std::string path = dir.Write("f", Pattern(10000));
    struct Case {
        std::size_t limit;
        std::size_t kept;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{9999, 9999}, Case{10000, 10000},
                         Case{10001, 10000}, Case{static_cast<std::size_t>(-1), 10000}}) {
        std::string error;
        const auto bytes = platform::dos::ReadFileUpTo(path, c.limit, error);
        ASSERT_TRUE(bytes.has_value()) << c.limit;
        EXPECT_EQ(*bytes, Pattern(10000).substr(0, c.kept)) << c.limit;
    }
    std::string error;
    EXPECT_FALSE(platform::dos::ReadFileUpTo(dir.path().string(), 100, error).has_value());
    EXPECT_EQ(error, "it is a directory");
    error.clear();
    EXPECT_FALSE(platform::dos::ReadFileUpTo(dir / "missing", 100, error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(WholeFile, ReadUpToTakesAPipeAsItComes) {
    door_test::TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sent = Pattern(100000);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        std::size_t done = 0;
        while (fd >= 0 && done < sent.size()) {
            const ssize_t n =
                ::write(fd, sent.data() + done, std::min<std::size_t>(3000, sent.size() - done));
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    std::string error;
    const auto bytes = platform::dos::ReadFileUpTo(fifo, 1 << 20, error);
    writer.join();
    ASSERT_TRUE(bytes.has_value()) << error;
    EXPECT_EQ(*bytes, sent);
}

}  // namespace
