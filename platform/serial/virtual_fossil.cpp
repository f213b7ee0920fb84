#include "platform/serial/virtual_fossil.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/process/end_signals.h"
#include "platform/process/line_waits.h"
#include "platform/serial/transport.h"

namespace platform::serial {
namespace {

using namespace fossil;

constexpr std::size_t kPorts = 8;
// Received bytes the driver holds before it leaves the rest in the transport.
constexpr std::size_t kReceiveBuffer = 4096;
constexpr std::uint16_t kRevisionAndTopFunction = 0x051B;
// The caller's flow control: XOFF holds output until XON, at most as long as
// the UART driver waits for it, and never once the caller is gone.
constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
constexpr auto kXonBound = std::chrono::seconds(60);
constexpr int kXonPollMs = 100;

// Bytes received and not yet taken, oldest first. Each of the eight ports has
// one, so it takes no memory before its first byte (a deque takes 576 bytes
// as it is made).
class ReceivedBytes {
  public:
    [[nodiscard]] bool empty() const { return taken_ == bytes_.size(); }
    [[nodiscard]] std::size_t size() const { return bytes_.size() - taken_; }
    [[nodiscard]] std::uint8_t front() const { return bytes_[taken_]; }
    void pop_front() {
        if (++taken_ == bytes_.size()) {
            bytes_.clear();
            taken_ = 0;
        }
    }
    void push_back(std::uint8_t byte) {
        // Bytes taken go once they are half of what is held: the buffer never
        // grows past twice what waits.
        if (taken_ > 0 && taken_ >= bytes_.size() / 2) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(taken_));
            taken_ = 0;
        }
        bytes_.push_back(byte);
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t taken_ = 0;
};

struct Line {
    std::unique_ptr<Transport> transport;
    ReceivedBytes received;
    std::vector<std::uint8_t> transmit;
    // Bytes sent that the driver holds to hand the transport as one block:
    // as many as the line takes at once.
    std::size_t transmitBuffer = 0;
    // The status as the block in the transmit buffer began.
    std::uint16_t blockStatus = 0;
    // The caller sent XOFF and no XON since.
    bool held = false;
    // When the driver last took what the line had, and how long a byte takes
    // at the line's speed (0 until a speed is set: every look goes to the line).
    std::chrono::steady_clock::time_point lookedAt{};
    std::chrono::nanoseconds characterTime{0};
    std::string failure;
};

// Takes what the line has; XON and XOFF are the driver's and never keys.
void Fill(Line& line) {
    if (line.received.size() >= kReceiveBuffer) {
        return;
    }
    line.lookedAt = std::chrono::steady_clock::now();
    std::array<std::uint8_t, 256> chunk{};
    const std::size_t got = line.transport->Read(chunk);
    AsPcKeys(std::span(chunk).first(got));
    for (const std::uint8_t byte : std::span(chunk).first(got)) {
        if (byte == kXoff || byte == kXon) {
            line.held = byte == kXoff;
        } else {
            line.received.push_back(byte);
        }
    }
}

// The status's look at the line: none when the driver took what the line had
// within a character time with no wait since, as nothing the caller sent
// after that can have come in yet. So a key, its carrier and its echo's
// block take one read.
void Look(Line& line) {
    if (line.characterTime.count() == 0 ||
        std::chrono::steady_clock::now() - line.lookedAt >= line.characterTime) {
        Fill(line);
    }
}

// While the caller holds output, waits for XON (taking keys meanwhile), for
// the bound, for the caller to go or for the program to be told to end.
void AwaitRelease(Line& line) {
    const auto until = std::chrono::steady_clock::now() + kXonBound;
    while (line.held) {
        if (std::chrono::steady_clock::now() >= until || !line.transport->Modem().carrierDetect ||
            process::PendingEndSignal() != 0) {
            line.held = false;  // a later XOFF holds output again
            return;
        }
        if (line.received.size() >= kReceiveBuffer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kXonPollMs));
        } else {
            pollfd poller{line.transport->Descriptor(), POLLIN, 0};
            ::poll(&poller, 1, kXonPollMs);
        }
        Fill(line);
    }
}

void Send(Line& line) {
    if (!line.transmit.empty() && line.transport) {
        AwaitRelease(line);
        line.transport->Write(line.transmit);
    }
    line.transmit.clear();
}

std::uint16_t Status(Line& line) {
    Look(line);
    const ModemStatus modem = line.transport->Modem();
    std::uint8_t lineStatus =
        line.transmit.empty() ? kTransmitRoom | kTransmitEmpty : kTransmitRoom;
    if (!line.received.empty()) {
        lineStatus |= kDataReady;
    }
    std::uint8_t modemStatus = kAlwaysSet;
    modemStatus |= modem.clearToSend ? kClearToSend : 0;
    modemStatus |= modem.dataSetReady ? kDataSetReady : 0;
    modemStatus |= modem.ringIndicator ? kRingIndicator : 0;
    modemStatus |= modem.carrierDetect ? kCarrierDetect : 0;
    return Word(lineStatus, modemStatus);
}

// Function 01h: the byte joins the block; the line and the carrier are
// looked at as a block begins, and a full block goes out.
std::uint16_t Transmit(Line& line, std::uint8_t byte) {
    if (line.transmit.empty()) {
        line.blockStatus = Status(line);
    }
    line.transmit.push_back(byte);
    if (line.transmit.size() >= line.transmitBuffer) {
        Send(line);
    }
    return line.blockStatus;
}

// Function 19h: the bytes join the block as function 01h's would, each full
// block going out as it fills, so the driver takes them all.
std::uint16_t TransmitBlock(Line& line, std::span<const std::uint8_t> bytes) {
    const std::size_t taken = bytes.size();
    while (!bytes.empty()) {
        if (line.transmit.empty()) {
            line.blockStatus = Status(line);
        }
        const std::size_t room =
            line.transmitBuffer - std::min(line.transmitBuffer, line.transmit.size());
        const std::span<const std::uint8_t> part =
            bytes.first(std::min(std::max<std::size_t>(room, 1), bytes.size()));
        line.transmit.insert(line.transmit.end(), part.begin(), part.end());
        bytes = bytes.subspan(part.size());
        if (line.transmit.size() >= line.transmitBuffer) {
            Send(line);
        }
    }
    return static_cast<std::uint16_t>(taken);
}

// Function 02h waits for a character; a caller gone ends the wait, so a
// door cannot hang on a dead line.
std::uint16_t Receive(Line& line) {
    for (;;) {
        if (line.received.empty()) {
            Fill(line);
        }
        if (!line.received.empty()) {
            const std::uint8_t byte = line.received.front();
            line.received.pop_front();
            return byte;
        }
        if (!line.transport->Modem().carrierDetect) {
            return kReceiveTimedOut;
        }
        pollfd poller{line.transport->Descriptor(), POLLIN, 0};
        ::poll(&poller, 1, 100);
    }
}

}  // namespace

struct VirtualFossil::Ports {
    std::array<Line, kPorts> lines;
    std::array<std::uint32_t, kPorts> lockedSpeed{};
    // The ports whose transports opened: a wait touches no other.
    std::bitset<kPorts> opened;
    // Every wait of the program starts here: what a wait brings is looked at afresh.
    void SendAll() {
        for (std::size_t port = 0; port < kPorts; ++port) {
            if (opened.test(port)) {
                Send(lines[port]);
                lines[port].lookedAt = {};
            }
        }
    }

    Line* Open(std::uint16_t port) {
        return port < kPorts && lines[port].transport ? &lines[port] : nullptr;
    }
};

VirtualFossil::VirtualFossil(screen::LocalConsole* console)
    : console_(console), ports_(std::make_unique<Ports>()) {}

VirtualFossil::~VirtualFossil() {
    ports_->SendAll();
}

void VirtualFossil::Call(Registers& r) {
    const std::uint8_t function = HighByte(r.ax);
    if (function == kInitialise) {
        // Function 04h: the port's transport opens, or the driver does not answer.
        if (r.dx >= kPorts) {
            return;
        }
        Line& line = ports_->lines[r.dx];
        if (!line.transport) {
            line.transport = OpenPortTransport(r.dx + 1, &line.failure, console_);
            if (!line.transport) {
                return;
            }
            ports_->opened.set(r.dx);
            line.transmitBuffer = line.transport->BlockSize();
        }
        if (!heldOutput_.Registered()) {
            heldOutput_ = process::HeldOutput([ports = ports_.get()] { ports->SendAll(); });
        }
        line.transport->SetDtr(true);
        r.ax = kSignature;
        r.bx = kRevisionAndTopFunction;
        return;
    }
    Line* line = ports_->Open(r.dx);
    if (line == nullptr) {
        // Functions on a port never initialised: nothing waits, nothing arrives.
        if (function == kPeek) {
            r.ax = kNothingWaiting;
        } else if (function == kReceiveWithWait) {
            r.ax = kReceiveTimedOut;
        } else if (function <= kStatus) {
            r.ax = 0;
        }
        return;
    }
    switch (function) {
        case kSetLine: {
            // The speed code cannot say 38400 bits per second or more: a
            // locked port keeps its speed and takes the format alone.
            LineFormat format = DecodeFossilLineCode(LowByte(r.ax));
            if (ports_->lockedSpeed[r.dx] != 0) {
                format.speed = ports_->lockedSpeed[r.dx];
            }
            Send(*line);
            line->transport->SetFormat(format);
            line->characterTime = CharacterTime(format);
            r.ax = Status(*line);
            break;
        }
        case kSendWithWait:
            r.ax = Transmit(*line, LowByte(r.ax));
            break;
        case kReceiveWithWait:
            Send(*line);
            r.ax = Receive(*line);
            break;
        case kStatus:
            r.ax = Status(*line);
            break;
        case kDtr:
            Send(*line);
            line->transport->SetDtr(LowByte(r.ax) == 1);
            break;
        case kFlushOutput:
            Send(*line);
            line->transport->Drain();
            break;
        case kWriteBlock:
            r.ax = 0;  // the buffer comes with CallWithBuffer only
            break;
        case kPeek:
            // A byte held answers without a look at the line (the status looks).
            if (line->received.empty()) {
                Fill(*line);
            }
            r.ax = line->received.empty() ? kNothingWaiting : line->received.front();
            break;
        default:
            break;
    }
}

void VirtualFossil::CallWithBuffer(Registers& r, std::span<const std::uint8_t> buffer) {
    if (HighByte(r.ax) != kWriteBlock) {
        Call(r);
        return;
    }
    Line* line = ports_->Open(r.dx);
    // Never more than the call names, nor than the buffer holds.
    const std::span<const std::uint8_t> bytes =
        buffer.first(std::min<std::size_t>(r.cx, buffer.size()));
    r.ax = line == nullptr ? 0 : TransmitBlock(*line, bytes);
}

process::WakeSource VirtualFossil::Wakes(std::uint16_t port) const {
    if (port >= kPorts || !ports_->lines[port].transport) {
        return {};
    }
    return process::WakeSource::OfDescriptor(ports_->lines[port].transport->Descriptor());
}

bool VirtualFossil::InputHeld(std::uint16_t port) const {
    return port < kPorts && !ports_->lines[port].received.empty();
}

void VirtualFossil::LockSpeed(std::uint16_t port, std::uint32_t speed) {
    if (port < kPorts) {
        ports_->lockedSpeed[port] = speed;
    }
}

std::string VirtualFossil::OpenFailure(std::uint16_t port) const {
    return port < kPorts ? ports_->lines[port].failure : std::string();
}

}  // namespace platform::serial
