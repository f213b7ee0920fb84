#include "platform/dos/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/base_file.h"
#include "platform/dos/byte_file.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::dos::DosError;
using platform::dos::OpenMode;

TEST(DosPath, MatchesEachComponentInAnyLetterCase) {
    door_test::TempDir dir;
    dir.Write("Nodes/config.7", "x");
    const std::string base = dir.path().string();
    EXPECT_EQ(platform::dos::ResolveDosPath(base + "\\NODES\\CONFIG.7"), base + "/Nodes/config.7");
    EXPECT_EQ(platform::dos::ResolveDosPath(base + "/nodes//Config.7"), base + "/Nodes/config.7");
    EXPECT_TRUE(platform::dos::FileExists(base + "\\NODES\\CONFIG.7"));
}

TEST(DosPath, PrefersTheExactSpellingAndKeepsMissingPartsAsWritten) {
    door_test::TempDir dir;
    dir.Write("LOG.TXT", "a");
    dir.Write("log.txt", "b");
    const std::string base = dir.path().string();
    EXPECT_EQ(platform::dos::ResolveDosPath(base + "\\log.txt"), base + "/log.txt");
    EXPECT_EQ(platform::dos::ResolveDosPath(base + "\\NEW\\FILE.1"), base + "/NEW/FILE.1");
}

TEST(DosPath, FindsUtf8NamesTypedInCodePage437) {
    door_test::TempDir dir;
    dir.Write("Übung/café.txt", "x");
    const std::string base = dir.path().string();
    const std::string onDisk = base + "/Übung/café.txt";
    struct Typed {
        std::string name;
        std::string resolved;
    };
    const std::vector<Typed> cases = {
        {"\\\x9a"
         "bung\\caf\x82.txt",
         onDisk},  // Ü and é in code page 437
        {"\\\x81"
         "BUNG\\CAF\x90.TXT",
         onDisk},                     // ü for Ü and É for é: any letter case
        {"/Übung/café.txt", onDisk},  // UTF-8 as it stands on disk
        {"\\\x9a"
         "bung\\cafe.txt",
         base + "/Übung/cafe.txt"},  // e is no é
        {"\\\x9a"
         "bung\\caf\x8a.txt",
         base + "/Übung/caf\x8a.txt"},  // nor is è
    };
    for (const Typed& typed : cases) {
        EXPECT_EQ(platform::dos::ResolveDosPath(base + typed.name), typed.resolved) << typed.name;
    }
    EXPECT_TRUE(platform::dos::FileExists(base + "\\\x9a"
                                                 "BUNG\\CAF\x90.TXT"));
}

TEST(DosPath, FindsTheNameAsWrittenOrInAnotherCaseAndKeepsAMissingOne) {
    door_test::TempDir dir;
    dir.Write("Wall.ANS", "x");
    for (int k = 0; k < 300; ++k) {  // a folder that takes several reads
        dir.Write("screen-" + std::to_string(k) + "-" + std::string(80, 'a') + ".ans", "");
    }
    const std::string base = dir.path().string();
    const std::string last = "screen-299-" + std::string(80, 'a') + ".ans";
    struct Case {
        std::string typed;
        std::string resolved;
        bool exists;
    };
    const std::vector<Case> cases = {
        {"\\Wall.ANS", base + "/Wall.ANS", true},
        {"\\WALL.ans", base + "/Wall.ANS", true},
        {"\\wall.ans", base + "/Wall.ANS", true},
        {"\\" + std::string(last), base + "/" + last, true},
        {"\\SCREEN-299-" + std::string(80, 'A') + ".ANS", base + "/" + last, true},
        {"\\MISSING.ANS", base + "/MISSING.ANS", false},
        {"\\NO\\WALL.ANS", base + "/NO/WALL.ANS", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::dos::ResolveDosPath(base + c.typed), c.resolved) << c.typed;
        EXPECT_EQ(platform::dos::FileExists(base + c.typed), c.exists) << c.typed;
    }
}

TEST(DosPath, AFolderThatCannotBeReadKeepsTheNameAsWritten) {
    door_test::TempDir dir;
    dir.Write("plain.txt", "x");
    const std::string base = dir.path().string();
    // A file where a folder should be: nothing to scan.
    EXPECT_EQ(platform::dos::ResolveDosPath(base + "\\plain.txt\\INNER"),
              base + "/plain.txt/INNER");
    EXPECT_FALSE(platform::dos::FileExists(base + "\\plain.txt\\INNER"));
    dir.Write("locked/file.txt", "x");
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_exec);
    const bool readable = platform::dos::DirectoryNames(base + "/locked").has_value();
    const std::string resolved = platform::dos::ResolveDosPath(base + "\\locked\\FILE.TXT");
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_all);
    if (readable) {
        GTEST_SKIP() << "this user reads folders whatever their permissions";
    }
    EXPECT_EQ(resolved, base + "/locked/FILE.TXT");
}

TEST(DosPath, DirectoriesAreNoFiles) {
    door_test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "SUB");
    EXPECT_FALSE(platform::dos::FileExists(dir / "SUB"));
    EXPECT_FALSE(platform::dos::FileExists(dir / "MISSING"));
    EXPECT_FALSE(platform::dos::FileExists(""));
}

std::vector<std::string> ReadAllLines(const std::string& name) {
    platform::dos::DosError error{};
    auto file = platform::dos::TextFileReader::Open(name, error);
    EXPECT_TRUE(file.has_value());
    std::vector<std::string> lines;
    while (auto line = file->ReadLine()) {
        lines.push_back(*line);
    }
    return lines;
}

TEST(TextFile, ReadsEveryKindOfLineEndAndStopsAtCtrlZ) {
    door_test::TempDir dir;
    const std::string name =
        dir.Write("T.TXT", std::string("one\r\ntwo\nthree\rfour\r\n\r\nsix\x1Ahidden\r\n"));
    EXPECT_EQ(ReadAllLines(name),
              (std::vector<std::string>{"one", "two", "three", "four", "", "six"}));
}

TEST(TextFile, LastLineWithoutLineEndAndEmptyFile) {
    door_test::TempDir dir;
    EXPECT_EQ(ReadAllLines(dir.Write("A", "x\r\ny")), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(ReadAllLines(dir.Write("B", "")).empty());
}

TEST(TextFile, LongLinesAreCutAndTheNextLineFollows) {
    door_test::TempDir dir;
    const std::string longLine(10000, 'z');
    const std::string kept(platform::dos::TextFileReader::kLineLimit, 'z');
    EXPECT_EQ(ReadAllLines(dir.Write("L", longLine + "\r\nend")),
              (std::vector<std::string>{kept, "end"}));
    EXPECT_EQ(ReadAllLines(dir.Write("M", kept + "\r\n" + kept + "y\n")),
              (std::vector<std::string>{kept, kept}));
}

// The reader takes a file in growing reads: a line end split between two
// of them (the CR as one ends, the LF as the next begins) is one line end,
// and every line of a long file arrives whole.
TEST(TextFile, LinesAcrossReadBoundariesArriveWhole) {
    door_test::TempDir dir;
    std::vector<std::string> lines{std::string(254, 'a'), std::string(255, 'b')};
    std::string text = lines[0] + "\r\n" + lines[1] + "\r\n";  // that CR is byte 511
    for (int i = 0; text.size() < 20000; ++i) {
        lines.push_back(
            std::string(static_cast<std::size_t>(1 + i % 97), static_cast<char>('c' + i % 20)));
        text += lines.back() + "\r\n";
    }
    EXPECT_EQ(ReadAllLines(dir.Write("LONG.TXT", text)), lines);
}

// Only regular files are read: nothing else under a board file's name may
// hang the door (a pipe nobody writes) or feed it without end (/dev/zero).
TEST(OpenErrors, OnlyRegularFilesAreRead) {
    door_test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "SUB");
    ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "ZERO");
    for (const char* name : {"SUB", "PIPE", "ZERO"}) {
        platform::dos::DosError error{};
        EXPECT_FALSE(platform::dos::TextFileReader::Open(dir / name, error)) << name;
        EXPECT_EQ(error, DosError::accessDenied) << name;
        EXPECT_FALSE(platform::dos::RecordFile::Open(dir / name, 10, OpenMode::read, error))
            << name;
        EXPECT_EQ(error, DosError::accessDenied) << name;
        EXPECT_FALSE(platform::dos::ByteFileReader::Open(dir / name, error)) << name;
        EXPECT_EQ(error, DosError::accessDenied) << name;
    }
    // A pipe written to does not wait for a reader either.
    platform::dos::DosError error{};
    EXPECT_FALSE(platform::dos::TextFileWriter::Open(dir / "PIPE", OpenMode::append, error));
    EXPECT_NE(error, DosError::none);
}

TEST(TextFile, APipeWithASlowReaderIsWrittenWhole) {
    door_test::TempDir dir;
    const std::string pipe = dir / "PIPE";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    platform::dos::DosError error{};
    auto out = platform::dos::TextFileWriter::Open(pipe, OpenMode::append, error);
    ASSERT_TRUE(out.has_value());
    constexpr std::size_t kBytes = 200000;  // more than the pipe holds
    std::size_t got = 0;
    std::thread slow([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::array<char, 4096> chunk{};
        while (got < kBytes) {
            pollfd ready{reader, POLLIN, 0};
            ::poll(&ready, 1, 1000);
            const ssize_t n = ::read(reader, chunk.data(), chunk.size());
            if (n > 0) {
                got += static_cast<std::size_t>(n);
            } else if (n == 0 || errno != EAGAIN) {
                break;
            }
        }
    });
    out->Write(std::string(kBytes, 'x'));
    out->Flush();  // a failed write would end the program here
    slow.join();
    ::close(reader);
    EXPECT_EQ(got, kBytes);
}

TEST(TextFile, WritesCrLfAndAppends) {
    door_test::TempDir dir;
    platform::dos::DosError error{};
    {
        auto out = platform::dos::TextFileWriter::Open(dir / "OUT.TXT", OpenMode::create, error);
        ASSERT_TRUE(out.has_value());
        out->WriteLine("first");
    }
    {
        auto out = platform::dos::TextFileWriter::Open(dir / "out.txt", OpenMode::append, error);
        ASSERT_TRUE(out.has_value());
        out->Write("sec");
        out->WriteLine("ond");
    }
    EXPECT_EQ(dir.Read("OUT.TXT"), "first\r\nsecond\r\n");
}

TEST(OpenErrors, NameTheDosError) {
    door_test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "SUB");
    platform::dos::DosError error{};
    EXPECT_FALSE(platform::dos::TextFileReader::Open(dir / "NONE.TXT", error));
    EXPECT_EQ(error, DosError::fileNotFound);
    EXPECT_FALSE(platform::dos::TextFileReader::Open(dir / "NODIR/NONE.TXT", error));
    EXPECT_EQ(error, DosError::pathNotFound);
    EXPECT_FALSE(
        platform::dos::RecordFile::Open(dir / "NODIR/NEW.DAT", 10, OpenMode::create, error));
    EXPECT_EQ(error, DosError::pathNotFound);
    EXPECT_FALSE(platform::dos::RecordFile::Open(dir / "SUB", 10, OpenMode::read, error));
    EXPECT_EQ(error, DosError::accessDenied);
}

TEST(RecordFile, WritesSeeksReadsAndTruncates) {
    door_test::TempDir dir;
    platform::dos::DosError error{};
    auto file = platform::dos::RecordFile::Open(dir / "R.DAT", 3, OpenMode::create, error);
    ASSERT_TRUE(file.has_value());
    for (std::uint8_t i = 0; i < 4; ++i) {
        const std::array<std::uint8_t, 3> record{i, i, i};
        file->Write(record);
    }
    EXPECT_EQ(file->RecordCount(), 4u);
    std::array<std::uint8_t, 3> record{};
    file->Seek(2);
    file->Read(record);
    EXPECT_EQ(record[0], 2);
    file->Seek(1);
    file->Truncate();
    EXPECT_EQ(file->RecordCount(), 1u);
    file->Seek(file->RecordCount());
    file->Write(std::array<std::uint8_t, 3>{9, 9, 9});
    EXPECT_EQ(dir.ReadBytes("R.DAT"), (std::vector<std::uint8_t>{0, 0, 0, 9, 9, 9}));
}

TEST(RecordFileDeathTest, ARecordCutShortEndsWithRunTimeError100NamingTheFile) {
    door_test::TempDir dir;
    const std::string name = dir.Write("SHORT.DAT", std::string(5, 'x'));
    const auto readOneRecord = [&] {
        platform::dos::DosError error{};
        auto file = platform::dos::RecordFile::Open(name, 6, OpenMode::read, error);
        std::array<std::uint8_t, 6> record{};
        file->Read(record);
    };
    EXPECT_EXIT(readOneRecord(), testing::ExitedWithCode(100), "Runtime error 100.*SHORT.DAT");
}

TEST(RecordFileDeathTest, AFullDiskEndsWithRunTimeError101) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const auto writeOneRecord = [] {
        platform::dos::DosError error{};
        auto file = platform::dos::RecordFile::Open("/dev/full", 4, OpenMode::readWrite, error);
        file->Write(std::array<std::uint8_t, 4>{1, 2, 3, 4});
    };
    EXPECT_EXIT(writeOneRecord(), testing::ExitedWithCode(101), "Runtime error 101.*/dev/full");
}

TEST(TextFileWriterDeathTest, AFailedFlushEndsTheProgramButAClosingWriterDoesNot) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const auto writeAndClose = [] {
        platform::dos::DosError error{};
        {
            auto out = platform::dos::TextFileWriter::Open("/dev/full", OpenMode::append, error);
            out->WriteLine("lost");
        }
        std::fputs("closed quietly\n", stderr);
        auto out = platform::dos::TextFileWriter::Open("/dev/full", OpenMode::append, error);
        out->WriteLine("lost too");
        out->Flush();
    };
    EXPECT_EXIT(writeAndClose(), testing::ExitedWithCode(101),
                "closed quietly\nRuntime error 101.*/dev/full");
}

}  // namespace
