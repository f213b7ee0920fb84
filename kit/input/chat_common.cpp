#include "kit/input/chat_common.h"

#include <chrono>
#include <utility>

#include "kit/comm/port.h"
#include "kit/input/door_end.h"
#include "kit/input/escape_sequence.h"
#include "kit/input/key_wait.h"
#include "kit/input/watchdog.h"
#include "kit/output/print_routines.h"
#include "kit/session/session_data.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"
#include "platform/screen/local_console.h"

namespace {

constexpr std::int16_t kSysopColourString = 10;
constexpr std::int16_t kCallerColourString = 11;
constexpr std::uint8_t kEscape = 27;
constexpr std::chrono::milliseconds kSequenceWait{25};
constexpr std::chrono::milliseconds kSequenceStep{1};

}  // namespace

Text ChatColour(ChatSide side) {
    return WordAt(GetString(side == ChatSide::sysop ? kSysopColourString : kCallerColourString), 1);
}

bool IsChatCharacter(std::uint8_t key) {
    return key >= ' ' || key == '\r' || key == '\b';
}

namespace {

// The next key of the caller's sequence: the terminal sends it with the
// Escape, so it is there at once or within a few milliseconds; a lone Escape
// leaves the next key alone, and the sysop's keys are never taken.
std::optional<std::uint8_t> KeyOfTheSequence() {
    for (auto waited = std::chrono::milliseconds(0); !PortCharReady(); waited += kSequenceStep) {
        if (waited >= kSequenceWait) {
            return std::nullopt;
        }
        platform::Delay(kSequenceStep);
    }
    return WaitKey();
}

}  // namespace

std::uint8_t CallerChatKey(std::uint8_t key) {
    if (key == kEscape && KeyOfTheSequence() == '[') {
        std::optional<std::uint8_t> next = KeyOfTheSequence();
        for (int taken = 0; next && IsSequenceParameter(*next) && taken < kMaxSequenceParameters;
             ++taken) {
            next = KeyOfTheSequence();
        }
    }
    return key == kEscape ? 0 : key;
}

std::optional<std::uint8_t> TakeCallerKey() {
    if (dropRecord.localMode != 0 || !PortCharReady()) {
        return std::nullopt;
    }
    const std::uint8_t key = WaitKey();
    if (Session->state->lastKeySource == kKeyFromPort) {
        return CallerChatKey(key);
    }
    if (key == 0) {
        platform::Console().ReadKey();  // the scan code of the extended key
    }
    return std::nullopt;
}

void WriteTyped(const Text& colour, const Text& typed) {
    DoorWrite(colour);
    RawWrite(typed);
}

void ChatIdlePass() {
    // A silent chat still ends when the caller's time is up, as a prompt does.
    CheckTimeLeft();
    DoorCheckEndSignal();
    RunIdlePass();
}
