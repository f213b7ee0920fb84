#include "kit/input/split_chat.h"

#include <optional>

#include "kit/input/chat_common.h"
#include "kit/input/language_file.h"
#include "kit/input/local_file_view.h"
#include "kit/input/split_chat_window.h"
#include "kit/input/sysop_keys.h"
#include "kit/input/watchdog.h"
#include "kit/output/display_files.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/session/activity_log.h"
#include "kit/session/board_files.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "kit/text/text_functions.h"
#include "platform/screen/local_console.h"
#include "platform/screen/pc_keys.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kChatStatus = 17;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kLastLanguage = 5;
constexpr std::uint16_t kNameWidth = 13;
constexpr std::int16_t kNameColumn = 60;
constexpr std::int16_t kSysopNameRow = 11;
constexpr std::int16_t kCallerNameRow = 22;

namespace scan = platform::screen::scan;

void ShowFrame(output::Door& door) {
    ShowDisplayFile(door, LanguageFile(door, "SPLIT"));
}

struct Pass {
    std::optional<std::uint8_t> character;
    std::optional<ChatSide> side;
    bool ends = false;
};

// The sysop's keys, straight from the keyboard: Escape and F1 end the chat,
// Alt-V, Alt-R and Alt-Q act, other extended keys do nothing.
void ReadSysopKey(output::Door& door, Pass& pass) {
    const std::uint8_t key = door.localConsole.ReadKey();
    pass.side = ChatSide::sysop;
    if (key == kEscape) {
        pass.ends = true;
    } else if (key == 0) {
        switch (door.localConsole.ReadKey()) {
            case scan::kF1:
                pass.ends = true;
                break;
            case scan::kAltV:
                LocalFileView(door);
                ShowFrame(door);
                break;
            case scan::kAltR:
                ShowFrame(door);
                break;
            case scan::kAltQ:
                ToggleCapture(door);
                break;
            default:
                break;
        }
    } else if (IsChatCharacter(key)) {
        pass.character = key;
    }
}

// The caller's key wins the pass: any key of it replaces or drops the
// sysop's character. The caller's Escape is no character and ends nothing.
Pass ReadPass(output::Door& door) {
    Pass pass;
    if (DoorPoll(door)) {
        ReadSysopKey(door, pass);
    }
    if (const std::optional<std::uint8_t> key = TakeCallerKey(door)) {
        pass.side = ChatSide::caller;
        pass.character.reset();
        if (IsChatCharacter(*key)) {
            pass.character = *key;
        }
    }
    return pass;
}

}  // namespace

void SplitChat(output::Door& door) {
    WriteLogLine(door.session, Text("Sysop started splitchat."));
    WriteNodeStatus(door.session, kChatStatus, Text());
    door.session.record->state->pageMode = 0;
    door.session.drop.chatRequest = 0;
    DrawStatusLine(door.session);
    ShowFrame(door);
    // The names are shown as they stand: a name is no markup, so a handle
    // such as "@PAUSE@" cannot act as a code.
    CursorTo(door, kNameColumn, kSysopNameRow);
    RawWrite(door, FitText(Text(door.session.config.sysopName), kNameWidth, true));
    CursorTo(door, kNameColumn, kCallerNameRow);
    RawWrite(door, FitText(Text(door.session.drop.userName), kNameWidth, true));
    if (door.session.drop.language < 1 || door.session.drop.language > kLastLanguage) {
        door.session.drop.language = 1;
    }

    SplitChatWindow sysopWindow(door, 2, 10);
    SplitChatWindow callerWindow(door, 12, 21);
    ChatSide side = ChatSide::caller;
    Text colour = ChatColour(door, side);
    bool ends = false;
    while (!ends) {
        const Pass pass = ReadPass(door);
        ends = pass.ends;
        if (pass.side && *pass.side != side) {
            side = *pass.side;
            colour = ChatColour(door, side);
        }
        if (pass.character) {
            const bool sysop = side == ChatSide::sysop;
            SplitChatWindow& window = sysop ? sysopWindow : callerWindow;
            window.Type(*pass.character, colour);
            if (*pass.character == kEnter) {
                // The cursor waits where the other side types next.
                (sysop ? callerWindow : sysopWindow).PlaceCursor();
            }
        }
        if (!pass.side) {
            ChatIdlePass(door);
        }
    }

    DoorWriteLn(door, Text("@CLS@"));
    door.session.record->state->pageMode = 1;
    WriteLogLine(door.session, Text("Sysop ended splitchat."));
}

}  // namespace kit::input
