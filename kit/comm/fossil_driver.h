#pragma once

// The serial line through a resident FOSSIL driver on interrupt 14h. Every
// routine that calls the driver takes the driver object (the service it calls
// and the register block to call with), then the kit's port number (1 =
// COM1), and hands the service that number minus 1 in DX.

#include <cstdint>
#include <memory>
#include <string_view>

#include "kit/comm/port.h"
#include "kit/text/counted_string.h"
#include "platform/process/clock.h"
#include "platform/serial/fossil_service.h"
#include "platform/serial/virtual_fossil.h"

namespace platform::screen {
class LocalConsole;
class TextScreen;
}  // namespace platform::screen

namespace kit::session {
struct Session;
}  // namespace kit::session

namespace kit::comm {

// The FOSSIL service the routines below call and the register block they call
// it with, one per line. The block outlives each call because the ring test
// reuses what the last call left.
class FossilDriver {
  public:
    // Calls a virtual FOSSIL driver of its own, made on the first call, whose
    // waits for a caller show on console (nullptr: none).
    explicit FossilDriver(platform::screen::LocalConsole* console = nullptr) : console_(console) {}
    // Calls service, which must outlive the driver object.
    explicit FossilDriver(platform::serial::Int14Service& service) : service_(&service) {}
    FossilDriver(const FossilDriver&) = delete;
    FossilDriver& operator=(const FossilDriver&) = delete;

    // Calls service from now on (tests; a driver resident across lines); the
    // virtual driver of its own, if any, goes with what it held sent.
    void Use(platform::serial::Int14Service& service) {
        service_ = &service;
        own_.reset();
        writesBlocks = false;
    }
    [[nodiscard]] platform::serial::Int14Service& Service() {
        if (service_ == nullptr) {
            own_ = std::make_unique<platform::serial::VirtualFossil>(console_);
            service_ = own_.get();
        }
        return *service_;
    }
    // The service called so far; nullptr before the first call to a driver of its own.
    [[nodiscard]] const platform::serial::Int14Service* ServiceInUse() const { return service_; }

    platform::serial::Registers registers;
    // The driver started says it offers function 19h: text goes out a block
    // per call instead of a call per character.
    bool writesBlocks = false;

  private:
    platform::screen::LocalConsole* console_ = nullptr;
    std::unique_ptr<platform::serial::VirtualFossil> own_;
    platform::serial::Int14Service* service_ = nullptr;
};

// The register block of the last call, as the driver left it.
[[nodiscard]] const platform::serial::Registers& FossilRegisters(const FossilDriver& driver);

// Locks the port at speed, as the driver is loaded for the board's line.
void FossilLockSpeed(FossilDriver& driver, std::uint8_t port, std::uint32_t speed);
// Raised when input reaches the port or its caller goes; none: nothing to wait on.
[[nodiscard]] platform::process::WakeSource FossilWakes(const FossilDriver& driver,
                                                        std::uint8_t port);
// Bytes from the port the driver already holds (a status took them in).
[[nodiscard]] bool FossilInputHeld(const FossilDriver& driver, std::uint8_t port);
// Initialises the port; without a driver answering 1954h the program ends
// with exit code 1 after four lines on the local screen.
void FossilStart(FossilDriver& driver, std::uint8_t port, platform::screen::TextScreen& screen);
// The line code of function 00h: speed, data bits, parity and stop bits
// from their tables, each value outside its table adding 0.
[[nodiscard]] std::uint8_t FossilLineCode(std::uint32_t speed, std::uint8_t dataBits, char parity,
                                          std::uint8_t stopBits);
// Sets speed and format; speed 0 makes no call.
void FossilSetLine(FossilDriver& driver, std::uint8_t port, std::uint32_t speed,
                   std::uint8_t dataBits, char parity, std::uint8_t stopBits);
void FossilSetDtr(FossilDriver& driver, std::uint8_t port, bool on);
[[nodiscard]] bool FossilCarrier(FossilDriver& driver, std::uint8_t port);
void FossilFlush(FossilDriver& driver, std::uint8_t port);
[[nodiscard]] bool FossilCharReady(FossilDriver& driver, std::uint8_t port);
void FossilSendChar(FossilDriver& driver, std::uint8_t port, std::uint8_t c);
[[nodiscard]] std::uint8_t FossilReadChar(FossilDriver& driver, std::uint8_t port);
void FossilSend(FossilDriver& driver, std::uint8_t port, const Text& text);
// Every byte in order: with function 19h where the driver offers it (a byte
// it has no room for goes with 01h, which waits), else with 01h each.
void FossilSendBytes(FossilDriver& driver, std::uint8_t port, std::string_view bytes);
// The text, then CR and LF.
void FossilSendLine(FossilDriver& driver, std::uint8_t port, const Text& text);
// A character is waiting and it is 13; it stays waiting.
[[nodiscard]] bool FossilRing(FossilDriver& driver, std::uint8_t port);
// DTR down for 600 ms; while the carrier stays, up to three times "+++" and "ATH0".
void FossilHangup(FossilDriver& driver, std::uint8_t port, platform::process::Clock& clock);

// The port interface served by the routines above, for the session's
// configured port and speed.
class FossilPort final : public ComPort {
  public:
    explicit FossilPort(session::Session& session,
                        platform::screen::LocalConsole* console = nullptr)
        : session_(session), driver_(console) {}
    // Calls service instead of the virtual driver of its own (tests).
    void UseService(platform::serial::Int14Service& service) { driver_.Use(service); }
    void Open() override;
    void Close() override {}
    void SendText(const Text& text) override;
    void SendLine(const Text& text) override;
    void SendBytes(std::string_view bytes) override;
    bool CharReady() override;
    std::uint8_t ReadChar() override;
    bool Carrier() override;
    bool Ring() override;
    void Flush() override;
    void Hangup() override;
    [[nodiscard]] std::vector<platform::process::WakeSource> Wakes() const override;
    [[nodiscard]] bool InputHeld() const override;

  private:
    [[nodiscard]] std::uint8_t Port() const;
    [[nodiscard]] std::uint32_t Speed() const;
    session::Session& session_;
    FossilDriver driver_;
};

}  // namespace kit::comm
