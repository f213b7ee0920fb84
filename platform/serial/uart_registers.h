#pragma once

// The 8250/16450/16550A/16750 UART and the 8259 interrupt controller as a program sees
// them through port I/O: register offsets, bits, and the COM ports' base
// addresses and IRQs. The kit's UART driver and the virtual chip behind the
// ports are written against these, so both sides agree on every bit.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::serial::uart {

// Register offsets from a UART's base address.
constexpr std::uint16_t kData = 0;             // receive buffer, transmit holding, divisor low
constexpr std::uint16_t kInterruptEnable = 1;  // or divisor high
constexpr std::uint16_t kInterruptId = 2;      // read; written, the 16550A's FIFO control
constexpr std::uint16_t kLineControl = 3;
constexpr std::uint16_t kModemControl = 4;
constexpr std::uint16_t kLineStatus = 5;
constexpr std::uint16_t kModemStatus = 6;
constexpr std::uint16_t kScratch = 7;
constexpr std::uint16_t kRegisterCount = 8;

// Interrupt enable.
constexpr std::uint8_t kReceivedDataInterrupt = 0x01;

// Interrupt identification.
constexpr std::uint8_t kNoInterruptPending = 0x01;
constexpr std::uint8_t kReceivedDataPending = 0x04;
constexpr std::uint8_t kFifosEnabled = 0xC0;  // a 16550A with its FIFOs on

// FIFO control (16550A): bit 0 turns the FIFOs on. With them on, an empty
// transmit holding register takes this many bytes at once.
constexpr std::uint8_t kFifoEnable = 0x01;
constexpr std::size_t kTransmitFifoDepth = 16;
// A 16750 also takes bit 5, written while the divisor latch is set: its
// FIFOs are 64 bytes deep, and interrupt identification bit 5 shows so. A
// 16550A ignores the bit and shows it clear.
constexpr std::uint8_t kDeepFifoEnable = 0x20;
constexpr std::uint8_t kDeepFifosEnabled = 0x20;
constexpr std::size_t kDeepTransmitFifoDepth = 64;

// Line control: data bits 5 + (value & kWordLength), then the rest.
constexpr std::uint8_t kWordLength = 0x03;
constexpr std::uint8_t kSevenDataBits = 0x02;
constexpr std::uint8_t kEightDataBits = 0x03;
constexpr std::uint8_t kTwoStopBits = 0x04;
constexpr std::uint8_t kParityOn = 0x08;
constexpr std::uint8_t kEvenParity = 0x10;
constexpr std::uint8_t kDivisorLatch = 0x80;

// Modem control.
constexpr std::uint8_t kDtr = 0x01;
constexpr std::uint8_t kRts = 0x02;
constexpr std::uint8_t kOut2 = 0x08;
constexpr std::uint8_t kModemControlBits = 0x1F;

// Line status.
constexpr std::uint8_t kDataReady = 0x01;
constexpr std::uint8_t kTransmitHoldingEmpty = 0x20;
constexpr std::uint8_t kTransmitterEmpty = 0x40;

// Modem status.
constexpr std::uint8_t kClearToSend = 0x10;
constexpr std::uint8_t kDataSetReady = 0x20;
constexpr std::uint8_t kRingIndicator = 0x40;
constexpr std::uint8_t kCarrierDetect = 0x80;

// The divisor divides this clock into the line's speed.
constexpr std::uint32_t kClock = 115200;

// The 8259: its two ports, the end-of-interrupt command and the vector of IRQ 0.
constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint8_t kFirstIrqVector = 8;

// COM1 to COM8 as serial cards are usually set.
struct ComPortAddress {
    std::uint16_t base = 0;
    std::uint8_t irq = 0;
};
constexpr std::array<ComPortAddress, 8> kComPorts = {{
    {0x3F8, 4},
    {0x2F8, 3},
    {0x3E8, 4},
    {0x2E8, 3},
    {0x4220, 3},
    {0x4228, 3},
    {0x5220, 3},
    {0x5228, 3},
}};

}  // namespace platform::serial::uart
