#pragma once

// The line chat: the sysop breaks into any prompt and both sides type into
// one running text. Started by F1 and F2 at the local keyboard.

#include <cstdint>

struct Door;

// startScreen 2 shows the start screen CHATSTA1, any other value CHATSTAR.
// Returns when the sysop ends the chat; the session may end inside it.
void LineChat(Door& door, std::uint8_t startScreen);
