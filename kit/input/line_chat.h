#pragma once

// The line chat: the sysop breaks into any prompt and both sides type into
// one running text. Started by F1 and F2 at the local keyboard.

#include <cstdint>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// startScreen 2 shows the start screen CHATSTA1, any other value CHATSTAR.
// Returns when the sysop ends the chat; the session may end inside it.
void LineChat(output::Door& door, std::uint8_t startScreen);

}  // namespace kit::input
