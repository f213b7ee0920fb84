#include "kit/output/screen_mode.h"

#include <array>
#include <utility>

#include "kit/output/door.h"
#include "kit/output/screen_save.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "platform/screen/text_screen.h"

namespace kit::output {

void SetScreenMode(Door& door) {
    platform::screen::TextScreen& screen = door.session.screen;
    // Each flag that is set switches in turn, so the last one set decides; with
    // none set the screen is still cleared, in the row count it has.
    const std::array<std::pair<session::Flag, int>, 6> modes{{{door.session.config.screen25, 25},
                                                              {door.session.config.screen30, 30},
                                                              {door.session.config.screen34, 34},
                                                              {door.session.config.screen43, 43},
                                                              {door.session.config.screen50, 50},
                                                              {door.session.config.screen60, 60}}};
    int rows = screen.Rows();
    for (const auto& [flag, flagRows] : modes) {
        if (flag != 0) {
            rows = flagRows;
        }
    }
    screen.SetMode(rows, door.session.config.monochrome != 0);
}

void ToggleScreenLines(Door& door) {
    platform::screen::TextScreen& screen = door.session.screen;
    DrawStatusLine(door.session);
    const int column = screen.CursorColumn();
    const int row = screen.CursorRow();
    SaveScreen(door, door.console.screenSave);

    const bool toFifty = door.session.config.screen25 != 0;
    door.session.config.screen25 = toFifty ? 0 : 1;
    door.session.config.screen50 = toFifty ? 1 : 0;
    if (door.session.record && door.session.record->state) {
        door.session.record->state->localRows = toFifty ? 50 : 25;
    }

    SetScreenMode(door);
    SetLocalTextWindow(door.session);
    DrawStatusLine(door.session);
    RestoreScreen(door, door.console.screenSave);

    const bool statusLineOn = door.session.drop.statusLineOn != 0;
    const bool keepsRow = toFifty || (statusLineOn && row <= 23) || (!statusLineOn && row <= 25);
    // A position outside the window is not applied.
    screen.MoveCursor(column, keepsRow ? row : row - 25);
    session::ShowCursor(door.session.screen);
}

}  // namespace kit::output
