#include "kit/output/print_routines.h"

#include "kit/comm/port.h"
#include "kit/output/capture_write.h"
#include "kit/output/expand_codes.h"
#include "kit/output/local_terminal.h"
#include "kit/output/page_pause.h"
#include "kit/session/session_data.h"
#include "kit/text/text_functions.h"
#include "platform/screen/text_screen.h"

namespace {

constexpr char kEsc = '\x1B';

SessionState* State() {
    return Session ? Session->state.get() : nullptr;
}

// The capture file gets the text without colour codes, expanded without
// actions, so a pause or a delay in it happens once, for the caller.
void CapturePieces(const Text& text) {
    for (const Text& piece : ExpandCodes(StripCodes(text), false)) {
        if (!piece.empty()) {
            CaptureWrite(piece);
        }
    }
}

void SendPieces(const ExpandedPieces& pieces) {
    for (const Text& piece : pieces) {
        if (!piece.empty()) {
            PortSendText(piece);
        }
    }
}

void ShowPieces(const ExpandedPieces& pieces) {
    for (const Text& piece : pieces) {
        ShowLocal(piece);
    }
}

// The console's own writing: control characters act as the PC console's
// do, ESC and everything else is drawn as its glyph.
void ConsoleText(const Text& text) {
    platform::TextScreen& screen = platform::LocalScreen();
    for (const char c : text) {
        screen.ConsoleWrite(static_cast<std::uint8_t>(c));
    }
}

void ConsoleLineEnd() {
    platform::TextScreen& screen = platform::LocalScreen();
    screen.ConsoleWrite('\r');
    screen.ConsoleWrite('\n');
}

// Counts one line; the counter is 8 bits and wraps from 255 to 0.
void CountLine() {
    if (SessionState* state = State()) {
        ++state->linesSincePause;
    }
}

Text CursorSequence(std::int16_t n, char command) {
    Text sequence(std::string_view(&kEsc, 1));
    sequence.Append('[');
    sequence.Append(IntToText(n, 0));
    sequence.Append(command);
    return sequence;
}

}  // namespace

void ShowLocal(const Text& text) {
    for (const char c : text) {
        TerminalPut(c);
    }
}

void DoorWrite(const Text& text) {
    // The actions run here, before anything of this call is shown or sent.
    const ExpandedPieces pieces = ExpandCodes(text, true);
    ShowPieces(pieces);
    if (dropRecord.captureOn) {
        CapturePieces(text);
    }
    if (!dropRecord.localMode) {
        SendPieces(pieces);
    }
}

void DoorWriteLn(const Text& text) {
    const ExpandedPieces pieces = ExpandCodes(text, true);
    ShowPieces(pieces);
    // The terminal's carriage return turns the background black, so the
    // console's line feed scrolls in a black row.
    TerminalPut('\r');
    ConsoleLineEnd();
    if (dropRecord.captureOn) {
        CapturePieces(text);
        CaptureWriteLn(Text());
    }
    if (!dropRecord.localMode) {
        SendPieces(pieces);
        PortSendLine(Text());
    }
    CountLine();
    SessionState* state = State();
    if (state != nullptr && state->pageMode && state->linesSincePause >= dropRecord.screenLines) {
        state->linesSincePause = 1;
        MorePrompt();
    }
}

void RawWrite(const Text& text) {
    if (dropRecord.captureOn) {
        CaptureWrite(text);
    }
    ConsoleText(text);
    if (!dropRecord.localMode) {
        PortSendText(text);
    }
}

void RawWriteLn(const Text& text) {
    if (dropRecord.captureOn) {
        CaptureWriteLn(text);
    }
    ConsoleText(text);
    ConsoleLineEnd();
    CountLine();
    if (!dropRecord.localMode) {
        PortSendLine(text);
    }
}

void CursorLeft(std::int16_t n) {
    DoorWrite(CursorSequence(n, 'D'));
}

void CursorRight(std::int16_t n) {
    DoorWrite(CursorSequence(n, 'C'));
}

void CursorTo(std::int16_t x, std::int16_t y) {
    Text sequence(std::string_view(&kEsc, 1));
    sequence.Append('[');
    sequence.Append(IntToText(y, 0));
    sequence.Append(';');
    sequence.Append(IntToText(x, 0));
    sequence.Append('H');
    DoorWrite(sequence);
}

void EraseLeft(std::uint8_t n) {
    CursorLeft(n);
    RawWrite(FitText(Text(" "), n, true));
    CursorLeft(n);
}
