#pragma once

// Software interrupt 14h with a FOSSIL driver behind it: the function
// numbers (in AH), the answers that mean "none" and the status bits. The
// kit's FOSSIL driver calls these and the virtual driver answers them.

#include <cstdint>

namespace platform::serial::fossil {

constexpr std::uint8_t kSetLine = 0x00;
constexpr std::uint8_t kSendWithWait = 0x01;
constexpr std::uint8_t kReceiveWithWait = 0x02;
constexpr std::uint8_t kStatus = 0x03;
constexpr std::uint8_t kInitialise = 0x04;
constexpr std::uint8_t kDtr = 0x06;
constexpr std::uint8_t kFlushOutput = 0x08;
constexpr std::uint8_t kPeek = 0x0C;
// Write block: up to CX bytes of the caller's buffer without waiting; AX
// tells how many the driver took.
constexpr std::uint8_t kWriteBlock = 0x19;

// Function 00h's line code (AL): speed code in bits 7-5, then parity, stop
// bits and data bits (5 + the low two bits).
constexpr unsigned kSpeedCodeShift = 5;
constexpr std::uint8_t kParityBits = 0x18;
constexpr std::uint8_t kOddParity = 0x08;
constexpr std::uint8_t kEvenParity = 0x18;
constexpr std::uint8_t kTwoStopBits = 0x04;
constexpr std::uint8_t kWordLength = 0x03;

// AX after function 04h when a driver is loaded; BL then holds the highest
// function the driver offers.
constexpr std::uint16_t kSignature = 0x1954;
// AX of function 0Ch with nothing received, of 02h when the wait timed out.
constexpr std::uint16_t kNothingWaiting = 0xFFFF;
constexpr std::uint16_t kReceiveTimedOut = 0x8000;

// Line status (AH): data ready, room in the transmit buffer, transmit buffer empty.
constexpr std::uint8_t kDataReady = 0x01;
constexpr std::uint8_t kTransmitRoom = 0x20;
constexpr std::uint8_t kTransmitEmpty = 0x40;
// Modem status (AL): bit 3 always set, then the modem lines.
constexpr std::uint8_t kAlwaysSet = 0x08;
constexpr std::uint8_t kClearToSend = 0x10;
constexpr std::uint8_t kDataSetReady = 0x20;
constexpr std::uint8_t kRingIndicator = 0x40;
constexpr std::uint8_t kCarrierDetect = 0x80;

}  // namespace platform::serial::fossil
