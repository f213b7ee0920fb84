#include "kit/input/key_input.h"

#include "kit/input/escape_sequence.h"
#include "kit/input/key_wait.h"
#include "kit/input/line_input.h"
#include "kit/input/sysop_keys.h"
#include "kit/output/key_source.h"
#include "kit/session/session_data.h"
#include "kit/session/status_line.h"
#include "platform/screen/local_console.h"

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kHighestKeyScanCode = 30;

std::uint8_t LastKeySource() {
    return Session->state->lastKeySource;
}

// The next key of a sequence, from either side; a local extended key is
// taken whole, so its scan code does not follow as a key of its own.
void SwallowKey(std::uint8_t& key) {
    key = WaitKey();
    if (key == 0 && LastKeySource() == kKeyFromKeyboard) {
        platform::Console().ReadKey();
    }
}

}  // namespace

std::uint8_t DoorGetKey() {
    Session->state->linesSincePause = 1;
    while (true) {
        std::uint8_t key = WaitKey();
        AfterSysopKey after = AfterSysopKey::giveKey;
        if (LastKeySource() == kKeyFromPort && key == kEscape) {
            SwallowKey(key);
            if (key == '[') {
                SwallowKey(key);
                for (int taken = 0; IsSequenceParameter(key) && taken < kMaxSequenceParameters;
                     ++taken) {
                    SwallowKey(key);
                }
            }
            key = 0;
        } else if (LastKeySource() == kKeyFromKeyboard && key == 0) {
            const std::uint8_t scanCode = platform::Console().ReadKey();
            after = ServeSysopKey(scanCode);
            DrawStatusLine();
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

std::uint8_t ChatGetKey() {
    Session->state->linesSincePause = 1;
    const std::uint8_t key = WaitKey();
    if (LastKeySource() == kKeyFromPort || key != 0) {
        return key;
    }
    const bool endsChat = ServeChatSysopKey(platform::Console().ReadKey());
    DrawStatusLine();
    return endsChat ? kEscape : 0;
}

void InstallKeyInput() {
    UseKeySource(KeySource{
        .getKey = [] { return DoorGetKey(); },
        .readLine = [](std::uint8_t maxLength) { return DoorReadLine(maxLength); },
    });
}
