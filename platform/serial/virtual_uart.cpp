/*
 * Emulates a serial chip's registers on top of a Transport, which may be absent. Bytes written to
 * the data register gather in a transmit block that goes to the line when it fills, before a
 * change of format, DTR or RTS, on SendHeld, and at destruction. In the other direction
 * TakeFromLine fills a queue, Advance moves one byte of it into the receive buffer, and a read of
 * the data register takes that byte and pulls up the next. The divisor latch bit in the line
 * control register decides whether the first two offsets mean data and interrupt enable or the two
 * halves of the divisor.
 */
#include "platform/serial/virtual_uart.h"

#include <algorithm>
#include <cstring>

#include "platform/serial/uart_registers.h"

namespace platform::serial {
namespace {

using namespace uart;

}  // namespace

// The block size is read through the member, as the parameter has been moved from by then, so
// line_ must be declared before transmitFifo_. A block size of 0 becomes 1, which sends each byte
// as it is written.
VirtualUart::VirtualUart(std::unique_ptr<Transport> line)
    : line_(std::move(line)),
      transmitFifo_(std::max<std::size_t>(1, line_ ? line_->BlockSize() : Transport::kTtyBlock)) {}

// The body runs before the members are destroyed, so line_ can still take what is held.
VirtualUart::~VirtualUart() {
    SendHeld();
}

void VirtualUart::SendHeld() {
    if (held_ != 0) {
        SendFifo();
    }
}

void VirtualUart::SendFifo() {
    if (line_ && held_ != 0) {
        line_->Write(std::span(transmit_).first(held_));
    }
    held_ = 0;
}

// Grows the buffer by doubling, never beyond transmitFifo_, so a caller must keep held_ + count
// within that limit. False means there is no line, and Write then drops the byte.
bool VirtualUart::TransmitRoom(std::size_t count) {
    if (!line_) {
        return false;
    }
    if (held_ + count > transmit_.size()) {
        constexpr std::size_t kFirstRoom = Transport::kTtyBlock;
        transmit_.resize(
            std::min(transmitFifo_, std::max({held_ + count, 2 * transmit_.size(), kFirstRoom})));
    }
    return true;
}

std::uint8_t VirtualUart::ModemStatusNow() {
    if (!line_) {
        return 0;
    }
    const ModemStatus modem = line_->Modem();
    std::uint8_t status = 0;
    status |= modem.clearToSend ? kClearToSend : 0;
    status |= modem.dataSetReady ? kDataSetReady : 0;
    status |= modem.ringIndicator ? kRingIndicator : 0;
    status |= modem.carrierDetect ? kCarrierDetect : 0;
    return status;
}

std::uint8_t VirtualUart::ReadRegister(std::uint8_t offset) {
    const bool latch = (lineControl_ & kDivisorLatch) != 0;
    switch (offset % kRegisterCount) {
        case kData: {
            if (latch) {
                return static_cast<std::uint8_t>(divisor_ & 0xFFU);
            }
            // Only a real byte counts: VirtualPc compares BytesTaken before and after the handler
            // runs, and stops raising interrupts if it took none.
            if (dataReady_) {
                ++bytesTaken_;
            }
            dataReady_ = false;
            // Copied first, because Advance may overwrite receiveBuffer_.
            const std::uint8_t byte = receiveBuffer_;
            // The next byte is ready at once, as a chip's FIFO would have it.
            Advance();
            return byte;
        }
        case kInterruptEnable:
            return latch ? static_cast<std::uint8_t>(divisor_ >> 8) : interruptEnable_;
        case kInterruptId:
            return static_cast<std::uint8_t>(
                (fifosOn_ ? kFifosEnabled | (deepFifos_ ? kDeepFifosEnabled : 0x00) : 0x00) |
                (dataReady_ && (interruptEnable_ & kReceivedDataInterrupt) != 0
                     ? kReceivedDataPending
                     : kNoInterruptPending));
        case kLineControl:
            return lineControl_;
        case kModemControl:
            return modemControl_;
        case kLineStatus:
            return LineStatus();
        case kModemStatus:
            // Looked at afresh between blocks; while one fills, as it began.
            if (held_ == 0) {
                blockModemStatus_ = ModemStatusNow();
            }
            return blockModemStatus_;
        default:
            return scratch_;
    }
}

void VirtualUart::Write(std::uint8_t offset, std::uint8_t value) {
    const bool latch = (lineControl_ & kDivisorLatch) != 0;
    switch (offset % kRegisterCount) {
        case kData:
            if (latch) {
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00U) | value);
            } else if (TransmitRoom(1)) {
                transmit_[held_++] = value;
                if (held_ >= transmitFifo_) {
                    SendFifo();
                }
            }
            break;
        case kInterruptEnable:
            if (latch) {
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FFU) |
                                                      (static_cast<unsigned>(value) << 8U));
            } else {
                interruptEnable_ = value & 0x0FU;
            }
            break;
        case kLineControl:
            lineControl_ = value;
            // The divisor arrives in two writes while the latch is set, so waiting for it to clear
            // keeps a half-written speed off the line.
            if ((value & kDivisorLatch) == 0) {
                ApplyFormat();
            }
            break;
        case kModemControl: {
            if (modemControl_ == (value & kModemControlBits)) {
                break;  // a driver may write it before every send: nothing changes
            }
            const auto changed = static_cast<std::uint8_t>(modemControl_ ^ value);
            modemControl_ = value & kModemControlBits;
            if ((changed & (kDtr | kRts)) == 0 || !line_) {
                break;
            }
            SendFifo();  // what was sent goes out before the line drops
            if ((changed & kDtr) != 0) {
                line_->SetDtr((value & kDtr) != 0);
            }
            if ((changed & kRts) != 0) {
                line_->SetRts((value & kRts) != 0);
            }
            break;
        }
        // A write here sets the FIFO flags, while a read of the same offset reports them with the
        // pending interrupt.
        case kInterruptId:
            fifosOn_ = (value & kFifoEnable) != 0;
            if (latch) {
                deepFifos_ = (value & kDeepFifoEnable) != 0;  // as a 16750 takes it
            }
            break;
        case kScratch:
            scratch_ = value;
            break;
        default:
            break;
    }
}

// Copies in pieces that each fill the block at most. With a block of 16 and 10 bytes held, 30 new
// bytes go as 6, 16 and 8: two full blocks are sent and 8 bytes stay held.
void VirtualUart::WriteDataFillingFifo(std::span<const std::uint8_t> bytes) {
    if ((lineControl_ & kDivisorLatch) != 0 || !line_) {
        for (const std::uint8_t byte : bytes) {
            Write(kData, byte);
        }
        return;
    }
    while (!bytes.empty()) {
        const std::size_t part = std::min(transmitFifo_ - held_, bytes.size());
        TransmitRoom(part);
        std::memcpy(transmit_.data() + held_, bytes.data(), part);
        held_ += part;
        bytes = bytes.subspan(part);
        if (held_ >= transmitFifo_) {
            SendFifo();
        }
    }
}

void VirtualUart::ApplyFormat() {
    const std::uint8_t lineControl = lineControl_;
    if (!line_ || (lineControl == appliedLineControl_ && divisor_ == appliedDivisor_)) {
        return;
    }
    // Held bytes were written under the old format, so they leave before it changes.
    SendFifo();
    appliedLineControl_ = lineControl;
    appliedDivisor_ = divisor_;
    LineFormat format;
    // A divisor of 0 gives speed 0 instead of a division by zero.
    format.speed = divisor_ == 0 ? 0 : kClock / divisor_;
    format.dataBits = 5 + (lineControl & kWordLength);
    format.stopBits = (lineControl & kTwoStopBits) != 0 ? 2 : 1;
    if ((lineControl & kParityOn) != 0) {
        format.parity = (lineControl & kEvenParity) != 0 ? 'E' : 'O';
    }
    characterTime_ = CharacterTime(format);
    line_->SetFormat(format);
}

// Reads only when the queue is empty, so no unread byte is overwritten. An empty read alone does
// not mean a hang-up: carrier decides, and VirtualPc gives the caller up on false with an empty
// queue.
bool VirtualUart::TakeFromLine() {
    if (!line_) {
        return false;
    }
    if (QueueEmpty()) {
        queueAt_ = 0;
        queueEnd_ = line_->Read(queue_);
        lookedAt_ = std::chrono::steady_clock::now();
        // A read that filled the queue may have left more behind, so LineLookDue allows the next
        // look at once.
        queueFilled_ = queueEnd_ == queue_.size();
        AsPcKeys(std::span(queue_).first(queueEnd_));
        if (queueEnd_ > 0) {
            return true;
        }
    }
    return line_->Modem().carrierDetect;
}

// Otherwise looks are spaced by one character's time: if that is 1 ms, a look 0.4 ms after the
// last is not yet due.
bool VirtualUart::LineLookDue() const {
    return queueFilled_ || characterTime_.count() == 0 ||
           std::chrono::steady_clock::now() - lookedAt_ >= characterTime_;
}

// Does nothing while a byte is still untaken, so bytes reach the driver in order and none is lost.
void VirtualUart::Advance() {
    if (!dataReady_ && !QueueEmpty()) {
        receiveBuffer_ = queue_[queueAt_++];
        dataReady_ = true;
    }
}

int VirtualUart::Descriptor() const {
    return line_ ? line_->Descriptor() : -1;
}

}  // namespace platform::serial
