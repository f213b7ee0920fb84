#include "platform/serial/virtual_uart.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A line whose input, modem lines and settings the test sees and sets.
struct LineLog {
    std::deque<std::uint8_t> input;
    std::string output;
    platform::serial::ModemStatus modem{true, true, false, true};
    std::vector<platform::serial::LineFormat> formats;
    std::vector<std::string> lines;  // "DTR 1", "RTS 0"
    int writes = 0;
    int modemReads = 0;
};

class FakeLine final : public platform::serial::Transport {
  public:
    explicit FakeLine(LineLog& log) : log_(log) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        std::size_t n = 0;
        while (n < buffer.size() && !log_.input.empty()) {
            buffer[n++] = log_.input.front();
            log_.input.pop_front();
        }
        return n;
    }
    void Write(std::span<const std::uint8_t> bytes) override {
        log_.output.append(bytes.begin(), bytes.end());
        ++log_.writes;
    }
    int Descriptor() const override { return -1; }
    platform::serial::ModemStatus Modem() override {
        ++log_.modemReads;
        return log_.modem;
    }
    void SetDtr(bool on) override { log_.lines.push_back(on ? "DTR 1" : "DTR 0"); }
    void SetRts(bool on) override { log_.lines.push_back(on ? "RTS 1" : "RTS 0"); }
    void SetFormat(const platform::serial::LineFormat& format) override {
        log_.formats.push_back(format);
    }
    void Drain() override {}

  private:
    LineLog& log_;
};

class VirtualUartTest : public testing::Test {
  protected:
    LineLog log;
    platform::serial::VirtualUart uart{std::make_unique<FakeLine>(log)};
};

TEST_F(VirtualUartTest, DivisorAndLineControlBecomeTheLineFormat) {
    uart.Write(3, 0x80 | 0x1E);  // DLAB, 7 data bits, even parity, 2 stop bits
    uart.Write(0, 48);
    uart.Write(1, 0);
    EXPECT_TRUE(log.formats.empty()) << "nothing applies while the latch is open";
    EXPECT_EQ(uart.Read(0), 48);
    uart.Write(3, 0x1E);
    ASSERT_EQ(log.formats.size(), 1U);
    EXPECT_EQ(log.formats[0].speed, 2400U);
    EXPECT_EQ(log.formats[0].dataBits, 7);
    EXPECT_EQ(log.formats[0].parity, 'E');
    EXPECT_EQ(log.formats[0].stopBits, 2);
    uart.Write(3, 0x0B);  // 8 data bits, odd parity
    ASSERT_EQ(log.formats.size(), 2U);
    EXPECT_EQ(log.formats[1].parity, 'O');
    EXPECT_EQ(log.formats[1].dataBits, 8);
    uart.Write(3, 0x0B);
    EXPECT_EQ(log.formats.size(), 2U) << "the same format is not set again";
}

TEST_F(VirtualUartTest, TransmitHoldingGoesToTheLineAsOneBlock) {
    EXPECT_EQ(uart.Read(5) & 0x60, 0x60) << "holding register and FIFO empty";
    for (const char ch : std::string("hello\xFF")) {
        EXPECT_EQ(uart.Read(6) & 0x80, 0x80);
        uart.Write(0, static_cast<std::uint8_t>(ch));
    }
    EXPECT_EQ(log.output, "") << "held in the FIFO";
    EXPECT_EQ(uart.Read(5) & 0x60, 0x20) << "room in the holding register, FIFO not empty";
    EXPECT_EQ(log.modemReads, 1) << "the modem lines once per block";
    uart.SendHeld();
    EXPECT_EQ(log.output, "hello\xFF");
    EXPECT_EQ(log.writes, 1);
    EXPECT_EQ(uart.Read(5) & 0x60, 0x60);

    // A full FIFO goes by itself; a DTR drop sends what is held first.
    for (int i = 0; i < 5000; ++i) {
        uart.Write(0, 'x');
    }
    EXPECT_EQ(log.writes, 2);
    EXPECT_EQ(log.output.size(), 6U + 4096U);
    uart.Write(4, 0x00);
    EXPECT_EQ(log.output.size(), 6U + 5000U);
    EXPECT_EQ(log.lines.back(), "RTS 0");
}

// Blocks of every size, a byte at a time or as REP OUTSB, around the line's
// block size (4096 on this line): each byte reaches the line once, in order,
// in full blocks, and none written while the divisor latch is set.
TEST_F(VirtualUartTest, DataWritesOfAnySizeLeaveInOrderInFullBlocks) {
    const std::size_t sizes[] = {1, 63, 64, 4095, 1, 4096, 4097, 10000, 2, 8191};
    uart.Write(3, 0x03);  // the format once, so that only full blocks go out
    std::string sent;
    std::uint8_t next = 0;
    for (const std::size_t size : sizes) {
        std::vector<std::uint8_t> bytes(size);
        for (std::uint8_t& byte : bytes) {
            byte = next++;
        }
        if (size == 1) {
            uart.Write(0, bytes[0]);
        } else {
            uart.WriteData(bytes);
        }
        sent.append(bytes.begin(), bytes.end());
        uart.Write(3, 0x83);  // the divisor latch: these go to the divisor
        uart.WriteData(std::vector<std::uint8_t>{0x34, 0x12});
        uart.Write(0, 0x0C);
        uart.Write(3, 0x03);
    }
    EXPECT_EQ(log.output.size(), sent.size() / 4096 * 4096);
    EXPECT_EQ(log.writes, static_cast<int>(sent.size() / 4096)) << "only full blocks so far";
    uart.SendHeld();
    EXPECT_EQ(log.output, sent);
    EXPECT_EQ(log.formats.back().speed, 115200U / 12);
}

TEST_F(VirtualUartTest, ModemControlDrivesDtrAndRtsOnChangeOnly) {
    uart.Write(4, 0x0B);  // DTR and RTS were on already: only OUT2 changes
    EXPECT_TRUE(log.lines.empty());
    uart.Write(4, 0x00);
    uart.Write(4, 0x03);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"DTR 0", "RTS 0", "DTR 1", "RTS 1"}));
}

TEST_F(VirtualUartTest, ModemStatusComesFromTheLine) {
    EXPECT_EQ(uart.Read(6), 0xB0);
    log.modem = {true, false, true, false};
    EXPECT_EQ(uart.Read(6), 0x50);
}

TEST_F(VirtualUartTest, ReceivedBytesWaitInTheLineUntilTheQueueIsEmpty) {
    for (int i = 0; i < 600; ++i) {
        log.input.push_back(static_cast<std::uint8_t>(i));
    }
    EXPECT_TRUE(uart.TakeFromLine());
    EXPECT_EQ(log.input.size(), 600U - 256U) << "one chunk at a time";
    EXPECT_TRUE(uart.TakeFromLine());
    EXPECT_EQ(log.input.size(), 600U - 256U) << "nothing more until the queue is empty";
    EXPECT_FALSE(uart.DataReady());
    uart.Advance();
    EXPECT_EQ(uart.Read(5) & 0x01, 0x01);
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(uart.DataReady());
        EXPECT_EQ(uart.Read(0), i == 0x7F ? 0x08 : i) << "DEL arrives as the PC's Backspace";
    }
    EXPECT_FALSE(uart.DataReady());
    EXPECT_TRUE(uart.QueueEmpty());
}

// The line is looked at again only when the look could find something new:
// before a speed is set, once a character time has passed, once a wait
// began, or when the last read filled the queue (more may wait behind it).
TEST_F(VirtualUartTest, TheLineIsLookedAtAgainOnlyWhenSomethingCanHaveCome) {
    EXPECT_TRUE(uart.TakeFromLine());
    EXPECT_TRUE(uart.LineLookDue()) << "no speed yet: every look goes to the line";

    uart.Write(3, 0x83);  // 50 baud: a character takes 200 ms
    uart.Write(0, 0x00);
    uart.Write(1, 0x09);
    uart.Write(3, 0x03);
    ASSERT_EQ(log.formats.back().speed, 50U);
    EXPECT_TRUE(uart.TakeFromLine());
    EXPECT_FALSE(uart.LineLookDue()) << "within a character time of a read that took all";
    uart.WaitBegins();
    EXPECT_TRUE(uart.LineLookDue()) << "the program slept on the line";

    for (int i = 0; i < 300; ++i) {
        log.input.push_back('k');
    }
    EXPECT_TRUE(uart.TakeFromLine());
    EXPECT_TRUE(uart.LineLookDue()) << "the read filled the queue";
}

TEST_F(VirtualUartTest, InterruptOnlyWithIerBitZeroAndOut2) {
    log.input.push_back('x');
    uart.TakeFromLine();
    uart.Advance();
    EXPECT_FALSE(uart.InterruptRequested());
    uart.Write(1, 0x01);
    EXPECT_FALSE(uart.InterruptRequested()) << "OUT2 still off";
    EXPECT_EQ(uart.Read(2), 0x04);
    uart.Write(4, 0x0B);
    EXPECT_TRUE(uart.InterruptRequested());
    EXPECT_EQ(uart.Read(0), 'x');
    EXPECT_FALSE(uart.InterruptRequested());
    EXPECT_EQ(uart.Read(2), 0x01);
}

TEST_F(VirtualUartTest, CallerGoneIsSeenWhenNothingIsLeft) {
    log.modem.carrierDetect = false;
    EXPECT_FALSE(uart.TakeFromLine());
    log.input.push_back('q');
    EXPECT_TRUE(uart.TakeFromLine()) << "what the caller sent last still arrives";
}

TEST(VirtualUartWithoutLine, ShowsNoCallerAndTakesWrites) {
    platform::serial::VirtualUart uart(nullptr);
    uart.Write(0, 'x');
    EXPECT_EQ(uart.Read(6), 0);
    EXPECT_EQ(uart.Read(5), 0x60);
    EXPECT_FALSE(uart.TakeFromLine());
    uart.Write(7, 0x5A);
    EXPECT_EQ(uart.Read(7), 0x5A);
}

}  // namespace

// FIFO control: bit 0 turns the FIFOs on (a 16550A), bit 5 written with the
// divisor latch set makes them 64 bytes deep (a 16750); without the latch
// bit 5 is left as it was. Interrupt identification shows both.
TEST_F(VirtualUartTest, FifoControlAsA16550AOrA16750TakesIt) {
    struct Step {
        std::uint8_t lineControl;
        std::uint8_t fifoControl;
        std::uint8_t identification;  // the high three bits
    };
    const Step steps[] = {
        {0x03, 0x00, 0x00}, {0x03, 0x01, 0xC0}, {0x03, 0x21, 0xC0}, {0x83, 0x21, 0xE0},
        {0x03, 0x01, 0xE0}, {0x03, 0x00, 0x00}, {0x03, 0x01, 0xE0}, {0x83, 0x01, 0xC0},
    };
    for (const Step& step : steps) {
        uart.Write(3, step.lineControl);
        uart.Write(2, step.fifoControl);
        uart.Write(3, 0x03);
        EXPECT_EQ(uart.Read(2) & 0xE0, step.identification)
            << int{step.lineControl} << " " << int{step.fifoControl};
    }
}
