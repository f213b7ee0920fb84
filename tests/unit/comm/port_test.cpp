#include "kit/comm/port.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "kit/comm/uart_driver.h"
#include "kit/session/session_data.h"
#include "tests/unit/comm/recording_bus.h"
#include "tests/unit/comm/recording_int14.h"

namespace {

// Answers yes to every question and counts the calls that reach it.
class CountingPort final : public ComPort {
  public:
    void Open() override { ++calls; }
    void Close() override { ++calls; }
    void SendText(const Text& text) override {
        ++calls;
        sent += text.str();
    }
    void SendLine(const Text& text) override {
        ++calls;
        sent += text.str() + "\r\n";
    }
    bool CharReady() override { return ++calls > 0; }
    std::uint8_t ReadChar() override { return ++calls > 0 ? 'k' : 0; }
    bool Carrier() override { return ++calls > 0; }
    bool Ring() override { return ++calls > 0; }
    void Flush() override { ++calls; }
    void Hangup() override { ++calls; }

    int calls = 0;
    std::string sent;
};

void CallEveryOperation() {
    PortOpen();
    PortSendText("AB");
    PortSendLine("C");
    PortHangup();
    PortFlush();
    PortClose();
}

struct NoPortCase {
    const char* name;
    std::int32_t baudRate;
    std::uint8_t portDriver;
};

void PrintTo(const NoPortCase& c, std::ostream* os) {
    *os << c.name;
}

class NoPortInUse : public testing::TestWithParam<NoPortCase> {
  protected:
    void SetUp() override {
        ResetSessionData();
        boardConfig.baudRate = GetParam().baudRate;
        boardConfig.portDriver = GetParam().portDriver;
        UseComPort(&driver);
    }
    void TearDown() override {
        UseComPort(nullptr);
        ResetSessionData();
    }
    CountingPort driver;
};

TEST_P(NoPortInUse, ProceduresDoNothingAndFunctionsAnswerFalseOrZero) {
    EXPECT_FALSE(PortInUse());
    CallEveryOperation();
    EXPECT_FALSE(PortCharReady());
    EXPECT_EQ(PortReadChar(), 0);
    EXPECT_FALSE(PortCarrier());
    EXPECT_FALSE(PortRing());
    EXPECT_EQ(driver.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, NoPortInUse,
    testing::Values(NoPortCase{"LocalNode", 0, 1}, NoPortCase{"LocalNodeUart", 0, 2},
                    NoPortCase{"UnknownDriver", 19200, 3}, NoPortCase{"DriverZero", 19200, 0},
                    NoPortCase{"DriverFF", 2400, 255}),
    [](const testing::TestParamInfo<NoPortCase>& param) { return std::string(param.param.name); });

TEST(PortInUse, CallsReachTheDriverOfAModemNode) {
    ResetSessionData();
    boardConfig.baudRate = 2400;
    boardConfig.portDriver = 2;
    CountingPort driver;
    UseComPort(&driver);
    EXPECT_TRUE(PortInUse());
    CallEveryOperation();
    EXPECT_TRUE(PortCharReady());
    EXPECT_EQ(PortReadChar(), 'k');
    EXPECT_TRUE(PortCarrier());
    EXPECT_TRUE(PortRing());
    EXPECT_EQ(driver.calls, 10);
    EXPECT_EQ(driver.sent, "ABC\r\n");
    UseComPort(nullptr);
    ResetSessionData();
}

// With no port in place of it, the configured driver itself serves the
// calls: neither the FOSSIL service nor the bus may see any.
TEST_P(NoPortInUse, NeitherDriverIsReached) {
    UseComPort(nullptr);
    comm_test::RecordingBus bus;
    comm_test::RecordingInt14 fossil;
    CallEveryOperation();
    EXPECT_FALSE(PortCharReady());
    EXPECT_FALSE(PortCarrier());
    EXPECT_FALSE(PortRing());
    EXPECT_FALSE(PortWakes().Exists());
    EXPECT_TRUE(bus.events.empty());
    EXPECT_TRUE(fossil.calls.empty());
}

class ConfiguredDriver : public testing::Test {
  protected:
    void SetUp() override {
        ResetSessionData();
        UartReset();
        boardConfig.baudRate = 2400;
        boardConfig.portNumber = 1;
        boardConfig.dataBits = 8;
        boardConfig.parity = 'N';
        boardConfig.stopBits = 1;
        bus.registers[0x3FD] = 0x60;  // transmitter empty
        bus.registers[0x3FE] = 0xB0;  // CTS, DSR, carrier
        fossil.answer = [](platform::Registers& r) {
            if (platform::HighByte(r.ax) == 0x04) {
                r.ax = platform::fossil::kSignature;
            }
        };
    }
    void TearDown() override {
        UartClose();
        UartReset();
        ResetSessionData();
    }
    comm_test::RecordingBus bus;
    comm_test::RecordingInt14 fossil;
};

TEST_F(ConfiguredDriver, FossilLineEndIsCrLf) {
    boardConfig.portDriver = 1;
    PortOpen();
    PortSendLine("AB");
    EXPECT_EQ(fossil.Sent(), (std::vector<std::uint8_t>{0x41, 0x42, 0x0D, 0x0A}));
    EXPECT_TRUE(bus.events.empty());
}

TEST_F(ConfiguredDriver, UartLineEndIsLfCr) {
    boardConfig.portDriver = 2;
    PortOpen();
    PortSendLine("AB");
    EXPECT_EQ(bus.Written(0x3F8),
              (std::vector<std::uint8_t>{48, 0x41, 0x42, 0x0A, 0x0D}));  // divisor low first
    EXPECT_TRUE(fossil.calls.empty());
}

TEST_F(ConfiguredDriver, TheUartIsProgrammedForTheWholeConfiguredSpeed) {
    boardConfig.portDriver = 2;
    boardConfig.baudRate = 115200;  // its low 16 bits would give 57600
    PortOpen();
    EXPECT_EQ(bus.Written(0x3F8), (std::vector<std::uint8_t>{1}));
}

}  // namespace
