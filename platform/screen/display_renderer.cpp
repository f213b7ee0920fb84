/*
 * Builds the escape bytes that turn one frame into the next. AppendFrameUpdate chooses between a
 * full repaint and a cell by cell comparison, and hands each cell to draw to a Painter. The
 * Painter tracks where the terminal's cursor is and which colours are set, so that it can pick
 * short moves and send only colour changes. It lives for one update: the cursor position is
 * carried over through the last frame, while the colours start out unknown.
 */
#include "platform/screen/display_renderer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/dos/cp437.h"

namespace platform::screen {
namespace {

// PC colour numbers (blue 1, red 4) to ANSI ones (red 1, blue 4).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
// At most this many unchanged cells are written again instead of jumping over them.
constexpr int kLongestRewrite = 4;

// CellAt returns a reference to this cell, so it has to outlive the call.
const Cell kBlankCell{};

// How a cell's attribute looks in terminal terms.
struct Look {
    int foreground = 7;  // ANSI colour 0-7
    bool brightForeground = false;
    bool bold = false;
    int background = 0;
    bool brightBackground = false;
    bool blink = false;
    bool operator==(const Look&) const = default;
};

// Bits 0-2 are the foreground, bit 3 bright text, bits 4-6 the background, and bit 7 either blink
// or a bright background. Attribute 0x1E has foreground 6, which becomes ANSI 3, and background 1,
// which becomes ANSI 4: the parameters are 0;93;44 with sixteen colours and 0;1;33;44 without.
Look LookOf(std::uint8_t attribute, bool brightBackgroundMode, bool sixteenColours) {
    Look look;
    look.foreground = kPcToAnsi[attribute & 7u];
    const bool brightText = (attribute & 8u) != 0;
    look.brightForeground = brightText && sixteenColours;
    look.bold = brightText && !sixteenColours;
    look.background = kPcToAnsi[(attribute >> 4) & 7u];
    const bool bit7 = (attribute & 0x80u) != 0;
    // In bright background mode without sixteen colours bit 7 has no effect: the background stays
    // dark and the text does not blink.
    look.brightBackground = bit7 && brightBackgroundMode && sixteenColours;
    look.blink = bit7 && !brightBackgroundMode;
    return look;
}

void AppendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

void AppendParameter(std::string& out, int value) {
    if (!out.empty()) {
        out += ';';
    }
    AppendNumber(out, value);
}

int ForegroundCode(const Look& look) {
    return (look.brightForeground ? 90 : 30) + look.foreground;
}
int BackgroundCode(const Look& look) {
    return (look.brightBackground ? 100 : 40) + look.background;
}

// The leading 0 resets everything, so only what is switched on has to follow it.
std::string FullParameters(const Look& look) {
    std::string parameters = "0";
    if (look.bold) {
        AppendParameter(parameters, 1);
    }
    if (look.blink) {
        AppendParameter(parameters, 5);
    }
    AppendParameter(parameters, ForegroundCode(look));
    AppendParameter(parameters, BackgroundCode(look));
    return parameters;
}

// The two looks must differ: equal ones give an empty string, and SGR without parameters is a
// reset. SetLook returns early for that reason. Codes 22 and 25 switch bold and blink off without
// touching the colours.
std::string ChangeParameters(const Look& from, const Look& to) {
    std::string parameters;
    if (from.bold != to.bold) {
        AppendParameter(parameters, to.bold ? 1 : 22);
    }
    if (from.blink != to.blink) {
        AppendParameter(parameters, to.blink ? 5 : 25);
    }
    if (from.foreground != to.foreground || from.brightForeground != to.brightForeground) {
        AppendParameter(parameters, ForegroundCode(to));
    }
    if (from.background != to.background || from.brightBackground != to.brightBackground) {
        AppendParameter(parameters, BackgroundCode(to));
    }
    return parameters;
}

// A cell past the end of the frame's cells counts as blank, so a short frame is still drawn and
// compared. The column is not checked here; DrawnColumns keeps it inside the row.
const Cell& CellAt(const ScreenFrame& frame, int row, int column) {
    const auto index =
        static_cast<std::size_t>(row) * kScreenColumns + static_cast<std::size_t>(column);
    return index < frame.cells.size() ? frame.cells[index] : kBlankCell;
}

void AppendGlyph(std::string& out, std::uint8_t character) {
    if (character == 0) {
        out += ' ';  // the PC shows byte 0 as a blank
    } else if (character >= 0x20 && character < 0x7f) {
        out += static_cast<char>(character);
    } else {
        dos::AppendUtf8(out, dos::Cp437Glyph(character));
    }
}

// Must agree with AppendGlyph, since RewriteGap weighs these lengths against a cursor move. No
// CP437 glyph lies beyond U+FFFF, so three UTF-8 bytes are the most.
std::size_t GlyphLength(std::uint8_t character) {
    if (character == 0 || (character >= 0x20 && character < 0x7f)) {
        return 1;
    }
    const char32_t glyph = dos::Cp437Glyph(character);
    return glyph < 0x800 ? 2 : 3;
}

struct Position {
    int row = 0;
    int column = 0;
    bool operator==(const Position&) const = default;
};

// Terminals take a missing count as 1, which saves a byte. They also take 0 as 1, so callers must
// not ask for a move of zero.
std::string Sequence(int count, char final) {
    std::string sequence = "\x1b[";
    if (count != 1) {
        AppendNumber(sequence, count);
    }
    sequence += final;
    return sequence;
}

// Positions count from 0 and the terminal from 1, with missing numbers read as 1: row 4, column 0
// becomes ESC[5H, and row 4, column 9 becomes ESC[5;10H.
std::string AbsoluteMove(Position to) {
    std::string sequence = "\x1b[";
    if (to.row != 0 || to.column != 0) {
        AppendNumber(sequence, to.row + 1);
        if (to.column != 0) {
            sequence += ';';
            AppendNumber(sequence, to.column + 1);
        }
    }
    sequence += 'H';
    return sequence;
}

// Going back, the shorter of two ways wins: backspaces or a move left, against a carriage return
// and a move right. From column 70 to 1, ESC[69D takes five bytes and the return with ESC[C four.
std::string ColumnMove(int from, int to) {
    if (to == from) {
        return {};
    }
    if (to > from) {
        return Sequence(to - from, 'C');
    }
    std::string back = to - from >= -2 ? std::string(static_cast<std::size_t>(from - to), '\b')
                                       : Sequence(from - to, 'D');
    std::string fromStart = "\r" + (to == 0 ? std::string() : Sequence(to, 'C'));
    return fromStart.size() < back.size() ? fromStart : back;
}

std::string RelativeMove(Position from, Position to) {
    std::string move;
    if (to.row < from.row) {
        move = Sequence(from.row - to.row, 'A');
    } else if (to.row > from.row) {
        move = Sequence(to.row - from.row, 'B');
    }
    return move + ColumnMove(from.column, to.column);
}

// An empty cursor_ or look_ means the terminal's state is unknown. The next move is then absolute,
// and the next colour change starts from a reset.
class Painter {
  public:
    Painter(std::string& out, const ScreenFrame& next, const RenderTarget& target)
        : out_(out), next_(next), target_(target) {}

    void AssumeCursor(std::optional<Position> cursor) { cursor_ = cursor; }

    void Draw(int row, int column) {
        const Cell& cell = CellAt(next_, row, column);
        // Moving comes before the colour change so that RewriteGap compares the gap with the
        // colours of the cell drawn before it.
        MoveTo(Position{row, column});
        SetLook(LookOf(cell.attribute, next_.brightBackground, target_.sixteenColours));
        AppendGlyph(out_, cell.character);
        Advance();
    }

    void MoveTo(Position to) {
        if (cursor_ == to) {
            return;
        }
        std::string best = AbsoluteMove(to);
        if (cursor_) {
            std::string relative = RelativeMove(*cursor_, to);
            if (relative.size() < best.size()) {
                best = std::move(relative);
            }
            // Only a short gap to the right in the same row can be bridged by text. RewriteGap
            // then writes the cells and sets the cursor itself.
            if (cursor_->row == to.row && to.column > cursor_->column &&
                to.column - cursor_->column <= kLongestRewrite && RewriteGap(to, best.size())) {
                return;
            }
        }
        out_ += best;
        cursor_ = to;
    }

    [[nodiscard]] std::optional<Position> Cursor() const { return cursor_; }

  private:
    // Writes the unchanged cells between the cursor and to again when that is
    // shorter than a cursor move of moveLength bytes and needs no colour change.
    bool RewriteGap(Position to, std::size_t moveLength) {
        std::size_t length = 0;
        for (int column = cursor_->column; column < to.column; ++column) {
            const Cell& cell = CellAt(next_, to.row, column);
            if (!look_ ||
                LookOf(cell.attribute, next_.brightBackground, target_.sixteenColours) != *look_) {
                return false;
            }
            length += GlyphLength(cell.character);
        }
        // Two ASCII cells cost two bytes where ESC[2C costs four. The text comes from the next
        // frame, so the picture stays right.
        if (length >= moveLength) {
            return false;
        }
        for (int column = cursor_->column; column < to.column; ++column) {
            AppendGlyph(out_, CellAt(next_, to.row, column).character);
        }
        cursor_ = to;
        return true;
    }

    void SetLook(const Look& look) {
        if (look_ && *look_ == look) {
            return;
        }
        out_ += "\x1b[";
        out_ += look_ ? ChangeParameters(*look_, look) : FullParameters(look);
        out_ += 'm';
        look_ = look;
    }

    // The cursor is known here because Draw calls MoveTo first. On a terminal wider than the
    // screen, column 79 simply advances to 80, a real position there.
    void Advance() {
        // At the last column the terminal either stays or waits to wrap;
        // the next move is absolute either way.
        if (cursor_->column + 1 >= target_.columns) {
            cursor_.reset();
        } else {
            ++cursor_->column;
        }
    }

    std::string& out_;
    const ScreenFrame& next_;
    const RenderTarget& target_;
    std::optional<Position> cursor_;
    std::optional<Look> look_;
};

int DrawnRows(const ScreenFrame& frame, const RenderTarget& target) {
    return std::clamp(std::min(frame.rows, target.rows), 0, 60);
}
int DrawnColumns(const RenderTarget& target) {
    return std::clamp(target.columns, 0, kScreenColumns);
}

// A cursor outside the drawn area is neither moved to nor shown. The next update applies the same
// test to that frame and so knows that the cursor's place is unknown.
bool CursorShown(const ScreenFrame& frame, const RenderTarget& target) {
    return frame.cursorRow >= 0 && frame.cursorRow < DrawnRows(frame, target) &&
           frame.cursorColumn >= 0 && frame.cursorColumn < DrawnColumns(target);
}

}  // namespace

std::string AttributeParameters(std::uint8_t attribute, bool brightBackground,
                                bool sixteenColours) {
    return FullParameters(LookOf(attribute, brightBackground, sixteenColours));
}

void AppendFrameUpdate(std::string& out, const ScreenFrame* last, const ScreenFrame& next,
                       const RenderTarget& target) {
    if (!next.screenOn) {
        // The screen is cleared once when it goes off; further updates while it stays off add
        // nothing.
        if (last == nullptr || last->screenOn) {
            out += "\x1b[0m\x1b[2J";
            out += target.hideCursor;
        }
        return;
    }
    // A change of brightBackground alters what bit 7 means without altering any cell, so comparing
    // cells would miss it.
    const bool full = last == nullptr || !last->screenOn || last->rows != next.rows ||
                      last->brightBackground != next.brightBackground;
    Painter painter(out, next, target);
    if (full) {
        out += target.autoMarginsOff;
        // The colours are reset before the clear because many terminals erase with the current
        // background colour.
        out += "\x1b[0m\x1b[H\x1b[2J";
        painter.AssumeCursor(Position{0, 0});
    } else if (CursorShown(*last, target)) {
        // Holds only if last was drawn for the same target, as its size decides whether the cursor
        // was placed.
        painter.AssumeCursor(Position{last->cursorRow, last->cursorColumn});
    }

    const int rows = DrawnRows(next, target);
    const int columns = DrawnColumns(target);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (full || CellAt(next, row, column) != CellAt(*last, row, column)) {
                painter.Draw(row, column);
            }
        }
    }

    const bool shown = CursorShown(next, target);
    if (shown) {
        painter.MoveTo(Position{next.cursorRow, next.cursorColumn});
    }
    const bool visible = shown && next.cursorVisible;
    // After a full repaint the cursor's visibility is sent regardless; otherwise only when it
    // changes.
    const bool wasVisible = !full && CursorShown(*last, target) && last->cursorVisible;
    if (full || visible != wasVisible) {
        out += visible ? target.showCursor : target.hideCursor;
    }
}

}  // namespace platform::screen
