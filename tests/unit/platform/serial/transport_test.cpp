#include "platform/serial/transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/serial/transport_telnet.h"

namespace {

using platform::serial::TransportKind;
using platform::serial::TransportSpec;

struct SpecCase {
    const char* text;
    std::optional<platform::serial::TransportSpec> spec;
};

TransportSpec Spec(TransportKind kind) {
    TransportSpec spec;
    spec.kind = kind;
    return spec;
}

TEST(ParseTransportSpec, EveryFormAndItsMistakes) {
    platform::serial::TransportSpec device = Spec(TransportKind::kDevice);
    device.path = "/dev/ttyUSB0";
    TransportSpec stdio8 = Spec(TransportKind::kStdio);
    stdio8.utf8 = true;
    TransportSpec fd = Spec(TransportKind::kDescriptor);
    fd.descriptor = 3;
    TransportSpec telnetFd = Spec(TransportKind::kTelnetDescriptor);
    telnetFd.descriptor = 7;
    telnetFd.utf8 = true;
    TransportSpec listen = Spec(TransportKind::kTelnetListen);
    listen.address = "127.0.0.1";
    listen.port = 2323;
    TransportSpec listen6 = listen;
    listen6.address = "::1";
    TransportSpec named = listen;
    named.address = "localhost";
    TransportSpec connect = listen;
    connect.kind = TransportKind::kConnect;
    TransportSpec telnetConnect = listen6;
    telnetConnect.kind = TransportKind::kTelnetConnect;
    telnetConnect.utf8 = true;

    const SpecCase cases[] = {
        {"/dev/ttyUSB0", device},
        {"stdio", Spec(TransportKind::kStdio)},
        {"stdio+UTF8", stdio8},
        {"fd:3", fd},
        {"telnet:fd:7+utf8", telnetFd},
        {"telnet-listen:127.0.0.1:2323", listen},
        {"telnet-listen:[::1]:2323", listen6},
        {"telnet-listen:localhost:2323", named},
        {"connect:127.0.0.1:2323", connect},
        {"telnet-connect:[::1]:2323+utf8", telnetConnect},
        {"connect:127.0.0.1", std::nullopt},
        {"telnet-connect:127.0.0.1:0", std::nullopt},
        {"", std::nullopt},
        {"+utf8", std::nullopt},
        {"fd:", std::nullopt},
        {"fd:x", std::nullopt},
        {"fd:-1", std::nullopt},
        {"fd:3x", std::nullopt},
        {"telnet:fd:", std::nullopt},
        {"telnet-listen:127.0.0.1", std::nullopt},
        {"telnet-listen::23", std::nullopt},
        {"telnet-listen:127.0.0.1:0", std::nullopt},
        {"telnet-listen:127.0.0.1:65536", std::nullopt},
    };
    for (const SpecCase& c : cases) {
        EXPECT_EQ(platform::serial::ParseTransportSpec(c.text), c.spec) << c.text;
    }
}

TEST(TransportTextForPort, EnvironmentOrTheLinuxSerialPort) {
    ::unsetenv("DESIRE_COM5");
    EXPECT_EQ(platform::serial::TransportTextForPort(5), "/dev/ttyS4");
    ::setenv("DESIRE_COM5", "telnet:fd:4", 1);
    EXPECT_EQ(platform::serial::TransportTextForPort(5), "telnet:fd:4");
    ::unsetenv("DESIRE_COM5");
}

TEST(ParseTransportSpec, SaysWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "names no line"},
        {"fd:x", "no descriptor number"},
        {"telnet-listen:2323", "expected telnet-listen:ADDRESS:PORT"},
        {"telnet-listen:127.0.0.1:99999", "port 99999 is not 1 to 65535"},
        {"connect:2323", "expected connect:HOST:PORT"},
        {"telnet-connect:2323", "expected telnet-connect:HOST:PORT"},
    };
    for (const auto& [text, why] : cases) {
        std::string mistake;
        EXPECT_EQ(platform::serial::ParseTransportSpec(text, &mistake), std::nullopt) << text;
        EXPECT_EQ(mistake, why) << text;
    }
}

TEST(OpenTransport, WhatDoesNotOpenGivesNothingAndTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"/nonexistent/tty", "No such file or directory"},
        {"fd:987", "Bad file descriptor"},
        {"/dev/zero", "not a terminal"},
        {"/dev/null", "not a terminal"},
        {"/etc/hostname", "a file, not a line"},
    };
    for (const auto& [text, why] : cases) {
        std::string failure;
        EXPECT_EQ(
            platform::serial::OpenTransport(*platform::serial::ParseTransportSpec(text), &failure),
            nullptr)
            << text;
        EXPECT_EQ(failure, why) << text;
    }
    std::string failure;
    EXPECT_EQ(platform::serial::OpenPortTransport(0, &failure), nullptr);
    EXPECT_EQ(failure, "COM0: no such serial port");
    EXPECT_EQ(platform::serial::OpenPortTransport(9), nullptr);
    ::setenv("DESIRE_COM5", "fd:988", 1);
    EXPECT_EQ(platform::serial::OpenPortTransport(5, &failure), nullptr);
    EXPECT_EQ(failure, "DESIRE_COM5=fd:988: Bad file descriptor");
    ::unsetenv("DESIRE_COM5");
}

TEST(OpenTransport, ATtyHeldByAnotherProgramIsInUse) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string name = ::ttyname(slave);
    auto first = platform::serial::OpenTransport(*platform::serial::ParseTransportSpec(name));
    ASSERT_NE(first, nullptr);
    std::string failure;
    EXPECT_EQ(
        platform::serial::OpenTransport(*platform::serial::ParseTransportSpec(name), &failure),
        nullptr);
    EXPECT_EQ(failure, "Device or resource busy");
    first.reset();
    EXPECT_NE(platform::serial::OpenTransport(*platform::serial::ParseTransportSpec(name)),
              nullptr);
    ::close(slave);
    ::close(master);
}

// Reads from line until want bytes came or two seconds passed.
std::string ReadSome(platform::serial::Transport& line, std::size_t want) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < want && std::chrono::steady_clock::now() < until) {
        std::uint8_t buffer[64];
        const std::size_t n = line.Read(buffer);
        got.append(reinterpret_cast<const char*>(buffer), n);
        if (n == 0) {
            pollfd poller{line.Descriptor(), POLLIN, 0};
            ::poll(&poller, 1, 20);
        }
    }
    return got;
}

std::string ReadPeer(int fd, std::size_t want) {
    std::string got;
    while (got.size() < want) {
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, 2000) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void WritePeer(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void Write(platform::serial::Transport& line, std::string_view bytes) {
    line.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

class SocketLine : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    void TearDown() override {
        if (fds[1] >= 0) {
            ::close(fds[1]);
        }
    }
    std::unique_ptr<platform::serial::Transport> Plain() {
        return platform::serial::DescriptorTransport(fds[0], fds[0], true);
    }
    int fds[2] = {-1, -1};
};

TEST_F(SocketLine, BytesBothWaysAndCarrierUntilThePeerCloses) {
    auto line = Plain();
    Write(*line, "out\xFF");
    EXPECT_EQ(ReadPeer(fds[1], 4), "out\xFF");
    WritePeer(fds[1], "in");
    EXPECT_EQ(ReadSome(*line, 2), "in");
    const platform::serial::ModemStatus modem = line->Modem();
    EXPECT_TRUE(modem.carrierDetect);
    EXPECT_TRUE(modem.clearToSend);
    ::close(fds[1]);
    fds[1] = -1;
    EXPECT_FALSE(line->Modem().carrierDetect);
    std::uint8_t buffer[4];
    EXPECT_EQ(line->Read(buffer), 0U);
    Write(*line, "into nothing");  // must not raise SIGPIPE
}

TEST(CharacterTime, StartDataParityAndStopBitsAtTheSpeed) {
    using std::chrono::nanoseconds;
    const struct {
        platform::serial::LineFormat format;
        nanoseconds expected;
    } cases[] = {
        {{9600, 8, 'N', 1}, nanoseconds(1'041'666)},  // 10 bits
        {{2400, 7, 'E', 2}, nanoseconds(4'583'333)},  // 11 bits
        {{300, 8, 'O', 2}, nanoseconds(40'000'000)},  // 12 bits
        {{0, 8, 'N', 1}, nanoseconds(0)},             // no speed named
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::serial::CharacterTime(c.format), c.expected) << c.format.speed;
    }
}

// A look at the line answers the carrier for one character time at the
// line's speed: a hang-up shows at the first look after that.
TEST_F(SocketLine, AHangUpShowsOnceTheLastLooksCharacterTimeHasPassed) {
    auto line = Plain();
    const platform::serial::LineFormat slow{300, 8, 'N', 1};
    line->SetFormat(slow);
    WritePeer(fds[1], "k");
    EXPECT_EQ(ReadSome(*line, 1), "k");
    ::close(fds[1]);
    fds[1] = -1;
    std::this_thread::sleep_for(2 * platform::serial::CharacterTime(slow));
    EXPECT_FALSE(line->Modem().carrierDetect);
}

TEST_F(SocketLine, CallerWhoReadsNothingCostsOneBoundedWaitOnly) {
    auto line = Plain();
    const std::string screen(4 << 20, 'x');  // far more than the socket buffers
    const auto start = std::chrono::steady_clock::now();
    Write(*line, screen);
    const auto first = std::chrono::steady_clock::now() - start;
    EXPECT_GE(first, std::chrono::seconds(9));
    EXPECT_LT(first, std::chrono::seconds(20));
    Write(*line, "more");
    Write(*line, "and more");
    EXPECT_LT(std::chrono::steady_clock::now() - start - first, std::chrono::seconds(2))
        << "later writes do not wait the bound again";
    EXPECT_TRUE(line->Modem().carrierDetect) << "still connected, only not reading";
}

TEST_F(SocketLine, BlocksAreAsLargeAsTheLineTakes) {
    EXPECT_EQ(Plain()->BlockSize(), 65536U) << "a socket";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_EQ(platform::serial::DescriptorTransport(pipeFds[0], pipeFds[1], true)->BlockSize(),
              65536U)
        << "a pipe";
    int controller = -1;
    int device = -1;
    ASSERT_EQ(::openpty(&controller, &device, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(
        platform::serial::DescriptorTransport(::dup(device), ::dup(device), true)->BlockSize(),
        65536U)
        << "a pty written through a description of the line's own";
    EXPECT_EQ(platform::serial::DescriptorTransport(
                  device, device, true, false, platform::serial::OutputDescription::kHandedOnly)
                  ->BlockSize(),
              4096U)
        << "a tty written only through the description it was handed";
    ::close(controller);
}

TEST_F(SocketLine, DtrLowHangsTheSocketUp) {
    auto line = Plain();
    line->SetDtr(false);
    EXPECT_EQ(ReadPeer(fds[1], 1), "") << "the peer reads the end";
    EXPECT_FALSE(line->Modem().carrierDetect);
}

TEST_F(SocketLine, Utf8CallerGetsGlyphsAndSendsCodePage437) {
    auto line = platform::serial::WithUtf8(Plain());
    Write(*line,
          "\xC4"
          "A\x82\x1B[0m");
    EXPECT_EQ(ReadPeer(fds[1], 10), "\u2500A\u00e9\x1B[0m");
    WritePeer(fds[1], "x\xC3");  // an é cut in two
    EXPECT_EQ(ReadSome(*line, 1), "x");
    WritePeer(fds[1], "\xA9\xE2\x82\xAC\xE2\x96\x91z");  // rest of é, then €, ░, z
    EXPECT_EQ(ReadSome(*line, 4), "\x82?\xB0z") << "a glyph the PC lacks is '?'";
}

TEST_F(SocketLine, Utf8CallerTypesNoControlKeysThroughGlyphs) {
    auto line = platform::serial::WithUtf8(Plain());
    // § ¶ • ♪ ← ◘ ◙ ⌂ show as PC bytes below 20h (and 7Fh), an overlong
    // form of CR is no CR: none of them may act as a key.
    WritePeer(fds[1], "\u00a7\u00b6\u2022\u266a\u2190\u25d8\u25d9\u2302\xC0\x8D|\u00fc\u2593");
    EXPECT_EQ(ReadSome(*line, 12), "?????????|\x81\xB2");
}

// The library is found by the name the build found it under; one that is
// missing opens no line and is named in the reason.
TEST(TelnetLibrary, LoadsByItsOwnNameAndNamesOneThatIsMissing) {
    std::string failure;
    EXPECT_NE(platform::serial::LoadTelnetLibrary(failure), nullptr) << failure;
    EXPECT_EQ(platform::serial::LoadTelnetLibrary(failure, "libno-such-telnet-here.so.2"), nullptr);
    EXPECT_NE(failure.find("libno-such-telnet-here.so.2"), std::string::npos) << failure;
}

TEST_F(SocketLine, OversizedTelnetSubnegotiationIsNeverReadAsKeys) {
    auto line = platform::serial::WithTelnet(Plain());
    ReadPeer(fds[1], 15);                         // the offer
    std::string subnegotiation = "\xFF\xFA\x18";  // IAC SB TERMINAL-TYPE
    subnegotiation += std::string(20000, 'y');
    subnegotiation += "\xFF\xF0";  // IAC SE
    std::thread client([&] { WritePeer(fds[1], subnegotiation + "k"); });
    const std::string got = ReadSome(*line, 1);
    client.join();
    EXPECT_EQ(got + ReadSome(*line, 1), "k") << "only the key after the subnegotiation";
}

// What line makes of the bytes waiting on it, read at once.
std::string ReadWaiting(platform::serial::Transport& line) {
    pollfd poller{line.Descriptor(), POLLIN, 0};
    ::poll(&poller, 1, 2000);
    std::uint8_t buffer[2048];
    const std::size_t n = line.Read(buffer);
    return {reinterpret_cast<const char*>(buffer), n};
}

// A subnegotiation that never ends (no IAC SE) must not take the keys that
// follow it once the client pauses; one whose parts come together is
// taken whole however it is cut.
TEST_F(SocketLine, EndlessTelnetSubnegotiationLetsKeysCountAfterAPause) {
    auto line = platform::serial::WithTelnet(Plain());
    ReadPeer(fds[1], 15);  // the offer
    struct Case {
        const char* name;
        std::string sent;
    };
    const Case cases[] = {
        {"opened and left", "\xFF\xFA\x18"},
        {"long and left", "\xFF\xFA\x18" + std::string(1000, 'y')},
        {"left after an IAC", "\xFF\xFA\x18zz\xFF"},
    };
    for (const Case& c : cases) {
        WritePeer(fds[1], c.sent + "q");
        EXPECT_EQ(ReadWaiting(*line), "") << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        WritePeer(fds[1], "k");
        EXPECT_EQ(ReadSome(*line, 1), "k") << c.name << ": the key after the pause counts";
    }
    // IAC SB TERMINAL-TYPE IS "xterm" IAC SE, cut in two close together.
    WritePeer(fds[1], "\xFF\xFA\x18\x00xt");
    EXPECT_EQ(ReadWaiting(*line), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WritePeer(fds[1], "erm\xFF\xF0j");
    EXPECT_EQ(ReadSome(*line, 1), "j") << "the subnegotiation's rest is no key";
}

TEST_F(SocketLine, TelnetNegotiatesAndCleansBothWays) {
    // As every line opens: the telnet client's Enter folded to one CR.
    auto line = platform::serial::WithOneEnter(platform::serial::WithTelnet(Plain()));
    // WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY.
    const std::string offer("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00", 15);
    EXPECT_EQ(ReadPeer(fds[1], offer.size()), offer);
    Write(*line,
          "a\xFF"
          "b");
    EXPECT_EQ(ReadPeer(fds[1], 4),
              "a\xFF\xFF"
              "b");
    // A NOP, CR NUL and CR LF as clients send them, a doubled IAC.
    WritePeer(fds[1], std::string("1\xFF\xF1"
                                  "2\r\0"
                                  "3\r\n"
                                  "4\xFF\xFF",
                                  12));
    EXPECT_EQ(ReadSome(*line, 7), "12\r3\r4\xFF");
    WritePeer(fds[1], std::string("\r", 1));
    EXPECT_EQ(ReadSome(*line, 1), "\r");
    WritePeer(fds[1], std::string("\0x", 2));  // CR NUL split across reads
    EXPECT_EQ(ReadSome(*line, 1), "x");
}

TEST_F(SocketLine, EveryEnterArrivesAsOneCr) {
    auto line = platform::serial::WithOneEnter(Plain());
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb", "a\rb"},                  // CR LF: most terminals on a raw line
        {"a\nb", "a\rb"},                    // a lone LF: a raw client's Enter
        {std::string("a\r\0b", 4), "a\rb"},  // CR NUL: telnet's bare CR
        {"a\rb", "a\rb"},
        {"\r\r\n\n", "\r\r\r"},  // two Enters, then a third
        {"\n\r", "\r\r"},
    };
    for (const auto& [sent, arrived] : cases) {
        WritePeer(fds[1], sent);
        EXPECT_EQ(ReadSome(*line, arrived.size()), arrived) << testing::PrintToString(sent);
    }
    WritePeer(fds[1], "x\r");  // CR LF split across reads
    EXPECT_EQ(ReadSome(*line, 2), "x\r");
    WritePeer(fds[1], "\ny");
    EXPECT_EQ(ReadSome(*line, 1), "y");
}

// A line that delivers set bytes in chunks of a set size and keeps what is written.
class ScriptedLine final : public platform::serial::Transport {
  public:
    explicit ScriptedLine(std::vector<std::uint8_t> input) : input_(std::move(input)) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        const std::size_t n = std::min(buffer.size(), input_.size() - at_);
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer.begin());
        at_ += n;
        return n;
    }
    void Write(std::span<const std::uint8_t> bytes) override {
        written += bytes.size();
        kept.append(bytes.begin(), bytes.end());
        ++writeCalls;
    }
    int Descriptor() const override { return -1; }
    platform::serial::ModemStatus Modem() override {
        return {true, true, false, at_ < input_.size()};
    }
    void SetDtr(bool) override {}
    void SetRts(bool) override {}
    void SetFormat(const platform::serial::LineFormat&) override {}
    void Drain() override {}
    std::size_t written = 0;
    std::string kept;
    int writeCalls = 0;

  private:
    std::vector<std::uint8_t> input_;
    std::size_t at_ = 0;
};

TEST(Telnet, TheOpeningAndEachBlockLeaveInOneWrite) {
    auto scripted = std::make_unique<ScriptedLine>(std::vector<std::uint8_t>{});
    const ScriptedLine& inner = *scripted;
    auto line = platform::serial::WithTelnet(std::move(scripted));
    EXPECT_EQ(inner.writeCalls, 1) << "five offers, one send";
    EXPECT_EQ(inner.written, 15U);
    Write(*line,
          "a\xFF"
          "b\xFF\xFF"
          "c");
    EXPECT_EQ(inner.writeCalls, 2) << "libtelnet's pieces around each doubled IAC go together";
    EXPECT_EQ(inner.written, 15U + 9U);
}

// Blocks where the runs sent around each doubled IAC could go wrong: what
// the caller receives, in one write each, as libtelnet's escaping would send it.
struct TelnetBlock {
    const char* name;
    std::string block;
};

std::vector<TelnetBlock> TelnetBlocks() {
    std::string manyIacs;
    for (int i = 0; i < 200; ++i) {
        manyIacs += i % 3 == 0 ? "\xFF" : "x\xFF";  // more IACs than one gathered send
    }
    std::string bigBlock(70000, 'b');
    bigBlock[0] = '\xFF';
    bigBlock[65535] = '\xFF';
    bigBlock.back() = '\r';
    return {
        {"no IAC", "plain text\r\n"},
        {"an IAC alone", "\xFF"},
        {"IAC first",
         "\xFF"
         "abc"},
        {"IAC last", "abc\xFF"},
        {"IACs in a row",
         "a\xFF\xFF\xFF"
         "b"},
        {"IAC at both ends",
         "\xFF"
         "mid\xFF"},
        {"CR at the end", "line\r"},
        {"CR NUL and CR LF as given", std::string("a\r\0b\r\n", 6)},
        {"IAC before a CR at the end", "a\xFF\r"},
        {"a run of 63 IACs", std::string(63, '\xFF')},
        {"a run of 64 IACs", std::string(64, '\xFF')},
        {"many IACs", manyIacs},
        {"beyond a socket's block", bigBlock},
    };
}

std::string IacsDoubled(const std::string& block) {
    std::string doubled;
    for (const char c : block) {
        doubled += c;
        if (c == '\xFF') {
            doubled += c;
        }
    }
    return doubled;
}

TEST(Telnet, EachBlockLeavesWithItsIacsDoubledInOneWrite) {
    for (const TelnetBlock& c : TelnetBlocks()) {
        auto scripted = std::make_unique<ScriptedLine>(std::vector<std::uint8_t>{});
        const ScriptedLine& inner = *scripted;
        auto line = platform::serial::WithTelnet(std::move(scripted));
        const int opening = inner.writeCalls;
        const std::size_t openingBytes = inner.kept.size();
        Write(*line, c.block);
        EXPECT_EQ(inner.kept.substr(openingBytes), IacsDoubled(c.block)) << c.name;
        EXPECT_EQ(inner.writeCalls, opening + 1) << c.name;
    }
}

TEST_F(SocketLine, TelnetBlocksReachTheCallerWithTheirIacsDoubled) {
    auto line = platform::serial::WithTelnet(Plain());
    EXPECT_EQ(ReadPeer(fds[1], 15).size(), 15U);  // the opening
    for (const TelnetBlock& c : TelnetBlocks()) {
        const std::string want = IacsDoubled(c.block);
        std::string got;
        std::thread reader([&] { got = ReadPeer(fds[1], want.size()); });
        Write(*line, c.block);
        reader.join();
        EXPECT_EQ(got, want) << c.name;
    }
}

// Whatever a caller sends, through telnet and UTF-8 decoding: every read
// stays inside its buffer and gives no more bytes than came in.
TEST(CallerInput, RandomBytesThroughTelnetAndUtf8StayInBounds) {
    std::mt19937 random(20261222);
    const std::uint8_t interesting[] = {0xFF, 0xFA, 0xF0, 0xFB, 0xFD, 0x0D, 0x00,
                                        0x0A, 0xC3, 0xE2, 0xF0, 0x80, 0xBF, 0x41};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> input(random() % 600);
        for (std::uint8_t& byte : input) {
            byte = random() % 2 != 0 ? interesting[random() % std::size(interesting)]
                                     : static_cast<std::uint8_t>(random());
        }
        auto line = platform::serial::WithUtf8(
            platform::serial::WithTelnet(std::make_unique<ScriptedLine>(input)));
        std::size_t total = 0;
        for (int reads = 0; reads < 2000; ++reads) {
            const std::size_t size = 1 + random() % 40;
            std::vector<std::uint8_t> buffer(size + 8, 0xEE);
            const std::size_t got = line->Read(std::span(buffer).first(size));
            ASSERT_LE(got, size);
            for (std::size_t i = size; i < buffer.size(); ++i) {
                ASSERT_EQ(buffer[i], 0xEE) << "written past the buffer";
            }
            total += got;
        }
        EXPECT_LE(total, input.size());
        line->Write(std::span(input));
    }
}

// Everything a scripted client sent, read through telnet in reads of chunk
// bytes (each read takes at most that many from the line).
std::string ReadAllInChunks(const std::string& sent, std::size_t chunk) {
    auto line = platform::serial::WithTelnet(
        std::make_unique<ScriptedLine>(std::vector<std::uint8_t>(sent.begin(), sent.end())));
    std::string got;
    std::vector<std::uint8_t> buffer(chunk);
    for (std::size_t read = 0; read <= sent.size(); ++read) {
        const std::size_t n = line->Read(buffer);
        got.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return got;
}

// Keys come through as they were typed around commands, however the reads
// cut them, and a client that turns on compression has its keys inflated.
TEST(Telnet, KeysArriveWhateverTheReadsCutAndAroundCommands) {
    struct Case {
        const char* name;
        std::string sent;
        std::string keys;
    };
    // IAC SB COMPRESS2 IAC SE, then "key" as a zlib stream.
    const std::string compressed =
        std::string("\xFF\xFA\x56\xFF\xF0", 5) + "\x78\x9C\xCB\x4E\xAD\x04\x00\x02\x87\x01\x4A";
    const Case cases[] = {
        {"plain keys", "abc\r", "abc\r"},
        {"a NOP between keys", "a\xFF\xF1q", "aq"},
        {"a doubled IAC", "a\xFF\xFFq", "a\xFFq"},
        {"an answer to an offer", "\xFF\xFD\x01xy", "xy"},
        {"a command cut from its option", "x\xFF\xFB\x18y", "xy"},
        {"a subnegotiation between keys", std::string("a\xFF\xFA\x18\x00vt100\xFF\xF0k", 13), "ak"},
        {"compression begun by the client", compressed, "key"},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {1U, 2U, 3U, 5U, 64U}) {
            EXPECT_EQ(ReadAllInChunks(c.sent, chunk), c.keys) << c.name << ", reads of " << chunk;
        }
    }
}

TEST(TelnetListen, WaitsForOneCallerOnLoopback) {
    // A free port: the kernel's choice, let go at once.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    socklen_t size = sizeof where;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&where), &size);
    ::close(probe);
    const std::uint16_t port = ntohs(where.sin_port);

    int caller = -1;
    std::thread dialer([&] {
        for (int attempt = 0; attempt < 100 && caller < 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) {
                caller = fd;
            } else {
                ::close(fd);
            }
        }
    });
    auto line = platform::serial::OpenTransport(
        *platform::serial::ParseTransportSpec("telnet-listen:127.0.0.1:" + std::to_string(port)));
    dialer.join();
    ASSERT_NE(line, nullptr);
    ASSERT_GE(caller, 0);
    EXPECT_EQ(ReadPeer(caller, 15).substr(0, 3), "\xFF\xFB\x01");
    WritePeer(caller, "k");
    EXPECT_EQ(ReadSome(*line, 1), "k");
    ::close(caller);
    EXPECT_FALSE(line->Modem().carrierDetect);
}

// Opens a pty and lets go of its slave: the line opens that by name and the
// test keeps the master as the caller's end. Empty when no pty could be had.
std::string OpenPtyMaster(int& master) {
    int slave = -1;
    char name[128];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return {};
    }
    ::close(slave);
    return name;
}

TEST(PtyLine, RawCarrierUntilTheOtherSideHangsUp) {
    int master = -1;
    const std::string name = OpenPtyMaster(master);
    ASSERT_FALSE(name.empty());
    auto line = platform::serial::OpenTransport(*platform::serial::ParseTransportSpec(name));
    ASSERT_NE(line, nullptr);
    Write(*line, "a\nb");
    EXPECT_EQ(ReadPeer(master, 3), "a\nb") << "raw: no CR added";
    WritePeer(master, "\r\x03");
    EXPECT_EQ(ReadSome(*line, 2), "\r\x03") << "raw: CR and Ctrl-C pass as they are";
    EXPECT_TRUE(line->Modem().carrierDetect);
    line->SetFormat({2400, 7, 'E', 2});  // a pty takes it without complaint
    ::close(master);
    EXPECT_FALSE(line->Modem().carrierDetect);
}

TEST(PtyLine, DtrLowLetsGoOfACallerWithoutModemLines) {
    int master = -1;
    const std::string name = OpenPtyMaster(master);
    ASSERT_FALSE(name.empty());
    auto line = platform::serial::OpenTransport(*platform::serial::ParseTransportSpec(name));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->Modem().carrierDetect);
    line->SetDtr(false);
    EXPECT_FALSE(line->Modem().carrierDetect) << "no modem escape is needed to hang up";
    Write(*line, "after");
    Write(*line, "x");
    WritePeer(master, "z");
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[16];
    EXPECT_LE(::read(master, buffer, sizeof buffer), 0) << "nothing reaches a caller let go";
    ::close(master);
}

// A pipe and a pty handed over as they are inherited, blocking: the line
// writes to them without ever setting O_NONBLOCK on the description it
// shares with the board, and a caller who reads nothing still costs one
// bounded wait only.
struct HandedOver {
    const char* kind;
    int door = -1;    // the door's end
    int caller = -1;  // the end the test keeps and never reads
};

HandedOver Pipe() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe(fds), 0);
    return {"pipe", fds[1], fds[0]};
}

HandedOver Pty() {
    int master = -1;
    int slave = -1;
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    return {"pty", slave, master};
}

void NeverSetsNonBlockingAndStaysBounded(platform::serial::OutputDescription description) {
    for (const HandedOver handed : {Pipe(), Pty()}) {
        SCOPED_TRACE(handed.kind);
        const int flags = ::fcntl(handed.door, F_GETFL);
        ASSERT_EQ(flags & O_NONBLOCK, 0);
        const int input = ::dup(handed.door);  // as stdio: input and output apart
        auto line =
            platform::serial::DescriptorTransport(input, handed.door, false, false, description);
        EXPECT_EQ(::fcntl(handed.door, F_GETFL), flags);
        const std::string screen(1 << 20, 'x');  // far more than a pipe or pty holds
        const auto start = std::chrono::steady_clock::now();
        Write(*line, screen);
        const auto first = std::chrono::steady_clock::now() - start;
        EXPECT_GE(first, std::chrono::seconds(9));
        EXPECT_LT(first, std::chrono::seconds(20));
        EXPECT_EQ(::fcntl(handed.door, F_GETFL), flags) << "while the line is in use";
        Write(*line, "more");
        EXPECT_LT(std::chrono::steady_clock::now() - start - first, std::chrono::seconds(2));
        // What was written arrives whole once the caller reads.
        std::string got;
        char buffer[4096];
        ::fcntl(handed.caller, F_SETFL, O_NONBLOCK);
        for (ssize_t n = 0; (n = ::read(handed.caller, buffer, sizeof buffer)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_GT(got.size(), 4000U);
        EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
        line.reset();
        EXPECT_EQ(::fcntl(handed.door, F_GETFL), flags);
        ::close(input);
        ::close(handed.door);
        ::close(handed.caller);
    }
}

// Pieces, empty ones among them and more than one gathered call takes,
// arrive in order and whole through each way a handed line is written.
TEST(HandedOverLine, PiecesArriveInOrderThroughEveryDescription) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 300; ++i) {
        texts.push_back(i % 7 == 0
                            ? std::string()
                            : std::string(1 + (i * 37) % 500, static_cast<char>('a' + i % 26)));
    }
    std::vector<std::span<const std::uint8_t>> pieces;
    std::string want;
    for (const std::string& text : texts) {
        pieces.emplace_back(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        want += text;
    }
    for (const auto description : {platform::serial::OutputDescription::kOwnWhereItCan,
                                   platform::serial::OutputDescription::kHandedOnly}) {
        for (const HandedOver handed : {Pipe(), Pty()}) {
            SCOPED_TRACE(handed.kind);
            if (std::string_view(handed.kind) == "pty") {
                termios raw{};
                ::tcgetattr(handed.caller, &raw);
                ::cfmakeraw(&raw);
                ::tcsetattr(handed.caller, TCSANOW, &raw);
            }
            const int input = ::dup(handed.door);
            auto line = platform::serial::DescriptorTransport(input, handed.door, false, false,
                                                              description);
            std::string got;
            std::thread reader([&] { got = ReadPeer(handed.caller, want.size()); });
            line->WritePieces(pieces);
            reader.join();
            EXPECT_EQ(got, want);
            line.reset();
            ::close(input);
            ::close(handed.door);
            ::close(handed.caller);
        }
    }
}

// Written through a non-blocking description of the line's own.
TEST(HandedOverLine, NeverSetsNonBlockingAndStaysBoundedForACallerWhoReadsNothing) {
    NeverSetsNonBlockingAndStaysBounded(platform::serial::OutputDescription::kOwnWhereItCan);
}

// Written in chunks through the blocking description handed over, as where
// the line cannot be opened again.
TEST(HandedOverLine, InChunksThroughTheHandedDescriptionStaysBoundedToo) {
    NeverSetsNonBlockingAndStaysBounded(platform::serial::OutputDescription::kHandedOnly);
}

}  // namespace
