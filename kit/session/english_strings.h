#pragma once

#include "kit/session/session.h"

namespace kit::session {

// The string table the door brings along, in English: the entries the kit
// itself prompts with (chat colours, the key pause and page prompts, the
// local file view, the time warning), for a board that has no table the
// door can read.

// Stores the English entries in the session's blocks; the others stay empty.
void LoadEnglishStrings(Session& session);

}  // namespace kit::session
