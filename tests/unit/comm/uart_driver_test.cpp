/*
 * Pins down the UART driver's port traffic, receive ring and waits without hardware. The driver
 * keeps its state in one shared Uart(), so the fixture resets it around its tests. A test sets the
 * registers as a chip would show them, opens COM1, then pushes bytes through UartReceiveInterrupt
 * or sends some, and compares the recorded events, the bytes written and the delays asked of the
 * clock. The last test does without the fixture and runs the interrupt handler on a second thread.
 */
#include "kit/comm/uart_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/comm/line.h"
#include "tests/support/fake_clock.h"
#include "tests/unit/comm/recording_bus.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;

namespace {

using Events = std::vector<std::string>;

// Offsets from the base pick the chip's registers: +1 is interrupt enable, +2 FIFO control when
// written and interrupt identification when read, +3 line control. While bit 80h of line control,
// the divisor latch, is set, +0 and +1 take the divisor instead.
constexpr std::uint16_t kCom1 = 0x3F8;
constexpr std::uint16_t kLineStatus = kCom1 + 5;
constexpr std::uint16_t kModemStatus = kCom1 + 6;
constexpr std::uint16_t kModemControl = kCom1 + 4;

void SomeOtherHandler() {}

class UartFixture : public testing::Test {
  protected:
    void SetUp() override {
        UartReset();
        bus.registers[kCom1 + 3] = 0x1F;  // line control as the chip was left
        bus.registers[kCom1 + 1] = 0x00;
        bus.registers[kModemControl] = 0x01;
        // 60h says that both the holding and the shift register are empty, so a send finds the
        // transmitter free unless a test changes this.
        bus.registers[kLineStatus] = 0x60;
        bus.registers[kModemStatus] = 0xB0;  // CTS, DSR, carrier
        // Port 21h is the interrupt controller's mask, where a set bit blocks its IRQ. B8h is 1011
        // 1000, so IRQ 4 starts blocked and the open has to clear bit 4. Vector 0Ch belongs to IRQ
        // 4, 8 + 4.
        bus.registers[0x21] = 0xB8;
        bus.vectors[0x0C] = &SomeOtherHandler;
        session.clock = &clock;
    }
    void TearDown() override {
        // Closing writes to the ports, so it has to happen while the bus member is still alive.
        UartClose();
        UartReset();
    }

    void OpenCom1() {
        UartOpen(1, 2400, 0, 0, 0, 8, 'N', 1);
        // Drops the open's own traffic. Otherwise the divisor byte 30h, written to 3F8, would
        // count as a sent byte in Written(kCom1).
        bus.events.clear();
        bus.writes.clear();
    }

    // Runs the receive interrupt once for each byte, as the chip would.
    void Receive(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) {
            bus.received[kCom1].push_back(byte);
            UartReceiveInterrupt();
        }
    }

    comm_test::RecordingBus bus;
    door_test::FakeClock clock;
    Session session;
    Line line{session};
};

TEST_F(UartFixture, OpenProgramsCom1At2400EightNoneOne) {
    UartOpen(1, 2400, 0, 0, 0, 8, 'N', 1);
    // The order matters: the handler is in place before IRQ 4 is unmasked (B8h to A8h) and the
    // chip's receive interrupt enabled, and those two steps run between cli and sti. Then 83h
    // opens the latch, 115200 / 2400 = 48 goes out as 30h and 0, and 21h reaches FIFO control
    // before 3 closes the latch again.
    const Events expected = {
        "in 3FB 1F",  "out 3FB 3", "getvec C",   "setvec C",  "cli",       "in 3FB 3",
        "out 3FB 3",  "in 3FD 60", "in 3F8 0",   "in 21 B8",  "out 21 A8", "in 3F9 0",
        "out 3F9 1",  "in 3FC 1",  "out 3FC 9",  "sti",       "in 3FB 3",  "out 3FB 83",
        "out 3F8 30", "out 3F9 0", "out 3FA 21", "in 3FB 83", "out 3FB 3", "in 3FA 21",
    };
    EXPECT_EQ(bus.events, expected);
    EXPECT_TRUE(Uart().open);
    EXPECT_EQ(Uart().savedLcr, 0x1F);
    EXPECT_EQ(Uart().savedMask, 0xB8);
    EXPECT_EQ(Uart().savedIer, 0x00);
    EXPECT_EQ(Uart().savedVector, &SomeOtherHandler);
    EXPECT_EQ(bus.vectors[0x0C], &UartReceiveInterrupt);
}

TEST_F(UartFixture, ConfiguredIrqBaseAndVectorReplaceTheTable) {
    session.config.portDriver = 2;
    session.config.portNumber = 1;
    session.config.baudRate = 19200;
    session.config.dataBits = 8;
    session.config.parity = 'N';
    session.config.stopBits = 1;
    session.config.uartIrq = 5;
    // The dollar sign marks hexadecimal; the vector without one is read as decimal 13, not 13h.
    session.config.uartBase = "$2E8";
    session.config.uartVector = "13";
    PortOpen(line);
    EXPECT_EQ(Uart().base, 0x2E8);
    EXPECT_EQ(Uart().irq, 5);
    EXPECT_EQ(Uart().vector, 13);
    EXPECT_EQ(bus.vectors[13], &UartReceiveInterrupt);
    // IRQ 5 is bit 5, so the mask goes from B8h to 98h. Below, 115200 / 19200 = 6 is the one byte
    // the base gets.
    EXPECT_EQ(bus.registers[0x21], 0xB8 & ~0x20);
    EXPECT_EQ(bus.Written(0x2E8), (std::vector<std::uint8_t>{6}));
    EXPECT_TRUE(bus.Written(kCom1 + 3).empty()) << "the table's COM1 is not touched";
}

struct LineControlCase {
    std::uint8_t dataBits;
    char parity;
    std::uint8_t stopBits;
    std::uint8_t value;
};

TEST(UartLineControl, FromDataBitsParityAndStopBits) {
    // The value is a sum of bits: 3 for 8 data bits or 2 for 7, 4 for two stop bits, 8 for parity,
    // 10h for even. So 7, E, 1 is 2 + 8 + 10h = 1Ah, and 7, O, 2 is 2 + 4 + 8 = 0Eh. In the last
    // row, 3 stop bits count as one.
    const LineControlCase cases[] = {
        {8, 'N', 1, 0x03},
        {7, 'E', 1, 0x1A},
        {7, 'O', 2, 0x0E},
        {8, 'E', 2, 0x1F},
        {8, 'e', 1, 0x03},  // lower case: no parity here (the FOSSIL driver
                            // reads it as even)
        {8, 'o', 1, 0x03},
        {6, 'N', 1, 0x03},  // 6 data bits program 8
        {5, 'N', 1, 0x03},
        {7, 'N', 3, 0x02},
    };
    for (const LineControlCase& c : cases) {
        EXPECT_EQ(UartLineControl(c.dataBits, c.parity, c.stopBits), c.value)
            << int{c.dataBits} << c.parity << int{c.stopBits};
    }
}

TEST(UartDivisor, ClockOverSpeedAtLeastOne) {
    // 115200 / speed in whole numbers, kept within 1 and FFFFh: 230400 would give 0 and is raised
    // to 1, speed 1 would give 115200 and is cut to FFFFh.
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        {300, 384}, {1200, 96},  {2400, 48},  {9600, 12}, {19200, 6},  {38400, 3},
        {57600, 2}, {115200, 1}, {230400, 1}, {50, 2304}, {1, 0xFFFF},
    };
    for (const auto& [speed, divisor] : cases) {
        EXPECT_EQ(UartDivisor(speed), divisor) << speed;
    }
}

TEST_F(UartFixture, SpeedsAboveSixteenBitsAreProgrammedAsConfigured) {
    // Cut to 16 bits, 115200 would become 49664 and give divisor 2; the 1 shows that the speed
    // arrives whole. At 3F9 the first write, 1, enables the receive interrupt and the second, 0,
    // is the divisor's high byte.
    UartOpen(1, 115200, 0, 0, 0, 8, 'N', 1);
    EXPECT_EQ(bus.Written(kCom1), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(bus.Written(kCom1 + 1), (std::vector<std::uint8_t>{0x01, 0x00}));
}

TEST_F(UartFixture, CloseRestoresRegistersMaskAndVector) {
    // Not 0, so the close can be seen to put back what the open found rather than a plain zero.
    bus.registers[kCom1 + 1] = 0x05;
    UartOpen(1, 2400, 0, 0, 0, 8, 'N', 1);
    bus.events.clear();
    UartClose();
    // Chip and mask go back with interrupts off. The vector comes last, when IRQ 4 is blocked
    // again and cannot arrive while the handlers change places.
    const Events expected = {"cli", "out 3F9 5", "out 3FB 1F", "out 21 B8", "sti", "setvec C"};
    EXPECT_EQ(bus.events, expected);
    EXPECT_EQ(bus.vectors[0x0C], &SomeOtherHandler);
    EXPECT_FALSE(Uart().open);
    bus.events.clear();
    UartClose();
    EXPECT_TRUE(bus.events.empty()) << "closing a closed port does nothing";
}

TEST_F(UartFixture, SecondOpenClosesTheFirst) {
    OpenCom1();
    UartOpen(2, 2400, 0, 0, 0, 8, 'N', 1);
    // The first six events are COM1's close, in the order the test above lists; 3F9 gets the 0
    // that SetUp left. COM2 then has IRQ 3, so its vector is 8 + 3 = 0Bh.
    ASSERT_GE(bus.events.size(), 6U);
    EXPECT_EQ(bus.events[0], "cli");
    EXPECT_EQ(bus.events[1], "out 3F9 0");
    EXPECT_EQ(bus.events[5], "setvec C");
    EXPECT_EQ(Uart().base, 0x2F8);
    EXPECT_EQ(Uart().vector, 0x0B);
}

TEST_F(UartFixture, FullRingAcrossTheWrapKeepsOrderAndLosesNothing) {
    OpenCom1();
    // Move both ends on, so that 8192 bytes run across place 8192 back to 0.
    Receive(std::vector<std::uint8_t>(500, 'a'));
    while (UartCharReady()) {
        (void)UartReadChar();
    }
    std::vector<std::uint8_t> sent;
    // One byte more than the ring takes. The values run from 32 to 231 and so miss 17 and 19,
    // which the handler would swallow.
    for (int i = 0; i < kUartRingLimit + 1; ++i) {
        sent.push_back(static_cast<std::uint8_t>(32 + i % 200));  // no XON or XOFF
    }
    Receive(sent);
    EXPECT_EQ(Uart().count.load(), kUartRingLimit);
    ASSERT_EQ(bus.received[kCom1].size(), 1U) << "the byte beyond the ring stays in the chip";
    std::vector<std::uint8_t> read;
    while (UartCharReady()) {
        read.push_back(UartReadChar());
    }
    UartReceiveInterrupt();  // the chip asks again once there is room
    while (UartCharReady()) {
        read.push_back(UartReadChar());
    }
    EXPECT_EQ(read, sent);
    // 500 runs moved the ends, one came with each sent byte, and one more fetched the byte left
    // over. The run that found the ring full needs its EOI too, or the controller would hold back
    // the interrupts after it.
    EXPECT_EQ(bus.Written(0x20).size(), 500U + sent.size() + 1) << "every interrupt ends with EOI";
}

TEST_F(UartFixture, XonAndXoffNeverEnterTheRing) {
    OpenCom1();
    // 17 is XON and 19 is XOFF. The list ends with the hold released, so the single 19 further
    // down starts from a clear flag.
    Receive({'a', 19, 'b', 17, 19, 17, 'c'});
    std::string read;
    while (UartCharReady()) {
        read.push_back(static_cast<char>(UartReadChar()));
    }
    EXPECT_EQ(read, "abc");
    Receive({19});
    EXPECT_TRUE(Uart().xoffReceived);
    Receive({'d'});
    EXPECT_FALSE(Uart().xoffReceived) << "any other byte releases the XOFF";
}

// A clock that lets the line act while the driver waits.
class ActingClock final : public platform::process::Clock {
  public:
    ActingClock() = default;
    ActingClock(const ActingClock&) = delete;
    ActingClock& operator=(const ActingClock&) = delete;
    // Time never advances here, so a wait shows only in the delays the driver asks for.
    platform::process::LocalTime Now() override { return {}; }
    void Delay(std::chrono::milliseconds duration) override {
        // The total grows before act runs, so act sees the time with this delay included. Nothing
        // sleeps, and the driver's next look at the chip finds what act changed.
        waited += duration;
        if (act) {
            act(waited);
        }
    }
    std::chrono::milliseconds waited{0};
    std::function<void(std::chrono::milliseconds)> act;
};

class UartXoffWait : public UartFixture {};

TEST_F(UartXoffWait, SendWaitsForXonAnotherByteOrCarrierLoss) {
    // 10h keeps CTS up but lacks the carrier bit, 80h.
    const std::vector<std::pair<const char*, std::function<void()>>> releases = {
        {"XON", [this] { Receive({17}); }},
        {"other byte", [this] { Receive({'z'}); }},
        {"carrier loss", [this] { bus.registers[kModemStatus] = 0x10; }},
    };
    for (const auto& entry : releases) {
        const char* name = entry.first;
        const std::function<void()>& release = entry.second;
        OpenCom1();
        Receive({19});
        ActingClock acting;
        acting.act = [&](std::chrono::milliseconds waited) {
            EXPECT_TRUE(bus.Written(kCom1).empty()) << name << ": sent while held";
            // Fires at exactly 25 ms, so the driver's delays must add up to that figure at some
            // step. The same total after the send shows that no further delay follows the release.
            if (waited == std::chrono::milliseconds(25)) {
                release();
            }
        };
        UartSendChar('Q', acting);
        EXPECT_EQ(acting.waited, std::chrono::milliseconds(25)) << name;
        EXPECT_EQ(bus.Written(kCom1), (std::vector<std::uint8_t>{'Q'})) << name;
        // The z went into the ring and the carrier case got no XON, so both are cleared by hand
        // before the next round.
        UartPurge();
        Uart().xoffReceived = false;
        bus.registers[kModemStatus] = 0xB0;
    }
}

TEST_F(UartXoffWait, AnXoffNeverReleasedHoldsOneBoundAndThenFreesTheLine) {
    OpenCom1();
    Receive({19});
    ActingClock acting;
    // With no XON coming, the first send waits 60 seconds and then goes out anyway. That ends this
    // hold, so B and C add nothing, while the new 19 before D starts another 60.
    UartSendChar('A', acting);
    EXPECT_EQ(acting.waited, std::chrono::seconds(60)) << "the bound of one hold";
    UartSendChar('B', acting);
    UartSendChar('C', acting);
    EXPECT_EQ(acting.waited, std::chrono::seconds(60)) << "the rest goes out without waiting";
    EXPECT_EQ(bus.Written(kCom1), (std::vector<std::uint8_t>{'A', 'B', 'C'}));
    Receive({19});
    UartSendChar('D', acting);
    EXPECT_EQ(acting.waited, std::chrono::seconds(120)) << "a new XOFF holds again";
}

TEST_F(UartFixture, SendWritesControlWaitsAndByteWithInterruptsOff) {
    OpenCom1();
    // Leaves the waits' status reads out of the list. 0Bh is DTR 1, RTS 2 and OUT2 8.
    bus.recordIn = false;
    UartSendChar('A', clock);
    const Events expected = {"out 3FC B", "cli", "out 3F8 41", "sti"};
    EXPECT_EQ(bus.events, expected);
    EXPECT_EQ(clock.delayed(), std::chrono::milliseconds(0));
}

// A 16550A shows its FIFOs on once they are asked for, a 16750 also their
// 64-byte depth when asked with the divisor latch set; a 16450 has none.
struct FifoCase {
    const char* chip;
    // What the chip's interrupt identification shows after a FIFO control write.
    std::uint8_t (*answer)(std::uint8_t fifoControl, bool latch);
    // The depth the driver must settle on, and a length above it, so that the last block is a
    // short one: 20 splits into 16 + 4, and 70 into 64 + 6.
    std::size_t depth;
    std::size_t bytes;
    Events expected;  // without the reads of the waits
};

TEST_F(UartFixture, SendBytesGoesAFifoAtATimeOnlyWhereTheChipHasOne) {
    // C0h in the answer means that the FIFOs are on, 20h beside it that they are 64 deep. The
    // 16750 shows E1h only when 20h was asked for with the latch open, so an open that wrote 21h
    // after closing the latch would find a depth of 16.
    const std::vector<FifoCase> cases = {
        {"16550A",
         [](std::uint8_t fifoControl, bool) -> std::uint8_t {
             return (fifoControl & 1) != 0 ? 0xC1 : 0x01;
         },
         16,
         20,
         {"out 3FC B", "cli", "out 3F8 16 bytes", "sti", "cli", "out 3F8 4 bytes", "sti"}},
        {"16750",
         [](std::uint8_t fifoControl, bool latch) -> std::uint8_t {
             return (fifoControl & 1) == 0               ? 0x01
                    : latch && (fifoControl & 0x20) != 0 ? 0xE1
                                                         : 0xC1;
         },
         64,
         70,
         {"out 3FC B", "cli", "out 3F8 64 bytes", "sti", "cli", "out 3F8 6 bytes", "sti"}},
        {"16450", [](std::uint8_t, bool) -> std::uint8_t { return 0x01; }, 1, 20, {}},
    };
    for (const FifoCase& c : cases) {
        SCOPED_TRACE(c.chip);
        // One bus slot serves both uses of this port. The hook runs after the written control
        // value was stored and replaces it with the identification the chip would show, taking the
        // latch state from bit 80h of line control.
        bus.onOut = [&](std::uint16_t port, std::uint8_t value) {
            if (port == kCom1 + 2) {
                bus.registers[port] = c.answer(value, (bus.registers[kCom1 + 3] & 0x80) != 0);
            }
        };
        // The open asks the chip about its FIFOs, so the hook has to be set before it.
        OpenCom1();
        EXPECT_EQ(Uart().fifos, c.depth > 1);
        EXPECT_EQ(Uart().fifoDepth, c.depth);
        bus.recordIn = false;
        std::vector<std::uint8_t> bytes(c.bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>('!' + i);
        }
        UartSendBytes(bytes, clock);
        EXPECT_EQ(bus.Written(kCom1), bytes) << "every byte, in order";
        if (c.depth > 1) {
            EXPECT_EQ(bus.events, c.expected);
        } else {
            // Without a FIFO, each of the 20 bytes goes out between a cli and sti of its own.
            EXPECT_EQ(std::count(bus.events.begin(), bus.events.end(), "cli"), 20);
        }
        UartClose();
        EXPECT_FALSE(Uart().fifos);
        EXPECT_EQ(Uart().fifoDepth, 1U);
        // The hook refers to c, which is gone by the time TearDown runs.
        bus.onOut = nullptr;
        bus.recordIn = true;
    }
}

// A run of three 64-byte FIFOs on a 16750 whose caller sends XOFF, or whose
// modem drops CTS, while the first goes out: the rest waits, whole and in
// order, until XON, CTS again or the carrier's loss, and nothing of it goes
// out while held.
struct HoldCase {
    const char* name;
    std::function<void()> hold;
    std::function<void()> release;
};

TEST_F(UartXoffWait, AHoldDuringARunStopsTheNextFifoUntilReleased) {
    // A0h is B0h without CTS; 10h and 20h both lack the carrier bit. In the last case CTS stays
    // low to the end, so only the carrier's loss can free the send.
    const std::vector<HoldCase> cases = {
        {"XOFF, then XON", [this] { Receive({19}); }, [this] { Receive({17}); }},
        {"XOFF, then carrier loss", [this] { Receive({19}); },
         [this] { bus.registers[kModemStatus] = 0x10; }},
        {"CTS low, then high", [this] { bus.registers[kModemStatus] = 0xA0; },
         [this] { bus.registers[kModemStatus] = 0xB0; }},
        {"CTS low, then carrier loss", [this] { bus.registers[kModemStatus] = 0xA0; },
         [this] { bus.registers[kModemStatus] = 0x20; }},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        bus.onOut = [&](std::uint16_t port, std::uint8_t value) {
            if (port == kCom1 + 2) {
                bus.registers[port] = (bus.registers[kCom1 + 3] & 0x80) != 0 && value == 0x21
                                          ? 0xE1
                                          : bus.registers[port];
            }
        };
        OpenCom1();
        ASSERT_EQ(Uart().fifoDepth, 64U);
        bool held = false;
        // Runs inside the driver's block write, once the first 64 bytes are recorded. Without
        // held, the second block could start a new hold, which act would not end, as the 25 ms are
        // past.
        bus.onOutBlock = [&](std::uint16_t, std::size_t) {
            if (!held) {
                held = true;
                c.hold();
            }
        };
        ActingClock acting;
        acting.act = [&](std::chrono::milliseconds waited) {
            // 150 bytes make blocks of 64, 64 and 22, so exactly the first may be out during the
            // whole hold.
            EXPECT_EQ(bus.Written(kCom1).size(), 64U) << "sent while held";
            if (waited == std::chrono::milliseconds(25)) {
                c.release();
            }
        };
        std::vector<std::uint8_t> bytes(150);
        // The values run from 20h to B5h without repeating, so a lost, doubled or swapped byte
        // shows in the comparison.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(0x20 + i);
        }
        UartSendBytes(bytes, acting);
        EXPECT_EQ(acting.waited, std::chrono::milliseconds(25));
        EXPECT_EQ(bus.Written(kCom1), bytes) << "every byte once, in order";
        EXPECT_FALSE(UartCharReady()) << "XON and XOFF never reach the ring";
        UartClose();
        bus.onOut = nullptr;
        bus.onOutBlock = nullptr;
        Uart().xoffReceived = false;
        bus.registers[kModemStatus] = 0xB0;
        bus.writes.clear();
    }
}

// The modem control register holds what the driver wrote: a send turns DTR,
// RTS and OUT2 on when the driver last left them otherwise (at open, after a
// hang-up), not again for each byte or run.
TEST_F(UartFixture, SendsRaiseTheModemLinesOnlyWhereTheDriverLeftThemDown) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::uint8_t> modemControl;  // what the step writes there
    };
    const std::vector<std::uint8_t> run(100, 'r');
    // The hang-up ends with 3, DTR and RTS, so the next send writes 0Bh to add OUT2. The second
    // open finds 0Bh in the register and writes it back, yet the run after it writes 0Bh again: an
    // open counts as lines left down, whatever the register shows.
    const std::vector<Step> steps = {
        {"first run", [&] { UartSendBytes(run, clock); }, {0x0B}},
        {"second run", [&] { UartSendBytes(run, clock); }, {}},
        {"a byte", [&] { UartSendChar('b', clock); }, {}},
        {"hang-up", [&] { UartHangup(clock); }, {0x00, 0x03}},
        {"a byte after it", [&] { UartSendChar('c', clock); }, {0x0B}},
        {"a run after it", [&] { UartSendBytes(run, clock); }, {}},
        {"open again", [&] { UartOpen(1, 2400, 0, 0, 0, 8, 'N', 1); }, {0x0B}},
        {"a run after the open", [&] { UartSendBytes(run, clock); }, {0x0B}},
    };
    OpenCom1();
    for (const Step& step : steps) {
        // Each step is judged by its own writes, but the driver's state carries over, so the order
        // of the steps matters.
        bus.writes.clear();
        step.act();
        EXPECT_EQ(bus.Written(kModemControl), step.modemControl) << step.what;
    }
}

// Two separate bounds of ten seconds: one for a CTS that never comes, one for a transmitter that
// never empties. Between them CTS is just as low, but without a carrier the send does not wait for
// it.
TEST_F(UartFixture, SendToAChipThatNeverClearsGivesUpAfterTheBound) {
    OpenCom1();
    bus.registers[kModemStatus] = 0x80;  // carrier, but CTS stays low
    UartSendChar('A', clock);
    EXPECT_EQ(clock.delayed(), std::chrono::seconds(10));
    bus.registers[kModemStatus] = 0x00;  // and with the caller gone, no wait at all
    const auto before = clock.delayed();
    UartSendChar('B', clock);
    EXPECT_EQ(clock.delayed(), before);
    bus.registers[kModemStatus] = 0xB0;
    bus.registers[kLineStatus] = 0x00;  // transmitter never empties
    UartSendChar('C', clock);
    EXPECT_EQ(clock.delayed(), before + std::chrono::seconds(10));
}

TEST_F(UartFixture, CarrierIsAnyOfAThousandReads) {
    OpenCom1();
    bus.registers[kModemStatus] = 0x30;
    // The queue answers 999 times without bit 80h and once with it, so true can come only from the
    // thousandth read. Once the queue is used up, the register's 30h answers, and false takes the
    // full thousand.
    bus.received[kModemStatus] = std::deque<std::uint8_t>(999, 0x30);
    bus.received[kModemStatus].push_back(0xB0);
    bus.reads.clear();
    EXPECT_TRUE(UartCarrier());
    EXPECT_EQ(bus.reads[kModemStatus], 1000);
    bus.reads.clear();
    EXPECT_FALSE(UartCarrier());
    EXPECT_EQ(bus.reads[kModemStatus], 1000);
}

TEST_F(UartFixture, RingIsTheRingIndicator) {
    OpenCom1();
    // The ring indicator is bit 40h, which SetUp's B0h does not contain.
    EXPECT_FALSE(UartRing());
    bus.registers[kModemStatus] = 0x40;
    EXPECT_TRUE(UartRing());
}

TEST_F(UartFixture, HangupDropsDtrRtsAndOut2ForASecond) {
    OpenCom1();
    bus.recordIn = false;
    UartHangup(clock);
    // The 3 brings back DTR and RTS only. OUT2 stays down, which on a PC keeps the chip's
    // interrupt from the controller until a send raises it.
    EXPECT_EQ(bus.events, (Events{"out 3FC 0", "out 3FC 3"}));
    EXPECT_EQ(clock.delayed(), std::chrono::milliseconds(1000));
    UartSendChar('x', clock);
    EXPECT_EQ(bus.events[2], "out 3FC B") << "the next send turns them back on";
}

TEST_F(UartFixture, ThePortWaitsOnItsSessionsClock) {
    session.config.portDriver = 2;
    session.config.portNumber = 1;
    session.config.baudRate = 2400;
    OpenCom1();
    // The port functions are given no clock, so their waits land on session.clock: 1 second for
    // the hang-up, then 10 for each character that CTS holds back. The A makes 11, and the empty
    // line still sends its two end characters, 11 + 20 = 31.
    PortHangup(line);
    EXPECT_EQ(clock.delayed(), std::chrono::seconds(1));
    bus.registers[kModemStatus] = 0x80;  // carrier, but CTS stays low
    PortSendText(line, "A");
    EXPECT_EQ(clock.delayed(), std::chrono::seconds(11));
    PortSendLine(line, "");
    EXPECT_EQ(clock.delayed(), std::chrono::seconds(31)) << "LF and CR wait their bound each";
}

TEST_F(UartFixture, PurgeDiscardsWhatWaitsAndLeavesAnEmptyRingAlone) {
    OpenCom1();
    Receive({'a', 'b', 'c'});
    (void)UartReadChar();
    UartPurge();
    EXPECT_EQ(Uart().count.load(), 0);
    EXPECT_EQ(Uart().tail, Uart().head);
    const std::uint16_t head = Uart().head;
    UartPurge();
    EXPECT_EQ(Uart().head, head);
    EXPECT_EQ(Uart().tail, head);
    EXPECT_EQ(Uart().count.load(), 0);
}

// The receive interrupt on a thread of its own and the foreground reading
// at the same time: the count stays true and no byte is lost or doubled.
class CountingBus final : public platform::serial::PcBus {
  public:
    CountingBus() { platform::serial::UsePcBus(this); }
    ~CountingBus() override { platform::serial::UsePcBus(nullptr); }
    CountingBus(const CountingBus&) = delete;
    CountingBus& operator=(const CountingBus&) = delete;
    // Each read of the base takes the next value, so a byte the handler reads but does not store
    // leaves a gap in the sequence.
    std::uint8_t In(std::uint16_t port) override {
        // 32 to 231: never XON or XOFF, which the ring does not keep.
        return static_cast<std::uint8_t>(port == kCom1 ? 32 + next++ % 200 : 0);
    }
    void Out(std::uint16_t, std::uint8_t) override {}
    void DisableInterrupts() override {}
    void EnableInterrupts() override {}
    platform::serial::InterruptHandler GetVector(std::uint8_t) override { return nullptr; }
    void SetVector(std::uint8_t, platform::serial::InterruptHandler) override {}
    int next = 0;  // touched by the handler's thread only
};

TEST(UartRing, HandlerAndForegroundShareTheCount) {
    UartReset();
    CountingBus bus;
    // Set by hand because UartOpen itself reads the base once, which would take the first value
    // out of the sequence.
    Uart().base = kCom1;
    Uart().ring =
        std::make_unique<std::uint8_t[]>(kUartRingPlaces);  // as the port's opening makes it
    constexpr int kBytes = 200000;
    std::thread interrupts([&] {
        // While the ring is full the handler reads nothing and next stands still, so the loop
        // tries again until the foreground makes room. 200000 bytes are many times the ring, so
        // both ends wrap often.
        while (bus.next < kBytes) {
            UartReceiveInterrupt();
        }
    });
    int read = 0;
    bool inOrder = true;
    while (read < kBytes) {
        if (UartCharReady()) {
            inOrder = inOrder && UartReadChar() == 32 + read % 200;
            ++read;
        }
    }
    // The handler's thread ends once it has read kBytes bytes, as many as the foreground took. The
    // count must then be exactly 0; a lost update on either side would leave a remainder.
    interrupts.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(Uart().count.load(), 0);
    UartReset();
}

}  // namespace
