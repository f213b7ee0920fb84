#pragma once

// The running text of the line chat: the current screen line and what each
// typed character does to it and to the screen (word wrap at column 78,
// Backspace, Enter, the replacement list), printed through the print routines.

#include <cstdint>
#include <vector>

#include "kit/input/chat_replacements.h"
#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

class LineChatText {
  public:
    // The last column a character may take before the line wraps.
    static constexpr std::size_t kLastColumn = 78;

    LineChatText(output::Door& door, std::vector<ChatReplacement> replacements)
        : door_(door), replacements_(std::move(replacements)) {}

    // One character of a chat (32 and above, 13 or 8), shown in colour.
    void Type(std::uint8_t character, const Text& colour);

    [[nodiscard]] const Text& line() const { return line_; }
    // Where the next character goes: one more than the line's length.
    [[nodiscard]] std::size_t column() const { return line_.size() + 1; }

  private:
    void Wrap();
    void Backspace();
    void Enter();
    void Append(std::uint8_t character, const Text& colour);
    void Replace(const ChatReplacement& entry, const Text& colour);

    output::Door& door_;
    std::vector<ChatReplacement> replacements_;
    Text line_;
};

// The number of blank-separated words of text as WordAt counts them (a
// trailing run of blanks counts as one more).
std::size_t WordCount(const Text& text);

}  // namespace kit::input
