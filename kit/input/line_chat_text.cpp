#include "kit/input/line_chat_text.h"

#include <limits>

#include "kit/output/print_routines.h"
#include "kit/text/text_functions.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBlank = ' ';

std::uint8_t Length(const Text& text) {
    return static_cast<std::uint8_t>(text.size());
}

Text LastCharacters(const Text& text, std::size_t n) {
    return Text(text.view().substr(text.size() - n));
}

}  // namespace

std::size_t WordCount(const Text& text) {
    std::size_t count = 0;
    while (count < std::numeric_limits<std::uint8_t>::max() &&
           !WordAt(text, static_cast<std::uint8_t>(count + 1)).empty()) {
        ++count;
    }
    return count;
}

void LineChatText::Type(std::uint8_t character, const Text& colour) {
    if (column() > kLastColumn && character != kEnter && character != kBackspace &&
        character != kBlank) {
        Wrap();
    }
    switch (character) {
        case kBackspace:
            Backspace();
            break;
        case kEnter:
            Enter();
            break;
        default:
            Append(character, colour);
            break;
    }
}

void LineChatText::Wrap() {
    const std::size_t words = WordCount(line_);
    const bool carry = (words > 1 || line_[0] == ' ') && line_[line_.size() - 1] != ' ';
    if (!carry) {
        DoorWriteLn(door_, Text());
        line_.Clear();
        return;
    }
    const Text word = WordAt(line_, static_cast<std::uint8_t>(words));
    EraseLeft(door_, Length(word));
    DoorWriteLn(door_, Text());
    line_ = word;
    RawWrite(door_, word);  // typed text, so it is not expanded as codes
}

void LineChatText::Backspace() {
    if (line_.empty()) {
        return;
    }
    EraseLeft(door_, 1);
    line_.Truncate(line_.size() - 1);
}

void LineChatText::Enter() {
    DoorWriteLn(door_, Text());
    line_.Clear();
}

void LineChatText::Append(std::uint8_t character, const Text& colour) {
    // A full line (only blanks carry it that far) takes nothing more, so the
    // screen never runs ahead of the line.
    if (line_.size() == Text::capacity) {
        return;
    }
    Text shown(colour);
    shown.Append(static_cast<char>(character));
    DoorWrite(door_, shown);
    line_.Append(static_cast<char>(character));
    for (const ChatReplacement& entry : replacements_) {
        Replace(entry, colour);
    }
}

void LineChatText::Replace(const ChatReplacement& entry, const Text& colour) {
    const std::size_t length = entry.from.size();
    if (length == 0 || length > line_.size() ||
        UpperCase(LastCharacters(line_, length)) != entry.from) {
        return;
    }
    EraseLeft(door_, static_cast<std::uint8_t>(length));
    line_.Truncate(line_.size() - length);
    Text shown(colour);
    shown.Append(entry.to);
    if (entry.to.size() + column() > kLastColumn) {
        DoorWriteLn(door_, Text());
        DoorWrite(door_, shown);
        line_ = entry.to;
    } else {
        DoorWrite(door_, shown);
        line_.Append(entry.to);
    }
}

}  // namespace kit::input
