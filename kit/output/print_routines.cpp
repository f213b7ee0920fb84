#include "kit/output/print_routines.h"

#include <cstddef>
#include <string_view>
#include "kit/comm/port.h"

#include "kit/output/capture_write.h"
#include "kit/output/door.h"
#include "kit/output/expand_codes.h"
#include "kit/output/local_terminal.h"
#include "kit/output/page_pause.h"
#include "kit/output/port_line_run.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/screen/text_screen.h"

namespace kit::output {

namespace {

constexpr char kEsc = '\x1B';

// The text of a bare line end, made once rather than blanked for every line.
const Text& NoText() {
    static const Text kNone;
    return kNone;
}

session::SessionState* State(Door& door) {
    return door.session.record ? door.session.record->state.get() : nullptr;
}

bool Watched(const Door& door) {
    return door.console.localScreenWatched;
}

// The capture file gets the text without colour codes, expanded without
// actions, so a pause or a delay in it happens once, for the caller.
void CapturePieces(Door& door, const Text& text) {
    for (const Text& piece : ExpandCodes(door, StripCodes(text), false)) {
        if (!piece.empty()) {
            CaptureWrite(door, piece);
        }
    }
}

void SendPieces(Door& door, const ExpansionPieces& pieces) {
    for (std::size_t i = 0; i < ExpansionPieces::kPieces; ++i) {
        const std::string_view piece = pieces.Piece(i);
        if (piece.empty()) {
            continue;
        }
        if (door.portLineRun != nullptr) {
            door.portLineRun->Add(piece);
        } else {
            PortSendBytes(door.line, piece);
        }
    }
}

void ShowPieces(Door& door, const ExpansionPieces& pieces) {
    if (!Watched(door)) {
        return;
    }
    for (std::size_t i = 0; i < ExpansionPieces::kPieces; ++i) {
        TerminalWrite(door, pieces.Piece(i));
    }
}

// The console's own writing: control characters act as the PC console's
// do, ESC and everything else is drawn as its glyph.
void ConsoleText(Door& door, const Text& text) {
    if (Watched(door)) {
        door.session.screen.ConsoleWrite(text.view());
    }
}

void ConsoleLineEnd(Door& door) {
    if (!Watched(door)) {
        return;
    }
    platform::screen::TextScreen& screen = door.session.screen;
    screen.ConsoleWrite('\r');
    screen.ConsoleWrite('\n');
}

// Counts one line; the counter is 8 bits and wraps from 255 to 0.
void CountLine(Door& door) {
    if (session::SessionState* state = State(door)) {
        ++state->linesSincePause;
    }
}

Text CursorSequence(std::int16_t n, char command) {
    Text sequence(std::string_view(&kEsc, 1));
    sequence.Append('[');
    sequence.Append(text::IntToText(n, 0));
    sequence.Append(command);
    return sequence;
}

}  // namespace

void ShowLocal(Door& door, const Text& text) {
    if (Watched(door)) {
        TerminalWrite(door, text.view());
    }
}

void DoorWrite(Door& door, const Text& text) {
    // The actions run here, before anything of this call is shown or sent.
    ExpansionPieces pieces;
    ExpandCodes(door, text, true, pieces);
    ShowPieces(door, pieces);
    if (door.session.drop.captureOn) {
        CapturePieces(door, text);
    }
    if (!door.session.drop.localMode) {
        SendPieces(door, pieces);
    }
}

void DoorWriteLn(Door& door, const Text& text) {
    ExpansionPieces pieces;
    ExpandCodes(door, text, true, pieces);
    ShowPieces(door, pieces);
    // The terminal's carriage return turns the background black, so the
    // console's line feed scrolls in a black row.
    if (Watched(door)) {
        TerminalPut(door, '\r');
    }
    ConsoleLineEnd(door);
    if (door.session.drop.captureOn) {
        CapturePieces(door, text);
        CaptureWriteLn(door, NoText());
    }
    if (!door.session.drop.localMode) {
        SendPieces(door, pieces);
        // A display line's pieces go with their line end, before its page pause.
        if (door.portLineRun != nullptr) {
            door.portLineRun->SendLine();
        } else {
            PortSendLine(door.line, NoText());
        }
    }
    CountLine(door);
    session::SessionState* state = State(door);
    if (state != nullptr && state->pageMode &&
        state->linesSincePause >= door.session.drop.screenLines) {
        state->linesSincePause = 1;
        MorePrompt(door);
    }
}

void RawWrite(Door& door, const Text& text) {
    if (door.session.drop.captureOn) {
        CaptureWrite(door, text);
    }
    ConsoleText(door, text);
    if (!door.session.drop.localMode) {
        PortSendText(door.line, text);
    }
}

void RawWriteLn(Door& door, const Text& text) {
    if (door.session.drop.captureOn) {
        CaptureWriteLn(door, text);
    }
    ConsoleText(door, text);
    ConsoleLineEnd(door);
    CountLine(door);
    if (!door.session.drop.localMode) {
        PortSendLine(door.line, text);
    }
}

void CursorLeft(Door& door, std::int16_t n) {
    DoorWrite(door, CursorSequence(n, 'D'));
}

void CursorRight(Door& door, std::int16_t n) {
    DoorWrite(door, CursorSequence(n, 'C'));
}

void CursorTo(Door& door, std::int16_t x, std::int16_t y) {
    Text sequence(std::string_view(&kEsc, 1));
    sequence.Append('[');
    sequence.Append(text::IntToText(y, 0));
    sequence.Append(';');
    sequence.Append(text::IntToText(x, 0));
    sequence.Append('H');
    DoorWrite(door, sequence);
}

void EraseLeft(Door& door, std::uint8_t n) {
    CursorLeft(door, n);
    RawWrite(door, FitText(Text(" "), n, true));
    CursorLeft(door, n);
}

}  // namespace kit::output
