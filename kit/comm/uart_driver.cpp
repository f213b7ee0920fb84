#include "kit/comm/uart_driver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>

#include "kit/comm/no_line.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"
#include "platform/serial/uart_registers.h"

namespace kit::comm {

namespace {

using namespace platform::serial::uart;

constexpr std::uint8_t kDtrRts = kDtr | kRts;
constexpr std::uint8_t kDtrRtsOut2 = kDtr | kRts | kOut2;
constexpr std::uint8_t kXon = 17;
constexpr std::uint8_t kXoff = 19;
constexpr int kCarrierReads = 1000;
constexpr std::chrono::milliseconds kHangupPulse{1000};

// Sends wait in steps of 1 ms: for CTS and the transmitter at most 10 s, for
// the caller's XON at most 60 s, and none of them once the carrier is gone.
constexpr std::chrono::milliseconds kWaitStep{1};
constexpr int kChipWaitSteps = 10000;
constexpr int kXonWaitSteps = 60000;

UartState state;

std::uint16_t Register(std::uint16_t offset) {
    return static_cast<std::uint16_t>(state.base + offset);
}

std::uint8_t IrqBit(std::uint16_t irq) {
    return static_cast<std::uint8_t>(irq < 8 ? 1U << irq : 0U);
}

std::uint16_t NextPlace(std::uint16_t place) {
    return place == kUartRingLimit ? 0 : static_cast<std::uint16_t>(place + 1);
}

template <typename Condition>
void WaitWhileCarrier(platform::process::Clock& clock, Condition done, int steps) {
    for (int step = 0; !done(); ++step) {
        if (step >= steps || !UartCarrier()) {
            return;
        }
        clock.Delay(kWaitStep);
    }
}

}  // namespace

void UartPort::Open() {
    const session::BoardConfig& config = session_.config;
    const auto speed = config.baudRate > 0 ? static_cast<std::uint32_t>(config.baudRate) : 0;
    UartOpen(config.portNumber, speed, static_cast<std::uint16_t>(text::TextToInt(config.uartBase)),
             config.uartIrq, static_cast<std::uint16_t>(TextToInt(config.uartVector)),
             config.dataBits, config.parity, config.stopBits);
    // A chip with no line behind it would show a caller who never types.
    if (const std::string why = platform::serial::ComLineFailure(Uart().base); !why.empty()) {
        UartClose();
        EndForNoLine(session_.screen, {}, why);
    }
}

void UartPort::Close() {
    UartClose();
}

void UartPort::SendText(const Text& text) {
    SendBytes(text.view());
}

void UartPort::SendBytes(std::string_view bytes) {
    UartSendBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  *session_.clock);
}

void UartPort::SendLine(const Text& text) {
    // The line end goes with the text, so a chip with FIFOs takes both in one wait.
    std::array<std::uint8_t, Text::capacity + 2> line;  // only the bytes sent are filled
    const std::size_t size = text.size();
    std::memcpy(line.data(), text.view().data(), size);  // char to byte: a copy, not a loop
    line[size] = '\n';
    line[size + 1] = '\r';
    UartSendBytes(std::span(line).first(size + 2), *session_.clock);
}

bool UartPort::CharReady() {
    // What the line brought reaches the ring before the test.
    platform::serial::TakeInterruptWakes();
    return UartCharReady();
}

std::uint8_t UartPort::ReadChar() {
    return UartReadChar();
}
bool UartPort::Carrier() {
    return UartCarrier();
}
bool UartPort::Ring() {
    return UartRing();
}
void UartPort::Flush() {
    // What the caller typed ahead is in the ring, not still in the line.
    platform::serial::TakeInterruptWakes();
    UartPurge();
}
void UartPort::Hangup() {
    UartHangup(*session_.clock);
}
bool UartPort::InputHeld() const {
    return UartCharReady();
}
std::vector<platform::process::WakeSource> UartPort::Wakes() const {
    return platform::serial::ForegroundLineWakes();
}

UartState& Uart() {
    return state;
}

void UartReset() {
    state.open = false;
    state.head = 0;
    state.tail = 0;
    state.count = 0;
    state.xoffReceived = false;
    state.modemLinesUp = false;
}

UartPortAddress UartTableEntry(std::uint8_t port) {
    if (port < 1 || port > kComPorts.size()) {
        return {};
    }
    return kComPorts[port - 1U];
}

std::uint8_t UartLineControl(std::uint8_t dataBits, char parity, std::uint8_t stopBits) {
    unsigned value = 0;
    if (parity == 'E') {
        value += kParityOn | kEvenParity;
    } else if (parity == 'O') {
        value += kParityOn;
    }
    if (stopBits == 2) {
        value += kTwoStopBits;
    }
    value += dataBits == 7 ? kSevenDataBits : kEightDataBits;
    return static_cast<std::uint8_t>(value);
}

std::uint16_t UartDivisor(std::uint32_t speed) {
    if (speed == 0) {
        return 0xFFFF;
    }
    const std::uint32_t divisor = kClock / speed;
    return static_cast<std::uint16_t>(divisor < 1 ? 1 : (divisor > 0xFFFF ? 0xFFFF : divisor));
}

void UartOpen(std::uint8_t port, std::uint32_t speed, std::uint16_t base, std::uint8_t irq,
              std::uint16_t vector, std::uint8_t dataBits, char parity, std::uint8_t stopBits) {
    if (state.open) {
        UartClose();
    }
    if (!state.ring) {
        state.ring = std::make_unique_for_overwrite<std::uint8_t[]>(kUartRingPlaces);
    }
    state.modemLinesUp = false;  // OUT2 goes on below, DTR and RTS as found
    const UartPortAddress entry = UartTableEntry(port);
    state.base = entry.base;
    state.irq = entry.irq;
    state.vector = static_cast<std::uint16_t>(entry.irq + 8);
    if (irq != 0) {
        state.base = base;
        state.irq = irq;
        state.vector = vector;
    }
    // The card's jumper: on this PC the chip raises the IRQ its driver names.
    platform::serial::WireComIrq(state.base, static_cast<std::uint8_t>(state.irq));

    state.savedLcr = platform::serial::PortIn(Register(kLineControl));
    const std::uint8_t lineControl = UartLineControl(dataBits, parity, stopBits);
    platform::serial::PortOut(Register(kLineControl), lineControl);

    const auto vectorNumber = static_cast<std::uint8_t>(state.vector);
    state.savedVector = platform::serial::GetInterruptVector(vectorNumber);
    platform::serial::SetInterruptVector(vectorNumber, &UartReceiveInterrupt);

    platform::serial::DisableInterrupts();
    platform::serial::PortOut(
        Register(kLineControl),
        static_cast<std::uint8_t>(platform::serial::PortIn(Register(kLineControl)) &
                                  ~kDivisorLatch));
    (void)platform::serial::PortIn(Register(kLineStatus));
    (void)platform::serial::PortIn(Register(kData));
    state.savedMask = platform::serial::PortIn(kPicMask);
    platform::serial::PortOut(kPicMask,
                              static_cast<std::uint8_t>(state.savedMask & ~IrqBit(state.irq)));
    state.savedIer = platform::serial::PortIn(Register(kInterruptEnable));
    platform::serial::PortOut(Register(kInterruptEnable), kReceivedDataInterrupt);
    platform::serial::PortOut(
        Register(kModemControl),
        static_cast<std::uint8_t>(platform::serial::PortIn(Register(kModemControl)) | kOut2));
    platform::serial::EnableInterrupts();

    const std::uint16_t divisor = UartDivisor(speed);
    platform::serial::PortOut(
        Register(kLineControl),
        static_cast<std::uint8_t>(platform::serial::PortIn(Register(kLineControl)) |
                                  kDivisorLatch));
    platform::serial::PortOut(Register(kData), static_cast<std::uint8_t>(divisor & 0xFF));
    platform::serial::PortOut(Register(kInterruptEnable), static_cast<std::uint8_t>(divisor >> 8));
    // The FIFOs, 64 bytes deep where the chip has them: a 16750 takes that
    // only while the divisor latch is set.
    platform::serial::PortOut(Register(kInterruptId), kFifoEnable | kDeepFifoEnable);
    platform::serial::PortOut(
        Register(kLineControl),
        static_cast<std::uint8_t>(platform::serial::PortIn(Register(kLineControl)) &
                                  ~kDivisorLatch));

    // A 16550A or 16750 answers with its FIFOs on; an 8250 or 16450 has none.
    const std::uint8_t id = platform::serial::PortIn(Register(kInterruptId));
    state.fifos = (id & kFifosEnabled) == kFifosEnabled;
    state.fifoDepth = !state.fifos                    ? 1
                      : (id & kDeepFifosEnabled) != 0 ? kDeepTransmitFifoDepth
                                                      : kTransmitFifoDepth;
    state.open = true;
}

void UartClose() {
    if (!state.open) {
        return;
    }
    platform::serial::DisableInterrupts();
    platform::serial::PortOut(Register(kInterruptEnable), state.savedIer);
    platform::serial::PortOut(Register(kLineControl), state.savedLcr);
    if (state.fifos) {
        platform::serial::PortOut(Register(kInterruptId), 0x00);
        state.fifos = false;
        state.fifoDepth = 1;
    }
    platform::serial::PortOut(kPicMask, state.savedMask);
    platform::serial::EnableInterrupts();
    platform::serial::SetInterruptVector(static_cast<std::uint8_t>(state.vector),
                                         state.savedVector);
    state.open = false;
}

void UartReceiveInterrupt() {
    platform::serial::EnableInterrupts();
    // With the ring full the byte stays in the chip, to be taken later.
    if (state.count.load(std::memory_order_acquire) < kUartRingLimit) {
        const std::uint8_t b = platform::serial::PortIn(Register(kData));
        if (b == kXoff) {
            state.xoffReceived = true;
        } else if (b == kXon) {
            state.xoffReceived = false;
        } else {
            state.xoffReceived = false;
            state.ring[state.head] = b;
            state.head = NextPlace(state.head);
            state.count.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    platform::serial::DisableInterrupts();
    platform::serial::PortOut(kPicCommand, kEndOfInterrupt);
}

bool UartCharReady() {
    return state.count.load(std::memory_order_acquire) != 0;
}

std::uint8_t UartReadChar() {
    const std::uint8_t b = state.ring[state.tail];
    state.tail = NextPlace(state.tail);
    state.count.fetch_sub(1, std::memory_order_acq_rel);
    return b;
}

namespace {

// DTR, RTS and OUT2 on, as every send begins. Only this driver writes the
// register, so it is written again only after the driver set it otherwise
// (open, hang-up).
void RaiseModemLines() {
    if (!state.modemLinesUp) {
        platform::serial::PortOut(Register(kModemControl), kDtrRtsOut2);
        state.modemLinesUp = true;
    }
}

// The waits of WaitToSend, for a chip or caller not ready at the first look.
[[gnu::noinline]] void WaitForChipAndCaller(platform::process::Clock& clock) {
    WaitWhileCarrier(
        clock,
        [] { return (platform::serial::PortIn(Register(kModemStatus)) & kClearToSend) != 0; },
        kChipWaitSteps);
    WaitWhileCarrier(
        clock,
        [] {
            return (platform::serial::PortIn(Register(kLineStatus)) & kTransmitHoldingEmpty) != 0;
        },
        kChipWaitSteps);
    WaitWhileCarrier(
        clock, [] { return !state.xoffReceived.load(); }, kXonWaitSteps);
    // A hold that ran out (or lost its caller) frees the line for the rest
    // of the output; a later XOFF holds it again.
    if (state.xoffReceived.load(std::memory_order_relaxed)) {
        state.xoffReceived = false;
    }
}

// Waits, as a send does before the chip takes bytes: for CTS, an empty
// transmitter and the caller's XON. Ready at once, it costs the two reads.
void WaitToSend(platform::process::Clock& clock) {
    if ((platform::serial::PortIn(Register(kModemStatus)) & kClearToSend) != 0 &&
        (platform::serial::PortIn(Register(kLineStatus)) & kTransmitHoldingEmpty) != 0 &&
        !state.xoffReceived.load()) {
        return;
    }
    WaitForChipAndCaller(clock);
}

}  // namespace

void UartSendChar(std::uint8_t b, platform::process::Clock& clock) {
    RaiseModemLines();
    WaitToSend(clock);
    platform::serial::DisableInterrupts();
    platform::serial::PortOut(Register(kData), b);
    platform::serial::EnableInterrupts();
}

void UartSendBytes(std::span<const std::uint8_t> bytes, platform::process::Clock& clock) {
    if (!state.fifos) {
        for (const std::uint8_t b : bytes) {
            UartSendChar(b, clock);
        }
        return;
    }
    RaiseModemLines();
    while (!bytes.empty()) {
        // Each FIFO waits for the chip and the caller as a byte does, so an
        // XOFF or a drop of CTS during the run holds the rest of it.
        const std::span<const std::uint8_t> fifo =
            bytes.first(std::min(bytes.size(), state.fifoDepth));
        WaitToSend(clock);
        platform::serial::DisableInterrupts();
        platform::serial::PortOutBlock(Register(kData), fifo);
        platform::serial::EnableInterrupts();
        bytes = bytes.subspan(fifo.size());
    }
}

bool UartCarrier() {
    for (int read = 0; read < kCarrierReads; ++read) {
        if ((platform::serial::PortIn(Register(kModemStatus)) & kCarrierDetect) != 0) {
            return true;
        }
    }
    return false;
}

bool UartRing() {
    return (platform::serial::PortIn(Register(kModemStatus)) & kRingIndicator) != 0;
}

void UartPurge() {
    for (std::uint16_t waiting = state.count.load(); waiting > 0; --waiting) {
        (void)UartReadChar();
    }
}

void UartHangup(platform::process::Clock& clock) {
    state.modemLinesUp = false;
    platform::serial::PortOut(Register(kModemControl), 0x00);
    clock.Delay(kHangupPulse);
    platform::serial::PortOut(Register(kModemControl), kDtrRts);
}

}  // namespace kit::comm
