#pragma once

struct Door;

// The split chat: the screen divided between the sysop's and the caller's
// typing. Started by F3 at the local keyboard.

// Returns when the sysop ends the chat; the session may end inside it.
void SplitChat(Door& door);
