#include "platform/serial/fossil_service.h"

#include <array>

#include "platform/serial/fossil_functions.h"
#include "platform/serial/transport.h"

namespace platform::serial {

using namespace fossil;

LineFormat DecodeFossilLineCode(std::uint8_t code) {
    static constexpr std::array<std::uint32_t, 8> kSpeeds = {19200, 38400, 300,  600,
                                                             1200,  2400,  4800, 9600};
    static constexpr std::array<char, 4> kParity = {'N', 'O', 'N', 'E'};
    LineFormat format;
    format.speed = kSpeeds[code >> kSpeedCodeShift];
    format.parity = kParity[(code & kParityBits) >> 3U];
    format.stopBits = (code & kTwoStopBits) != 0 ? 2 : 1;
    format.dataBits = 5 + (code & kWordLength);
    return format;
}

}  // namespace platform::serial
