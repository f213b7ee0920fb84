#include "kit/comm/port.h"

#include "kit/comm/fossil_driver.h"
#include "kit/comm/line.h"
#include "kit/comm/uart_driver.h"
#include "kit/session/session.h"

namespace kit::comm {

namespace {

constexpr std::uint8_t kFossilDriver = 1;
constexpr std::uint8_t kUartDriver = 2;

}  // namespace

ComPort* Line::Driver() {
    if (!PortInUse(*this)) {
        return nullptr;
    }
    if (driverInPlace_ != nullptr) {
        return driverInPlace_;
    }
    return session.config.portDriver == kFossilDriver ? static_cast<ComPort*>(&fossil) : &uart;
}

bool PortInUse(Line& line) {
    const bool knownDriver = line.session.config.portDriver == kFossilDriver ||
                             line.session.config.portDriver == kUartDriver;
    return line.session.config.baudRate != 0 && knownDriver;
}

std::vector<platform::process::WakeSource> PortWakes(Line& line) {
    const ComPort* driver = line.Driver();
    return driver != nullptr ? driver->Wakes() : std::vector<platform::process::WakeSource>();
}

bool PortInputHeld(Line& line) {
    const ComPort* driver = line.Driver();
    return driver != nullptr && driver->InputHeld();
}

void PortOpen(Line& line) {
    if (ComPort* driver = line.Driver()) {
        driver->Open();
    }
}

void PortClose(Line& line) {
    if (ComPort* driver = line.Driver()) {
        driver->Close();
    }
}

void PortSendText(Line& line, const Text& text) {
    if (ComPort* driver = line.Driver()) {
        driver->SendText(text);
    }
}

void PortSendBytes(Line& line, std::string_view bytes) {
    if (ComPort* driver = line.Driver()) {
        driver->SendBytes(bytes);
    }
}

void PortSendLine(Line& line, const Text& text) {
    if (ComPort* driver = line.Driver()) {
        driver->SendLine(text);
    }
}

bool PortCharReady(Line& line) {
    ComPort* driver = line.Driver();
    return driver != nullptr && driver->CharReady();
}

std::uint8_t PortReadChar(Line& line) {
    ComPort* driver = line.Driver();
    return driver != nullptr ? driver->ReadChar() : 0;
}

bool PortCarrier(Line& line) {
    ComPort* driver = line.Driver();
    return driver != nullptr && driver->Carrier();
}

bool PortRing(Line& line) {
    ComPort* driver = line.Driver();
    return driver != nullptr && driver->Ring();
}

void PortFlush(Line& line) {
    if (ComPort* driver = line.Driver()) {
        driver->Flush();
    }
}

void PortHangup(Line& line) {
    if (ComPort* driver = line.Driver()) {
        driver->Hangup();
    }
}

}  // namespace kit::comm
