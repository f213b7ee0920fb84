// The sysop's terminal input through the key decoder: whatever bytes arrive,
// at whatever pace, the decoder never crashes, never holds more than a short
// sequence back, and every 0 it hands out is followed by a scan code.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/screen/key_decoder.h"
#include "platform/screen/terminfo.h"

namespace {

const platform::screen::TerminalDescription& Xterm() {
    static const platform::screen::TerminalDescription description =
        platform::screen::XtermDescription();
    return description;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks UTF-8 or meta input; then pairs of (pace, byte).
    platform::screen::KeyDecoder decoder(Xterm().keys, (data[0] & 1) != 0);
    auto now = std::chrono::steady_clock::time_point{};
    bool scanCodeDue = false;
    const auto drain = [&] {
        while (decoder.HasByte()) {
            const std::uint8_t byte = decoder.TakeByte();
            // A scan code may be any byte; only a 0 outside one announces the next.
            scanCodeDue = !scanCodeDue && byte == 0;
        }
    };
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        now += std::chrono::milliseconds(data[i] & 0x3F);
        decoder.Tick(now);
        decoder.Feed(data[i + 1], now);
        drain();
    }
    now += std::chrono::seconds(1);
    decoder.Tick(now);
    drain();
    // Once every wait has passed nothing is held back, and no key is left half told.
    Check(!decoder.Deadline().has_value());
    Check(!scanCodeDue);
    return 0;
}
