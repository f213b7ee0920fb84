#pragma once

// The kit's in-memory session record: the run-time state of the session and
// the blocks the session owns.

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/session/board_records.h"
#include "kit/session/record_codec.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// Where the last key came from, as SessionState.lastKeySource records it.
inline constexpr std::uint8_t kKeyFromKeyboard = 1;
inline constexpr std::uint8_t kKeyFromPort = 2;

// The kit's per-session state; never stored in a file.
struct SessionState {
    std::uint8_t nodeNumber = 0;
    Flag pageMode = 0;
    std::uint8_t linesSincePause = 0;
    std::uint8_t localRows = 0;
    Flag timeWarned = 0;
    std::int32_t timeLeftAtStart = 0;
    EventRecord nextEvent;
    EventRecord lastEvent;
    std::uint8_t statusPage = 0;
    std::uint8_t lastKeySource = 0;  // kKeyFromKeyboard or kKeyFromPort
    std::uint16_t lastMinute = 0;
    Text warningTail;
    Flag forceLogoff = 0;
    Flag stopListing = 0;
    CountedString<8> lastActivity;
    Flag screenBlanked = 0;
    Flag displayStop = 0;
    std::uint8_t statusCycle = 0;
};

// The session record: the blocks of the session, each allocated on its own at
// start-up and kept in place until the session ends.
struct DoorSession {
    std::vector<Text> mciList;                           // texts for the information macros
    std::unique_ptr<SessionState> state;                 // allocated second
    std::unique_ptr<StringTableBlock<50>> stringBlock1;  // entries 1 to 50
    std::unique_ptr<StringTableBlock<49>> stringBlock2;  // entries 51 to 99
    std::unique_ptr<StringTableBlock<51>> stringBlock3;  // entries 100 to 150
    std::unique_ptr<StringTableBlock<50>> stringBlock4;  // entries 151 to 200
};

}  // namespace kit::session
