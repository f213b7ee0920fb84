#pragma once

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// The split chat: the screen divided between the sysop's and the caller's
// typing. Started by F3 at the local keyboard.

// Returns when the sysop ends the chat; the session may end inside it.
void SplitChat(output::Door& door);

}  // namespace kit::input
