#include "kit/session/status_line.h"

#include <algorithm>
#include <cstdint>

#include "kit/session/event_schedule.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/screen/text_screen.h"

namespace kit::session {

namespace {

constexpr std::uint16_t kRowWidth = platform::screen::kScreenColumns;

std::uint8_t RowAttribute(Session& session) {
    return static_cast<std::uint8_t>(session.config.statusColourText +
                                     16 * session.config.statusColourBack);
}

std::uint8_t AlarmAttribute(Session& session) {
    return static_cast<std::uint8_t>(session.config.statusColourName +
                                     16 * session.config.statusColourBack + 128);
}

Text Blanks(std::uint16_t count) {
    return FitText(Text{}, count, true);
}

Text FittedName(Session& session) {
    return FitText(session.drop.userName, 30, true);
}

Text Location(Session& session) {
    return " Location:" + FitText(session.drop.userLocation, 30, true);
}

// The kilobytes with their "k" fill the 10 columns at most: nine digits.
constexpr std::uint64_t kMostKilobytesShown = 999'999'999;

Text MemoryFigure(Session& session) {
    const std::uint64_t kilobytes = session.freeMemory() / 1024;
    const auto shown = static_cast<std::int32_t>(std::min(kilobytes, kMostKilobytesShown));
    return text::FitText(text::LongToText(shown, 0) + "k", 10, true);
}

Text Masked(const Text& password, std::uint16_t width) {
    Text stars;
    for (std::size_t i = 0; i < password.size(); ++i) {
        stars.Append('*');
    }
    return FitText(stars, width, true);
}

Text Transfers(double bytes, std::int32_t files) {
    return text::FitText(text::FloatToText(bytes, 0) + "(" + text::LongToText(files, 0) + ")", 16,
                         true);
}

Text SwitchLetters(Session& session) {
    Text letters;
    letters.Append(session.drop.emulation == "ANS" ? 'A' : 'a');
    letters.Append(session.drop.statusFlagS != 0 ? 'S' : 's');
    letters.Append(session.drop.statusFlagC != 0 ? 'C' : 'c');
    letters.Append(session.drop.captureOn != 0 ? 'Q' : 'q');
    letters.Append(session.drop.forceFlag != 0 || session.drop.statusFlagF != 0 ? 'F' : 'f');
    return letters;
}

Text FirstRow(Session& session) {
    Text row = " User:" + FittedName(session);
    row += "     Time:" + text::LongToText(session.drop.timeLeft / 60, 10);
    row += "        Flags: [" + SwitchLetters(session) + "-] ";
    return row;
}

// Each page's row is built onto one text: a chain of sums keeps a 256-byte
// temporary per step alive at once, deep in every drawing of the status line.
Text SecondRow(Session& session, std::uint8_t page) {
    Text row;
    switch (page) {
        case 1:
            row = Location(session);
            row += " Heap memory: ";
            row += MemoryFigure(session);
            row += Blanks(16);
            break;
        case 2:
            row = Location(session);
            row += " UL:";
            row += Transfers(session.drop.uploadBytes, session.drop.uploadFiles);
            row += " DL:";
            row += Transfers(session.drop.downloadBytes, session.drop.downloadFiles);
            break;
        case 3:
            row = Location(session);
            row += " Next event:";
            row += FitText(NextEventText(session), 28, true);
            break;
        case 4:
            row = Location(session);
            row += " ConfAxx: [";
            row += FitText(session.drop.confAccess, 3, true);
            row += "] Securitylevel: [";
            row += text::IntToText(session.drop.securityLevel, 3);
            row += "]    ";
            break;
        case 9:
            row = " Hidden: ";
            row += session.drop.hidden != 0 ? "Yes" : "No ";
            row += " Lines:";
            row += text::IntToText(session.drop.screenLines, 3);
            row += Blanks(61);
            break;
        case 10:
            row = " Password:";
            row += Masked(session.drop.userPassword, 30);
            row += " Heap memory: ";
            row += MemoryFigure(session);
            row += Blanks(16);
            break;
        case kIncomingCallPage:
            row = Blanks(40);
            row += " Heap memory: ";
            row += MemoryFigure(session);
            row += Blanks(16);
            break;
        default:
            row = Location(session);
            row += Blanks(23);
            row += MemoryFigure(session);
            row += Blanks(16);
            break;
    }
    return row;
}

// A row shows exactly its 80 columns: what lies beyond is cut, a short row filled.
void WriteRow(platform::screen::TextScreen& screen, std::uint8_t attribute, const Text& row) {
    WriteAttrText(screen, attribute, FitText(row, kRowWidth, true));
}

std::uint8_t StatusPage(Session& session) {
    return session.record && session.record->state ? session.record->state->statusPage : 1;
}

}  // namespace

void DrawStatusLine(Session& session) {
    platform::screen::TextScreen& screen = session.screen;
    HideCursor(screen);
    if (session.drop.statusLineOn == 0) {
        ShowCursor(screen);
        return;
    }
    const std::uint8_t colour = screen.Attribute();
    const int column = screen.CursorColumn();
    const int row = screen.CursorRow();

    screen.SetWindow(1, 1, platform::screen::kScreenColumns, LocalRows(session));
    SetBlinkMode(screen, false);
    screen.MoveCursor(1, 1);
    WriteRow(screen, RowAttribute(session), FirstRow(session));

    const std::uint8_t page = StatusPage(session);
    screen.MoveCursor(1, 2);
    WriteRow(screen, RowAttribute(session), SecondRow(session, page));
    if (page == kIncomingCallPage) {
        screen.MoveCursor(1, 2);
        WriteAttrText(screen, AlarmAttribute(session), " INCOMMING CALL!");
        SetBlinkMode(screen, false);
    }

    screen.MoveCursor(7, 1);
    if (session.drop.chatRequest != 0) {
        WriteAttrText(screen, AlarmAttribute(session), FittedName(session));
        SetBlinkMode(screen, false);
    }

    screen.SetWindow(1, 3, platform::screen::kScreenColumns, LocalRows(session));
    ShowCursor(screen);
    screen.MoveCursor(column, row);
    screen.SetAttribute(colour);
}

void ClearStatusLines(Session& session) {
    // The same as printing "@X00" and 80 blanks twice with LocalWrite, which
    // lives above this layer: both rows black on black.
    platform::screen::TextScreen& screen = session.screen;
    const std::uint8_t colour = screen.Attribute();
    screen.SetWindow(1, 1, platform::screen::kScreenColumns, LocalRows(session));
    screen.SetAttribute(0x00);
    for (int i = 0; i < 2 * platform::screen::kScreenColumns; ++i) {
        screen.PutGlyph(' ');
    }
    if (session.drop.statusLineOn != 0) {
        screen.SetWindow(1, 3, platform::screen::kScreenColumns, LocalRows(session));
    }
    screen.SetAttribute(colour);
}

void WriteAttrText(platform::screen::TextScreen& screen, std::uint8_t attribute, const Text& text) {
    for (const char c : text) {
        screen.WriteAtCursor(static_cast<std::uint8_t>(c), attribute);
        screen.MoveCursor(screen.CursorColumn() + 1, screen.CursorRow());
    }
}

void ShowCursor(platform::screen::TextScreen& screen) {
    screen.SetCursorVisible(true);
}

void HideCursor(platform::screen::TextScreen& screen) {
    screen.SetCursorVisible(false);
}

void SetBlinkMode(platform::screen::TextScreen& screen, bool brightBackground) {
    screen.SetBrightBackground(brightBackground);
}

}  // namespace kit::session
