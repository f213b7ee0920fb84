#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/process/line_waits.h"
#include "platform/serial/virtual_pc.h"

namespace {

constexpr std::uint16_t kCom8 = 0x5228;
constexpr std::uint8_t kIrq3Vector = 0x0B;

std::mutex receivedMutex;
std::string received;
std::atomic<int> handled{0};

// A receive handler as a driver writes one: take the byte, end the interrupt.
void TakeByte() {
    const std::uint8_t byte = platform::serial::PortIn(kCom8);
    {
        std::lock_guard lock(receivedMutex);
        received.push_back(static_cast<char>(byte));
    }
    ++handled;
    platform::serial::PortOut(0x20, 0x20);
}

std::string Received() {
    std::lock_guard lock(receivedMutex);
    return received;
}

bool WaitFor(std::size_t size) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (Received().size() < size) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool Readable(int fd, int ms) {
    pollfd poller{fd, POLLIN, 0};
    return ::poll(&poller, 1, ms) > 0;
}

// One test, as the virtual PC and its COM8 line live as long as the program.
TEST(VirtualPc, ReceiveInterruptOnlyWhenEveryGateIsOpen) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM8", ("fd:" + std::to_string(fds[0])).c_str(), 1);

    EXPECT_EQ(platform::serial::PortIn(kCom8 + 6) & 0x90, 0x90)
        << "CTS and carrier from the socket";
    ASSERT_EQ(::write(fds[1], "ab", 2), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(handled.load(), 0) << "no handler installed, nothing enabled";

    platform::serial::SetInterruptVector(kIrq3Vector, &TakeByte);
    platform::serial::PortOut(kCom8 + 1, 0x01);
    platform::serial::PortOut(kCom8 + 4, 0x0B);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(handled.load(), 0) << "IRQ 3 still masked";

    platform::serial::TakeInterruptWakes();
    platform::serial::PortOut(0x21,
                              static_cast<std::uint8_t>(platform::serial::PortIn(0x21) & ~0x08));
    ASSERT_TRUE(WaitFor(2));
    EXPECT_EQ(Received(), "ab");
    EXPECT_TRUE(Readable(platform::serial::InterruptWakes().Descriptor(), 0))
        << "an interrupt wakes a wait";
    platform::serial::TakeInterruptWakes();
    EXPECT_FALSE(Readable(platform::serial::InterruptWakes().Descriptor(), 0));

    // Held off while the foreground has interrupts disabled.
    platform::serial::DisableInterrupts();
    ASSERT_EQ(::write(fds[1], "c", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Received(), "ab");
    platform::serial::EnableInterrupts();
    ASSERT_TRUE(WaitFor(3));

    // OUT2 off: no interrupt, and the byte waits rather than being lost.
    platform::serial::PortOut(kCom8 + 4, 0x03);
    ASSERT_EQ(::write(fds[1], "d", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Received(), "abc");
    platform::serial::PortOut(kCom8 + 4, 0x0B);
    ASSERT_TRUE(WaitFor(4));
    EXPECT_EQ(Received(), "abcd");

    platform::serial::PortOut(kCom8, 'Z');
    platform::process::SendHeldOutput();  // as the program waits: the FIFO goes out
    char out = 0;
    ASSERT_EQ(::read(fds[1], &out, 1), 1);
    EXPECT_EQ(out, 'Z');

    // The caller goes: the wait wakes and carrier drops.
    platform::serial::TakeInterruptWakes();
    ::close(fds[1]);
    EXPECT_TRUE(Readable(platform::serial::InterruptWakes().Descriptor(), 2000));
    EXPECT_EQ(platform::serial::PortIn(kCom8 + 6) & 0x80, 0);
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
