/*
 * Checks the FOSSIL serial functions by recording the INT 14h register blocks they hand to a
 * service and by scripting what the service answers. FossilFixture provides a driver that is
 * present, a carrier the test can switch and a queue of waiting bytes; the port interface and
 * block write suites build on it. Other tests run the virtual FOSSIL over a pseudo terminal or a
 * socket pair, or expect the process to exit when no driver answers. A driver object keeps its
 * register block between calls, so the order of calls is often the very thing under test.
 */
#include "kit/comm/fossil_driver.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "kit/comm/line.h"
#include "platform/process/clock.h"
#include "platform/serial/virtual_fossil.h"
#include "tests/support/descriptors.h"
#include "tests/support/fake_clock.h"
#include "tests/unit/comm/recording_int14.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::serial::HighByte;
using platform::serial::LowByte;

// A FOSSIL driver that answers: present, carrier as told, bytes waiting.
class FossilFixture : public testing::Test {
  protected:
    void SetUp() override {
        // The function number comes in AH and the answer goes back through the same block. Carrier
        // and queue are read at call time, so a test can change them after the setup. Functions
        // without a case leave the registers as they came.
        fossil.answer = [this](platform::serial::Registers& r) {
            switch (HighByte(r.ax)) {
                case 0x04:
                    // Without this value in AX the start ends the process, so every test that
                    // calls it on this fixture depends on this case.
                    r.ax = platform::serial::fossil::kSignature;
                    break;
                case 0x03:
                    // Bit 7 of the low byte is the carrier: 0x6088 with it, 0x6008 without.
                    r.ax = platform::serial::Word(0x60, carrier() ? 0x88 : 0x08);
                    break;
                case 0x0C:
                    // A peek that leaves the byte in the queue. 0xFFFF means nothing is waiting,
                    // which keeps a waiting NUL, answered as 0x0000, distinct from an empty queue.
                    r.ax = waiting.empty() ? 0xFFFF : waiting.front();
                    break;
                case 0x02:
                    // The read removes the byte. A test has to queue one first, because front() of
                    // an empty deque is undefined.
                    r.ax = waiting.front();
                    waiting.pop_front();
                    break;
                default:
                    break;
            }
        };
    }

    // Declared before the driver that is constructed from it, since members are built in this
    // order and destroyed in reverse.
    comm_test::RecordingInt14 fossil;
    door_test::FakeClock clock;
    FossilDriver driver{fossil};
    platform::screen::TextScreen screen;
    std::deque<std::uint8_t> waiting;
    std::function<bool()> carrier = [] { return true; };
};

TEST_F(FossilFixture, PortNumberGoesInDxLessOne) {
    for (const int number : {1, 2, 4, 8}) {
        const auto port = static_cast<std::uint8_t>(number);
        fossil.calls.clear();
        FossilStart(driver, port, screen);
        (void)FossilCarrier(driver, port);
        (void)FossilRing(driver, port);
        FossilSendChar(driver, port, 'x');
        // Start, carrier, ring and send make one call each. Clearing the record at the top of the
        // loop keeps the count per port.
        ASSERT_EQ(fossil.calls.size(), 4U);
        for (const auto& call : fossil.calls) {
            EXPECT_EQ(call.dx, port - 1) << "port " << int{port};
        }
    }
}

TEST_F(FossilFixture, EachCallClearsTheBlockAndSetsFunctionAndInputs) {
    FossilStart(driver, 4, screen);
    FossilSetDtr(driver, 4, true);
    FossilSendChar(driver, 4, 0xB3);
    const std::vector<platform::serial::Registers>& calls = fossil.calls;
    ASSERT_EQ(calls.size(), 3U);
    // AH carries the function and AL its input: 04h for the start, 06h with 1 to raise DTR, 01h
    // with the character 0xB3.
    EXPECT_EQ(calls[0].ax, 0x0400);
    EXPECT_EQ(calls[1].ax, 0x0601);
    EXPECT_EQ(calls[2].ax, 0x01B3);
    for (const auto& call : calls) {
        EXPECT_EQ(call.dx, 3);
        // The OR is zero only if each of these registers is zero, so one comparison shows that
        // nothing from an earlier call was carried along.
        EXPECT_EQ(call.bx | call.cx | call.bp | call.si | call.di | call.ds | call.es | call.flags,
                  0);
    }
}

// One row of line settings with the code expected for them. The code is a sum: speed in bits 7 to
// 5, parity in bits 4 and 3, the second stop bit in bit 2, data bits less five in bits 1 and 0.
struct LineCodeCase {
    std::uint32_t speed;
    std::uint8_t dataBits;
    char parity;
    std::uint8_t stopBits;
    std::uint8_t code;
};

void PrintTo(const LineCodeCase& c, std::ostream* os) {
    *os << c.speed << " " << static_cast<int>(c.dataBits) << c.parity
        << static_cast<int>(c.stopBits);
}

class FossilLineCodes : public testing::TestWithParam<LineCodeCase> {};

TEST_P(FossilLineCodes, SumOfTheFourTables) {
    const LineCodeCase& c = GetParam();
    EXPECT_EQ(FossilLineCode(c.speed, c.dataBits, c.parity, c.stopBits), c.code)
        << c.speed << " " << int{c.dataBits} << c.parity << int{c.stopBits};
}

// 300 7E2 is 0x40 + 0x18 + 0x04 + 0x02 = 0x5E. Parity letters count in either case, so 600 8n1 is
// 0x60 + 0x03 = 0x63. In 2400 9X3 just the speed is in its table, which leaves 0xA0.
INSTANTIATE_TEST_SUITE_P(
    Table, FossilLineCodes,
    testing::Values(LineCodeCase{2400, 8, 'N', 1, 0xA3}, LineCodeCase{100, 5, 'N', 1, 0x00},
                    LineCodeCase{150, 6, 'O', 1, 0x29}, LineCodeCase{300, 7, 'E', 2, 0x5E},
                    LineCodeCase{600, 8, 'n', 1, 0x63}, LineCodeCase{1200, 8, 'o', 1, 0x8B},
                    LineCodeCase{2400, 8, 'e', 1, 0xBB}, LineCodeCase{4800, 8, 'E', 1, 0xDB},
                    LineCodeCase{9600, 8, 'N', 2, 0xE7},
                    // Outside the tables: adds nothing (19200 and above ask for 19200).
                    LineCodeCase{19200, 8, 'N', 1, 0x03}, LineCodeCase{115200, 8, 'N', 1, 0x03},
                    LineCodeCase{2400, 9, 'X', 3, 0xA0}, LineCodeCase{2400, 4, 'N', 0, 0xA0}));

TEST_F(FossilFixture, SetLineSendsTheCodeAndSpeedZeroMakesNoCall) {
    FossilSetLine(driver, 1, 2400, 8, 'N', 1);
    // Speed 0 must not reach the driver: its code would be 0x03, the same as for 19200, and would
    // set a real speed.
    FossilSetLine(driver, 1, 0, 8, 'N', 1);
    ASSERT_EQ(fossil.calls.size(), 1U);
    EXPECT_EQ(fossil.calls[0].ax, 0x00A3);
    EXPECT_EQ(fossil.calls[0].dx, 0);
}

TEST_F(FossilFixture, SendLineEndsWithCrLf) {
    // An empty text still produces the line end.
    FossilSendLine(driver, 1, "");
    EXPECT_EQ(fossil.Sent(), (Bytes{0x0D, 0x0A}));
    fossil.calls.clear();
    FossilSendLine(driver, 2, "AB");
    EXPECT_EQ(fossil.Sent(), (Bytes{0x41, 0x42, 0x0D, 0x0A}));
}

TEST_F(FossilFixture, CharReadyAndCarrierReadTheResult) {
    EXPECT_FALSE(FossilCharReady(driver, 1));
    waiting.push_back(0);
    EXPECT_TRUE(FossilCharReady(driver, 1)) << "a waiting NUL is still a character";
    EXPECT_EQ(FossilReadChar(driver, 1), 0);
    EXPECT_TRUE(FossilCarrier(driver, 1));
    carrier = [] { return false; };
    EXPECT_FALSE(FossilCarrier(driver, 1));
}

// The ring test peeks with function 0Ch and compares with a carriage return. Because nothing is
// removed, the same byte can still be read afterwards, and another character at the front does not
// count as a ring.
TEST_F(FossilFixture, RingIsAWaitingCarriageReturnLeftWaiting) {
    EXPECT_FALSE(FossilRing(driver, 1));
    waiting.push_back('x');
    EXPECT_FALSE(FossilRing(driver, 1));
    waiting.front() = '\r';
    EXPECT_TRUE(FossilRing(driver, 1));
    EXPECT_TRUE(FossilCharReady(driver, 1));
    EXPECT_EQ(FossilReadChar(driver, 1), '\r');
    for (const auto& call : fossil.calls) {
        EXPECT_EQ(call.dx, 0);
    }
    EXPECT_EQ(HighByte(fossil.calls[0].ax), 0x0C);
}

TEST_F(FossilFixture, RingTestKeepsWhatThePreviousCallLeftInTheBlock) {
    fossil.answer = [](platform::serial::Registers& r) {
        r.bx = 0x1234;
        r.ax = 0xFFFF;
    };
    // The flush exists here for its answer: it leaves 0x1234 in BX of the driver's block. The ring
    // test then sets AH and DX without clearing, so BX goes out again unchanged.
    FossilFlush(driver, 3);
    (void)FossilRing(driver, 3);
    ASSERT_EQ(fossil.calls.size(), 2U);
    EXPECT_EQ(fossil.calls[1].bx, 0x1234);
    EXPECT_EQ(HighByte(fossil.calls[1].ax), 0x0C);
    EXPECT_EQ(fossil.calls[1].dx, 2);
}

TEST_F(FossilFixture, EachDriverObjectKeepsItsOwnBlock) {
    fossil.answer = [](platform::serial::Registers& r) {
        r.bx = 0x1234;
        r.ax = 0xFF41;
    };
    FossilFlush(driver, 1);
    // Both drivers share one service, so a difference between their ring calls can only come from
    // the block each object holds. The calls are recorded as flush, other's ring, driver's ring.
    FossilDriver other{fossil};
    (void)FossilRing(other, 1);
    (void)FossilRing(driver, 1);
    ASSERT_EQ(fossil.calls.size(), 3U);
    EXPECT_EQ(fossil.calls[1].ax, 0x0C00) << "a fresh block has nothing in AL";
    EXPECT_EQ(fossil.calls[1].bx, 0);
    EXPECT_EQ(fossil.calls[2].ax, 0x0C41) << "AL as the flush left it";
    EXPECT_EQ(fossil.calls[2].bx, 0x1234);
    EXPECT_EQ(FossilRegisters(driver).bx, 0x1234);
}

TEST_F(FossilFixture, HangupWhenTheCarrierDropsWithTheDtrPulseSendsNothing) {
    // The carrier follows this flag, which is set when DTR is lowered. The hangup then needs three
    // calls: DTR down, DTR up, and one status call that finds the carrier gone.
    bool dtrDropped = false;
    carrier = [&] { return !dtrDropped; };
    // A copy of the fixture's answer, captured by value below. Calling through fossil.answer
    // instead would enter the new function again without end.
    auto answer = fossil.answer;
    fossil.answer = [&, answer](platform::serial::Registers& r) {
        if (HighByte(r.ax) == 0x06 && LowByte(r.ax) == 0) {
            dtrDropped = true;
        }
        answer(r);
    };
    FossilHangup(driver, 1, clock);
    EXPECT_EQ(fossil.Functions(), (Bytes{0x06, 0x06, 0x03}));
    EXPECT_EQ(LowByte(fossil.calls[0].ax), 0);
    EXPECT_EQ(LowByte(fossil.calls[1].ax), 1);
    EXPECT_TRUE(fossil.Sent().empty());
    EXPECT_EQ(clock.delayed(), std::chrono::milliseconds(600));
}

TEST_F(FossilFixture, HangupTriesThreeTimesWhileTheCarrierStays) {
    FossilHangup(driver, 2, clock);
    const std::string attempt = "+++ATH0\r\n";
    const Bytes sent = fossil.Sent();
    EXPECT_EQ(std::string(sent.begin(), sent.end()), attempt + attempt + attempt);
    // The DTR pulse takes 600 ms and each attempt 6000 ms, so 600 + 3 * 6000 = 18600. The clock is
    // a fake, so the test does not wait for that time.
    EXPECT_EQ(clock.delayed(), std::chrono::milliseconds(18600));
}

TEST_F(FossilFixture, HangupStopsOnceTheModemDropsTheCarrier) {
    int statusCalls = 0;
    // The carrier is checked before each attempt: the first and second checks still see it and
    // each leads to an attempt, the third returns false and ends the loop.
    carrier = [&] { return ++statusCalls < 3; };  // gone after the second attempt
    FossilHangup(driver, 1, clock);
    const Bytes sent = fossil.Sent();
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "+++ATH0\r\n+++ATH0\r\n");
    EXPECT_EQ(clock.delayed(), std::chrono::milliseconds(600 + 2 * 6000));
}

TEST(FossilStart, WithoutADriverEndsWithFourLinesAndCodeOne) {
    // The rule is 76 line characters wide, as is the credit line: the pattern spells out 33
    // characters of that line and accepts whatever fills the other 43.
    std::string rule;
    for (int i = 0; i < 76; ++i) {
        rule += "\u2500";
    }
    // The credit line is 76 characters, blanks included.
    const std::string lines = "dESiRE Bulletin Board System v1\\.0[^\n]{43}\n" + rule +
                              "\n\u25a0 BBS closed with errors\\.\n"
                              "\u25a0 Fossil driver is not loaded\\.\n$";
    // The statement runs in a child process, since the start is expected to exit. The environment
    // change stays in that child, and the pattern is matched against what it wrote to standard
    // error.
    EXPECT_EXIT(
        [] {
            ::setenv("DESIRE_CONSOLE", "none", 1);
            comm_test::RecordingInt14 nobody;  // AX comes back as it went in
            FossilDriver driver{nobody};
            platform::screen::TextScreen screen;
            FossilStart(driver, 1, screen);
        }(),
        testing::ExitedWithCode(1), lines);
}

TEST(FossilStart, TheVirtualDriverAnswersWhenTheTransportOpens) {
    const door_test::PseudoTerminal terminal;
    // Checked before the device name is used, as a terminal that failed to open has no device for
    // the driver to find.
    ASSERT_TRUE(terminal.ok());
    ::setenv("DESIRE_COM7", terminal.DeviceName().c_str(), 1);
    // Built without a service, the driver talks to the virtual FOSSIL. The transport for port 7 is
    // named by DESIRE_COM7, which therefore has to be set before the start.
    FossilDriver driver;
    platform::screen::TextScreen screen;
    FossilStart(driver, 7, screen);
    EXPECT_EQ(FossilRegisters(driver).ax, platform::serial::fossil::kSignature);
    ::unsetenv("DESIRE_COM7");
}

TEST(FossilStart, TheVirtualDriverIsMissingWhenTheTransportDoesNotOpen) {
    // A transport that cannot be opened counts as no driver, so the exit code is 1 as before. The
    // output also has to name the variable, its value and the system's reason.
    EXPECT_EXIT(
        [] {
            ::setenv("DESIRE_CONSOLE", "none", 1);
            ::setenv("DESIRE_COM6", "/nonexistent/serial", 1);
            FossilDriver driver;
            platform::screen::TextScreen screen;
            FossilStart(driver, 6, screen);
        }(),
        testing::ExitedWithCode(1),
        "Fossil driver is not loaded.*DESIRE_COM6=/nonexistent/serial: No such file or directory");
}

// Drives the same functions through a Line and its session's configuration instead of calling them
// directly. Port driver 1 selects the FOSSIL, and the settings 2400 8N1 on port 4 give the code
// 0xA3 and DX 3 that the tests expect.
class FossilPortInterface : public FossilFixture {
  protected:
    void SetUp() override {
        // The base setup installs the answers, including the signature that PortOpen needs to get
        // past the start.
        FossilFixture::SetUp();
        session.config.portDriver = 1;
        session.config.portNumber = 4;
        session.config.baudRate = 2400;
        session.config.dataBits = 8;
        session.config.parity = 'N';
        session.config.stopBits = 1;
        session.clock = &clock;
        // Has to come before the first port operation, so that the calls go to the recorder.
        line.UseFossilService(fossil);
    }
    Session session;
    Line line{session};
};

TEST_F(FossilPortInterface, OpenStartsThenSetsTheLineAndCloseDoesNothing) {
    PortOpen(line);
    PortClose(line);
    ASSERT_EQ(fossil.calls.size(), 2U);
    EXPECT_EQ(fossil.calls[0].ax, 0x0400);
    EXPECT_EQ(fossil.calls[1].ax, 0x00A3);
    EXPECT_EQ(fossil.calls[1].dx, 3);
}

TEST_F(FossilPortInterface, OperationsMapOntoTheirFunctions) {
    // The queue needs one byte for the read. The ready and ring checks before it only peek, so the
    // byte is still there when function 02h takes it.
    waiting.push_back('\r');
    PortSendText(line, "A");
    (void)PortCharReady(line);
    (void)PortRing(line);
    (void)PortReadChar(line);
    (void)PortCarrier(line);
    PortFlush(line);
    EXPECT_EQ(fossil.Functions(), (Bytes{0x01, 0x0C, 0x0C, 0x02, 0x03, 0x08}));
}

TEST_F(FossilPortInterface, EachLineKeepsOneBlockAcrossItsOperations) {
    fossil.answer = [](platform::serial::Registers& r) {
        r.bx = 0x1234;
        r.ax = 0xFF41;
    };
    PortFlush(line);
    (void)PortRing(line);
    // A second Line on the same session and service: the cleared block it starts with shows that
    // the block belongs to the line, not to either of those.
    Line another{session};
    another.UseFossilService(fossil);
    (void)PortRing(another);
    ASSERT_EQ(fossil.calls.size(), 3U);
    EXPECT_EQ(fossil.calls[1].ax, 0x0C41);
    EXPECT_EQ(fossil.calls[1].bx, 0x1234);
    EXPECT_EQ(fossil.calls[2].ax, 0x0C00) << "another line starts from a cleared block";
    EXPECT_EQ(fossil.calls[2].bx, 0);
}

}  // namespace

namespace {

// A modem that keeps the carrier through the DTR pulse, on the virtual
// FOSSIL's COM1: the pulse never reaches the line (whose own DTR drop lets a
// socket go), the status always shows the carrier.
class ModemOnTheLine final : public platform::serial::Int14Service {
  public:
    explicit ModemOnTheLine(platform::serial::Int14Service& line) : line_(line) {}
    void Call(platform::serial::Registers& registers) override {
        // Taken before the call is forwarded, because the service writes its answer over AX.
        const std::uint8_t function = HighByte(registers.ax);
        if (function == 0x06) {
            return;
        }
        line_.Call(registers);
        // The carrier bit is added to the line's own answer, so the other status bits still come
        // from the virtual FOSSIL. With the carrier always shown, the hangup goes through all its
        // attempts.
        if (function == 0x03) {
            registers.ax |= 0x0080;
        }
    }

  private:
    platform::serial::Int14Service& line_;
};

// The system's clock, noting at each delay what the caller's side had
// received by the time the delay began.
class LineWatchingClock final : public platform::process::Clock {
  public:
    explicit LineWatchingClock(int far) : far_(far) {}
    platform::process::LocalTime Now() override { return {}; }
    void Delay(std::chrono::milliseconds) override {
        // Comes before the read because held bytes are expected to go out as a delay begins;
        // reading first would miss them. The length is zero so that the test doesn't spend the
        // real waiting time.
        platform::process::SystemClock().Delay(std::chrono::milliseconds(0));
        std::string got;
        char chunk[256];
        ssize_t n = 0;
        // MSG_DONTWAIT makes recv return -1 once the socket is empty, which ends the loop instead
        // of blocking it.
        while ((n = ::recv(far_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
            got.append(chunk, static_cast<std::size_t>(n));
        }
        // An empty string is noted too, so there is exactly one entry for each delay.
        seen.push_back(got);
    }
    std::vector<std::string> seen;

  private:
    int far_;
};

}  // namespace

// "+++" needs its guard time on both sides: the delay after it must find it
// sent already, not held in the driver's buffer until ATH0 joins it.
TEST(FossilHangupOnALine, EachDelaySendsWhatIsHeldBeforeItWaits) {
    // The first end goes to the virtual FOSSIL by its descriptor number in DESIRE_COM1, the second
    // is the caller's side, which the clock reads. The test itself closes only the second.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::setenv("DESIRE_COM1", ("fd:" + std::to_string(ends[0])).c_str(), 1);
    {
        // Line, modem and driver are each built on the one before, so this order also makes sure
        // that none outlives what it refers to.
        platform::serial::VirtualFossil line;
        ModemOnTheLine modem(line);
        FossilDriver driver{modem};
        platform::screen::TextScreen screen;
        FossilStart(driver, 1, screen);
        LineWatchingClock clock(ends[1]);
        FossilHangup(driver, 1, clock);
        // One delay for the DTR pulse with nothing sent, then two for each of three attempts: 1 +
        // 3 * 2 = 7. A "+++" still held during its own delay would show up joined to ATH0 in the
        // next entry.
        const std::vector<std::string> expected = {"",         "+++", "ATH0\r\n", "+++",
                                                   "ATH0\r\n", "+++", "ATH0\r\n"};
        EXPECT_EQ(clock.seen, expected);
    }
    ::unsetenv("DESIRE_COM1");
    ::close(ends[1]);
}

namespace {

// How a driver answers the start (the highest function it offers in BL) and
// how many bytes of each block write it takes.
struct BlockWriteCase {
    const char* name;
    std::uint8_t topFunction;
    std::size_t takesAtMost;  // per call of 19h; 0: its buffer is full
    Bytes functions;          // the calls of one FossilSendLine("abcde"), after the start
};

void PrintTo(const BlockWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class FossilBlockWrite : public FossilFixture,
                         public testing::WithParamInterface<BlockWriteCase> {};

TEST_P(FossilBlockWrite, EveryByteGoesOnceInOrder) {
    const BlockWriteCase& c = GetParam();
    // Kept for the whole test body, since the new answer refers to it by reference and passes each
    // call on to it first.
    const auto answer = fossil.answer;
    fossil.answer = [&](platform::serial::Registers& r) {
        answer(r);
        // Only the reply to the start carries the signature, so BX is filled in for that call
        // alone. The highest function goes in the low byte.
        if (r.ax == platform::serial::fossil::kSignature) {
            r.bx = platform::serial::Word(5, c.topFunction);
        }
    };
    fossil.blockAnswer = [&](std::span<const std::uint8_t> bytes) {
        return std::min(bytes.size(), c.takesAtMost);
    };
    FossilStart(driver, 1, screen);
    // Drops the start, so that the expected list covers the one FossilSendLine call.
    fossil.calls.clear();
    FossilSendLine(driver, 1, "abcde");
    EXPECT_EQ(fossil.Functions(), c.functions);
    const Bytes taken = fossil.Taken();
    EXPECT_EQ(std::string(taken.begin(), taken.end()), "abcde\r\n");
    for (const auto& call : fossil.calls) {
        EXPECT_EQ(call.dx, 0);
        // CX is left out of the zero check because it holds the count. That count must be above
        // zero: once all is taken, no empty block may be offered.
        if (HighByte(call.ax) == 0x19) {
            EXPECT_EQ(LowByte(call.ax) | call.bx | call.bp | call.si | call.di | call.ds | call.es,
                      0)
                << "a cleared block with the count in CX";
            EXPECT_GT(call.cx, 0);
        }
    }
}

// With at most 2 bytes taken, "abcde" goes as 2, 2 and 1 and the line end as 2, four calls of 19h.
// With 0 taken, each of the seven bytes costs a refused block and a single send with 01h, fourteen
// calls. A highest function of 0x18 is below 19h, so the block write is not tried at all.
INSTANTIATE_TEST_SUITE_P(
    Drivers, FossilBlockWrite,
    testing::Values(
        BlockWriteCase{"WithoutFunction19hEachByteIsACall", 0x18, 99,
                       Bytes{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}},
        BlockWriteCase{"TheTextAndTheLineEndAreABlockEach", 0x1B, 99, Bytes{0x19, 0x19}},
        BlockWriteCase{"WhatTheDriverLeavesIsOfferedAgain", 0x1B, 2, Bytes{0x19, 0x19, 0x19, 0x19}},
        BlockWriteCase{"AFullBufferTakesOneByteWithWait", 0x1B, 0,
                       Bytes{0x19, 0x01, 0x19, 0x01, 0x19, 0x01, 0x19, 0x01, 0x19, 0x01, 0x19, 0x01,
                             0x19, 0x01}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
