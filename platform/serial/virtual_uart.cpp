#include "platform/serial/virtual_uart.h"

#include <algorithm>
#include <array>

#include "platform/serial/uart_registers.h"

namespace platform::serial {
namespace {

using namespace uart;

constexpr std::size_t kChunk = 256;

}  // namespace

VirtualUart::VirtualUart(std::unique_ptr<Transport> line)
    : line_(std::move(line)), transmitFifo_(line_ ? line_->BlockSize() : Transport::kTtyBlock) {}

VirtualUart::~VirtualUart() {
    SendHeld();
}

void VirtualUart::SendHeld() {
    if (!transmit_.empty()) {
        std::lock_guard lock(mutex_);
        SendFifo();
    }
}

void VirtualUart::SendFifo() {
    if (line_ && !transmit_.empty()) {
        line_->Write(transmit_);
    }
    transmit_.clear();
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

std::uint8_t VirtualUart::Read(std::uint8_t offset) {
    const bool latch = (lineControl_.load() & kDivisorLatch) != 0;
    switch (offset % kRegisterCount) {
        case kData: {
            if (latch) {
                return static_cast<std::uint8_t>(divisor_ & 0xFFU);
            }
            std::lock_guard lock(mutex_);
            if (dataReady_) {
                ++bytesTaken_;
            }
            dataReady_ = false;
            if (!queue_.empty()) {
                // The next byte is ready at once, as a chip's FIFO would have it.
                const std::uint8_t byte = receiveBuffer_;
                receiveBuffer_ = queue_.front();
                queue_.pop_front();
                dataReady_ = true;
                return byte;
            }
            return receiveBuffer_;
        }
        case kInterruptEnable:
            return latch ? static_cast<std::uint8_t>(divisor_ >> 8) : interruptEnable_.load();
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
            return static_cast<std::uint8_t>(kTransmitHoldingEmpty |
                                             (transmit_.empty() ? kTransmitterEmpty : 0x00) |
                                             (dataReady_ ? kDataReady : 0x00));
        case kModemStatus:
            // Looked at afresh between blocks; while one fills, as it began.
            if (transmit_.empty()) {
                std::lock_guard lock(mutex_);
                blockModemStatus_ = ModemStatusNow();
            }
            return blockModemStatus_;
        default:
            return scratch_;
    }
}

void VirtualUart::Write(std::uint8_t offset, std::uint8_t value) {
    const bool latch = (lineControl_.load() & kDivisorLatch) != 0;
    switch (offset % kRegisterCount) {
        case kData:
            if (latch) {
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00U) | value);
            } else if (line_) {
                transmit_.push_back(value);
                if (transmit_.size() >= transmitFifo_) {
                    std::lock_guard lock(mutex_);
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
            if ((value & kDivisorLatch) == 0) {
                ApplyFormat();
            }
            break;
        case kModemControl: {
            if (modemControl_.load() == (value & kModemControlBits)) {
                break;  // a driver writes it before every byte
            }
            const auto changed = static_cast<std::uint8_t>(
                modemControl_.exchange(value & kModemControlBits) ^ value);
            if ((changed & (kDtr | kRts)) == 0 || !line_) {
                break;
            }
            std::lock_guard lock(mutex_);
            SendFifo();  // what was sent goes out before the line drops
            if ((changed & kDtr) != 0) {
                line_->SetDtr((value & kDtr) != 0);
            }
            if ((changed & kRts) != 0) {
                line_->SetRts((value & kRts) != 0);
            }
            break;
        }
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

void VirtualUart::WriteData(std::span<const std::uint8_t> bytes) {
    if ((lineControl_.load() & kDivisorLatch) != 0 || !line_) {
        for (const std::uint8_t byte : bytes) {
            Write(kData, byte);
        }
        return;
    }
    while (!bytes.empty()) {
        const std::size_t room = transmitFifo_ - transmit_.size();
        const std::span<const std::uint8_t> part = bytes.first(std::min(room, bytes.size()));
        transmit_.insert(transmit_.end(), part.begin(), part.end());
        bytes = bytes.subspan(part.size());
        if (transmit_.size() >= transmitFifo_) {
            std::lock_guard lock(mutex_);
            SendFifo();
        }
    }
}

void VirtualUart::ApplyFormat() {
    const std::uint8_t lineControl = lineControl_;
    if (!line_ || (lineControl == appliedLineControl_ && divisor_ == appliedDivisor_)) {
        return;
    }
    std::lock_guard lock(mutex_);
    SendFifo();
    appliedLineControl_ = lineControl;
    appliedDivisor_ = divisor_;
    LineFormat format;
    format.speed = divisor_ == 0 ? 0 : kClock / divisor_;
    format.dataBits = 5 + (lineControl & kWordLength);
    format.stopBits = (lineControl & kTwoStopBits) != 0 ? 2 : 1;
    if ((lineControl & kParityOn) != 0) {
        format.parity = (lineControl & kEvenParity) != 0 ? 'E' : 'O';
    }
    line_->SetFormat(format);
}

std::size_t VirtualUart::FifoDepth() const {
    if (!fifosOn_) {
        return 1;
    }
    return deepFifos_ ? kDeepTransmitFifoDepth : kTransmitFifoDepth;
}

bool VirtualUart::TakeFromLine() {
    std::lock_guard lock(mutex_);
    if (!line_) {
        return false;
    }
    if (queue_.empty()) {
        std::array<std::uint8_t, kChunk> chunk{};
        const std::size_t got = line_->Read(chunk);
        AsPcKeys(std::span(chunk).first(got));
        queue_.insert(queue_.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (got > 0) {
            return true;
        }
    }
    return line_->Modem().carrierDetect;
}

void VirtualUart::Advance() {
    std::lock_guard lock(mutex_);
    if (!dataReady_ && !queue_.empty()) {
        receiveBuffer_ = queue_.front();
        queue_.pop_front();
        dataReady_ = true;
    }
}

bool VirtualUart::DataReady() const {
    return dataReady_;
}

std::uint64_t VirtualUart::BytesTaken() {
    std::lock_guard lock(mutex_);
    return bytesTaken_;
}

bool VirtualUart::QueueEmpty() {
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

bool VirtualUart::InterruptRequested() const {
    return dataReady_ && ReceiveInterruptOn();
}

bool VirtualUart::ReceiveInterruptOn() const {
    return (interruptEnable_ & kReceivedDataInterrupt) != 0 && (modemControl_ & kOut2) != 0;
}

int VirtualUart::Descriptor() const {
    return line_ ? line_->Descriptor() : -1;
}

}  // namespace platform::serial
