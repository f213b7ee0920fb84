#include "platform/process/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/process/end_signals.h"

namespace {

// The secondary side of a new pty, a terminal of its own; both ends closed at the end.
class PtyTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        primary_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(primary_, 0);
        ASSERT_EQ(::grantpt(primary_), 0);
        ASSERT_EQ(::unlockpt(primary_), 0);
        terminal = ::open(::ptsname(primary_), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
    }
    void TearDown() override {
        ::close(terminal);
        ::close(primary_);
    }

    static bool Echoes(int fd) {
        termios modes{};
        return ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
    }
    static void SetEcho(int fd, bool on) {
        termios modes{};
        ASSERT_EQ(::tcgetattr(fd, &modes), 0);
        modes.c_lflag =
            on ? (modes.c_lflag | ECHO) : (modes.c_lflag & ~static_cast<tcflag_t>(ECHO));
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &modes), 0);
    }

    int terminal = -1;

  private:
    int primary_ = -1;
};

TEST_F(PtyTerminal, GivesTheModesFoundBackOnceOnly) {
    SetEcho(terminal, true);
    platform::process::SavedTerminalModes saved;
    ASSERT_TRUE(saved.Save(terminal));
    EXPECT_EQ(saved.Descriptor(), terminal);
    EXPECT_NE(saved.Modes().c_lflag & ECHO, 0U);

    SetEcho(terminal, false);
    saved.GiveBack(TCSANOW);
    EXPECT_TRUE(Echoes(terminal));

    SetEcho(terminal, false);
    saved.GiveBack(TCSANOW);
    EXPECT_FALSE(Echoes(terminal)) << "what changed after the first give-back stays";
}

TEST_F(PtyTerminal, EveryKeptTerminalIsGivenBackAtOnceWithItsLeavingBytes) {
    const int other = ::open(::ttyname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    SetEcho(terminal, true);
    {
        platform::process::SavedTerminalModes first;
        platform::process::SavedTerminalModes second;
        ASSERT_TRUE(first.Save(terminal));
        ASSERT_TRUE(second.Save(other));
        ASSERT_TRUE(first.SetLeavingBytes(ends[1], "\x1b[?1049l"));
        SetEcho(terminal, false);
        platform::process::GiveBackEveryTerminal();
        EXPECT_TRUE(Echoes(terminal));
        char left[16] = {};
        EXPECT_EQ(::read(ends[0], left, sizeof left), 8);
        EXPECT_STREQ(left, "\x1b[?1049l");

        SetEcho(terminal, false);
        first.GiveBack(TCSANOW);
        second.GiveBack(TCSANOW);
        EXPECT_FALSE(Echoes(terminal)) << "each is given back once only";
    }
    // Modes that went are no longer on the list.
    platform::process::SavedTerminalModes third;
    ASSERT_TRUE(third.Save(terminal));
    platform::process::GiveBackEveryTerminal();
    ::close(other);
    ::close(ends[0]);
    ::close(ends[1]);
}

// A signal that ends the program gives the line's terminal back, not only
// the console's: the board's next program finds the modes it left.
TEST_F(PtyTerminal, ASignalThatEndsTheProgramGivesEveryTerminalBack) {
    for (const int sent : {SIGUSR1, SIGUSR2, SIGXCPU}) {
        SetEcho(terminal, true);
        const auto body = [this, sent] {
            platform::process::CatchEndSignals();
            platform::process::SavedTerminalModes line;
            if (!line.Save(terminal)) {
                std::_Exit(2);
            }
            SetEcho(terminal, false);
            ::raise(sent);
            std::_Exit(0);
        };
        EXPECT_EXIT(body(), testing::KilledBySignal(sent), "") << sent;
        EXPECT_TRUE(Echoes(terminal)) << sent;
    }
}

TEST(SavedTerminalModes, KeepsNothingOfWhatIsNoTerminal) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    platform::process::SavedTerminalModes saved;
    EXPECT_FALSE(saved.Save(ends[0]));
    EXPECT_EQ(saved.Descriptor(), -1);
    saved.GiveBack(TCSANOW);  // nothing kept: nothing done
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
