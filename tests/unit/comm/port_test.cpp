#include "kit/comm/port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/session/session_data.h"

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
    bool driverInPlace;
};

class NoPortInUse : public testing::TestWithParam<NoPortCase> {
  protected:
    void SetUp() override {
        ResetSessionData();
        boardConfig.baudRate = GetParam().baudRate;
        boardConfig.portDriver = GetParam().portDriver;
        UseComPort(GetParam().driverInPlace ? &driver : nullptr);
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

INSTANTIATE_TEST_SUITE_P(Ports, NoPortInUse,
                         testing::Values(NoPortCase{"LocalNode", 0, 1, true},
                                         NoPortCase{"LocalNodeUart", 0, 2, true},
                                         NoPortCase{"UnknownDriver", 19200, 3, true},
                                         NoPortCase{"DriverZero", 19200, 0, true},
                                         NoPortCase{"NoDriverInPlace", 19200, 1, false}),
                         [](const testing::TestParamInfo<NoPortCase>& param) {
                             return std::string(param.param.name);
                         });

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

}  // namespace
