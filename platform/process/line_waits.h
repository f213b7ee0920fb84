#pragma once

// What every wait of the program owes the serial lines. The virtual FOSSIL's
// transmit buffer and the virtual UARTs' transmit FIFOs hold what the door
// sends, so a line gets one write a block instead of one a byte: before the
// program waits (for input, a delay) or ends, every held block goes out. And
// a line whose carrier shows only on a modem line (a real serial port) wakes
// no wait when it drops, so a wait lasts a second at most while one is open.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::process {

// A device's way of sending what it holds, registered while this lives:
// a device that goes away takes its send with it.
class HeldOutput {
  public:
    HeldOutput() = default;
    explicit HeldOutput(std::function<void()> send);
    ~HeldOutput();
    HeldOutput(HeldOutput&& other) noexcept;
    HeldOutput& operator=(HeldOutput&& other) noexcept;
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    [[nodiscard]] bool Registered() const { return id_ != 0; }

  private:
    void Release();
    std::uint64_t id_ = 0;
};

// Sends what every device holds. Each wait of the program calls it first.
void SendHeldOutput();

// A line with modem lines is open: its carrier is looked at every second.
void WatchModemLines();

// The longest a wait may sleep for the lines' sake; nothing: no bound.
std::optional<std::chrono::milliseconds> LongestLineSleep();

}  // namespace platform::process
