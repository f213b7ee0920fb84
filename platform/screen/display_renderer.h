#pragma once

// The display as a pure function: from the frame last drawn on the sysop's
// terminal and the next frame of the screen model to the bytes that turn the
// one picture into the other.

#include <string>

#include "platform/screen/screen_frame.h"

namespace platform::screen {

// The terminal the frames are drawn on.
struct RenderTarget {
    int rows = 25;  // the terminal's size; cells beyond it are not drawn
    int columns = 80;
    bool sixteenColours = true;  // SGR 90-97 and 100-107; else bold for bright text
    std::string hideCursor = "\x1b[?25l";
    std::string showCursor = "\x1b[?25h";
    std::string autoMarginsOff = "\x1b[?7l";  // empty when the terminal has none
};

// Appends to out the bytes that turn what last shows into next. last is
// nullptr when the terminal's content is unknown (the first frame, after a
// resize): everything is drawn. The terminal must show exactly last, with the
// cursor where the rendering of last left it.
void AppendFrameUpdate(std::string& out, const ScreenFrame* last, const ScreenFrame& next,
                       const RenderTarget& target);

inline std::string RenderFrameUpdate(const ScreenFrame* last, const ScreenFrame& next,
                                     const RenderTarget& target) {
    std::string out;
    AppendFrameUpdate(out, last, next, target);
    return out;
}

// The SGR parameters of a PC attribute, without ESC [ and m: what the
// terminal is told for a cell of that attribute after an SGR 0.
std::string AttributeParameters(std::uint8_t attribute, bool brightBackground, bool sixteenColours);

}  // namespace platform::screen
