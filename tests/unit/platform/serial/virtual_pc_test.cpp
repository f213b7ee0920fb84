#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/process/line_waits.h"
#include "platform/serial/virtual_pc.h"

namespace {

constexpr std::uint16_t kCom8 = 0x5228;
constexpr std::uint8_t kIrq3Vector = 0x0B;

std::string received;

// A receive handler as a driver writes one: take the byte, end the interrupt.
void TakeByte() {
    received.push_back(static_cast<char>(platform::serial::PortIn(kCom8)));
    platform::serial::PortOut(0x20, 0x20);
}

// As a driver's key wait looks at its ring.
std::string Look() {
    platform::serial::TakeInterruptWakes();
    return received;
}

// One test, as the virtual PC and its COM8 line live as long as the program.
TEST(VirtualPc, ReceiveInterruptOnlyWhenEveryGateIsOpen) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM8", ("fd:" + std::to_string(fds[0])).c_str(), 1);

    EXPECT_EQ(platform::serial::PortIn(kCom8 + 6) & 0x90, 0x90)
        << "CTS and carrier from the socket";
    ASSERT_EQ(::write(fds[1], "ab", 2), 2);
    EXPECT_EQ(Look(), "") << "no handler installed, nothing enabled";

    platform::serial::SetInterruptVector(kIrq3Vector, &TakeByte);
    platform::serial::PortOut(kCom8 + 1, 0x01);
    platform::serial::PortOut(kCom8 + 4, 0x0B);
    EXPECT_EQ(Look(), "") << "IRQ 3 still masked";
    EXPECT_TRUE(platform::serial::ForegroundLineWakes().empty())
        << "a byte waits in the chip: a wait has no line to sleep on";

    platform::serial::PortOut(0x21,
                              static_cast<std::uint8_t>(platform::serial::PortIn(0x21) & ~0x08));
    EXPECT_EQ(Look(), "ab") << "one look takes what the line holds";
    EXPECT_EQ(platform::serial::ForegroundLineWakes().size(), 1U);

    // Held off while the foreground has interrupts disabled.
    platform::serial::DisableInterrupts();
    ASSERT_EQ(::write(fds[1], "c", 1), 1);
    EXPECT_EQ(Look(), "ab");
    platform::serial::EnableInterrupts();
    EXPECT_EQ(Look(), "abc");

    // OUT2 off: no interrupt, and the byte waits rather than being lost.
    platform::serial::PortOut(kCom8 + 4, 0x03);
    ASSERT_EQ(::write(fds[1], "d", 1), 1);
    EXPECT_EQ(Look(), "abc");
    platform::serial::PortOut(kCom8 + 4, 0x0B);
    EXPECT_EQ(Look(), "abcd");

    // A fresh look at the modem status between blocks raises what came;
    // while a block fills, the chip answers as the block began.
    platform::serial::PortOut(kCom8, 'Z');
    ASSERT_EQ(::write(fds[1], "e", 1), 1);
    (void)platform::serial::PortIn(kCom8 + 6);
    EXPECT_EQ(received, "abcd");
    platform::process::SendHeldOutput();  // as the program waits: the FIFO goes out
    char out = 0;
    ASSERT_EQ(::read(fds[1], &out, 1), 1);
    EXPECT_EQ(out, 'Z');
    (void)platform::serial::PortIn(kCom8 + 6);
    EXPECT_EQ(received, "abcde");

    // The caller goes: carrier drops, and the gone line is watched no more.
    ::close(fds[1]);
    EXPECT_EQ(Look(), "abcde");
    EXPECT_EQ(platform::serial::PortIn(kCom8 + 6) & 0x80, 0);
    EXPECT_TRUE(platform::serial::ForegroundLineWakes().empty());
    ::unsetenv("DESIRE_COM8");
}

TEST(VirtualPc, EmptyBusReadsAllOnesAndComPortsHaveTheirPlaces) {
    EXPECT_EQ(platform::serial::PortIn(0x1234), 0xFF);
    EXPECT_EQ(platform::serial::VirtualComPortFor(1).base, 0x3F8);
    EXPECT_EQ(platform::serial::VirtualComPortFor(1).irq, 4);
    EXPECT_EQ(platform::serial::VirtualComPortFor(6).base, 0x4228);
    ::setenv("DESIRE_COM4_IRQ", "5", 1);
    EXPECT_EQ(platform::serial::VirtualComPortFor(4).irq, 5);
    ::setenv("DESIRE_COM4_IRQ", "9", 1);
    EXPECT_EQ(platform::serial::VirtualComPortFor(4).irq, 3) << "only IRQs 0 to 7";
    ::unsetenv("DESIRE_COM4_IRQ");
}

}  // namespace
