// The UART driver on the virtual PC, with a socket as COM7's line: what the
// receive interrupt, the ring and the flow control do with a real far side.

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kit/comm/uart_driver.h"
#include "kit/session/session.h"
#include "platform/process/line_waits.h"
#include "tests/support/descriptors.h"
#include "tests/support/fake_clock.h"

using namespace kit::text;
using namespace kit::comm;

namespace {

constexpr std::uint8_t kPort = 7;

// A socket pair whose line end is COM(port)'s line, named to the driver in
// its environment variable while the test runs; the test is the caller.
struct ComSocketLine {
    explicit ComSocketLine(int comPort)
        : port(comPort), variable("DESIRE_COM" + std::to_string(comPort)) {
        if (pair.ok()) {
            // The driver owns its end from here: hanging up closes it.
            ::setenv(variable.c_str(), ("fd:" + std::to_string(pair.line.Release())).c_str(), 1);
            named = true;
        }
    }
    ~ComSocketLine() { ::unsetenv(variable.c_str()); }
    ComSocketLine(const ComSocketLine&) = delete;
    ComSocketLine& operator=(const ComSocketLine&) = delete;
    [[nodiscard]] bool ok() const { return named; }
    // The driver starts afresh on the line at speed, 8N1, at the port's own
    // address and IRQ; true when it opened.
    [[nodiscard]] bool OpenUart(std::uint32_t speed) const {
        if (!ok()) {
            return false;
        }
        UartReset();
        UartOpen(static_cast<std::uint8_t>(port), speed, 0, 0, 0, 8, 'N', 1);
        return Uart().open;
    }

    door_test::SocketPair pair;
    door_test::Descriptor& caller = pair.caller;
    int port;
    std::string variable;
    bool named = false;
};

// Waits up to two seconds for done.
template <typename Condition>
bool Eventually(Condition done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sleeps as an idle key wait does, on the port's wake sources, at most ms.
void WaitAsTheKeyWait(int ms) {
    std::vector<pollfd> watched;
    for (const platform::process::WakeSource& wake : platform::serial::ForegroundLineWakes()) {
        watched.push_back(pollfd{wake.Descriptor(), POLLIN, 0});
    }
    ::poll(watched.data(), watched.size(), ms);
}

// What the key wait takes from the ring in one look, as the port's CharReady looks.
std::string TakeKeys() {
    std::string keys;
    platform::serial::TakeInterruptWakes();
    while (UartCharReady()) {
        keys.push_back(static_cast<char>(UartReadChar()));
    }
    return keys;
}

std::string ReadWhatArrived(const door_test::Descriptor& caller, std::size_t size) {
    std::string arrived;
    Eventually([&] {
        for (char byte = 0; caller.Readable() && caller.Read(byte) == 1;) {
            arrived.push_back(byte);
        }
        return arrived.size() >= size;
    });
    return arrived;
}

// One test: the virtual PC and COM7's line live as long as the program.
TEST(UartOnVirtualPc, FullRingKeepsTheRestQueuedAndXoffHoldsTheSend) {
    ComSocketLine sockets(kPort);
    ASSERT_TRUE(sockets.OpenUart(115200));
    EXPECT_TRUE(UartCarrier());

    // More than the ring holds, while nobody reads.
    constexpr int kBytes = 10000;
    std::string sent;
    for (int i = 0; i < kBytes; ++i) {
        sent.push_back(static_cast<char>(32 + i % 200));  // never XON or XOFF
    }
    ASSERT_EQ(sockets.caller.Write(sent), static_cast<std::ptrdiff_t>(sent.size()));
    ASSERT_TRUE(Eventually([] {
        platform::serial::TakeInterruptWakes();
        return Uart().count.load() == kUartRingLimit;
    }));
    platform::serial::TakeInterruptWakes();
    EXPECT_EQ(Uart().count.load(), kUartRingLimit) << "the ring never holds more";

    // Read as the port's CharReady reads: each look goes on with the bytes
    // the full ring left in the chip and the line.
    std::string read;
    ASSERT_TRUE(Eventually([&] {
        platform::serial::TakeInterruptWakes();
        while (UartCharReady()) {
            read.push_back(static_cast<char>(UartReadChar()));
        }
        return read.size() >= sent.size();
    }));
    std::replace(sent.begin(), sent.end(), '\x7F', '\b');
    EXPECT_EQ(read, sent) << "every byte, in order, DEL as the PC's Backspace";

    // The caller's XOFF holds the next send until its XON: the send's look
    // at the line, a character time later, finds it.
    ASSERT_EQ(sockets.caller.Write("\x13"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_FALSE(sockets.caller.Readable()) << "nothing sent while held";
        EXPECT_EQ(sockets.caller.Write("\x11"), 1);
    });
    UartSendChar('S', platform::process::SystemClock());
    EXPECT_FALSE(Uart().xoffReceived.load());
    caller.join();
    platform::process::SendHeldOutput();
    char got = 0;
    ASSERT_EQ(sockets.caller.Read(got), 1);
    EXPECT_EQ(got, 'S');
    EXPECT_FALSE(UartCharReady()) << "XON and XOFF never reach the ring";

    // Hanging up a socket closes it: the caller sees the end, the driver no carrier.
    UartHangup(platform::process::SystemClock());
    EXPECT_EQ(sockets.caller.Read(got), 0);
    EXPECT_FALSE(UartCarrier());
    UartClose();
}

// A board that names its own IRQ and vector: COM4's chip wired to IRQ 5.
TEST(UartOnVirtualPc, ConfiguredIrqAndVectorMeetTheChipsWiring) {
    ComSocketLine sockets(4);
    ASSERT_TRUE(sockets.ok());
    ::setenv("DESIRE_COM4_IRQ", "5", 1);
    UartReset();
    UartOpen(4, 2400, 0x2E8, 5, 13, 8, 'N', 1);
    ASSERT_EQ(sockets.caller.Write("ok"), 2);
    std::string read;
    EXPECT_TRUE(Eventually([&] {
        platform::serial::TakeInterruptWakes();
        while (UartCharReady()) {
            read.push_back(static_cast<char>(UartReadChar()));
        }
        return read == "ok";
    })) << read;
    UartClose();
    EXPECT_EQ(platform::serial::GetInterruptVector(13), nullptr) << "the vector as it was found";
    ::unsetenv("DESIRE_COM4_IRQ");
}

TEST(UartOnVirtualPc, TheVirtualChipIsA16750WhoseFifoSendsArriveWhole) {
    ComSocketLine sockets(3);
    ASSERT_TRUE(sockets.OpenUart(38400));
    EXPECT_TRUE(Uart().fifos);
    EXPECT_EQ(Uart().fifoDepth, platform::serial::uart::kDeepTransmitFifoDepth);
    std::vector<std::uint8_t> sent(10'000);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    door_test::FakeClock clock;
    UartSendBytes(sent, clock);
    platform::process::SendHeldOutput();
    EXPECT_EQ(ReadWhatArrived(sockets.caller, sent.size()), std::string(sent.begin(), sent.end()));
    UartClose();
}

// Keys come in bursts while the door waits, echoes each and sends more
// between them: some come before the wait and some wake it, and every key
// reaches the ring once, in order, as every echo reaches the caller.
TEST(UartOnVirtualPc, BurstsOfKeysBetweenWaitsAndEchoesArriveOnceInOrder) {
    ComSocketLine sockets(5);
    ASSERT_TRUE(sockets.OpenUart(38400));
    door_test::FakeClock clock;
    std::string typed;
    std::string taken;
    std::string echoed;
    for (int burst = 0; burst < 60; ++burst) {
        std::string keys;
        for (int k = 0; k <= burst % 7; ++k) {
            keys.push_back(static_cast<char>('A' + (burst * 7 + k) % 26));
        }
        typed += keys;
        ASSERT_EQ(sockets.caller.Write(keys), static_cast<std::ptrdiff_t>(keys.size()));
        if (burst % 3 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // in before the wait
        }
        std::string got;
        ASSERT_TRUE(Eventually([&] {
            WaitAsTheKeyWait(20);
            got += TakeKeys();
            return taken.size() + got.size() >= typed.size();
        })) << "burst "
            << burst;
        taken += got;
        // The echo, and every fourth time a screen's worth more than one FIFO.
        std::string reply = got;
        if (burst % 4 == 0) {
            reply += std::string(100, '.');
        }
        UartSendBytes(std::span(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()),
                      clock);
        echoed += reply;
        platform::process::SendHeldOutput();
    }
    EXPECT_EQ(taken, typed);
    EXPECT_EQ(ReadWhatArrived(sockets.caller, echoed.size()), echoed);
    WaitAsTheKeyWait(20);
    EXPECT_EQ(TakeKeys(), "") << "nothing twice";
    UartClose();
}

// A key and the caller's XOFF that come while a screen goes out wait in the
// line until the next block's look at it: the XOFF holds that block until
// its XON, and the key is in the ring.
TEST(UartOnVirtualPc, KeysAndXoffDuringOutputAreTakenAtTheNextBlock) {
    ComSocketLine sockets(6);
    ASSERT_TRUE(sockets.OpenUart(38400));
    const std::string screen(200, '#');  // more than one FIFO
    const auto screenBytes =
        std::span(reinterpret_cast<const std::uint8_t*>(screen.data()), screen.size());

    WaitAsTheKeyWait(0);
    UartSendBytes(screenBytes, platform::process::SystemClock());
    ASSERT_EQ(sockets.caller.Write("k\x13"), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(UartCarrier());
    EXPECT_FALSE(UartCharReady()) << "the status while a block fills is the block's: no look";
    platform::process::SendHeldOutput();
    EXPECT_EQ(ReadWhatArrived(sockets.caller, screen.size()), screen);

    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a character time
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_FALSE(sockets.caller.Readable()) << "nothing sent while held";
        EXPECT_EQ(sockets.caller.Write("\x11"), 1);
    });
    UartSendBytes(screenBytes, platform::process::SystemClock());
    caller.join();
    ASSERT_TRUE(UartCharReady()) << "the key came with the XOFF";
    EXPECT_EQ(UartReadChar(), 'k');
    platform::process::SendHeldOutput();
    EXPECT_EQ(ReadWhatArrived(sockets.caller, screen.size()), screen);
    UartClose();
}

// The port's flush throws away what the caller typed ahead, also what is
// still in the line and not yet in the ring.
TEST(UartOnVirtualPc, FlushTakesTypedAheadKeysFromTheLineToo) {
    ComSocketLine sockets(1);
    ASSERT_TRUE(sockets.OpenUart(38400));
    kit::session::Session session;
    UartPort port(session);
    ASSERT_EQ(sockets.caller.Write("typed ahead"), 11);
    port.Flush();
    EXPECT_FALSE(port.CharReady());
    ASSERT_EQ(sockets.caller.Write("k"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a character time
    EXPECT_TRUE(port.CharReady()) << "a key after the flush";
    EXPECT_EQ(port.ReadChar(), 'k');
    UartClose();
}

// Keys and then the caller's hang-up, while the door waits: the keys reach
// the ring, then the carrier is gone, and the gone line wakes no more waits.
TEST(UartOnVirtualPc, KeysBeforeAHangUpArriveAndTheGoneLineIsNotWatched) {
    ComSocketLine sockets(2);
    ASSERT_TRUE(sockets.OpenUart(38400));
    EXPECT_FALSE(platform::serial::ForegroundLineWakes().empty())
        << "a line a waiting door watches";
    ASSERT_EQ(sockets.caller.Write("bye\r"), 4);
    sockets.caller.Close();
    std::string taken;
    ASSERT_TRUE(Eventually([&] {
        WaitAsTheKeyWait(20);
        taken += TakeKeys();
        return taken.size() >= 4;
    }));
    EXPECT_EQ(taken, "bye\r");
    EXPECT_TRUE(Eventually([] {
        TakeKeys();
        return !UartCarrier();
    }));
    EXPECT_TRUE(Eventually([] {
        TakeKeys();
        return platform::serial::ForegroundLineWakes().empty();
    })) << "a hung-up line stays readable: a wait on it would never sleep";
    UartClose();
}

// The caller types while a long run goes out: the receive interrupts raised
// at the looks between blocks and at the key wait's look lose, double or
// reorder nothing on either side.
TEST(UartOnVirtualPc, KeysArrivingDuringATransmitRunAllReachTheRingInOrder) {
    ComSocketLine sockets(8);
    ASSERT_TRUE(sockets.OpenUart(115200));
    std::vector<std::uint8_t> sent(1 << 17);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>('A' + (i * 7 + i / 64) % 26);
    }
    std::string typed;
    for (int i = 0; i < 6000; ++i) {
        typed.push_back(static_cast<char>('a' + i % 26));
    }
    std::string arrived;
    std::thread caller([&] {
        std::size_t next = 0;
        while (arrived.size() < sent.size() || next < typed.size()) {
            if (next < typed.size()) {
                const std::size_t piece = std::min<std::size_t>(7, typed.size() - next);
                EXPECT_EQ(sockets.caller.Write(std::string_view(typed).substr(next, piece)),
                          static_cast<std::ptrdiff_t>(piece));
                next += piece;
            }
            for (char byte = 0; sockets.caller.Readable() && sockets.caller.Read(byte) == 1;) {
                arrived.push_back(byte);
            }
        }
    });
    door_test::FakeClock clock;
    for (std::size_t at = 0; at < sent.size(); at += 1000) {
        UartSendBytes(std::span(sent).subspan(at, std::min<std::size_t>(1000, sent.size() - at)),
                      clock);
    }
    platform::process::SendHeldOutput();
    // Keys the line could not hold while the run went out are taken now, so
    // the caller can finish typing.
    std::string read;
    EXPECT_TRUE(Eventually([&] {
        platform::serial::TakeInterruptWakes();
        while (UartCharReady()) {
            read.push_back(static_cast<char>(UartReadChar()));
        }
        return read.size() >= typed.size();
    }));
    caller.join();
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), sent.begin(), sent.end()))
        << "what the foreground sent, whole and in order";
    EXPECT_EQ(read, typed) << "what the caller typed, whole and in order";
    UartClose();
}

}  // namespace
