#pragma once

// A 16450 UART (a 16550A once a driver turns its FIFOs on, a 16750 once it
// asks for them 64 bytes deep) whose line is a transport: line control
// and divisor become the transport's format, DTR and RTS its modem lines, the modem status comes
// from it. Bytes sent wait in a transmit FIFO that goes to the line as one
// block when full, when DTR, RTS or the format change, and when SendHeld is
// called (every wait of the program); the modem status is read from the line
// once per block. The receive side holds one byte in the receive buffer
// register and queues what the transport delivered behind it; it takes more
// from the transport only when that queue is empty, so nothing is ever
// dropped. One thread drives the chip: the program's, which also raises its
// receive interrupt (see the virtual PC).

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/serial/transport.h"
#include "platform/serial/uart_registers.h"

namespace platform::serial {

class VirtualUart {
  public:
    // line: nullptr for a port with nothing behind it (no carrier, no input).
    explicit VirtualUart(std::unique_ptr<Transport> line);
    ~VirtualUart();
    VirtualUart(const VirtualUart&) = delete;
    VirtualUart& operator=(const VirtualUart&) = delete;

    // Hands the transmit FIFO to the line.
    void SendHeld();

    // The registers a driver looks at or writes around every FIFO it fills
    // are answered inline; the rest out of line.
    std::uint8_t Read(std::uint8_t offset) {
        if (offset == uart::kLineStatus) {
            return LineStatus();
        }
        if (offset == uart::kModemStatus && held_ != 0) {
            return blockModemStatus_;  // while a block fills, as it began
        }
        return ReadRegister(offset);
    }
    void Write(std::uint8_t offset, std::uint8_t value);
    // Writes each byte to the data register in turn (a REP OUTSB). Bytes
    // that leave room in the transmit FIFO are a copy and nothing more.
    void WriteData(std::span<const std::uint8_t> bytes) {
        if (bytes.size() < transmit_.size() - held_ && !bytes.empty() &&
            (lineControl_ & uart::kDivisorLatch) == 0) {
            std::memcpy(transmit_.data() + held_, bytes.data(), bytes.size());
            held_ += bytes.size();
            return;
        }
        WriteDataFillingFifo(bytes);
    }

    // Takes what the transport has when the queue is empty; false when the
    // caller is gone (or there is no line).
    bool TakeFromLine();
    // Whether a look at the line could find what the last one did not: it
    // filled the queue, or a character time has passed since, or a wait
    // began. So a key, its carrier and its echo look at the line once.
    [[nodiscard]] bool LineLookDue() const;
    // The program is about to sleep on the line: its next look goes to it.
    void WaitBegins() { lookedAt_ = {}; }
    // Moves the next queued byte into the receive buffer register when it is free.
    void Advance();
    [[nodiscard]] bool DataReady() const { return dataReady_; }
    // How many received bytes a driver has read from the chip so far.
    [[nodiscard]] std::uint64_t BytesTaken() const { return bytesTaken_; }
    [[nodiscard]] bool QueueEmpty() const { return queueAt_ == queueEnd_; }
    // Data ready, the received-data interrupt enabled and OUT2 on.
    [[nodiscard]] bool InterruptRequested() const { return dataReady_ && ReceiveInterruptOn(); }
    // The received-data interrupt enabled and OUT2 on: a driver is listening.
    [[nodiscard]] bool ReceiveInterruptOn() const {
        return (interruptEnable_ & uart::kReceivedDataInterrupt) != 0 &&
               (modemControl_ & uart::kOut2) != 0;
    }
    [[nodiscard]] int Descriptor() const;
    // Nothing waits in the transmit FIFO (the foreground's to ask).
    [[nodiscard]] bool TransmitEmpty() const { return held_ == 0; }
    // How many bytes wait in the transmit FIFO, and how many one of the
    // chip's own FIFOs takes (1 without FIFOs): a driver's one send. Inline:
    // the virtual PC asks at every block a driver writes.
    [[nodiscard]] std::size_t TransmitHeld() const { return held_; }
    [[nodiscard]] std::size_t FifoDepth() const {
        if (!fifosOn_) {
            return 1;
        }
        return deepFifos_ ? uart::kDeepTransmitFifoDepth : uart::kTransmitFifoDepth;
    }
    [[nodiscard]] bool HasLine() const { return line_ != nullptr; }

  private:
    std::uint8_t LineStatus() const {
        return static_cast<std::uint8_t>(uart::kTransmitHoldingEmpty |
                                         (held_ == 0 ? uart::kTransmitterEmpty : 0x00) |
                                         (dataReady_ ? uart::kDataReady : 0x00));
    }
    std::uint8_t ReadRegister(std::uint8_t offset);
    void WriteDataFillingFifo(std::span<const std::uint8_t> bytes);
    // Room in the transmit FIFO's buffer for count more bytes; false when
    // the chip has no line.
    bool TransmitRoom(std::size_t count);
    void ApplyFormat();
    void SendFifo();
    std::uint8_t ModemStatusNow();

    static constexpr std::size_t kLineChunk = 256;

    std::unique_ptr<Transport> line_;
    // What the last read from the line brought: queue_[queueAt_, queueEnd_)
    // waits behind the receive buffer register.
    std::array<std::uint8_t, kLineChunk> queue_{};
    std::size_t queueAt_ = 0;
    std::size_t queueEnd_ = 0;
    std::uint8_t receiveBuffer_ = 0;
    bool dataReady_ = false;
    std::uint64_t bytesTaken_ = 0;
    // When the line was last read, and whether that read filled the queue
    // (more may wait); how long a character takes at the line's speed (0:
    // unknown, so every look goes to the line).
    std::chrono::steady_clock::time_point lookedAt_{};
    bool queueFilled_ = false;
    std::chrono::nanoseconds characterTime_{0};
    std::uint8_t interruptEnable_ = 0;
    std::uint8_t lineControl_ = 0x03;
    std::uint8_t modemControl_ = 0x03;
    // The transmit FIFO holds what the line takes at once: held_ bytes of
    // transmitFifo_, in a buffer made a page (or a tty's block) at the first
    // send and grown past it only as output needs, so a node touches only
    // the pages its output reaches and its first screen leaves no smaller
    // buffers behind in the heap.
    std::size_t transmitFifo_;
    std::vector<std::uint8_t> transmit_;
    std::size_t held_ = 0;
    std::uint8_t blockModemStatus_ = 0;
    std::uint8_t scratch_ = 0;
    bool fifosOn_ = false;
    bool deepFifos_ = false;
    std::uint16_t divisor_ = 12;
    std::uint8_t appliedLineControl_ = 0;
    std::uint16_t appliedDivisor_ = 0;
};

}  // namespace platform::serial
