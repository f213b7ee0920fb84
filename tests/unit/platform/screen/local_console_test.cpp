/*
 * These tests cover how the console's terminal is chosen and opened, and how LocalConsole behaves
 * without one. The headless fixture joins a real TextScreen to a console with a null terminal;
 * FeedKeys stands in for the keyboard, and ReadLine's echo is read back from the screen's cells.
 * The waiting tests use pipes as the watched descriptors and write a byte to raise one.
 */
#include "platform/screen/local_console.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "platform/screen/console_tty.h"
#include "platform/screen/text_screen.h"

namespace platform::screen {
namespace {

using namespace std::chrono_literals;

struct ChoiceCase {
    const char* desireConsole;
    bool stdioIsTerminal;
    bool stdioTaken;
    // A default ConsoleChoice means that there is no console.
    ConsoleChoice expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << "DESIRE_CONSOLE=" << testing::PrintToString(c.desireConsole)
        << (c.stdioIsTerminal ? ", stdio a terminal" : "")
        << (c.stdioTaken ? ", stdio the caller's" : "");
}

class ConsoleChoosing : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ConsoleChoosing, PicksTheSysopsTerminal) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(ChooseConsole(c.desireConsole, c.stdioIsTerminal, c.stdioTaken), c.expected);
}

// A path wins whatever the state of stdio, and "none" turns the console off even when stdio would
// do. With an empty setting, stdio is used only if it is a terminal and not taken.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleChoosing,
    ::testing::Values(ChoiceCase{"", true, false, {ConsoleDevice::kStdio, ""}},
                      ChoiceCase{"", true, true, {}},    // the caller is on stdio
                      ChoiceCase{"", false, false, {}},  // no terminal: headless
                      ChoiceCase{"none", true, false, {}},
                      ChoiceCase{"/dev/pts/7", true, true, {ConsoleDevice::kPath, "/dev/pts/7"}},
                      ChoiceCase{
                          "/dev/pts/7", false, false, {ConsoleDevice::kPath, "/dev/pts/7"}}));

// Three ways to get no console: a device that opens but is no terminal, a path that does not
// exist, and a choice that names no device. Each gives a null pointer, the same value the headless
// fixture passes in.
TEST(ConsoleTty, ANonTerminalIsNoConsole) {
    EXPECT_EQ(ConsoleTty::Open(ConsoleChoice{ConsoleDevice::kPath, "/dev/null"}), nullptr);
    EXPECT_EQ(ConsoleTty::Open(ConsoleChoice{ConsoleDevice::kPath, "/no/such/tty"}), nullptr);
    EXPECT_EQ(ConsoleTty::Open(ConsoleChoice{}), nullptr);
}

class HeadlessConsole : public ::testing::Test {
  protected:
    // Declared before the console, which takes it in its initializer; members are built in this
    // order and destroyed in reverse.
    TextScreen screen{25};
    LocalConsole console{screen, nullptr};
};

TEST_F(HeadlessConsole, FedKeysArriveInOrder) {
    EXPECT_TRUE(console.Headless());
    EXPECT_FALSE(console.KeyWaiting());
    // The explicit length keeps the zero byte, where a plain literal would stop. The pair 0 and 59
    // is F1, and ReadKey gives it in two calls.
    console.FeedKeys(std::string("a\0;", 3));
    ASSERT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadKey(), 'a');
    EXPECT_EQ(console.ReadKey(), 0);
    EXPECT_EQ(console.ReadKey(), 59);
    EXPECT_FALSE(console.KeyWaiting());
    EXPECT_EQ(console.ReadKey(), 27);  // nothing can come without a keyboard
}

TEST_F(HeadlessConsole, ReadLineEchoesAndErases) {
    screen.MoveCursor(1, 5);
    // Backspace removes the B, and the zero byte with 0x48, an Up arrow, is swallowed as a pair.
    // If only the zero were dropped, an H would show up in the line.
    console.FeedKeys(std::string("AB\bC\0\x48x\r", 8));
    EXPECT_EQ(console.ReadLine(), "ACx");
    // MoveCursor counts from 1 with the column first, while At counts from 0 with the row first,
    // so column 1, row 5 is At(4, 0).
    EXPECT_EQ(screen.At(4, 0).character, 'A');
    EXPECT_EQ(screen.At(4, 1).character, 'C');
    EXPECT_EQ(screen.At(4, 2).character, 'x');
    EXPECT_EQ(screen.At(4, 3).character, ' ');
    EXPECT_EQ(screen.CursorRow(), 6);  // Enter moves to the next row
    EXPECT_EQ(screen.CursorColumn(), 1);
}

// The 5 is refused by the limit of 4. The 1 and 2 fill columns 79 and 80 and the 3 and 4 wrap to
// the next row, so the three backspaces have to go back over the row end to leave only the 1.
TEST_F(HeadlessConsole, ReadLineKeepsToItsLengthAndErasesAcrossARowEnd) {
    screen.MoveCursor(79, 1);
    console.FeedKeys("12345\b\b\b\r");
    EXPECT_EQ(console.ReadLine(4), "1");
    EXPECT_EQ(screen.At(0, 78).character, '1');
    EXPECT_EQ(screen.At(0, 79).character, ' ');
    EXPECT_EQ(screen.At(1, 0).character, ' ');
    EXPECT_EQ(screen.At(1, 1).character, ' ');
}

// With no keyboard to wait for, running out of keys has to end the line, or the call would not
// return. What was typed so far is kept, and a further call gives an empty line.
TEST_F(HeadlessConsole, ReadLineWithoutEnterEndsWhenTheKeysRunOut) {
    console.FeedKeys("ab");
    EXPECT_EQ(console.ReadLine(), "ab");
    EXPECT_EQ(console.ReadLine(), "");
}

TEST_F(HeadlessConsole, WaitEndsOnADescriptorOrTheTimeout) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const platform::process::WakeSource watched[] = {
        platform::process::WakeSource::OfDescriptor(pipeEnds[0])};
    auto start = std::chrono::steady_clock::now();
    InputWake wake = console.WaitForInput(50ms, watched);
    // Nothing has been written yet, so the wait has to last its full time.
    EXPECT_TRUE(wake.TimedOut());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    start = std::chrono::steady_clock::now();
    wake = console.WaitForInput(5s, watched);
    // Well under the 5 seconds allowed, which shows that the byte ended the wait and not the
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_EQ(wake.ready.size(), 1u);
    EXPECT_EQ(wake.ready[0], watched[0]);
    EXPECT_FALSE(wake.key);

    console.FeedKeys("k");
    // The byte is still unread in the pipe, so the pipe is left out of this wait and only the key
    // can end it.
    wake = console.WaitForInput(5s, {});
    EXPECT_TRUE(wake.key);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A wait reports every raised source in the order given, also when more are
// raised than it keeps in place (the rest go to the heap), and only those.
TEST_F(HeadlessConsole, WaitReportsEveryRaisedSourceInOrder) {
    // The counts give short and long lists of raised sources, from 2 of 3 up to 13 of 20.
    for (const std::size_t watchedCount : {3U, 12U, 14U, 20U}) {
        std::vector<std::array<int, 2>> pipes(watchedCount);
        std::vector<platform::process::WakeSource> watched;
        for (std::array<int, 2>& ends : pipes) {
            ASSERT_EQ(::pipe(ends.data()), 0);
            watched.push_back(platform::process::WakeSource::OfDescriptor(ends[0]));
        }
        std::vector<platform::process::WakeSource> raised;
        for (std::size_t i = 0; i < watchedCount; ++i) {
            if (i % 3 != 1) {  // every source but each third: 8 of 12, 9 of 14
                ASSERT_EQ(::write(pipes[i][1], "x", 1), 1);
                // Collected by rising index, so this list is already in the order the wait has to
                // report.
                raised.push_back(watched[i]);
            }
        }
        const InputWake wake = console.WaitForInput(5s, watched);
        // Copied into a vector so that the two lists compare element by element, in order.
        EXPECT_EQ(std::vector<platform::process::WakeSource>(wake.ready.begin(), wake.ready.end()),
                  raised)
            << watchedCount << " watched";
        // Both ends are closed in each round, so descriptors do not pile up over the four counts.
        for (const std::array<int, 2>& ends : pipes) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
}

}  // namespace
}  // namespace platform::screen
