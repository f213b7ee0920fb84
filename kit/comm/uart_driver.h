#pragma once

// The serial line straight on an 8250/16450 UART and the 8259 interrupt
// controller: a receive interrupt fills a ring of 8192 places, sends wait
// for the chip. One port at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "kit/comm/port.h"
#include "platform/process/clock.h"
#include "platform/serial/uart_registers.h"
#include "platform/serial/virtual_pc.h"

namespace platform::screen {
class LocalConsole;
class TextScreen;
}  // namespace platform::screen

namespace kit::session {
struct Session;
}  // namespace kit::session

namespace kit::comm {

inline constexpr std::uint16_t kUartRingPlaces = 8193;  // places 0 to 8192
inline constexpr std::uint16_t kUartRingLimit = 8192;   // at most this many filled

struct UartState {
    bool open = false;
    std::uint16_t base = 0;
    std::uint16_t irq = 0;
    std::uint16_t vector = 0;
    std::uint16_t head = 0;  // written by the receive handler only
    std::uint16_t tail = 0;  // written by the foreground only
    // The one value both sides write, each with one indivisible update.
    std::atomic<std::uint16_t> count{0};
    std::atomic<bool> xoffReceived{false};
    std::uint8_t savedIer = 0;
    std::uint8_t savedLcr = 0;
    std::uint8_t savedMask = 0;
    platform::serial::InterruptHandler savedVector = nullptr;
    // The chip is a 16550A or 16750 whose FIFOs turned on: sends go a FIFO
    // at a time, of fifoDepth bytes (set as the port opens, 1 without FIFOs).
    // Every member starts at zero, so the state lies in .bss and a node on
    // another driver never writes its pages.
    bool fifos = false;
    std::size_t fifoDepth = 0;
    // DTR, RTS and OUT2 are on by this driver's last modem control write:
    // the register holds what was written, so a send need not write it again.
    bool modemLinesUp = false;
    // kUartRingPlaces places, made as the port first opens and kept: a node
    // on another driver has none, and a UART node writes only the pages its
    // caller's keys reach.
    std::unique_ptr<std::uint8_t[]> ring;
};

// The driver's state, for the receive handler and for tests.
UartState& Uart();
// Back to the state at program start: closed, the ring empty, no XOFF.
void UartReset();

using UartPortAddress = platform::serial::uart::ComPortAddress;
// The built-in table, for ports 1 to 8; base 0 for any other number.
[[nodiscard]] UartPortAddress UartTableEntry(std::uint8_t port);
// The line control value: parity "E" or "O" (upper case only), 2 stop bits,
// 7 data bits, any other number of data bits 8.
[[nodiscard]] std::uint8_t UartLineControl(std::uint8_t dataBits, char parity,
                                           std::uint8_t stopBits);
// 115200 divided by the speed, at least 1 and at most FFFFh.
[[nodiscard]] std::uint16_t UartDivisor(std::uint32_t speed);

// irq 0: base and IRQ from the table for port, vector IRQ + 8; otherwise
// base, irq and vector as given.
void UartOpen(std::uint8_t port, std::uint32_t speed, std::uint16_t base, std::uint8_t irq,
              std::uint16_t vector, std::uint8_t dataBits, char parity, std::uint8_t stopBits);
void UartClose();
// Waits on clock for the chip and the caller's XON.
void UartSendChar(std::uint8_t b, platform::process::Clock& clock);
// Every byte of bytes as UartSendChar sends one; with the chip's FIFOs on,
// the modem lines are raised once for the run and each wait is for a FIFO's
// worth (16 bytes, 64 on a 16750), written with interrupts off at once.
void UartSendBytes(std::span<const std::uint8_t> bytes, platform::process::Clock& clock);
[[nodiscard]] bool UartCharReady();
// Only when UartCharReady: the next byte of the ring.
[[nodiscard]] std::uint8_t UartReadChar();
[[nodiscard]] bool UartCarrier();
[[nodiscard]] bool UartRing();
void UartPurge();
// Drops DTR and RTS for a second on clock.
void UartHangup(platform::process::Clock& clock);

// The handler UartOpen installs on the port's interrupt vector.
void UartReceiveInterrupt();

// The port interface served by the routines above, for the session's
// configured port, chip and format.
class UartPort final : public ComPort {
  public:
    explicit UartPort(session::Session& session, platform::screen::LocalConsole* console = nullptr)
        : session_(session), console_(console) {}
    void Open() override;
    void Close() override;
    void SendText(const Text& text) override;
    void SendLine(const Text& text) override;
    void SendBytes(std::string_view bytes) override;
    bool CharReady() override;
    std::uint8_t ReadChar() override;
    bool Carrier() override;
    bool Ring() override;
    void Flush() override;
    void Hangup() override;
    // The interrupt's wake and the lines whose input the wait's next port
    // look takes itself.
    [[nodiscard]] std::vector<platform::process::WakeSource> Wakes() const override;
    [[nodiscard]] bool InputHeld() const override;

  private:
    session::Session& session_;
    platform::screen::LocalConsole* console_;
};

}  // namespace kit::comm
