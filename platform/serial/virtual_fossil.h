#pragma once

// The virtual FOSSIL driver (revision 5) behind interrupt 14h: each port it
// initialises is COMn's transport. The line that calls it owns it; a held
// transmit buffer goes out before every wait of the program, at its end, and
// when the driver is destroyed.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/process/line_waits.h"
#include "platform/process/wake_source.h"
#include "platform/serial/fossil_service.h"

namespace platform::screen {
class LocalConsole;
}  // namespace platform::screen

namespace platform::serial {

class VirtualFossil final : public Int14Service {
  public:
    // console: where a wait for a caller shows; nullptr: nowhere.
    explicit VirtualFossil(screen::LocalConsole* console = nullptr);
    ~VirtualFossil() override;
    VirtualFossil(const VirtualFossil&) = delete;
    VirtualFossil& operator=(const VirtualFossil&) = delete;

    void Call(Registers& registers) override;
    void CallWithBuffer(Registers& registers, std::span<const std::uint8_t> buffer) override;
    [[nodiscard]] process::WakeSource Wakes(std::uint16_t port) const override;
    [[nodiscard]] bool InputHeld(std::uint16_t port) const override;
    [[nodiscard]] std::string OpenFailure(std::uint16_t port) const override;
    void LockSpeed(std::uint16_t port, std::uint32_t speed) override;

  private:
    struct Ports;
    screen::LocalConsole* console_;
    std::unique_ptr<Ports> ports_;
    // Registered when the first port opens; goes before the ports do.
    process::HeldOutput heldOutput_;
};

}  // namespace platform::serial
