#include "kit/input/chat_common.h"

#include <utility>

#include "kit/comm/port.h"
#include "kit/input/door_end.h"
#include "kit/input/key_wait.h"
#include "kit/output/print_routines.h"
#include "kit/session/session_data.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"
#include "platform/local_console.h"

namespace {

constexpr std::int16_t kSysopColourString = 10;
constexpr std::int16_t kCallerColourString = 11;
constexpr std::uint8_t kFromPort = 2;

}  // namespace

Text ChatColour(ChatSide side) {
    return WordAt(GetString(side == ChatSide::sysop ? kSysopColourString : kCallerColourString), 1);
}

bool IsChatCharacter(std::uint8_t key) {
    return key >= ' ' || key == '\r' || key == '\b';
}

std::optional<std::uint8_t> TakeCallerKey() {
    if (dropRecord.localMode != 0 || !PortCharReady()) {
        return std::nullopt;
    }
    const std::uint8_t key = WaitKey();
    if (Session->state->lastKeySource == kFromPort) {
        return key;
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
    DoorCheckEndSignal();
    RunIdlePass();
}
