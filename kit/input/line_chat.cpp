#include "kit/input/line_chat.h"

#include <optional>

#include "kit/input/chat_common.h"
#include "kit/input/chat_replacements.h"
#include "kit/input/key_input.h"
#include "kit/input/language_file.h"
#include "kit/input/line_chat_text.h"
#include "kit/input/watchdog.h"
#include "kit/output/display_files.h"
#include "kit/output/door.h"
#include "kit/session/activity_log.h"
#include "kit/session/board_files.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kChatStatus = 17;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kLastLanguage = 5;
constexpr std::uint8_t kSecondStartScreen = 2;

struct TypedCharacter {
    std::uint8_t character = 0;
    ChatSide side = ChatSide::sysop;
};

struct Pass {
    std::optional<TypedCharacter> typed;
    bool keyCame = false;
    bool ends = false;
};

// The sysop's key (through ChatGetKey, which serves the sysop keys), then the
// caller's. The caller's key wins the pass: a character of it replaces the
// sysop's, any other key of it drops the sysop's. A key that ChatGetKey took
// from the port (it looks at the port first) is the caller's key of the pass.
Pass ReadPass(output::Door& door) {
    Pass pass;
    std::optional<std::uint8_t> callerKey;
    if (DoorPoll(door)) {
        pass.keyCame = true;
        const std::uint8_t key = ChatGetKey(door);
        if (door.session.record->state->lastKeySource == session::kKeyFromPort) {
            callerKey = CallerChatKey(door, key);
        } else if (key == kEscape) {
            pass.ends = true;
        } else if (IsChatCharacter(key)) {
            pass.typed = TypedCharacter{key, ChatSide::sysop};
        }
    }
    if (!callerKey) {
        callerKey = TakeCallerKey(door);
    }
    if (callerKey) {
        pass.keyCame = true;
        pass.typed.reset();
        if (IsChatCharacter(*callerKey)) {
            pass.typed = TypedCharacter{*callerKey, ChatSide::caller};
        }
    }
    return pass;
}

}  // namespace

void LineChat(output::Door& door, std::uint8_t startScreen) {
    WriteLogLine(door.session, Text("Sysop started linechat."));
    WriteNodeStatus(door.session, kChatStatus, Text());
    LineChatText text(door, ReadChatReplacements(door));
    door.session.drop.chatRequest = 0;
    DrawStatusLine(door.session);
    if (door.session.drop.language < 1 || door.session.drop.language > kLastLanguage) {
        door.session.drop.language = 1;
    }
    ShowDisplayFile(
        door, LanguageFile(door, startScreen == kSecondStartScreen ? "CHATSTA1" : "CHATSTAR"));
    door.session.record->state->pageMode = 0;

    ChatSide side = ChatSide::sysop;
    Text colour = ChatColour(door, side);
    bool ends = false;
    while (!ends) {
        const Pass pass = ReadPass(door);
        ends = pass.ends;
        if (pass.typed) {
            if (pass.typed->side != side) {
                side = pass.typed->side;
                colour = ChatColour(door, side);
            }
            text.Type(pass.typed->character, colour);
        }
        if (!pass.keyCame) {
            ChatIdlePass(door);
        }
    }

    ShowDisplayFile(door, LanguageFile(door, "CHATEND"));
    door.session.record->state->pageMode = 1;
    WriteLogLine(door.session, Text("Sysop ended linechat."));
}

}  // namespace kit::input
