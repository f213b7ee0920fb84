#include "kit/input/line_input.h"

#include <algorithm>

#include "kit/input/key_input.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;

void Echo(output::Door& door, std::string_view bytes) {
    RawWrite(door, Text(bytes));
}

}  // namespace

Text DoorReadLine(output::Door& door, std::int16_t maxLength) {
    const auto room =
        static_cast<std::size_t>(std::clamp<int>(maxLength, 0, static_cast<int>(Text::capacity)));
    Text line;
    while (true) {
        const std::uint8_t key = DoorGetKey(door);
        if (key == 0) {
            continue;  // a key DoorGetKey consumed itself
        }
        if (key == kEnter) {
            return line;
        }
        if (key == kBackspace) {
            if (!line.empty()) {
                line.Truncate(line.size() - 1);
                Echo(door, "\b \b");  // one write takes the character back
            }
            continue;
        }
        if (line.size() < room) {
            const auto ch = static_cast<char>(key);
            line.Append(ch);
            Echo(door, std::string_view(&ch, 1));
        }
    }
}

Text DoorReadLineLn(output::Door& door, std::int16_t maxLength) {
    const Text line = DoorReadLine(door, maxLength);
    RawWriteLn(door, Text());
    return line;
}

}  // namespace kit::input
