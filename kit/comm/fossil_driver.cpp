#include "kit/comm/fossil_driver.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "kit/comm/no_line.h"
#include "kit/session/session.h"
#include "platform/process/clock.h"

namespace kit::comm {

namespace {

using namespace platform::serial::fossil;

constexpr int kHangupAttempts = 3;
constexpr std::chrono::milliseconds kDtrPulse{600};
constexpr std::chrono::milliseconds kModemGuard{3000};
// CX counts 16 bits.
constexpr std::size_t kLongestBlock = 0xFFFF;

std::uint16_t PortDx(std::uint8_t port) {
    return static_cast<std::uint16_t>(port - 1);
}

// A call with the block cleared first: function in AH, AL and DX as given.
platform::serial::Registers& Call(FossilDriver& driver, std::uint8_t function, std::uint8_t al,
                                  std::uint8_t port) {
    platform::serial::Registers& registers = driver.registers;
    registers = platform::serial::Registers{};
    registers.ax = platform::serial::Word(function, al);
    registers.dx = PortDx(port);
    driver.Service().Call(registers);
    return registers;
}

}  // namespace

void FossilPort::Open() {
    // The driver is loaded for the board's line, at the board's speed.
    FossilLockSpeed(driver_, Port(), Speed());
    FossilStart(driver_, Port(), session_.screen);
    const session::BoardConfig& config = session_.config;
    FossilSetLine(driver_, Port(), Speed(), config.dataBits, config.parity, config.stopBits);
}

void FossilPort::SendText(const Text& text) {
    FossilSend(driver_, Port(), text);
}
void FossilPort::SendBytes(std::string_view bytes) {
    FossilSendBytes(driver_, Port(), bytes);
}
void FossilPort::SendLine(const Text& text) {
    FossilSendLine(driver_, Port(), text);
}
bool FossilPort::CharReady() {
    return FossilCharReady(driver_, Port());
}
std::uint8_t FossilPort::ReadChar() {
    return FossilReadChar(driver_, Port());
}
bool FossilPort::Carrier() {
    return FossilCarrier(driver_, Port());
}
bool FossilPort::Ring() {
    return FossilRing(driver_, Port());
}
void FossilPort::Flush() {
    FossilFlush(driver_, Port());
}
void FossilPort::Hangup() {
    FossilHangup(driver_, Port(), *session_.clock);
}
std::vector<platform::process::WakeSource> FossilPort::Wakes() const {
    const platform::process::WakeSource wakes = FossilWakes(driver_, Port());
    if (!wakes.Exists()) {
        return {};
    }
    return {wakes};
}

bool FossilPort::InputHeld() const {
    return FossilInputHeld(driver_, Port());
}

std::uint8_t FossilPort::Port() const {
    return session_.config.portNumber;
}

std::uint32_t FossilPort::Speed() const {
    // The whole configured speed: the line code table decides what it becomes.
    const std::int32_t baud = session_.config.baudRate;
    return baud > 0 ? static_cast<std::uint32_t>(baud) : 0;
}

const platform::serial::Registers& FossilRegisters(const FossilDriver& driver) {
    return driver.registers;
}

void FossilLockSpeed(FossilDriver& driver, std::uint8_t port, std::uint32_t speed) {
    driver.Service().LockSpeed(PortDx(port), speed);
}

platform::process::WakeSource FossilWakes(const FossilDriver& driver, std::uint8_t port) {
    const platform::serial::Int14Service* service = driver.ServiceInUse();
    return service != nullptr ? service->Wakes(PortDx(port)) : platform::process::WakeSource();
}

bool FossilInputHeld(const FossilDriver& driver, std::uint8_t port) {
    const platform::serial::Int14Service* service = driver.ServiceInUse();
    return service != nullptr && service->InputHeld(PortDx(port));
}

void FossilStart(FossilDriver& driver, std::uint8_t port, platform::screen::TextScreen& screen) {
    if (const platform::serial::Registers& answer = Call(driver, kInitialise, 0, port);
        answer.ax == kSignature) {
        driver.writesBlocks = platform::serial::LowByte(answer.bx) >= kWriteBlock;
        return;
    }
    EndForNoLine(screen, "Fossil driver is not loaded.",
                 driver.Service().OpenFailure(PortDx(port)));
}

std::uint8_t FossilLineCode(std::uint32_t speed, std::uint8_t dataBits, char parity,
                            std::uint8_t stopBits) {
    struct SpeedCode {
        std::uint32_t speed;
        std::uint8_t code;
    };
    static constexpr SpeedCode kSpeeds[] = {{100, 0x00},  {150, 0x20},  {300, 0x40},  {600, 0x60},
                                            {1200, 0x80}, {2400, 0xA0}, {4800, 0xC0}, {9600, 0xE0}};
    unsigned code = 0;
    for (const SpeedCode& entry : kSpeeds) {
        if (entry.speed == speed) {
            code += entry.code;
        }
    }
    if (dataBits >= 5 && dataBits <= 8) {
        code += dataBits - 5U;
    }
    if (parity == 'O' || parity == 'o') {
        code += kOddParity;
    } else if (parity == 'E' || parity == 'e') {
        code += kEvenParity;
    }
    if (stopBits == 2) {
        code += kTwoStopBits;
    }
    return static_cast<std::uint8_t>(code);
}

void FossilSetLine(FossilDriver& driver, std::uint8_t port, std::uint32_t speed,
                   std::uint8_t dataBits, char parity, std::uint8_t stopBits) {
    if (speed == 0) {
        return;
    }
    Call(driver, kSetLine, FossilLineCode(speed, dataBits, parity, stopBits), port);
}

void FossilSetDtr(FossilDriver& driver, std::uint8_t port, bool on) {
    Call(driver, kDtr, on ? 1 : 0, port);
}

bool FossilCarrier(FossilDriver& driver, std::uint8_t port) {
    return (platform::serial::LowByte(Call(driver, kStatus, 0, port).ax) & kCarrierDetect) != 0;
}

void FossilFlush(FossilDriver& driver, std::uint8_t port) {
    Call(driver, kFlushOutput, 0, port);
}

bool FossilCharReady(FossilDriver& driver, std::uint8_t port) {
    return Call(driver, kPeek, 0, port).ax != kNothingWaiting;
}

void FossilSendChar(FossilDriver& driver, std::uint8_t port, std::uint8_t c) {
    Call(driver, kSendWithWait, c, port);
}

std::uint8_t FossilReadChar(FossilDriver& driver, std::uint8_t port) {
    return platform::serial::LowByte(Call(driver, kReceiveWithWait, 0, port).ax);
}

void FossilSend(FossilDriver& driver, std::uint8_t port, const Text& text) {
    FossilSendBytes(driver, port, text.view());
}

void FossilSendBytes(FossilDriver& driver, std::uint8_t port, std::string_view bytes) {
    if (!driver.writesBlocks) {
        for (const char ch : bytes) {
            FossilSendChar(driver, port, static_cast<std::uint8_t>(ch));
        }
        return;
    }
    while (!bytes.empty()) {
        const std::size_t asked = std::min<std::size_t>(bytes.size(), kLongestBlock);
        platform::serial::Registers& registers = driver.registers;
        registers = platform::serial::Registers{};
        registers.ax = platform::serial::Word(kWriteBlock, 0);
        registers.cx = static_cast<std::uint16_t>(asked);
        registers.dx = PortDx(port);
        driver.Service().CallWithBuffer(
            registers, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), asked));
        std::size_t taken = std::min<std::size_t>(registers.ax, asked);
        if (taken == 0) {
            FossilSendChar(driver, port, static_cast<std::uint8_t>(bytes.front()));
            taken = 1;
        }
        bytes.remove_prefix(taken);
    }
}

void FossilSendLine(FossilDriver& driver, std::uint8_t port, const Text& text) {
    FossilSend(driver, port, text);
    FossilSendBytes(driver, port, "\r\n");
}

bool FossilRing(FossilDriver& driver, std::uint8_t port) {
    // The block is not cleared for this one: only AH and DX are set.
    platform::serial::Registers& registers = driver.registers;
    registers.ax = platform::serial::Word(kPeek, platform::serial::LowByte(registers.ax));
    registers.dx = PortDx(port);
    driver.Service().Call(registers);
    return registers.ax != kNothingWaiting && platform::serial::LowByte(registers.ax) == '\r';
}

void FossilHangup(FossilDriver& driver, std::uint8_t port, platform::process::Clock& clock) {
    FossilSetDtr(driver, port, false);
    clock.Delay(kDtrPulse);
    FossilSetDtr(driver, port, true);
    if (!FossilCarrier(driver, port)) {
        return;
    }
    for (int attempt = 0; attempt < kHangupAttempts; ++attempt) {
        FossilSend(driver, port, "+++");
        clock.Delay(kModemGuard);
        FossilSendLine(driver, port, "ATH0");
        clock.Delay(kModemGuard);
        if (!FossilCarrier(driver, port)) {
            return;
        }
    }
}

}  // namespace kit::comm
