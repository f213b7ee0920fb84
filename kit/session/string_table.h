#pragma once

// The board's string table for the caller's language: 200 entries of up to
// 255 characters, loaded once at start-up into the session's four blocks and
// handed out by number. The kit's own prompts come from it.

#include <cstdint>
#include <string>

#include "kit/session/session.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// What GetString answers for a number outside 1 to 200.
inline constexpr std::string_view kStringIndexError = "STRINGBASE ERROR! INDEX OUT OF RANGE!";

// systemDir\STRS<language>.<node>.
std::string StringTableFileName(Session& session);

// Reads records 1 to 200 of the table file into the session's blocks. The
// open's DOS error (nothing loaded) when the file does not open; 1 when the
// file ends after record 150 but before record 200 (the rest stay as they
// were); 0 when all 200 were read. A file that ends before record 150 ends
// the program with run-time error 100. Needs the session's blocks.
std::uint8_t LoadStringTable(Session& session);

// Entry n, or kStringIndexError for n below 1 or above 200. An entry never
// loaded, or asked for with no session, is empty.
Text GetString(Session& session, std::int16_t n);

// Puts text into entry n (1 to 200) of the session's blocks; nothing happens
// for any other n or without a session.
void StoreString(Session& session, std::int16_t n, const Text& text);

}  // namespace kit::session
