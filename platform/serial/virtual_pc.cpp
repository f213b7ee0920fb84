// The virtual PC behind port I/O: an 8259 at 20h/21h, a vector table, and a
// 16450 at each COM base address. The program's own thread raises a chip's
// receive interrupt, at the two moments a DOS program could see one: as it
// is about to read its ring (TakeWakes), and as it reads the modem status
// afresh between two blocks of output (so the caller's XOFF holds the next
// one). Only while the handler is installed, the IRQ unmasked, no interrupt
// of its IRQ in service, OUT2 and IER bit 0 set, and interrupts enabled.
// What the caller sends meanwhile waits in the line; a waiting foreground
// sleeps on the line itself, so a key reaches the ring with no other thread.

#include <array>
#include <memory>

#include "platform/dos/environment.h"
#include "platform/process/line_waits.h"
#include "platform/process/wake_source.h"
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

class VirtualPc final : public PcBus {
  public:
    VirtualPc()
        : heldOutput_([this] {
              for (const std::unique_ptr<VirtualUart>& uart : uarts_) {
                  if (uart && !uart->TransmitEmpty()) {
                      uart->SendHeld();
                  }
              }
          }) {}

    std::uint8_t In(std::uint16_t port) override {
        if (const int index = ComIndex(port); index >= 0) {
            const auto offset = static_cast<std::uint8_t>(port & (kRegisterCount - 1U));
            VirtualUart& uart = Uart(index);
            if (offset == kModemStatus && uart.TransmitEmpty()) {
                // A fresh look at the line between blocks: what the caller
                // sent meanwhile is raised before the status is answered.
                TakeOnForeground(static_cast<std::size_t>(index));
            }
            return uart.Read(offset);
        }
        if (port == kPicMask) {
            return mask_;
        }
        if (port == kPicCommand) {
            return inService_;
        }
        return 0xFF;  // nothing on the bus
    }

    void Out(std::uint16_t port, std::uint8_t value) override {
        if (const int index = ComIndex(port); index >= 0) {
            Uart(index).Write(static_cast<std::uint8_t>(port & (kRegisterCount - 1U)), value);
            return;
        }
        OutToPic(port, value);
    }

    void OutBlock(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        const int index = ComIndex(port);
        if (index >= 0 && port == kComPorts[static_cast<std::size_t>(index)].base) {
            Uart(index).WriteData(bytes);
            return;
        }
        OutEach(port, bytes);
    }

    void DisableInterrupts() override { interruptsOff_ = true; }
    void EnableInterrupts() override { interruptsOff_ = false; }

    InterruptHandler GetVector(std::uint8_t number) override { return vectors_[number]; }
    void SetVector(std::uint8_t number, InterruptHandler handler) override {
        vectors_[number] = handler;
    }

    void WireIrq(std::uint16_t base, std::uint8_t irq) override {
        const int index = ComIndex(base);
        if (index >= 0 && irq < 8) {
            wiredIrq_[static_cast<std::size_t>(index)] = static_cast<std::int8_t>(irq);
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

    // The lines of listening chips that hold no byte: the foreground sleeps
    // on them, and its next look after the wait goes to each.
    std::vector<process::WakeSource> ForegroundLines() override {
        std::vector<process::WakeSource> lines;
        for (std::size_t i = 0; i < uarts_.size(); ++i) {
            VirtualUart* uart = uarts_[i].get();
            if (uart != nullptr && uart->HasLine() && !callerGone_[i] &&
                uart->ReceiveInterruptOn() && !uart->DataReady()) {
                uart->WaitBegins();
                lines.push_back(process::WakeSource::OfDescriptor(uart->Descriptor()));
            }
        }
        return lines;
    }

    void TakeWakes() override {
        for (std::size_t i = 0; i < uarts_.size(); ++i) {
            if (uarts_[i]) {
                TakeOnForeground(i);
            }
        }
    }

  private:
    // A block to a port that is no chip's data register: a byte at a time.
    [[gnu::noinline]] void OutEach(std::uint16_t port, std::span<const std::uint8_t> bytes) {
        PcBus::OutBlock(port, bytes);
    }

    void OutToPic(std::uint16_t port, std::uint8_t value) {
        if (port == kPicMask) {
            mask_ = value;
        } else if (port == kPicCommand && value == kEndOfInterrupt) {
            // Non-specific: the highest-priority IRQ in service ends.
            inService_ = static_cast<std::uint8_t>(inService_ & (inService_ - 1));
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
        const int wired = wiredIrq_[i];
        return wired >= 0 ? static_cast<std::uint8_t>(wired) : kComPorts[i].irq;
    }

    // The chip of COM(index+1); its transport opens on first use.
    VirtualUart& Uart(int index) {
        const auto i = static_cast<std::size_t>(index);
        if (uarts_[i]) {
            return *uarts_[i];  // a driver reaches its chip several times a FIFO
        }
        return OpenChip(i);
    }

    // Out of line, so the register accesses that find their chip open stay small.
    [[gnu::noinline]] VirtualUart& OpenChip(std::size_t i) {
        irqOverride_[i] = IrqOverrideFor(static_cast<int>(i) + 1);
        uarts_[i] = std::make_unique<VirtualUart>(
            OpenPortTransport(static_cast<int>(i) + 1, &failures_[i]));
        return *uarts_[i];
    }

    bool Deliverable(std::uint8_t irq, const VirtualUart& uart) const {
        const auto bit = static_cast<std::uint8_t>(1U << irq);
        return vectors_[kFirstIrqVector + irq] != nullptr && (mask_ & bit) == 0 &&
               (inService_ & bit) == 0 && uart.InterruptRequested();
    }

    // What came on COM(i+1)'s line is raised as its receive interrupt, one
    // byte after another while the handler takes them; the line is read
    // again while a read filled the chip's queue. A byte the handler leaves
    // (its ring is full) stays in the chip for the next look.
    void TakeOnForeground(std::size_t i) {
        VirtualUart& uart = *uarts_[i];
        if (interruptsOff_ || serving_ || callerGone_[i] || !uart.HasLine() ||
            !uart.ReceiveInterruptOn()) {
            return;
        }
        serving_ = true;
        for (;;) {
            uart.Advance();
            if (!uart.DataReady()) {
                if (!uart.LineLookDue()) {
                    break;
                }
                if (!uart.TakeFromLine() && uart.QueueEmpty()) {
                    callerGone_[i] = true;  // a hung-up line stays readable: no more waits on it
                    break;
                }
                uart.Advance();
                if (!uart.DataReady()) {
                    break;
                }
            }
            const std::uint64_t taken = uart.BytesTaken();
            if (!RaiseInterrupt(IrqLine(i), uart) || uart.BytesTaken() == taken) {
                break;
            }
        }
        serving_ = false;
    }

    // The handler runs with interrupts off, as a CPU enters it, and they are
    // on again after it, as its IRET leaves it.
    bool RaiseInterrupt(std::uint8_t irq, const VirtualUart& uart) {
        if (!Deliverable(irq, uart)) {
            return false;
        }
        inService_ = static_cast<std::uint8_t>(inService_ | (1U << irq));
        interruptsOff_ = true;
        vectors_[kFirstIrqVector + irq]();
        interruptsOff_ = false;
        return true;
    }

    std::uint8_t mask_ = 0xB8;
    std::uint8_t inService_ = 0;
    bool interruptsOff_ = false;
    // A receive interrupt is being raised: the handler's own register
    // accesses raise no other.
    bool serving_ = false;
    std::array<InterruptHandler, 256> vectors_{};
    std::array<std::unique_ptr<VirtualUart>, 8> uarts_;
    std::array<bool, 8> callerGone_{};
    std::array<std::string, 8> failures_;
    std::array<std::optional<std::uint8_t>, 8> irqOverride_;
    std::array<std::int8_t, 8> wiredIrq_{-1, -1, -1, -1, -1, -1, -1, -1};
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
VirtualPc* directPc = nullptr;
VirtualPc* madePc = nullptr;

// Out of line, so that the accesses inline no more than the pointer's load.
[[gnu::noinline]] PcBus& SlowBus() {
    if (busInUse != nullptr) {
        return *busInUse;
    }
    VirtualPc& pc = TheVirtualPc();
    madePc = &pc;
    directPc = &pc;
    return pc;
}

template <typename Access>
decltype(auto) OnBus(Access access) {
    if (VirtualPc* pc = directPc; pc != nullptr) {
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
    directPc = bus == nullptr ? madePc : nullptr;
}

}  // namespace platform::serial
