#include "kit/input/split_chat.h"

#include <optional>

#include "kit/input/chat_common.h"
#include "kit/input/language_file.h"
#include "kit/input/local_file_view.h"
#include "kit/input/split_chat_window.h"
#include "kit/input/sysop_keys.h"
#include "kit/input/watchdog.h"
#include "kit/output/display_files.h"
#include "kit/output/print_routines.h"
#include "kit/session/activity_log.h"
#include "kit/session/board_files.h"
#include "kit/session/session_data.h"
#include "kit/session/status_line.h"
#include "kit/text/text_functions.h"
#include "platform/screen/local_console.h"
#include "platform/screen/pc_keys.h"

namespace {

constexpr std::uint8_t kChatStatus = 17;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kLastLanguage = 5;
constexpr std::uint16_t kNameWidth = 13;
constexpr std::int16_t kNameColumn = 60;
constexpr std::int16_t kSysopNameRow = 11;
constexpr std::int16_t kCallerNameRow = 22;

namespace scan = platform::scan;

void ShowFrame() {
    ShowDisplayFile(LanguageFile("SPLIT"));
}

struct Pass {
    std::optional<std::uint8_t> character;
    std::optional<ChatSide> side;
    bool ends = false;
};

// The sysop's keys, straight from the keyboard: Escape and F1 end the chat,
// Alt-V, Alt-R and Alt-Q act, other extended keys do nothing.
void ReadSysopKey(Pass& pass) {
    const std::uint8_t key = platform::Console().ReadKey();
    pass.side = ChatSide::sysop;
    if (key == kEscape) {
        pass.ends = true;
    } else if (key == 0) {
        switch (platform::Console().ReadKey()) {
            case scan::kF1:
                pass.ends = true;
                break;
            case scan::kAltV:
                LocalFileView();
                ShowFrame();
                break;
            case scan::kAltR:
                ShowFrame();
                break;
            case scan::kAltQ:
                ToggleCapture();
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
Pass ReadPass() {
    Pass pass;
    if (DoorPoll()) {
        ReadSysopKey(pass);
    }
    if (const std::optional<std::uint8_t> key = TakeCallerKey()) {
        pass.side = ChatSide::caller;
        pass.character.reset();
        if (IsChatCharacter(*key)) {
            pass.character = *key;
        }
    }
    return pass;
}

}  // namespace

void SplitChat() {
    WriteLogLine(Text("Sysop started splitchat."));
    WriteNodeStatus(kChatStatus, Text());
    Session->state->pageMode = 0;
    dropRecord.chatRequest = 0;
    DrawStatusLine();
    ShowFrame();
    // The names are shown as they stand: a name is no markup, so a handle
    // such as "@PAUSE@" cannot act as a code.
    CursorTo(kNameColumn, kSysopNameRow);
    RawWrite(FitText(Text(boardConfig.sysopName), kNameWidth, true));
    CursorTo(kNameColumn, kCallerNameRow);
    RawWrite(FitText(Text(dropRecord.userName), kNameWidth, true));
    if (dropRecord.language < 1 || dropRecord.language > kLastLanguage) {
        dropRecord.language = 1;
    }

    SplitChatWindow sysopWindow(2, 10);
    SplitChatWindow callerWindow(12, 21);
    ChatSide side = ChatSide::caller;
    Text colour = ChatColour(side);
    bool ends = false;
    while (!ends) {
        const Pass pass = ReadPass();
        ends = pass.ends;
        if (pass.side && *pass.side != side) {
            side = *pass.side;
            colour = ChatColour(side);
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
            ChatIdlePass();
        }
    }

    DoorWriteLn(Text("@CLS@"));
    Session->state->pageMode = 1;
    WriteLogLine(Text("Sysop ended splitchat."));
}
