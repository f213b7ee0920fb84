#pragma once

// What stands behind a serial port here: a tty, the door's own stdin and
// stdout, a descriptor the board handed over, or a telnet caller. The
// virtual FOSSIL driver and the virtual UARTs reach the caller only through
// this interface.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::screen {
class LocalConsole;
}  // namespace platform::screen

namespace platform::serial {

// The modem lines as a device reports them.
struct ModemStatus {
    bool clearToSend = false;
    bool dataSetReady = false;
    bool ringIndicator = false;
    bool carrierDetect = false;
};

// The character format of the line.
struct LineFormat {
    std::uint32_t speed = 0;  // bits per second; 0 leaves the speed as it is
    int dataBits = 8;         // 5 to 8
    char parity = 'N';        // 'N', 'O' or 'E'
    int stopBits = 1;         // 1 or 2
};

// How long one character takes on the line: start bit, data, parity and
// stop bits at format's speed; zero when the format names no speed.
[[nodiscard]] std::chrono::nanoseconds CharacterTime(const LineFormat& format);

class Transport {
  public:
    virtual ~Transport() = default;

    // Takes what has arrived, without waiting; 0 when nothing is there (or
    // the other side is gone).
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    // Hands all of bytes on, waiting a bounded time for room; to a gone
    // caller they go out into nothing.
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    // Hands pieces on in order, as one Write of them joined. A line that can
    // send them gathered does so from where they are; any other joins them.
    virtual void WritePieces(std::span<const std::span<const std::uint8_t>> pieces);
    // Becomes readable when input arrives or the other side goes away.
    [[nodiscard]] virtual int Descriptor() const = 0;
    // The modem lines afresh. A device without modem lines shows CTS, DSR
    // and, while the other side is still there, carrier.
    virtual ModemStatus Modem() = 0;
    // DTR and RTS. DTR low on a socket hangs up: the socket is closed.
    virtual void SetDtr(bool on) = 0;
    virtual void SetRts(bool on) = 0;
    virtual void SetFormat(const LineFormat& format) = 0;
    // Returns once everything written has left.
    virtual void Drain() = 0;
    // The most one Write should hand on at once: what the line takes in one
    // go (a tty's buffer is small; a socket or a pipe takes 64 KB).
    [[nodiscard]] virtual std::size_t BlockSize() const { return kTtyBlock; }

    static constexpr std::size_t kTtyBlock = 4096;
    static constexpr std::size_t kStreamBlock = 65536;
};

// A transport that changes the bytes of another (telnet, UTF-8) and hands
// everything else to it unchanged.
class WrappingTransport : public Transport {
  public:
    [[nodiscard]] int Descriptor() const override { return inner_->Descriptor(); }
    ModemStatus Modem() override { return inner_->Modem(); }
    void SetDtr(bool on) override { inner_->SetDtr(on); }
    void SetRts(bool on) override { inner_->SetRts(on); }
    void SetFormat(const LineFormat& format) override { inner_->SetFormat(format); }
    void Drain() override { inner_->Drain(); }
    [[nodiscard]] std::size_t BlockSize() const override { return inner_->BlockSize(); }

  protected:
    explicit WrappingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<Transport> inner_;
};

// What DESIRE_COMn may name.
enum class TransportKind {
    kDevice,
    kStdio,
    kDescriptor,
    kTelnetDescriptor,
    kTelnetListen,
    kConnect,        // a board that listens for its door: plain bytes
    kTelnetConnect,  // the same, speaking telnet
};

struct TransportSpec {
    TransportKind kind = TransportKind::kDevice;
    std::string path;        // kDevice
    int descriptor = -1;     // kDescriptor, kTelnetDescriptor
    std::string address;     // listen and connect: a host name or address, IPv6 without brackets
    std::uint16_t port = 0;  // listen and connect
    bool utf8 = false;       // the "+utf8" suffix
    bool operator==(const TransportSpec&) const = default;
};

// Reads a DESIRE_COMn value; nothing when it names no transport, and then
// mistake (when given) says what is wrong with it.
std::optional<TransportSpec> ParseTransportSpec(std::string_view text,
                                                std::string* mistake = nullptr);

// What names the transport of serial port n (1 = COM1): DESIRE_COMn, or /dev/ttyS<n-1>
// when that is unset.
std::string TransportTextForPort(int portNumber);

// Opens the transport it describes; nullptr when it does not open, and then
// failure (when given) holds the system's reason. A regular file or a device
// that is not a terminal is no line.
// A wait for a caller shows on console (nullptr: the door waits unseen).
std::unique_ptr<Transport> OpenTransport(const TransportSpec& spec, std::string* failure = nullptr,
                                         screen::LocalConsole* console = nullptr);

// Opens the transport of serial port n (1 to 8); nullptr when it does not
// open, and then failure (when given) is one line for the sysop naming the
// variable, its value and the reason ("DESIRE_COM1=fd:9: Bad file descriptor").
std::unique_ptr<Transport> OpenPortTransport(int portNumber, std::string* failure = nullptr,
                                             screen::LocalConsole* console = nullptr);

// True when descriptor fd is open.
bool DescriptorIsOpen(int fd);

// True when descriptor fd is an open socket (a board's telnet caller), not a tty or a file.
bool DescriptorIsSocket(int fd);

// Connects to a board listening on address (a name, an IPv4 or an IPv6
// address) and port, waiting a bounded time; the connected socket, or -1
// with failure set.
int ConnectToBoard(const std::string& address, std::uint16_t port, std::string& failure);

// Waits for one telnet caller on address (a name, an IPv4 or an IPv6
// address) and port; the connected socket, or -1 with failure set.
int AcceptOneCaller(const std::string& address, std::uint16_t port, std::string& failure,
                    screen::LocalConsole* console = nullptr);

// The same, as UTF-8 toward the caller: bytes 80h-FFh go out as their code
// page 437 glyphs, and UTF-8 that comes in arrives as code page 437 bytes
// 80h-FFh ('?' for a character without one) or as ASCII.
std::unique_ptr<Transport> WithUtf8(std::unique_ptr<Transport> inner);

// What comes in with every Enter as one CR: CR LF, CR NUL and a lone LF
// become CR, whichever a caller's terminal sends. Every line opens with it.
std::unique_ptr<Transport> WithOneEnter(std::unique_ptr<Transport> inner);

// A telnet caller on inner (libtelnet): commands taken out of what comes in,
// IAC doubled on what goes out, echo, suppress-go-ahead and binary offered.
// nullptr when libtelnet does not load, and then failure (when given) says why.
std::unique_ptr<Transport> WithTelnet(std::unique_ptr<Transport> inner,
                                      std::string* failure = nullptr);

// How a descriptor line writes to a blocking pipe, FIFO or tty it was handed:
// through an open file description of its own, opened again from the
// descriptor and non-blocking (the handed one, shared with the board, keeps
// its flags), or, where that cannot be opened or with kHandedOnly, through
// the handed one in chunks that poll() has shown room for.
enum class OutputDescription { kOwnWhereItCan, kHandedOnly };

// The descriptor as a transport. ownsDescriptor: closed with it. Its input
// and output may be two descriptors (stdio: 0 and 1).
std::unique_ptr<Transport> DescriptorTransport(
    int input, int output, bool ownsDescriptors, bool endSignalIsHangup = false,
    OutputDescription description = OutputDescription::kOwnWhereItCan);

// Today's terminals send DEL (7Fh) for Backspace where a PC terminal sent
// 08h: what a caller typed becomes the PC's keys, in place.
void AsPcKeys(std::span<std::uint8_t> received);

}  // namespace platform::serial
