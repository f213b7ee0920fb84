// The virtual PC behind port I/O: an 8259 at 20h/21h, a vector table, and a
// 16450 at each COM base address. A reader thread per opened UART raises its
// receive interrupt: it runs the installed handler under the interrupt lock,
// only while the handler is installed, the IRQ unmasked, OUT2 and IER bit 0 set.
// A foreground waiting for a key watches the line too and raises the
// interrupt itself on what it finds there, so a key reaches the driver's
// ring without a hop to the reader thread and back.

#include <poll.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dos/environment.h"
#include "platform/process/line_waits.h"
#include "platform/process/wake_source.h"
#include "platform/serial/interrupt_flag.h"
#include "platform/serial/transport.h"
#include "platform/serial/uart_registers.h"
#include "platform/serial/virtual_pc.h"
#include "platform/serial/virtual_uart.h"

namespace platform::serial {
namespace {

using namespace uart;

// Which COM port's chip answers each group of eight ports; -1 for none.
constexpr auto kChipAt = [] {
    static_assert(kRegisterCount == 8, "each chip's registers share the upper bits");
    std::array<std::int8_t, 0x10000 / kRegisterCount> chips{};
    chips.fill(-1);
    for (std::size_t i = 0; i < kComPorts.size(); ++i) {
        chips[kComPorts[i].base / kRegisterCount] = static_cast<std::int8_t>(i);
    }
    return chips;
}();

thread_local bool holdsInterruptLock = false;
thread_local bool onReaderThread = false;
// The foreground is raising an interrupt of a line it looked at itself.
thread_local bool servingOnForeground = false;

class VirtualPc final : public PcBus {
  public:
    VirtualPc() {
        wake_.Open();
        heldOutput_ = process::HeldOutput([this] {
            for (std::size_t i = 0; i < uarts_.size(); ++i) {
                if (chipReady_[i].load() && !uarts_[i]->TransmitEmpty()) {
                    uarts_[i]->SendHeld();
                    ForegroundGoesOn(i);  // it sends, so it no longer waits on the line
                }
            }
        });
    }
    ~VirtualPc() override {
        stopping_ = true;
        NudgeAll();
        for (std::thread& reader : readers_) {
            if (reader.joinable()) {
                reader.join();
            }
        }
        for (process::WakeSignal& control : control_) {
            control.Close();
        }
        wake_.Close();
    }
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;

    std::uint8_t In(std::uint16_t port) override {
        if (const int index = ComIndex(port); index >= 0) {
            return Uart(index).Read(static_cast<std::uint8_t>(port & (kRegisterCount - 1U)));
        }
        if (port == kPicMask) {
            return mask_.load();
        }
        if (port == kPicCommand) {
            return inService_.load();
        }
        return 0xFF;  // nothing on the bus
    }

    void Out(std::uint16_t port, std::uint8_t value) override {
        const int index = ComIndex(port);
        if (index < 0) {
            OutToPic(port, value);
            return;
        }
        WriteChip(static_cast<std::size_t>(index), Uart(index),
                  static_cast<std::uint8_t>(port & (kRegisterCount - 1U)), value);
    }

    void OutBlock(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        const int index = ComIndex(port);
        if (index >= 0 && port == kComPorts[static_cast<std::size_t>(index)].base) {
            VirtualUart& uart = Uart(index);
            SendingTo(static_cast<std::size_t>(index), uart);
            uart.WriteData(bytes);
            return;
        }
        OutEach(port, bytes);
    }

    void DisableInterrupts() override {
        if (!holdsInterruptLock) {
            if (onReaderThread) {
                interruptFlag_.ClearForInterrupt();
            } else {
                interruptFlag_.ClearForForeground();
            }
            holdsInterruptLock = true;
        }
    }

    void EnableInterrupts() override {
        if (holdsInterruptLock) {
            holdsInterruptLock = false;
            if (onReaderThread) {
                interruptFlag_.SetForInterrupt();
            } else {
                interruptFlag_.SetForForeground();
            }
        }
    }

    InterruptHandler GetVector(std::uint8_t number) override { return vectors_[number].load(); }
    void SetVector(std::uint8_t number, InterruptHandler handler) override {
        vectors_[number] = handler;
        NudgeAll();
    }

    void WireIrq(std::uint16_t base, std::uint8_t irq) override {
        const int index = ComIndex(base);
        if (index >= 0 && irq < 8) {
            wiredIrq_[static_cast<std::size_t>(index)] = irq;
        }
    }

    std::string LineFailure(std::uint16_t base) override {
        const int index = ComIndex(base);
        if (index < 0) {
            return "no serial port at " + Hex(base) + "h";
        }
        Uart(index);
        return failures_[static_cast<std::size_t>(index)];
    }

    process::WakeSource Wakes() const override { return wake_.Source(); }

    // From here until it writes to the chip again, the foreground takes what
    // these lines bring: their reader threads step aside rather than race it.
    std::vector<process::WakeSource> ForegroundLines() override {
        std::vector<process::WakeSource> lines;
        for (std::size_t i = 0; i < uarts_.size(); ++i) {
            if (!chipReady_[i].load(std::memory_order_acquire)) {
                continue;
            }
            const VirtualUart& uart = *uarts_[i];
            if (uart.HasLine() && !callerGone_[i].load() && uart.ReceiveInterruptOn() &&
                !uart.DataReady()) {
                // A reader asleep on the line steps aside as the next key wakes
                // it: no nudge, and no race for the key.
                foregroundTakes_[i] = true;
                lines.push_back(process::WakeSource::OfDescriptor(uart.Descriptor()));
            }
        }
        return lines;
    }

    // The foreground is about to read its ring: it takes what its lines hold
    // itself, and a reader whose handler left a byte for want of room tries again.
    void TakeWakes() override {
        if (raised_.load(std::memory_order_relaxed) && raised_.exchange(false)) {
            wake_.Take();
        }
        if (!holdsInterruptLock) {
            for (std::size_t i = 0; i < uarts_.size(); ++i) {
                if (chipReady_[i].load(std::memory_order_acquire) && uarts_[i]->HasLine()) {
                    TakeOnForeground(i);
                }
            }
        }
        for (std::size_t i = 0; i < leftByte_.size(); ++i) {
            if (leftByte_[i].load(std::memory_order_relaxed) && leftByte_[i].exchange(false)) {
                Nudge(i);
            }
        }
    }

  private:
    // A block to a port that is no chip's data register: a byte at a time.
    [[gnu::noinline]] void OutEach(std::uint16_t port, std::span<const std::uint8_t> bytes) {
        PcBus::OutBlock(port, bytes);
    }

    [[gnu::noinline]] void OutToPic(std::uint16_t port, std::uint8_t value) {
        if (port == kPicMask) {
            if (mask_.exchange(value) != value) {
                NudgeAll();
            }
            return;
        }
        if (port == kPicCommand && value == kEndOfInterrupt) {
            // Non-specific: the highest-priority IRQ in service ends.
            std::uint8_t current = inService_.load();
            current = static_cast<std::uint8_t>(current & (current - 1));
            inService_ = current;
            if (onReaderThread || servingOnForeground) {
                NudgeAwaitingService();
            } else {
                NudgeAll();
            }
        }
    }

    // A register write that may change what the chip sends or raises.
    [[gnu::noinline]] void WriteChip(std::size_t i, VirtualUart& uart, std::uint8_t offset,
                                     std::uint8_t value) {
        if (offset != kInterruptEnable && offset != kModemControl) {
            SendingTo(i, uart);
            uart.Write(offset, value);  // no say in whether the reader may go on
            return;
        }
        const bool listening = uart.ReceiveInterruptOn();
        uart.Write(offset, value);
        if (uart.ReceiveInterruptOn() != listening) {
            Nudge(i);
        }
    }

    // A driver reaches its chip several times a FIFO: its index is looked up
    // by the port's upper bits at once, not searched for.
    static int ComIndex(std::uint16_t port) { return kChipAt[port / kRegisterCount]; }

    static std::string Hex(std::uint16_t value) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (int shift = 12; shift >= 0; shift -= 4) {
            text.push_back(kDigits[static_cast<unsigned>(value >> shift) & 0x0FU]);
        }
        return text;
    }

    // The IRQ line COM(index+1) raises: DESIRE_COMn_IRQ, else the one a
    // driver wired it to, else the usual one.
    std::uint8_t IrqLine(std::size_t i) const {
        if (irqOverride_[i]) {
            return *irqOverride_[i];
        }
        const int wired = wiredIrq_[i].load();
        return wired >= 0 ? static_cast<std::uint8_t>(wired) : kComPorts[i].irq;
    }

    // The chip of COM(index+1); its transport opens on first use.
    VirtualUart& Uart(int index) {
        const auto i = static_cast<std::size_t>(index);
        if (chipReady_[i].load(std::memory_order_acquire)) {
            return *uarts_[i];  // a driver reaches its chip several times a FIFO
        }
        return OpenChip(i);
    }

    // Out of line, so the register accesses that find their chip ready stay small.
    [[gnu::noinline]] VirtualUart& OpenChip(std::size_t i) {
        std::call_once(opened_[i], [this, i] {
            irqOverride_[i] = IrqOverrideFor(static_cast<int>(i) + 1);
            control_[i].Open();
            uarts_[i] = std::make_unique<VirtualUart>(
                OpenPortTransport(static_cast<int>(i) + 1, &failures_[i]));
            if (uarts_[i]->HasLine()) {
                readers_[i] = std::thread([this, i] { Serve(i); });
            }
            chipReady_[i] = true;
        });
        return *uarts_[i];
    }

    // Raised before noted, so a TakeWakes that finds it noted finds it raised.
    void Wake() {
        wake_.Raise();
        raised_ = true;
    }

    // Something that decides whether COM(i+1)'s reader may raise its
    // interrupt has changed: it looks again.
    void Nudge(std::size_t i) { control_[i].Raise(); }

    void NudgeAll() {
        for (std::size_t i = 0; i < control_.size(); ++i) {
            if (chipReady_[i].load()) {
                Nudge(i);
            }
        }
    }

    // The foreground writes to COM(i+1)'s chip. A reply to a key (its echo,
    // as much as one of the chip's FIFOs takes) goes out before the reader
    // is called back, when the held FIFO is sent; more output than that
    // calls it back at once, for the caller's XOFF.
    void SendingTo(std::size_t i, const VirtualUart& uart) {
        if (uart.TransmitHeld() >= uart.FifoDepth()) {
            ForegroundGoesOn(i);
        }
    }

    // The foreground no longer waits on COM(i+1)'s line: a reader that
    // stepped aside takes it up again.
    void ForegroundGoesOn(std::size_t i) {
        if (foregroundTakes_[i].load(std::memory_order_relaxed)) {
            foregroundTakes_[i] = false;
            if (readerAside_[i].exchange(false)) {
                Nudge(i);
            }
        }
    }

    // The reader leaves the line to a foreground that watches it; false when
    // it takes the line itself. Noted before the look, so a foreground that
    // goes on after it nudges this reader.
    bool StepAside(std::size_t i) {
        readerAside_[i] = true;
        if (foregroundTakes_[i].load()) {
            return true;
        }
        readerAside_[i] = false;
        return false;
    }

    // An interrupt ended: the readers that found theirs in service look again.
    void NudgeAwaitingService() {
        for (std::size_t i = 0; i < awaitingService_.size(); ++i) {
            if (awaitingService_[i].load() && awaitingService_[i].exchange(false)) {
                Nudge(i);
            }
        }
    }

    bool Deliverable(std::uint8_t irq, VirtualUart& uart) {
        const auto bit = static_cast<std::uint8_t>(1U << irq);
        return vectors_[kFirstIrqVector + irq].load() != nullptr && (mask_.load() & bit) == 0 &&
               (inService_.load() & bit) == 0 && uart.InterruptRequested();
    }

    // The reader thread of one UART. It sleeps in poll() without a timeout:
    // on the line while it may take bytes, and always on its own descriptor,
    // which a register write, the mask, a vector, an end of interrupt or the
    // foreground's next read of its ring signals when they may let it on.
    void Serve(std::size_t i) {
        onReaderThread = true;
        VirtualUart& uart = *uarts_[i];
        // What this thread took from the line may still be in the chip: it
        // raises all of it before it leaves the line to the foreground.
        bool holding = false;
        while (!stopping_) {
            control_[i].Take();
            // The nudge just taken may be the one that says stop: seen here,
            // or this thread would sleep on with no nudge left to wake it.
            if (stopping_) {
                break;
            }
            bool watchLine = false;
            if (uart.ReceiveInterruptOn() && (holding || !StepAside(i))) {
                uart.Advance();
                holding = uart.DataReady();
                if (holding) {
                    // Straight on while the handler takes bytes; asleep while
                    // it cannot be called or leaves the byte (its ring is full).
                    const std::uint64_t taken = uart.BytesTaken();
                    const bool raised = RaiseInterrupt(i, uart);
                    if (raised && uart.BytesTaken() != taken) {
                        continue;
                    }
                    if (raised) {
                        leftByte_[i] = true;
                    }
                    // The foreground may have served the byte itself while this
                    // thread waited to raise it, and looked for the flag before
                    // it was up: with nothing left in the chip no nudge is to
                    // come, and the line is watched again at once.
                    if (!uart.DataReady()) {
                        leftByte_[i] = false;
                        continue;
                    }
                } else {
                    watchLine = !callerGone_[i].load() && !StepAside(i);
                }
            }
            std::array<pollfd, 2> watched{
                {{control_[i].Source().Descriptor(), POLLIN, 0}, {uart.Descriptor(), POLLIN, 0}}};
            if (::poll(watched.data(), watchLine ? 2 : 1, -1) > 0 && watchLine &&
                watched[1].revents != 0 && !StepAside(i)) {
                holding = true;
                if (!uart.TakeFromLine() && uart.QueueEmpty()) {
                    callerGone_[i] = true;  // a hung-up line stays readable: stop watching it
                    Wake();
                }
            }
        }
    }

    // What the reader thread does with COM(i+1)'s line, done by the
    // foreground as it is about to read its ring: what came is raised as the
    // receive interrupt on this thread, one byte after another while the
    // handler takes them.
    void TakeOnForeground(std::size_t i) {
        VirtualUart& uart = *uarts_[i];
        if (callerGone_[i].load() || !uart.ReceiveInterruptOn()) {
            return;
        }
        uart.Advance();
        if (!uart.DataReady()) {
            if (!uart.TakeFromLine() && uart.QueueEmpty()) {
                callerGone_[i] = true;
                return;
            }
            uart.Advance();
        }
        servingOnForeground = true;
        while (uart.DataReady()) {
            const std::uint64_t taken = uart.BytesTaken();
            if (!RaiseInterrupt(i, uart) || uart.BytesTaken() == taken) {
                break;  // not to be raised now, or no room: the reader takes it later
            }
        }
        servingOnForeground = false;
    }

    bool RaiseInterrupt(std::size_t i, VirtualUart& uart) {
        const std::uint8_t irq = IrqLine(i);
        DisableInterrupts();
        // Noted before the look: an end of interrupt after it nudges this reader.
        if (onReaderThread) {
            awaitingService_[i] = true;
        }
        const bool deliver = Deliverable(irq, uart);
        if (deliver) {
            awaitingService_[i] = false;
            inService_ = static_cast<std::uint8_t>(inService_.load() | (1U << irq));
            vectors_[kFirstIrqVector + irq].load()();
        }
        EnableInterrupts();
        if (deliver && !servingOnForeground) {
            Wake();  // the foreground that raised it knows
        }
        return deliver;
    }

    InterruptFlag interruptFlag_;
    std::atomic<std::uint8_t> mask_{0xB8};
    std::atomic<std::uint8_t> inService_{0};
    std::array<std::atomic<InterruptHandler>, 256> vectors_{};
    std::array<std::once_flag, 8> opened_;
    std::array<std::atomic<bool>, 8> chipReady_{};
    std::array<process::WakeSignal, 8> control_;
    std::array<std::atomic<bool>, 8> leftByte_{};
    std::array<std::atomic<bool>, 8> callerGone_{};
    // The reader found its interrupt not to be raised (one in service, say).
    std::array<std::atomic<bool>, 8> awaitingService_{};
    // The foreground watches the line (ForegroundLines) and has not written
    // to the chip since; its reader left the line to it.
    std::array<std::atomic<bool>, 8> foregroundTakes_{};
    std::array<std::atomic<bool>, 8> readerAside_{};
    std::array<std::unique_ptr<VirtualUart>, 8> uarts_;
    std::array<std::thread, 8> readers_;
    std::array<std::string, 8> failures_;
    std::array<std::optional<std::uint8_t>, 8> irqOverride_;
    std::array<std::atomic<int>, 8> wiredIrq_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::atomic<bool> stopping_{false};
    process::WakeSignal wake_;
    // wake_ was raised since the last TakeWakes.
    std::atomic<bool> raised_{false};
    // Last, so it is taken back before the chips it sends for go.
    process::HeldOutput heldOutput_;
};

PcBus* busInUse = nullptr;

// On the heap, as the first port access makes it: a node on another driver
// has none of its pages, and its neighbours in .bss share none with it.
VirtualPc& TheVirtualPc() {
    static const std::unique_ptr<VirtualPc> pc = std::make_unique<VirtualPc>();
    return *pc;
}

// The virtual PC once it is made, while no test's bus stands in for it: a
// driver reaches the bus several times a FIFO, and each access is one load of
// this pointer and a direct call (the class is final), which may be inlined.
std::atomic<VirtualPc*> directPc{nullptr};
std::atomic<VirtualPc*> madePc{nullptr};

// Out of line, so that the accesses inline no more than the pointer's load.
[[gnu::noinline]] PcBus& SlowBus() {
    if (busInUse != nullptr) {
        return *busInUse;
    }
    VirtualPc& pc = TheVirtualPc();
    madePc.store(&pc, std::memory_order_release);
    directPc.store(&pc, std::memory_order_release);
    return pc;
}

template <typename Access>
decltype(auto) OnBus(Access access) {
    if (VirtualPc* pc = directPc.load(std::memory_order_acquire); pc != nullptr) {
        return access(*pc);
    }
    return access(SlowBus());
}

PcBus& Bus() {
    return OnBus([](PcBus& bus) -> PcBus& { return bus; });
}

}  // namespace

std::optional<std::uint8_t> IrqOverrideFor(int portNumber) {
    const std::string irq =
        dos::EnvironmentValue("DESIRE_COM" + std::to_string(portNumber) + "_IRQ");
    if (irq.size() == 1 && irq[0] >= '0' && irq[0] <= '7') {
        return static_cast<std::uint8_t>(irq[0] - '0');
    }
    return std::nullopt;
}

VirtualComPort VirtualComPortFor(int portNumber) {
    if (portNumber < 1 || portNumber > 8) {
        return {};
    }
    VirtualComPort port = kComPorts[static_cast<std::size_t>(portNumber - 1)];
    if (const std::optional<std::uint8_t> irq = IrqOverrideFor(portNumber)) {
        port.irq = *irq;
    }
    return port;
}

std::uint8_t PortIn(std::uint16_t port) {
    return OnBus([port](auto& bus) { return bus.In(port); });
}
void PortOut(std::uint16_t port, std::uint8_t value) {
    OnBus([port, value](auto& bus) { bus.Out(port, value); });
}
void PortOutBlock(std::uint16_t port, std::span<const std::uint8_t> bytes) {
    OnBus([port, bytes](auto& bus) { bus.OutBlock(port, bytes); });
}
void DisableInterrupts() {
    OnBus([](auto& bus) { bus.DisableInterrupts(); });
}
void EnableInterrupts() {
    OnBus([](auto& bus) { bus.EnableInterrupts(); });
}
InterruptHandler GetInterruptVector(std::uint8_t number) {
    return Bus().GetVector(number);
}
void SetInterruptVector(std::uint8_t number, InterruptHandler handler) {
    Bus().SetVector(number, handler);
}
process::WakeSource InterruptWakes() {
    return Bus().Wakes();
}
std::vector<process::WakeSource> ForegroundLineWakes() {
    return Bus().ForegroundLines();
}
void TakeInterruptWakes() {
    Bus().TakeWakes();
}
void WireComIrq(std::uint16_t base, std::uint8_t irq) {
    Bus().WireIrq(base, irq);
}
std::string ComLineFailure(std::uint16_t base) {
    return Bus().LineFailure(base);
}
void UsePcBus(PcBus* bus) {
    busInUse = bus;
    directPc.store(bus == nullptr ? madePc.load() : nullptr, std::memory_order_release);
}

}  // namespace platform::serial
