#include "kit/comm/port.h"

#include "kit/comm/fossil_driver.h"
#include "kit/comm/uart_driver.h"
#include "kit/session/session_data.h"

namespace {

ComPort* driverInPlace = nullptr;

constexpr std::uint8_t kFossilDriver = 1;
constexpr std::uint8_t kUartDriver = 2;

// The driver to pass a call to, or nullptr when no port is in use.
ComPort* Driver() {
    if (!PortInUse()) {
        return nullptr;
    }
    if (driverInPlace != nullptr) {
        return driverInPlace;
    }
    return boardConfig.portDriver == kFossilDriver ? &FossilComPort() : &UartComPort();
}

}  // namespace

void UseComPort(ComPort* driver) {
    driverInPlace = driver;
}

bool PortInUse() {
    const bool knownDriver =
        boardConfig.portDriver == kFossilDriver || boardConfig.portDriver == kUartDriver;
    return boardConfig.baudRate != 0 && knownDriver;
}

platform::WakeSource PortWakes() {
    const ComPort* driver = Driver();
    return driver != nullptr ? driver->Wakes() : platform::WakeSource();
}

void PortOpen() {
    if (ComPort* driver = Driver()) {
        driver->Open();
    }
}

void PortClose() {
    if (ComPort* driver = Driver()) {
        driver->Close();
    }
}

void PortSendText(const Text& text) {
    if (ComPort* driver = Driver()) {
        driver->SendText(text);
    }
}

void PortSendLine(const Text& text) {
    if (ComPort* driver = Driver()) {
        driver->SendLine(text);
    }
}

bool PortCharReady() {
    ComPort* driver = Driver();
    return driver != nullptr && driver->CharReady();
}

std::uint8_t PortReadChar() {
    ComPort* driver = Driver();
    return driver != nullptr ? driver->ReadChar() : 0;
}

bool PortCarrier() {
    ComPort* driver = Driver();
    return driver != nullptr && driver->Carrier();
}

bool PortRing() {
    ComPort* driver = Driver();
    return driver != nullptr && driver->Ring();
}

void PortFlush() {
    if (ComPort* driver = Driver()) {
        driver->Flush();
    }
}

void PortHangup() {
    if (ComPort* driver = Driver()) {
        driver->Hangup();
    }
}
