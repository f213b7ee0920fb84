#pragma once

// What the two sysop chats share: the two sides and their colours, which
// keys are characters, the caller's key of a pass, printing what was typed,
// and the wait of a pass that found no key.

#include <cstdint>
#include <optional>

#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

enum class ChatSide { sysop, caller };

// The colour code put in front of every character of a side: the first word
// of string 10 (the sysop) or 11 (the caller) of the string table.
Text ChatColour(output::Door& door, ChatSide side);

// 32 and above, Enter (13) and Backspace (8) are characters of a chat; every
// other key gives none.
[[nodiscard]] bool IsChatCharacter(std::uint8_t key);

// A key the caller typed in a chat: an Escape takes the rest of its
// sequence with it, the keys that come with it (one, and one more after
// "["), and gives 0, so an arrow key types nothing; any other key is itself.
std::uint8_t CallerChatKey(output::Door& door, std::uint8_t key);

// The caller's key of this pass: when the session is not local and the port
// has a character, the key from WaitKey (which also checks the caller's
// time), through CallerChatKey. Nothing when no key came from the port; should WaitKey hand over a
// local key instead (the carrier gone between two looks), it is taken whole
// and gives no key.
std::optional<std::uint8_t> TakeCallerKey(output::Door& door);

// Text typed by either side, shown in colour: the colour goes through code
// expansion, the text itself does not, so nothing the caller types can act
// as a code (a pause, a hang-up, a macro) when a word or a line is printed
// again as a whole.
void WriteTyped(output::Door& door, const Text& colour, const Text& typed);

// One pass of a chat that found no key: the caller's time used up or an end
// signal ends the session, else the key wait's idle pass.
void ChatIdlePass(output::Door& door);

}  // namespace kit::input
