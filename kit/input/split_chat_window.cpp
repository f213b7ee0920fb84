#include "kit/input/split_chat_window.h"

#include "kit/input/chat_common.h"
#include "kit/input/line_chat_text.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/text/text_functions.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBlank = ' ';
// The kit's clearing text: a window row from column 2 to 78.
constexpr std::uint8_t kClearingWidth = 77;

void GoTo(output::Door& door, int column, int row) {
    CursorTo(door, static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
}

}  // namespace

void SplitChatWindow::Type(std::uint8_t character, const Text& colour) {
    switch (character) {
        case kBackspace:
            Backspace();
            break;
        case kEnter:
            Enter(colour);
            break;
        case kTab:
            break;
        default:
            Append(character, colour);
            break;
    }
}

void SplitChatWindow::Backspace() {
    if (column_ <= kFirstColumn) {
        return;
    }
    PlaceCursor();
    EraseLeft(door_, 1);
    --column_;
    // The character just erased: column 2 holds the line's first one.
    const auto erased = static_cast<std::size_t>(column_ - kFirstColumn);
    if (erased < current_.size()) {
        const std::string_view line = current_.view();
        CountedString<80> rest(line.substr(0, erased));
        rest.Append(line.substr(erased + 1));
        current_ = rest;
    }
}

void SplitChatWindow::Enter(const Text& colour) {
    column_ = kFirstColumn;
    ++row_;
    PlaceCursor();
    ScrollWhenBelow(colour);
    previous_ = current_;
    current_.Clear();
}

void SplitChatWindow::Append(std::uint8_t character, const Text& colour) {
    if (column_ > kLastColumn) {
        Wrap(character, colour);
    }
    PlaceCursor();
    ++column_;
    current_.Append(static_cast<char>(character));
    Text shown(colour);
    shown.Append(static_cast<char>(character));
    DoorWrite(door_, shown);
}

void SplitChatWindow::Wrap(std::uint8_t character, const Text& colour) {
    CountedString<80> word;
    const std::size_t words = WordCount(current_);
    if (words > 1 && character != kBlank && current_[current_.size() - 1] != ' ') {
        word = WordAt(current_, static_cast<std::uint8_t>(words));
        PlaceCursor();
        EraseLeft(door_, static_cast<std::uint8_t>(word.size()));
        current_.Truncate(current_.size() - word.size());
    }
    column_ = kFirstColumn;
    ++row_;
    ScrollWhenBelow(colour);
    previous_ = current_;
    current_ = word;
    PlaceCursor();
    WriteTyped(door_, colour, current_);
    column_ = static_cast<int>(current_.size()) + kFirstColumn;
}

void SplitChatWindow::ScrollWhenBelow(const Text& colour) {
    if (row_ > lastRow_) {
        Scroll(colour);
    }
}

void SplitChatWindow::Scroll(const Text& colour) {
    const Text blanks = FitText(Text(" "), kClearingWidth, true);
    for (int row = firstRow_; row <= lastRow_; ++row) {
        GoTo(door_, kFirstColumn, row);
        DoorWrite(door_, blanks);
    }
    GoTo(door_, kFirstColumn, firstRow_);
    WriteTyped(door_, colour, previous_);
    GoTo(door_, kFirstColumn, firstRow_ + 1);
    WriteTyped(door_, colour, current_);
    column_ = kFirstColumn;
    row_ = firstRow_ + 2;
}

void SplitChatWindow::PlaceCursor() const {
    GoTo(door_, column_, row_);
}

}  // namespace kit::input
