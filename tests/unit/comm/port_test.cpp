/*
 * Checks the port layer, which passes operations on to the driver the session's configuration
 * selects and does nothing when no port is in use. CountingPort takes the driver's place through
 * UseDriver and counts what gets through. The ConfiguredDriver tests install no such port, so
 * portDriver decides, 1 for the FOSSIL and 2 for the UART, and the recording service and bus show
 * which bytes arrived. The configuration is filled in after the Line is built but before its first
 * operation.
 */
#include "kit/comm/port.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "kit/comm/line.h"
#include "kit/comm/uart_driver.h"
#include "tests/unit/comm/recording_bus.h"
#include "tests/unit/comm/recording_int14.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;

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
    // The raised count is above zero, so the answer is true. It has to differ from the false or 0
    // that the port layer gives by itself, or a call that got through would look like one that did
    // not.
    bool CharReady() override { return ++calls > 0; }
    std::uint8_t ReadChar() override { return ++calls > 0 ? 'k' : 0; }
    bool Carrier() override { return ++calls > 0; }
    bool Ring() override { return ++calls > 0; }
    void Flush() override { ++calls; }
    void Hangup() override { ++calls; }

    int calls = 0;
    std::string sent;
};

// The six operations that return nothing. The four that return a value are called in the tests,
// where their answers can be checked.
void CallEveryOperation(Line& line) {
    PortOpen(line);
    PortSendText(line, "AB");
    PortSendLine(line, "C");
    PortHangup(line);
    PortFlush(line);
    PortClose(line);
}

// Settings under which no port counts as in use: either the speed is 0 or the driver number is
// neither 1 nor 2.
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
        session.config.baudRate = GetParam().baudRate;
        session.config.portDriver = GetParam().portDriver;
        // Installed although no port is in use, so that an operation slipping past the check would
        // raise the count.
        line.UseDriver(&driver);
    }
    CountingPort driver;
    Session session;
    Line line{session};
};

TEST_P(NoPortInUse, ProceduresDoNothingAndFunctionsAnswerFalseOrZero) {
    EXPECT_FALSE(PortInUse(line));
    CallEveryOperation(line);
    EXPECT_FALSE(PortCharReady(line));
    EXPECT_EQ(PortReadChar(line), 0);
    EXPECT_FALSE(PortCarrier(line));
    EXPECT_FALSE(PortRing(line));
    EXPECT_EQ(driver.calls, 0);
}

// The two local nodes have a valid driver and fail on speed 0 alone; the others have a speed and
// fail on the driver number alone. Each condition is thus tested by itself.
INSTANTIATE_TEST_SUITE_P(
    Ports, NoPortInUse,
    testing::Values(NoPortCase{"LocalNode", 0, 1}, NoPortCase{"LocalNodeUart", 0, 2},
                    NoPortCase{"UnknownDriver", 19200, 3}, NoPortCase{"DriverZero", 19200, 0},
                    NoPortCase{"DriverFF", 2400, 255}),
    [](const testing::TestParamInfo<NoPortCase>& param) { return std::string(param.param.name); });

TEST(PortInUse, CallsReachTheDriverOfAModemNode) {
    Session session;
    Line line{session};
    session.config.baudRate = 2400;
    session.config.portDriver = 2;
    CountingPort driver;
    line.UseDriver(&driver);
    EXPECT_TRUE(PortInUse(line));
    CallEveryOperation(line);
    EXPECT_TRUE(PortCharReady(line));
    EXPECT_EQ(PortReadChar(line), 'k');
    EXPECT_TRUE(PortCarrier(line));
    EXPECT_TRUE(PortRing(line));
    // Six operations without a result and four with one. PortInUse adds nothing, as it answers
    // from the configuration.
    EXPECT_EQ(driver.calls, 10);
    EXPECT_EQ(driver.sent, "ABC\r\n");
}

// With no port in place of it, the configured driver itself serves the
// calls: neither the FOSSIL service nor the bus may see any.
TEST_P(NoPortInUse, NeitherDriverIsReached) {
    // Takes the counting port away, so the configured driver would now serve the calls.
    line.UseDriver(nullptr);
    comm_test::RecordingBus bus;
    comm_test::RecordingInt14 fossil;
    line.UseFossilService(fossil);
    CallEveryOperation(line);
    EXPECT_FALSE(PortCharReady(line));
    EXPECT_FALSE(PortCarrier(line));
    EXPECT_FALSE(PortRing(line));
    EXPECT_TRUE(PortWakes(line).empty());
    EXPECT_TRUE(bus.events.empty());
    EXPECT_TRUE(fossil.calls.empty());
}

class ConfiguredDriver : public testing::Test {
  protected:
    void SetUp() override {
        // The UART functions take no object, so their state outlives a test and is cleared both
        // before and after each one.
        UartReset();
        session.config.baudRate = 2400;
        session.config.portNumber = 1;
        session.config.dataBits = 8;
        session.config.parity = 'N';
        session.config.stopBits = 1;
        bus.registers[0x3FD] = 0x60;  // transmitter empty
        bus.registers[0x3FE] = 0xB0;  // CTS, DSR, carrier
        // PortOpen on the FOSSIL needs this signature, since the start exits the process without
        // it.
        fossil.answer = [](platform::serial::Registers& r) {
            if (platform::serial::HighByte(r.ax) == 0x04) {
                r.ax = platform::serial::fossil::kSignature;
            }
        };
        line.UseFossilService(fossil);
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the bus still exists while the UART
        // is closed.
        UartClose();
        UartReset();
    }
    comm_test::RecordingBus bus;
    comm_test::RecordingInt14 fossil;
    Session session;
    Line line{session};
};

TEST_F(ConfiguredDriver, FossilLineEndIsCrLf) {
    session.config.portDriver = 1;
    PortOpen(line);
    PortSendLine(line, "AB");
    EXPECT_EQ(fossil.Sent(), (std::vector<std::uint8_t>{0x41, 0x42, 0x0D, 0x0A}));
    EXPECT_TRUE(bus.events.empty());
}

TEST_F(ConfiguredDriver, UartLineEndIsLfCr) {
    session.config.portDriver = 2;
    PortOpen(line);
    PortSendLine(line, "AB");
    // 115200 / 2400 = 48 is the divisor's low byte, written to the same address that later takes
    // the characters. The line end then goes out as LF and CR, the reverse of the FOSSIL's order.
    EXPECT_EQ(bus.Written(0x3F8),
              (std::vector<std::uint8_t>{48, 0x41, 0x42, 0x0A, 0x0D}));  // divisor low first
    EXPECT_TRUE(fossil.calls.empty());
}

TEST_F(ConfiguredDriver, TheUartIsProgrammedForTheWholeConfiguredSpeed) {
    session.config.portDriver = 2;
    session.config.baudRate = 115200;  // its low 16 bits would give 57600
    PortOpen(line);
    // 115200 / 115200 = 1. Cut to 16 bits the speed would be 49664, which gives the divisor 2.
    EXPECT_EQ(bus.Written(0x3F8), (std::vector<std::uint8_t>{1}));
}

}  // namespace
