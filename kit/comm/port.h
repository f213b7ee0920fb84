#pragma once

// The node's serial line as the rest of the kit sees it: ten operations that
// open and close the port, send text, read what the caller typed and watch
// the modem lines. Every call looks at the configuration afresh: with no
// port in use (BoardConfig.baudRate 0) or a driver number other than 1
// (FOSSIL) or 2 (UART), procedures do nothing and functions answer false or 0.
// Otherwise the call goes to the driver of that number.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/text/counted_string.h"
#include "platform/process/wake_source.h"

namespace kit::comm {

class Line;

// A serial driver behind the operations below.
class ComPort {
  public:
    virtual ~ComPort() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SendText(const Text& text) = 0;
    virtual void SendLine(const Text& text) = 0;
    // Bytes of any length, as SendText of each text-sized part in turn; a
    // driver that can hand a run on whole does so.
    virtual void SendBytes(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t part = std::min(bytes.size(), Text::capacity);
            SendText(Text(bytes.substr(0, part)));
            bytes.remove_prefix(part);
        }
    }
    virtual bool CharReady() = 0;
    virtual std::uint8_t ReadChar() = 0;
    virtual bool Carrier() = 0;
    virtual bool Ring() = 0;
    virtual void Flush() = 0;
    virtual void Hangup() = 0;
    // Raised when the caller's input arrives or the caller goes away, for an
    // idle door to sleep on; none when the driver has nothing to offer.
    [[nodiscard]] virtual std::vector<platform::process::WakeSource> Wakes() const { return {}; }
    // Input the driver already holds, taken in by a look other than the
    // key's (a status): no wake announces it, so a wait must not sleep.
    [[nodiscard]] virtual bool InputHeld() const { return false; }
};

// A port is in use: a speed is configured and the driver number is 1 or 2.
[[nodiscard]] bool PortInUse(Line& line);

// The wake sources of the driver in use; none with no port in use.
[[nodiscard]] std::vector<platform::process::WakeSource> PortWakes(Line& line);
// The driver in use holds input no wake announces; false with no port in use.
[[nodiscard]] bool PortInputHeld(Line& line);

void PortOpen(Line& line);
void PortClose(Line& line);
void PortSendText(Line& line, const Text& text);
void PortSendLine(Line& line, const Text& text);
void PortSendBytes(Line& line, std::string_view bytes);
[[nodiscard]] bool PortCharReady(Line& line);
[[nodiscard]] std::uint8_t PortReadChar(Line& line);
[[nodiscard]] bool PortCarrier(Line& line);
[[nodiscard]] bool PortRing(Line& line);
void PortFlush(Line& line);
void PortHangup(Line& line);

}  // namespace kit::comm
