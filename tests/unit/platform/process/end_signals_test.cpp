#include "platform/process/end_signals.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A fixed text for the node file, copied as a signal handler may.
class FixedLastWord final : public platform::process::LastWord {
  public:
    std::size_t Fill(std::span<std::uint8_t> buffer) const override {
        const char word[] = "last word";
        std::memcpy(buffer.data(), word, sizeof word - 1);
        return sizeof word - 1;
    }
};

bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

TEST(EndSignalsDeathTest, FirstSignalIsOnlyNotedForTheProgramToAnswer) {
    const auto body = [] {
        platform::process::CatchEndSignals();
        if (platform::process::PendingEndSignal() != 0 ||
            Readable(platform::process::EndSignalWakes().Descriptor())) {
            std::_Exit(2);
        }
        ::raise(SIGTERM);
        std::fputs(platform::process::PendingEndSignal() == SIGTERM ? "noted" : "missed", stderr);
        std::fputs(
            Readable(platform::process::EndSignalWakes().Descriptor()) ? " readable" : " silent",
            stderr);
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "^noted readable$");
}

TEST(EndSignalsDeathTest, SecondSignalEndsTheProgramWithTheLastWordWritten) {
    door_test::TempDir dir;
    const std::string path = dir / "NODE.1";
    const auto body = [&path] {
        platform::process::CatchEndSignals();
        const FixedLastWord word;
        platform::process::SetLastWordFile(path, &word);
        ::raise(SIGHUP);
        ::raise(SIGHUP);
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), testing::KilledBySignal(SIGHUP), "");
    EXPECT_EQ(dir.Read("NODE.1"), "last word");
}

// The handler replaces the file as every shared file is replaced: a link
// there goes and its target stays; a pipe there is left alone and does not
// hold the end up.
TEST(EndSignalsDeathTest, TheLastWordIsNeverWrittenThroughWhatStandsThere) {
    door_test::TempDir dir;
    const std::string path = dir / "NODE.1";
    const std::string victim = dir.Write("victim", "keep me");
    const auto end = [&path] {
        platform::process::CatchEndSignals();
        const FixedLastWord word;
        platform::process::SetLastWordFile(path, &word);
        ::raise(SIGUSR1);
        std::_Exit(0);
    };
    std::filesystem::create_symlink(victim, path);
    EXPECT_EXIT(end(), testing::KilledBySignal(SIGUSR1), "");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(dir.Read("NODE.1"), "last word");
    EXPECT_EQ(dir.Read("victim"), "keep me");

    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EXIT(end(), testing::KilledBySignal(SIGUSR1), "");
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2U) << "no temporary file left";
}

// SIGPIPE ends nothing: a write to a reader that has gone fails instead.
TEST(EndSignalsDeathTest, ABrokenPipeIsAFailedWriteNotAnEnd) {
    const auto body = [] {
        platform::process::CatchEndSignals();
        int ends[2];
        if (::pipe(ends) != 0) {
            std::_Exit(2);
        }
        ::close(ends[0]);
        const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
        platform::process::ReleaseEndSignals();
        const bool stillFailed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
        std::_Exit(failed && stillFailed ? 0 : 3);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}

TEST(EndSignalsDeathTest, AWordThatWentIsNotWritten) {
    door_test::TempDir dir;
    const std::string path = dir / "NODE.1";
    const auto body = [&path] {
        platform::process::CatchEndSignals();
        {
            const FixedLastWord word;
            platform::process::SetLastWordFile(path, &word);
        }
        ::raise(SIGHUP);
        ::raise(SIGHUP);
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), testing::KilledBySignal(SIGHUP), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(EndSignalsDeathTest, SignalLeftUnansweredEndsTheProgramAfterTheGrace) {
    door_test::TempDir dir;
    const std::string path = dir / "NODE.1";
    const auto body = [&path] {
        platform::process::CatchEndSignals();
        const FixedLastWord word;
        platform::process::SetLastWordFile(path, &word);
        ::raise(SIGTERM);
        for (int i = 0; i < 30; ++i) {
            ::sleep(1);  // a program stuck somewhere that never looks
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(dir.Read("NODE.1"), "last word");
}

TEST(EndSignalsDeathTest, HandlerFoundInPlaceRunsBeforeTheEnd) {
    const auto body = [] {
        struct sigaction previous {};
        previous.sa_handler = [](int) {
            const char note[] = "previous ran\n";
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, note, sizeof note - 1);
        };
        sigemptyset(&previous.sa_mask);
        ::sigaction(SIGTERM, &previous, nullptr);
        platform::process::CatchEndSignals();
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), testing::KilledBySignal(SIGTERM), "previous ran");
}

TEST(EndSignalsDeathTest, IgnoredSignalStaysIgnored) {
    const auto body = [] {
        ::signal(SIGHUP, SIG_IGN);
        platform::process::CatchEndSignals();
        ::raise(SIGHUP);
        ::raise(SIGHUP);
        std::_Exit(platform::process::PendingEndSignal() == 0 ? 0 : 3);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}

TEST(EndSignalsDeathTest, ReleasedSignalsHaveTheirOldDisposition) {
    const auto body = [] {
        platform::process::CatchEndSignals();
        platform::process::ReleaseEndSignals();
        ::raise(SIGTERM);
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), testing::KilledBySignal(SIGTERM), "");
}

TEST(EndSignalsDeathTest, InterruptAndQuitAreNotedLikeTerminate) {
    for (const int sent : {SIGINT, SIGQUIT}) {
        const auto body = [sent] {
            platform::process::CatchEndSignals();
            ::raise(sent);
            std::_Exit(platform::process::PendingEndSignal() == sent ? 0 : 3);
        };
        EXPECT_EXIT(body(), testing::ExitedWithCode(0), "") << sent;
    }
}

TEST(EndSignalsDeathTest, SignalsThatEndAtOnceLeaveTheLastWord) {
    for (const int sent : platform::process::kAtOnceEndSignals) {
        door_test::TempDir dir;
        const std::string path = dir / "NODE.1";
        const auto body = [&path, sent] {
            platform::process::CatchEndSignals();
            const FixedLastWord word;
            platform::process::SetLastWordFile(path, &word);
            ::raise(sent);
            std::_Exit(0);
        };
        EXPECT_EXIT(body(), testing::KilledBySignal(sent), "") << sent;
        EXPECT_EQ(dir.Read("NODE.1"), "last word") << sent;
    }
}

TEST(EndSignalsDeathTest, ADismissedSignalIsNoEndAndStartsNoGrace) {
    const auto body = [] {
        platform::process::CatchEndSignals();
        ::raise(SIGHUP);
        platform::process::DismissEndSignal(SIGTERM);  // not the one pending: it stays
        if (platform::process::PendingEndSignal() != SIGHUP) {
            std::_Exit(2);
        }
        platform::process::DismissEndSignal(SIGHUP);
        if (platform::process::PendingEndSignal() != 0 ||
            Readable(platform::process::EndSignalWakes().Descriptor())) {
            std::_Exit(3);
        }
        ::sleep(static_cast<unsigned>(platform::process::kEndSignalGrace.count()) +
                1);       // no fallback
        ::raise(SIGHUP);  // a later one is noted afresh
        std::_Exit(platform::process::PendingEndSignal() == SIGHUP ? 0 : 4);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}

}  // namespace
