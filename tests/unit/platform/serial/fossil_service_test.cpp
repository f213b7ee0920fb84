#include "platform/serial/fossil_service.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/process/line_waits.h"
#include "platform/serial/transport.h"
#include "platform/serial/virtual_fossil.h"

namespace {

using platform::serial::Registers;
using platform::serial::VirtualFossil;

Registers Call(platform::serial::Int14Service& service, std::uint8_t function, std::uint8_t al,
               std::uint16_t dx) {
    Registers r;
    r.ax = platform::serial::Word(function, al);
    r.dx = dx;
    service.Call(r);
    return r;
}

TEST(FossilLineCode, DecodedAsRevisionFiveReadsIt) {
    struct Case {
        std::uint8_t code;
        platform::serial::LineFormat format;
    };
    const Case cases[] = {
        {0xA3, {2400, 8, 'N', 1}}, {0x1F, {19200, 8, 'E', 2}}, {0x2A, {38400, 7, 'O', 1}},
        {0x50, {300, 5, 'N', 1}},  {0xE7, {9600, 8, 'N', 2}},  {0x8B, {1200, 8, 'O', 1}},
    };
    for (const Case& c : cases) {
        const platform::serial::LineFormat got = platform::serial::DecodeFossilLineCode(c.code);
        EXPECT_EQ(got.speed, c.format.speed) << int{c.code};
        EXPECT_EQ(got.dataBits, c.format.dataBits) << int{c.code};
        EXPECT_EQ(got.parity, c.format.parity) << int{c.code};
        EXPECT_EQ(got.stopBits, c.format.stopBits) << int{c.code};
    }
}

TEST(VirtualFossil, AnswersOnlyWhenTheTransportOpens) {
    VirtualFossil fossil;
    ::setenv("DESIRE_COM3", "/nonexistent/serial", 1);
    EXPECT_NE(Call(fossil, 0x04, 0, 2).ax, platform::serial::fossil::kSignature);
    EXPECT_EQ(Call(fossil, 0x0C, 0, 2).ax, 0xFFFF) << "an unopened port has nothing waiting";
    EXPECT_EQ(Call(fossil, 0x02, 0, 2).ax & 0x8000, 0x8000) << "and reading it does not wait";
    EXPECT_NE(Call(fossil, 0x04, 0, 8).ax, platform::serial::fossil::kSignature)
        << "DX 8 is no port";
    EXPECT_FALSE(fossil.Wakes(2).Exists());
    EXPECT_EQ(fossil.OpenFailure(2), "DESIRE_COM3=/nonexistent/serial: No such file or directory");
    ::unsetenv("DESIRE_COM3");
}

TEST(VirtualFossil, ServesTheCallerOnCom2) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM2", ("fd:" + std::to_string(fds[0])).c_str(), 1);
    VirtualFossil fossil;
    const Registers started = Call(fossil, 0x04, 0, 1);
    EXPECT_EQ(started.ax, platform::serial::fossil::kSignature);
    EXPECT_EQ(started.bx >> 8, 5) << "revision 5";
    EXPECT_EQ(fossil.Wakes(1).Descriptor(), fds[0]);

    Call(fossil, 0x00, 0xA3, 1);
    Call(fossil, 0x01, 'o', 1);
    Call(fossil, 0x01, 'k', 1);
    pollfd held{fds[1], POLLIN, 0};
    EXPECT_EQ(::poll(&held, 1, 0), 0) << "held in the transmit buffer";
    platform::process::SendHeldOutput();  // as the program waits
    char out[2];
    ASSERT_EQ(::read(fds[1], out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "ok");

    EXPECT_EQ(Call(fossil, 0x03, 0, 1).ax & 0x0080, 0x0080) << "carrier detect";
    ASSERT_EQ(::write(fds[1], "\rz", 2), 2);
    pollfd poller{fds[0], POLLIN, 0};
    ::poll(&poller, 1, 2000);
    EXPECT_EQ(Call(fossil, 0x0C, 0, 1).ax, '\r');
    EXPECT_EQ(Call(fossil, 0x0C, 0, 1).ax, '\r') << "looking does not take it";
    EXPECT_EQ(Call(fossil, 0x03, 0, 1).ax & 0x0100, 0x0100) << "data ready";
    EXPECT_EQ(Call(fossil, 0x02, 0, 1).ax, '\r');
    EXPECT_EQ(Call(fossil, 0x02, 0, 1).ax, 'z');
    EXPECT_EQ(Call(fossil, 0x0C, 0, 1).ax, 0xFFFF);
    Call(fossil, 0x08, 0, 1);

    // A full buffer (on a socket, 64 KB: what the line takes at once) goes by
    // itself, the rest when DTR drops: nothing is lost to the hang-up.
    constexpr int kSent = 70'000;
    constexpr std::size_t kBlock = 65'536;
    for (int i = 0; i < kSent; ++i) {
        Call(fossil, 0x01, 'x', 1);
    }
    EXPECT_EQ(Call(fossil, 0x03, 0, 1).ax & 0x4000, 0) << "the transmit buffer is not empty";
    std::string sent(kBlock, '\0');
    ASSERT_EQ(::recv(fds[1], sent.data(), sent.size(), MSG_WAITALL), kBlock);
    EXPECT_EQ(::poll(&held, 1, 0), 0) << "the rest is held";
    Call(fossil, 0x06, 0, 1);  // DTR down: the socket hangs up
    ASSERT_EQ(::recv(fds[1], sent.data(), sent.size(), MSG_WAITALL), kSent - kBlock);
    EXPECT_EQ(::read(fds[1], out, 1), 0);
    EXPECT_EQ(Call(fossil, 0x03, 0, 1).ax & 0x0080, 0) << "carrier gone";
    EXPECT_EQ(Call(fossil, 0x02, 0, 1).ax & 0x8000, 0x8000) << "reading a dead line does not hang";
    ::close(fds[1]);
    ::unsetenv("DESIRE_COM2");
}

// Each line owns its driver: another driver has not opened the port, and a
// driver that goes sends what it held, leaving the waits nothing of its own.
TEST(VirtualFossil, EachDriverHasItsOwnPortsAndSendsWhatItHeldAsItGoes) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM4", ("fd:" + std::to_string(fds[0])).c_str(), 1);
    auto fossil = std::make_unique<VirtualFossil>();
    VirtualFossil other;
    ASSERT_EQ(Call(*fossil, 0x04, 0, 3).ax, platform::serial::fossil::kSignature);
    EXPECT_FALSE(other.Wakes(3).Exists()) << "the other driver has not opened COM4";
    EXPECT_EQ(Call(other, 0x0C, 0, 3).ax, 0xFFFF);
    Call(*fossil, 0x01, 'h', 3);
    Call(*fossil, 0x01, 'i', 3);
    pollfd held{fds[1], POLLIN, 0};
    EXPECT_EQ(::poll(&held, 1, 0), 0) << "held in the transmit buffer";
    fossil.reset();
    char out[2];
    ASSERT_EQ(::recv(fds[1], out, 2, MSG_DONTWAIT), 2);
    EXPECT_EQ(std::string(out, 2), "hi");
    platform::process::SendHeldOutput();  // the gone driver's part of it finds nothing
    EXPECT_LE(::recv(fds[1], out, 1, MSG_DONTWAIT), 0) << "nothing more arrives";
    ::close(fds[1]);
    ::unsetenv("DESIRE_COM4");
}

// The caller's Ctrl-S and Ctrl-Q are the driver's flow control: output waits
// from XOFF to XON, the keys typed meanwhile arrive, and neither is a key.
TEST(VirtualFossil, XoffHoldsOutputUntilXonAndNeitherIsAKey) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM6", ("fd:" + std::to_string(fds[0])).c_str(), 1);
    VirtualFossil fossil;
    ASSERT_EQ(Call(fossil, 0x04, 0, 5).ax, platform::serial::fossil::kSignature);
    ASSERT_EQ(::write(fds[1],
                      "a\x13"
                      "b",
                      3),
              3);
    pollfd poller{fds[0], POLLIN, 0};
    ::poll(&poller, 1, 2000);
    EXPECT_EQ(Call(fossil, 0x02, 0, 5).ax, 'a');
    EXPECT_EQ(Call(fossil, 0x0C, 0, 5).ax, 'b') << "XOFF is no key";
    Call(fossil, 0x01, 'o', 5);
    Call(fossil, 0x01, 'k', 5);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        pollfd held{fds[1], POLLIN, 0};
        EXPECT_EQ(::poll(&held, 1, 0), 0) << "nothing goes out while held";
        EXPECT_EQ(::write(fds[1], "c\x11", 2), 2);
    });
    const auto start = std::chrono::steady_clock::now();
    platform::process::SendHeldOutput();  // as the program waits
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(600));
    EXPECT_LT(waited, std::chrono::seconds(5));
    char out[2];
    ASSERT_EQ(::recv(fds[1], out, 2, MSG_DONTWAIT), 2);
    EXPECT_EQ(std::string(out, 2), "ok");
    EXPECT_EQ(Call(fossil, 0x02, 0, 5).ax, 'b');
    EXPECT_EQ(Call(fossil, 0x02, 0, 5).ax, 'c') << "the key typed while held";
    EXPECT_EQ(Call(fossil, 0x0C, 0, 5).ax, 0xFFFF) << "XON is no key";

    // A caller who holds output and goes lets it go at once.
    ASSERT_EQ(::write(fds[1], "\x13", 1), 1);
    ::poll(&poller, 1, 2000);
    Call(fossil, 0x0C, 0, 5);
    Call(fossil, 0x01, 'x', 5);
    ::close(fds[1]);
    const auto gone = std::chrono::steady_clock::now();
    platform::process::SendHeldOutput();
    EXPECT_LT(std::chrono::steady_clock::now() - gone, std::chrono::seconds(1));
    ::unsetenv("DESIRE_COM6");
}

// Keys the driver holds answer peek and receive without a look at the line,
// yet the status still looks: the caller's XOFF behind them holds output,
// and keys typed before a hang-up all arrive, in order, before it shows.
TEST(VirtualFossil, HeldKeysLeaveTheStatusLookingAtTheLine) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM7", ("fd:" + std::to_string(fds[0])).c_str(), 1);
    VirtualFossil fossil;
    ASSERT_EQ(Call(fossil, 0x04, 0, 6).ax, platform::serial::fossil::kSignature);
    const std::string burst = "abcdefghijklmnopqrstuvwxyz0123456789";
    ASSERT_EQ(::write(fds[1], burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    pollfd poller{fds[0], POLLIN, 0};
    ::poll(&poller, 1, 2000);
    EXPECT_EQ(Call(fossil, 0x0C, 0, 6).ax, 'a');
    EXPECT_TRUE(fossil.InputHeld(6)) << "what a wait must not sleep on";
    ASSERT_EQ(::write(fds[1],
                      "\x13"
                      "XY",
                      3),
              3);
    ::poll(&poller, 1, 2000);
    EXPECT_EQ(Call(fossil, 0x02, 0, 6).ax, 'a') << "the first key, held since the peek";
    Call(fossil, 0x03, 0, 6);  // the status looks at the line: the XOFF behind the keys
    Call(fossil, 0x01, 'o', 6);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(::write(fds[1], "\x11", 1), 1);
        ::close(fds[1]);  // and the caller goes
    });
    const auto start = std::chrono::steady_clock::now();
    platform::process::SendHeldOutput();
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(250)) << "held from XOFF to XON";
    std::string received;
    for (std::uint16_t key = Call(fossil, 0x02, 0, 6).ax; (key & 0x8000) == 0;
         key = Call(fossil, 0x02, 0, 6).ax) {
        received.push_back(static_cast<char>(key));
    }
    EXPECT_EQ(received, burst.substr(1) + "XY") << "every key before the hang-up, in order";
    EXPECT_FALSE(fossil.InputHeld(6));
    EXPECT_EQ(Call(fossil, 0x03, 0, 6).ax & 0x0080, 0) << "then the carrier is gone";
    ::unsetenv("DESIRE_COM7");
}

}  // namespace

namespace {

// Function 19h takes as many bytes as CX names, into the same transmit
// buffer as function 01h; with no buffer, or on a port never opened, none.
TEST(VirtualFossil, BlockWriteTakesWhatCxNamesIntoTheTransmitBuffer) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::setenv("DESIRE_COM7", ("fd:" + std::to_string(fds[0])).c_str(), 1);
    VirtualFossil fossil;
    const Registers started = Call(fossil, 0x04, 0, 6);
    ASSERT_EQ(started.ax, platform::serial::fossil::kSignature);
    EXPECT_GE(platform::serial::LowByte(started.bx), platform::serial::fossil::kWriteBlock)
        << "the start offers function 19h";

    const std::string text = "hello, caller";
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    Registers block;
    block.ax = platform::serial::Word(0x19, 0);
    block.cx = 5;
    block.dx = 6;
    fossil.CallWithBuffer(block, bytes);
    EXPECT_EQ(block.ax, 5);
    Call(fossil, 0x01, '!', 6);
    block.ax = platform::serial::Word(0x19, 0);
    block.cx = 100;  // more than the buffer holds: only what it holds
    fossil.CallWithBuffer(block, bytes.subspan(5));
    EXPECT_EQ(block.ax, text.size() - 5);

    EXPECT_EQ(Call(fossil, 0x19, 0, 6).ax, 0) << "no buffer came with the call";
    block.ax = platform::serial::Word(0x19, 0);
    block.cx = 5;
    block.dx = 2;
    fossil.CallWithBuffer(block, bytes);
    EXPECT_EQ(block.ax, 0) << "COM3 was never opened";

    pollfd held{fds[1], POLLIN, 0};
    EXPECT_EQ(::poll(&held, 1, 0), 0) << "held in the transmit buffer";
    platform::process::SendHeldOutput();
    std::string out(64, '\0');
    const ssize_t got = ::recv(fds[1], out.data(), out.size(), MSG_DONTWAIT);
    ASSERT_GT(got, 0);
    EXPECT_EQ(out.substr(0, static_cast<std::size_t>(got)), "hello!, caller");
    ::close(fds[1]);
    ::unsetenv("DESIRE_COM7");
}

}  // namespace
