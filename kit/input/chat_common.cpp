#include "kit/input/chat_common.h"

#include <chrono>
#include <utility>

#include "kit/comm/port.h"
#include "kit/input/door_end.h"
#include "kit/input/escape_sequence.h"
#include "kit/input/key_wait.h"
#include "kit/input/watchdog.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/session/session.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"
#include "platform/screen/local_console.h"

namespace kit::input {

namespace {

constexpr std::int16_t kSysopColourString = 10;
constexpr std::int16_t kCallerColourString = 11;
constexpr std::uint8_t kEscape = 27;
constexpr std::chrono::milliseconds kSequenceWait{25};
constexpr std::chrono::milliseconds kSequenceStep{1};

}  // namespace

Text ChatColour(output::Door& door, ChatSide side) {
    return WordAt(
        GetString(door.session, side == ChatSide::sysop ? kSysopColourString : kCallerColourString),
        1);
}

bool IsChatCharacter(std::uint8_t key) {
    return key >= ' ' || key == '\r' || key == '\b';
}

namespace {

// The next key of the caller's sequence: the terminal sends it with the
// Escape, so it is there at once or within a few milliseconds; a lone Escape
// leaves the next key alone, and the sysop's keys are never taken.
std::optional<std::uint8_t> KeyOfTheSequence(output::Door& door) {
    for (auto waited = std::chrono::milliseconds(0); !PortCharReady(door.line);
         waited += kSequenceStep) {
        if (waited >= kSequenceWait) {
            return std::nullopt;
        }
        door.session.clock->Delay(kSequenceStep);
    }
    return WaitKey(door);
}

}  // namespace

std::uint8_t CallerChatKey(output::Door& door, std::uint8_t key) {
    if (key == kEscape && KeyOfTheSequence(door) == '[') {
        std::optional<std::uint8_t> next = KeyOfTheSequence(door);
        for (int taken = 0; next && IsSequenceParameter(*next) && taken < kMaxSequenceParameters;
             ++taken) {
            next = KeyOfTheSequence(door);
        }
    }
    return key == kEscape ? 0 : key;
}

std::optional<std::uint8_t> TakeCallerKey(output::Door& door) {
    if (door.session.drop.localMode != 0 || !PortCharReady(door.line)) {
        return std::nullopt;
    }
    const std::uint8_t key = WaitKey(door);
    if (door.session.record->state->lastKeySource == session::kKeyFromPort) {
        return CallerChatKey(door, key);
    }
    if (key == 0) {
        door.localConsole.ReadKey();  // the scan code of the extended key
    }
    return std::nullopt;
}

void WriteTyped(output::Door& door, const Text& colour, const Text& typed) {
    DoorWrite(door, colour);
    RawWrite(door, typed);
}

void ChatIdlePass(output::Door& door) {
    // A silent chat still ends when the caller's time is up, as a prompt does.
    CheckTimeLeft(door);
    DoorCheckEndSignal(door);
    RunIdlePass(door);
}

}  // namespace kit::input
