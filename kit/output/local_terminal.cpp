#include "kit/output/local_terminal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/output/byte_runs.h"
#include "kit/output/door.h"
#include "kit/output/screen_mode.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "platform/screen/text_screen.h"

namespace kit::output {

namespace {

constexpr char kEsc = '\x1B';
constexpr std::size_t kBufferLimit = 50;
constexpr std::string_view kCommandLetters = "ABCDHJKfmsu";
// ANSI colour n is PC colour kPcColour[n]: blue and red change places.
constexpr std::array<std::uint8_t, 8> kPcColour{0, 4, 2, 6, 1, 5, 3, 7};

platform::screen::TextScreen& Screen(Door& door) {
    return door.session.screen;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
// Drawn as it is by DrawCharacter's last case.
bool IsGlyph(char ch) {
    return ch != kEsc && (ch < '\x07' || ch > '\x0D');
}
bool IsCommandLetter(char ch) {
    return kCommandLetters.find(ch) != std::string_view::npos;
}

void DrawCharacter(Door& door, char ch);

// Draws each character in turn, ESC included as its glyph. The buffer was
// emptied before, so nothing drawn here can see it half-used.
void ShowAsText(Door& door, const EscapeBuffer& text, char last) {
    for (const char c : text) {
        DrawCharacter(door, c);
    }
    DrawCharacter(door, last);
}

void ShowAsText(Door& door, const EscapeBuffer& text) {
    for (const char c : text) {
        DrawCharacter(door, c);
    }
}

void Backspace(Door& door) {
    platform::screen::TextScreen& screen = Screen(door);
    const std::uint8_t attribute = DisplayedAttribute(door.console.terminal);
    if (screen.CursorColumn() > 1) {
        screen.CursorLeft();
        screen.SetAttribute(attribute);
        screen.PutGlyph(' ');
        screen.CursorLeft();
    } else if (screen.CursorRow() > 1) {
        screen.MoveCursor(screen.WindowWidth(), screen.CursorRow() - 1);
        screen.SetAttribute(attribute);
        screen.WriteAtCursor(' ', attribute);
    }
}

void Tab(Door& door) {
    platform::screen::TextScreen& screen = Screen(door);
    const int column = screen.CursorColumn();
    const int stop = (column / 8 + 1) * 8;
    if (column >= screen.WindowWidth() || stop >= screen.WindowWidth()) {
        screen.CarriageReturn();
        screen.LineFeed();
    } else {
        screen.MoveCursor(stop, screen.CursorRow());
    }
}

void DrawCharacter(Door& door, char ch) {
    platform::screen::TextScreen& screen = Screen(door);
    switch (ch) {
        case '\x07':  // the local screen stays silent
            break;
        case '\x08':
            Backspace(door);
            break;
        case '\x09':
            Tab(door);
            break;
        case '\x0A':
            screen.SetBlackBackground();
            screen.LineFeed();
            break;
        case '\x0B':
            screen.MoveCursor(1, 1);
            break;
        case '\x0C':
            screen.SetBlackBackground();
            ClearLocalScreen(door);
            break;
        case '\x0D':
            screen.SetBlackBackground();
            screen.CarriageReturn();
            break;
        default:
            screen.SetAttribute(DisplayedAttribute(door.console.terminal));
            screen.PutGlyph(static_cast<std::uint8_t>(ch));
            break;
    }
}

void ResetColours(TerminalState& state) {
    state.fgColour = 7;
    state.bgColour = 0;
    state.boldOn = false;
    state.blinkOn = false;
    state.reverseOn = false;
}

// As many parameters as the longest sequence can hold (one ";" each).
struct Params {
    std::array<int, 64> values;  // only the first count are set and read
    std::size_t count = 0;
    bool tooLong = false;
};

// Reads at most wanted parameters (stopping at the first absent one) as
// NextParam would take them off the buffer one by one, so a three-digit
// parameter anywhere among them leaves the whole sequence undone. It reads
// them in place: a sequence needs no copy of the buffer per parameter.
Params ReadParams(const EscapeBuffer& buffer, std::size_t wanted) {
    std::string_view rest = buffer.view().substr(std::min<std::size_t>(2, buffer.size()));
    Params params;
    while (params.count < std::min(wanted, params.values.size())) {
        // A lambda, not the function's address, so the test is inlined.
        if (std::none_of(rest.begin(), rest.end(), [](char c) { return IsDigit(c); })) {
            break;
        }
        if (rest.front() == ';') {
            params.values[params.count++] = 0;
            rest.remove_prefix(1);
            continue;
        }
        std::size_t digits = 0;
        int value = 0;
        while (digits < rest.size() && digits < 3 && IsDigit(rest[digits])) {
            value = value * 10 + (rest[digits] - '0');
            ++digits;
        }
        if (digits == 3) {
            params.tooLong = true;
            break;
        }
        if (digits < rest.size() && rest[digits] == ';') {
            ++digits;
        }
        rest.remove_prefix(digits);
        params.values[params.count++] = value;
    }
    return params;
}

int CountOrOne(const Params& params) {
    return params.count == 0 ? 1 : params.values[0];
}

void ColourCommand(Door& door, const EscapeBuffer& buffer, const Params& params) {
    TerminalState& state = door.console.terminal;
    if (buffer.size() == 2) {
        ResetColours(state);
    }
    for (std::size_t i = 0; i < params.count; ++i) {
        const int value = params.values[i];
        if (value == 0) {
            ResetColours(state);
        } else if (value == 1) {
            state.boldOn = true;
        } else if (value == 5) {
            state.blinkOn = true;
        } else if (value == 7) {
            state.reverseOn = true;
        } else if (value >= 30 && value <= 37) {
            state.fgColour = kPcColour[static_cast<std::size_t>(value - 30)];
        } else if (value >= 40 && value <= 47) {
            state.bgColour = kPcColour[static_cast<std::size_t>(value - 40)];
        }
    }
}

void GoTo(Door& door, const Params& params) {
    const int row = params.count >= 1 ? std::max(params.values[0], 1) : 1;
    const int column = params.count >= 2 ? std::max(params.values[1], 1) : 1;
    if (column > platform::screen::kScreenColumns || row > door.session.drop.screenLines) {
        return;
    }
    Screen(door).MoveCursor(column, row);
}

void EraseInDisplay(Door& door, const Params& params) {
    platform::screen::TextScreen& screen = Screen(door);
    if (params.count == 0) {
        return;
    }
    const int row = screen.CursorRow();
    switch (params.values[0]) {
        case 2:
            ClearLocalScreen(door);
            break;
        case 0:
            screen.SetBlackBackground();
            screen.ClearWindowRows(row, screen.WindowHeight(), screen.Attribute());
            break;
        case 1:
            screen.SetBlackBackground();
            screen.ClearWindowRows(1, row, screen.Attribute());
            break;
        default:
            break;
    }
}

std::size_t ParamsWanted(char letter) {
    switch (letter) {
        case 'm':
            return Params{}.values.size();
        case 'H':
        case 'f':
            return 2;
        case 'K':
        case 's':
        case 'u':
            return 0;
        default:
            return 1;
    }
}

void Command(Door& door, const EscapeBuffer& buffer, char letter) {
    const Params params = ReadParams(buffer, ParamsWanted(letter));
    if (params.tooLong) {
        ShowAsText(door, buffer, letter);
        return;
    }
    platform::screen::TextScreen& screen = Screen(door);
    const int column = screen.CursorColumn();
    const int row = screen.CursorRow();
    const int n = CountOrOne(params);
    TerminalState& state = door.console.terminal;
    switch (letter) {
        case 'A':
            screen.MoveCursor(column, std::max(row - n, 1));
            break;
        case 'B':
            // Not below the window's last row: a target below it would be
            // refused by the console and move nothing at all.
            screen.MoveCursor(column, std::min(row + n, screen.WindowHeight()));
            break;
        case 'C':
            screen.MoveCursor(std::min(column + n, platform::screen::kScreenColumns), row);
            break;
        case 'D':
            screen.MoveCursor(std::max(column - n, 1), row);
            break;
        case 'H':
        case 'f':
            GoTo(door, params);
            break;
        case 'J':
            EraseInDisplay(door, params);
            break;
        case 'K':
            screen.SetBlackBackground();
            screen.ClearToEndOfRow(screen.Attribute());
            break;
        case 'm':
            ColourCommand(door, buffer, params);
            break;
        case 's':
            state.savedRow = static_cast<std::int16_t>(row);
            state.savedCol = static_cast<std::int16_t>(column);
            break;
        case 'u':
            if (state.savedRow != -1 && state.savedCol != -1) {
                screen.MoveCursor(state.savedCol, state.savedRow);
            }
            state.savedRow = -1;
            state.savedCol = -1;
            break;
        default:
            break;
    }
}

// Takes the buffer out of the state, leaving it empty.
EscapeBuffer TakeBuffer(Door& door) {
    EscapeBuffer buffer = door.console.terminal.escBuffer;
    door.console.terminal.escBuffer.Clear();
    return buffer;
}

int HexValue(char ch, int otherwise) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return otherwise;
}

// A sequence that starts text whole (ESC "[", digits and semicolons that
// fit the buffer, a command letter) carried out at once, as its characters
// one by one would; the characters taken, 0 when text starts no such sequence.
std::size_t WholeSequence(Door& door, std::string_view text) {
    if (!door.console.terminal.escBuffer.empty() || text.size() < 3 || text[0] != kEsc ||
        text[1] != '[') {
        return 0;
    }
    std::size_t letter = 2;
    while (letter < text.size() && letter <= kBufferLimit &&
           (IsDigit(text[letter]) || text[letter] == ';')) {
        ++letter;
    }
    if (letter >= text.size() || letter > kBufferLimit || !IsCommandLetter(text[letter])) {
        return 0;
    }
    Command(door, EscapeBuffer(text.substr(0, letter)), text[letter]);
    return letter + 1;
}

}  // namespace

void ResetTerminalState(Door& door) {
    door.console.terminal = TerminalState{};
}

std::uint8_t DisplayedAttribute(const TerminalState& state) {
    const int foreground = (state.fgColour & 0x07) + (state.boldOn ? 8 : 0);
    const int background = state.bgColour & 0x07;
    if (state.reverseOn) {
        return static_cast<std::uint8_t>(background | ((foreground & 0x07) << 4));
    }
    return static_cast<std::uint8_t>(foreground | (background << 4) | (state.blinkOn ? 0x80 : 0));
}

EscapeParam NextParam(EscapeBuffer& buffer) {
    const std::string_view rest = buffer.view().substr(std::min<std::size_t>(2, buffer.size()));
    if (std::none_of(rest.begin(), rest.end(), IsDigit)) {
        return EscapeParam{};
    }
    const std::string_view head = buffer.view().substr(0, buffer.size() - rest.size());
    if (rest.front() == ';') {
        EscapeBuffer shorter(head);
        shorter.Append(rest.substr(1));
        buffer = shorter;
        return EscapeParam{EscapeParam::Kind::value, 0};
    }
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 3 && IsDigit(rest[digits])) {
        ++digits;
    }
    if (digits == 3) {
        return EscapeParam{EscapeParam::Kind::tooLong, 0};
    }
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        value = value * 10 + (rest[i] - '0');
    }
    std::size_t taken = digits;
    if (taken < rest.size() && rest[taken] == ';') {
        ++taken;
    }
    EscapeBuffer shorter(head);
    shorter.Append(rest.substr(taken));
    buffer = shorter;
    return EscapeParam{EscapeParam::Kind::value, value};
}

void TerminalPut(Door& door, char ch) {
    EscapeBuffer& buffer = door.console.terminal.escBuffer;
    if (ch != kEsc && buffer.empty()) {
        DrawCharacter(door, ch);
    } else if (ch == kEsc) {
        if (buffer.empty()) {
            buffer = std::string_view(&kEsc, 1);
        } else {
            ShowAsText(door, TakeBuffer(door), ch);
        }
    } else if (buffer.size() == 1) {
        if (ch == '[') {
            buffer.Append(ch);
        } else {
            ShowAsText(door, TakeBuffer(door), ch);
        }
    } else if (ch == '[' || (!IsDigit(ch) && ch != ';' && !IsCommandLetter(ch))) {
        ShowAsText(door, TakeBuffer(door), ch);
    } else if (IsCommandLetter(ch)) {
        Command(door, TakeBuffer(door), ch);
    } else {
        buffer.Append(ch);
        if (buffer.size() > kBufferLimit) {
            ShowAsText(door, TakeBuffer(door));
        }
    }
}

void TerminalWrite(Door& door, std::string_view text) {
    while (!text.empty()) {
        // Outside a sequence, everything but ESC and the controls 07h-0Dh is a glyph.
        std::size_t glyphs = 0;
        if (door.console.terminal.escBuffer.empty()) {
            // ESC and those controls are all below 1Ch.
            glyphs = OrdinaryLength(
                text, IsGlyph, [](std::uint64_t word) { return AnyByteBelow(word, kEsc + 1); });
        }
        if (glyphs == 0) {
            const std::size_t taken = WholeSequence(door, text);
            if (taken == 0) {
                TerminalPut(door, text.front());
            }
            text.remove_prefix(std::max<std::size_t>(taken, 1));
            continue;
        }
        platform::screen::TextScreen& screen = Screen(door);
        screen.SetAttribute(DisplayedAttribute(door.console.terminal));
        screen.PutGlyphs(text.substr(0, glyphs));
        text.remove_prefix(glyphs);
    }
}

void ClearLocalScreen(Door& door) {
    SetScreenMode(door);
    SetLocalTextWindow(door.session);
    if (door.session.drop.statusLineOn != 0) {
        DrawStatusLine(door.session);
    }
    door.session.screen.MoveCursor(1, 1);
}

void LocalWrite(Door& door, const Text& text) {
    platform::screen::TextScreen& screen = door.session.screen;
    const std::string_view all = text.view();
    const std::size_t end = std::min<std::size_t>(all.size(), 254);
    std::size_t i = 0;
    while (i < end) {
        const std::string_view here = all.substr(i);
        if (here.starts_with("@CLS@")) {
            ClearLocalScreen(door);
            i += 5;
        } else if (here.starts_with("@X") && here.size() >= 4) {
            const int background = HexValue(here[2], 7) & 0x07;
            const int foreground = HexValue(here[3], 3);
            screen.SetAttribute(static_cast<std::uint8_t>(foreground | (background << 4)));
            i += 4;
        } else {
            screen.ConsoleWrite(static_cast<std::uint8_t>(here[0]));
            ++i;
        }
    }
}

}  // namespace kit::output
