#include "platform/serial/fossil_service.h"

#include <poll.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "platform/process/line_waits.h"
#include "platform/serial/transport.h"

namespace platform::serial {
namespace {

using namespace fossil;

constexpr std::size_t kPorts = 8;
// Received bytes the driver holds before it leaves the rest in the transport.
constexpr std::size_t kReceiveBuffer = 4096;
// Bytes sent that the driver holds to hand the transport as one block.
constexpr std::size_t kTransmitBuffer = 4096;
constexpr std::uint16_t kRevisionAndTopFunction = 0x051B;

class VirtualFossil final : public Int14Service {
  public:
    VirtualFossil() {
        process::HoldOutput([this] {
            for (Line& line : lines_) {
                Send(line);
            }
        });
    }
    ~VirtualFossil() override {
        for (Line& line : lines_) {
            Send(line);
        }
    }
    VirtualFossil(const VirtualFossil&) = delete;
    VirtualFossil& operator=(const VirtualFossil&) = delete;

    void Call(Registers& r) override {
        const std::uint8_t function = HighByte(r.ax);
        if (function == kInitialise) {
            Initialise(r);
            return;
        }
        Line* line = Open(r.dx);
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
                if (lockedSpeed_[r.dx] != 0) {
                    format.speed = lockedSpeed_[r.dx];
                }
                Send(*line);
                line->transport->SetFormat(format);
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
            case kPeek:
                Fill(*line);
                r.ax = line->received.empty() ? kNothingWaiting : line->received.front();
                break;
            default:
                break;
        }
    }

    process::WakeSource Wakes(std::uint16_t port) const override {
        if (port >= kPorts || !lines_[port].transport) {
            return {};
        }
        return process::WakeSource::OfDescriptor(lines_[port].transport->Descriptor());
    }

    void LockSpeed(std::uint16_t port, std::uint32_t speed) override {
        if (port < kPorts) {
            lockedSpeed_[port] = speed;
        }
    }

    std::string OpenFailure(std::uint16_t port) const override {
        return port < kPorts ? lines_[port].failure : std::string();
    }

  private:
    struct Line {
        std::unique_ptr<Transport> transport;
        std::deque<std::uint8_t> received;
        std::vector<std::uint8_t> transmit;
        // The status as the block in the transmit buffer began.
        std::uint16_t blockStatus = 0;
        std::string failure;
    };

    Line* Open(std::uint16_t port) {
        return port < kPorts && lines_[port].transport ? &lines_[port] : nullptr;
    }

    // Function 04h: the port's transport opens, or the driver does not answer.
    void Initialise(Registers& r) {
        if (r.dx >= kPorts) {
            return;
        }
        Line& line = lines_[r.dx];
        if (!line.transport) {
            line.transport = OpenPortTransport(r.dx + 1, &line.failure);
            if (!line.transport) {
                return;
            }
        }
        line.transport->SetDtr(true);
        r.ax = kSignature;
        r.bx = kRevisionAndTopFunction;
    }

    static void Fill(Line& line) {
        if (line.received.size() >= kReceiveBuffer) {
            return;
        }
        std::array<std::uint8_t, 256> chunk{};
        const std::size_t got = line.transport->Read(chunk);
        AsPcKeys(std::span(chunk).first(got));
        line.received.insert(line.received.end(), chunk.begin(),
                             chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }

    // Function 01h: the byte joins the block; the line and the carrier are
    // looked at as a block begins, and a full block goes out.
    static std::uint16_t Transmit(Line& line, std::uint8_t byte) {
        if (line.transmit.empty()) {
            line.blockStatus = Status(line);
        }
        line.transmit.push_back(byte);
        if (line.transmit.size() >= kTransmitBuffer) {
            Send(line);
        }
        return line.blockStatus;
    }

    static void Send(Line& line) {
        if (!line.transmit.empty() && line.transport) {
            line.transport->Write(line.transmit);
        }
        line.transmit.clear();
    }

    static std::uint16_t Status(Line& line) {
        Fill(line);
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

    // Function 02h waits for a character; a caller gone ends the wait, so a
    // door cannot hang on a dead line.
    static std::uint16_t Receive(Line& line) {
        for (;;) {
            Fill(line);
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

    std::array<Line, kPorts> lines_;
    std::array<std::uint32_t, kPorts> lockedSpeed_{};
};

Int14Service* serviceInUse = nullptr;

Int14Service& Service() {
    static VirtualFossil fossil;
    return serviceInUse != nullptr ? *serviceInUse : fossil;
}

}  // namespace

LineFormat DecodeFossilLineCode(std::uint8_t code) {
    static constexpr std::array<std::uint32_t, 8> kSpeeds = {19200, 38400, 300,  600,
                                                             1200,  2400,  4800, 9600};
    static constexpr std::array<char, 4> kParity = {'N', 'O', 'N', 'E'};
    LineFormat format;
    format.speed = kSpeeds[code >> kSpeedCodeShift];
    format.parity = kParity[(code & kParityBits) >> 3U];
    format.stopBits = (code & kTwoStopBits) != 0 ? 2 : 1;
    format.dataBits = 5 + (code & kWordLength);
    return format;
}

void Interrupt14(Registers& registers) {
    Service().Call(registers);
}

void UseInt14Service(Int14Service* service) {
    serviceInUse = service;
}

process::WakeSource FossilWakes(std::uint16_t port) {
    return Service().Wakes(port);
}

void LockFossilSpeed(std::uint16_t port, std::uint32_t speed) {
    Service().LockSpeed(port, speed);
}

std::string FossilOpenFailure(std::uint16_t port) {
    return Service().OpenFailure(port);
}

}  // namespace platform::serial
