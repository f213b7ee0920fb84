#pragma once

// Software interrupt 14h with a resident FOSSIL driver (revision 5) behind
// it: the register block a call takes and the service that answers it. The
// line that calls the service holds it: the virtual driver
// (platform/serial/virtual_fossil.h) or, in tests, a recording one.

#include <cstdint>
#include <span>
#include <string>

#include "platform/process/wake_source.h"
#include "platform/serial/fossil_functions.h"

namespace platform::serial {

// The register block the interrupt call takes, in this order.
struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t bp = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    std::uint16_t ds = 0;
    std::uint16_t es = 0;
    std::uint16_t flags = 0;
};
static_assert(sizeof(Registers) == 20);

[[nodiscard]] constexpr std::uint8_t HighByte(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}
[[nodiscard]] constexpr std::uint8_t LowByte(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xFFU);
}
[[nodiscard]] constexpr std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>((high << 8) | low);
}

class Int14Service {
  public:
    virtual ~Int14Service() = default;
    virtual void Call(Registers& registers) = 0;
    // A call whose ES:DI names a buffer (function 19h reads CX bytes of it).
    // The PC's memory is not modelled: the buffer comes with the call.
    virtual void CallWithBuffer(Registers& registers, std::span<const std::uint8_t> /*buffer*/) {
        Call(registers);
    }
    // Raised when input reaches port (DX) or its caller goes; none: nothing to wait on.
    [[nodiscard]] virtual process::WakeSource Wakes(std::uint16_t /*port*/) const { return {}; }
    // Bytes from port (DX) the driver already holds, which no wake announces:
    // a wait must not sleep on the line while they are there.
    [[nodiscard]] virtual bool InputHeld(std::uint16_t /*port*/) const { return false; }
    // Why initialising port (DX) found no driver, as one line for the sysop;
    // empty when it did not fail.
    [[nodiscard]] virtual std::string OpenFailure(std::uint16_t /*port*/) const { return {}; }
    // Locks port (DX) at speed, as a driver is loaded for a board's line:
    // function 00h then sets only the character format. 0: not locked.
    virtual void LockSpeed(std::uint16_t /*port*/, std::uint32_t /*speed*/) {}
};

struct LineFormat;
// What a line code of function 00h asks for (revision 5: codes 00h and 20h
// are 19200 and 38400 bits per second).
LineFormat DecodeFossilLineCode(std::uint8_t code);

}  // namespace platform::serial
