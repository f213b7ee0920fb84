/*
 * Pans a terminal that has fewer rows than the screen: one function picks the first visible row,
 * the other cuts those rows out of a frame.
 */
#include "platform/screen/console_view.h"

#include <algorithm>

namespace platform::screen {

int FollowCursor(int top, int cursorRow, int screenRows, int terminalRows) {
    if (terminalRows <= 0 || terminalRows >= screenRows) {
        return 0;
    }
    if (cursorRow < top) {
        top = cursorRow;
    } else if (cursorRow >= top + terminalRows) {
        // With 20 terminal rows and top 0, a cursor on row 22 gives top 3, so rows 3 to 22 show.
        top = cursorRow - terminalRows + 1;
    }
    return std::clamp(top, 0, screenRows - terminalRows);
}

ScreenFrame ViewOfFrame(const ScreenFrame& frame, int top, int terminalRows) {
    if (terminalRows <= 0 || terminalRows >= frame.rows) {
        return frame;
    }
    top = std::clamp(top, 0, frame.rows - terminalRows);
    ScreenFrame view = frame;
    view.rows = terminalRows;
    const auto first = frame.cells.begin() + static_cast<std::ptrdiff_t>(top * kScreenColumns);
    view.cells.assign(first, first + static_cast<std::ptrdiff_t>(terminalRows * kScreenColumns));
    view.cursorRow = frame.cursorRow - top;
    return view;
}

}  // namespace platform::screen
