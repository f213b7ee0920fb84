#include "kit/input/key_input.h"

#include "kit/input/escape_sequence.h"
#include "kit/input/key_wait.h"
#include "kit/input/line_input.h"
#include "kit/input/sysop_keys.h"
#include "kit/output/door.h"
#include "kit/output/key_source.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "platform/screen/local_console.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kHighestKeyScanCode = 30;

std::uint8_t LastKeySource(output::Door& door) {
    return door.session.record->state->lastKeySource;
}

// The next key of a sequence, from either side; a local extended key is
// taken whole, so its scan code does not follow as a key of its own.
void SwallowKey(output::Door& door, std::uint8_t& key) {
    key = WaitKey(door);
    if (key == 0 && LastKeySource(door) == session::kKeyFromKeyboard) {
        door.localConsole.ReadKey();
    }
}

}  // namespace

std::uint8_t DoorGetKey(output::Door& door) {
    door.session.record->state->linesSincePause = 1;
    while (true) {
        std::uint8_t key = WaitKey(door);
        AfterSysopKey after = AfterSysopKey::giveKey;
        if (LastKeySource(door) == session::kKeyFromPort && key == kEscape) {
            SwallowKey(door, key);
            if (key == kSequenceIntroducer || key == kSingleShiftIntroducer) {
                const bool consoleKey = key == kSequenceIntroducer;
                SwallowKey(door, key);
                if (consoleKey && key == kConsoleFunctionKey) {
                    SwallowKey(door, key);
                }
                for (int taken = 0; IsSequenceParameter(key) && taken < kMaxSequenceParameters;
                     ++taken) {
                    SwallowKey(door, key);
                }
            }
            key = 0;
        } else if (LastKeySource(door) == session::kKeyFromKeyboard && key == 0) {
            const std::uint8_t scanCode = door.localConsole.ReadKey();
            after = ServeSysopKey(door, scanCode);
            DrawStatusLine(door.session);
            if (after == AfterSysopKey::giveEnter) {
                key = kEnter;
            } else {
                key = scanCode >= 1 && scanCode <= kHighestKeyScanCode ? scanCode : 0;
            }
        }
        if (key == kEscape || key == kBell) {
            key = 0;
        }
        if (after != AfterSysopKey::waitOn) {
            return key;
        }
    }
}

std::uint8_t ChatGetKey(output::Door& door) {
    door.session.record->state->linesSincePause = 1;
    const std::uint8_t key = WaitKey(door);
    if (LastKeySource(door) == session::kKeyFromPort || key != 0) {
        return key;
    }
    const bool endsChat = ServeChatSysopKey(door, door.localConsole.ReadKey());
    DrawStatusLine(door.session);
    return endsChat ? kEscape : 0;
}

void InstallKeyInput(output::Door& door) {
    door.console.keySource = output::KeySource{
        .getKey = DoorGetKey,
        .readLine = [](output::Door& d,
                       std::uint8_t maxLength) { return DoorReadLine(d, maxLength); },
    };
}

}  // namespace kit::input
