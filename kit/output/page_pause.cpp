#include "kit/output/page_pause.h"

#include "kit/output/key_source.h"
#include "kit/output/print_routines.h"
#include "kit/session/session_data.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"

namespace {

constexpr std::int16_t kKeyPromptEntry = 71;
constexpr std::int16_t kPageFullEntry = 72;
constexpr std::uint8_t kAnswerLength = 2;
// Both prompts are wiped over this width, whatever their length.
constexpr std::uint8_t kPromptWidth = 78;

// True while the key prompt's own text is being printed. The prompt comes
// from the board's string table; a pause code in it would otherwise start
// the pause again, and again, until the stack gave out.
bool showingKeyPrompt = false;

struct PromptGuard {
    PromptGuard() { showingKeyPrompt = true; }
    ~PromptGuard() { showingKeyPrompt = false; }
    PromptGuard(const PromptGuard&) = delete;
    PromptGuard& operator=(const PromptGuard&) = delete;
};

Text Prompt(std::int16_t entry) {
    Text prompt = GetString(entry);
    prompt.Append(' ');
    return prompt;
}

}  // namespace

void PauseForKey() {
    if (showingKeyPrompt) {
        return;
    }
    {
        const PromptGuard guard;
        DoorWrite(Prompt(kKeyPromptEntry));
    }
    static_cast<void>(SourceGetKey());
    EraseLeft(kPromptWidth);
}

void MorePrompt() {
    DoorWrite(Prompt(kPageFullEntry));
    const Text answer = UpperCase(SourceReadLine(kAnswerLength));
    EraseLeft(kPromptWidth);
    SessionState* state = Session ? Session->state.get() : nullptr;
    if (state == nullptr) {
        return;
    }
    if (answer == "NS") {
        state->pageMode = 0;
    } else if (answer == "N") {
        state->stopListing = 1;
    }
}
