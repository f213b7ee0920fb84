#include "kit/output/page_pause.h"

#include "kit/output/door.h"
#include "kit/output/key_source.h"
#include "kit/output/print_routines.h"
#include "kit/session/session.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"

namespace kit::output {

namespace {

constexpr std::int16_t kKeyPromptEntry = 71;
constexpr std::int16_t kPageFullEntry = 72;
constexpr std::uint8_t kAnswerLength = 2;
// Both prompts are wiped over this width, whatever their length.
constexpr std::uint8_t kPromptWidth = 78;

// True while the key prompt's own text is being printed. The prompt comes
// from the board's string table; a pause code in it would otherwise start
// the pause again, and again, until the stack gave out.
class PromptGuard {
  public:
    explicit PromptGuard(Console& console) : console_(console) { console_.showingKeyPrompt = true; }
    ~PromptGuard() { console_.showingKeyPrompt = false; }
    PromptGuard(const PromptGuard&) = delete;
    PromptGuard& operator=(const PromptGuard&) = delete;

  private:
    Console& console_;
};

Text Prompt(Door& door, std::int16_t entry) {
    Text prompt = GetString(door.session, entry);
    prompt.Append(' ');
    return prompt;
}

}  // namespace

void PauseForKey(Door& door) {
    if (door.console.showingKeyPrompt) {
        return;
    }
    {
        const PromptGuard guard(door.console);
        DoorWrite(door, Prompt(door, kKeyPromptEntry));
    }
    static_cast<void>(SourceGetKey(door));
    EraseLeft(door, kPromptWidth);
}

void MorePrompt(Door& door) {
    DoorWrite(door, Prompt(door, kPageFullEntry));
    const Text answer = UpperCase(SourceReadLine(door, kAnswerLength));
    EraseLeft(door, kPromptWidth);
    session::SessionState* state = door.session.record ? door.session.record->state.get() : nullptr;
    if (state == nullptr) {
        return;
    }
    if (answer == "NS") {
        state->pageMode = 0;
    } else if (answer == "N") {
        state->stopListing = 1;
    }
}

}  // namespace kit::output
