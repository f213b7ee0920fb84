#pragma once

// What the serial devices hold back to send as blocks: the virtual FOSSIL's
// transmit buffer and the virtual UARTs' transmit FIFOs. A line hands its
// caller one write a block instead of one a byte; before the program waits
// (for input, a delay) or ends, every held block goes out.

#include <functional>

namespace platform {

// Registers a device's way of sending what it holds.
void HoldOutput(std::function<void()> send);

// Sends what every device holds. Each wait of the program calls it first.
void SendHeldOutput();

}  // namespace platform
