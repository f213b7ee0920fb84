#pragma once

// The PC's port I/O, interrupt flag and interrupt vector table. Behind them
// stands a virtual PC: an 8259 interrupt controller at 20h/21h and 16450
// UARTs at the COM base addresses, each backed by COMn's transport, all
// driven by the program's one thread. Tests put a recording bus in its place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/process/wake_source.h"
#include "platform/serial/uart_registers.h"

namespace platform::serial {

// An interrupt service routine; nullptr is a vector with nothing installed.
using InterruptHandler = void (*)();

class PcBus {
  public:
    virtual ~PcBus() = default;
    virtual std::uint8_t In(std::uint16_t port) = 0;
    virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
    // REP OUTSB: each byte to the same port in turn.
    virtual void OutBlock(std::uint16_t port, std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            Out(port, byte);
        }
    }
    virtual void DisableInterrupts() = 0;
    virtual void EnableInterrupts() = 0;
    virtual InterruptHandler GetVector(std::uint8_t number) = 0;
    virtual void SetVector(std::uint8_t number, InterruptHandler handler) = 0;
    // The lines a foreground about to sleep for a key watches: those whose
    // chip is listening and holds no byte. Empty when the bus has none.
    [[nodiscard]] virtual std::vector<process::WakeSource> ForegroundLines() { return {}; }
    // Called by the foreground before it looks at its ring: what came on the
    // lines is raised as their receive interrupts, on the foreground's thread.
    virtual void TakeWakes() {}
    // The serial card at base raises irq (0 to 7), as its jumper is set.
    virtual void WireIrq(std::uint16_t /*base*/, std::uint8_t /*irq*/) {}
    // Why the chip at base has no line behind it, one line for the sysop;
    // empty when it has one.
    [[nodiscard]] virtual std::string LineFailure(std::uint16_t /*base*/) { return {}; }
};

std::uint8_t PortIn(std::uint16_t port);
void PortOut(std::uint16_t port, std::uint8_t value);
void PortOutBlock(std::uint16_t port, std::span<const std::uint8_t> bytes);
void DisableInterrupts();
void EnableInterrupts();
InterruptHandler GetInterruptVector(std::uint8_t number);
void SetInterruptVector(std::uint8_t number, InterruptHandler handler);
[[nodiscard]] std::vector<process::WakeSource> ForegroundLineWakes();
void TakeInterruptWakes();
void WireComIrq(std::uint16_t base, std::uint8_t irq);
[[nodiscard]] std::string ComLineFailure(std::uint16_t base);

// Puts bus behind the calls above; nullptr: the virtual PC again.
void UsePcBus(PcBus* bus);

// The virtual PC's serial ports: COMn's base address and IRQ line (1 to 8).
// The IRQ is the usual one unless DESIRE_COMn_IRQ names another (0 to 7);
// a chip that a driver wires to its own IRQ raises that one, unless
// DESIRE_COMn_IRQ names one.
using VirtualComPort = uart::ComPortAddress;
VirtualComPort VirtualComPortFor(int portNumber);
// The IRQ DESIRE_COMn_IRQ names for COMn; nothing when unset or not 0 to 7.
std::optional<std::uint8_t> IrqOverrideFor(int portNumber);

}  // namespace platform::serial
