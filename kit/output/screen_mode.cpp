#include "kit/output/screen_mode.h"

#include <array>
#include <utility>

#include "kit/output/screen_save.h"
#include "kit/session/local_window.h"
#include "kit/session/session_data.h"
#include "kit/session/status_line.h"
#include "platform/screen/text_screen.h"

void SetScreenMode() {
    platform::TextScreen& screen = platform::LocalScreen();
    // Each flag that is set switches in turn, so the last one set decides; with
    // none set the screen is still cleared, in the row count it has.
    const std::array<std::pair<Flag, int>, 6> modes{{{boardConfig.screen25, 25},
                                                     {boardConfig.screen30, 30},
                                                     {boardConfig.screen34, 34},
                                                     {boardConfig.screen43, 43},
                                                     {boardConfig.screen50, 50},
                                                     {boardConfig.screen60, 60}}};
    int rows = screen.Rows();
    for (const auto& [flag, flagRows] : modes) {
        if (flag != 0) {
            rows = flagRows;
        }
    }
    screen.SetMode(rows, boardConfig.monochrome != 0);
}

void ToggleScreenLines() {
    platform::TextScreen& screen = platform::LocalScreen();
    DrawStatusLine();
    const int column = screen.CursorColumn();
    const int row = screen.CursorRow();
    SaveScreen(screenSaveSlot);

    const bool toFifty = boardConfig.screen25 != 0;
    boardConfig.screen25 = toFifty ? 0 : 1;
    boardConfig.screen50 = toFifty ? 1 : 0;
    if (Session && Session->state) {
        Session->state->localRows = toFifty ? 50 : 25;
    }

    SetScreenMode();
    SetLocalTextWindow();
    DrawStatusLine();
    RestoreScreen(screenSaveSlot);

    const bool statusLineOn = dropRecord.statusLineOn != 0;
    const bool keepsRow = toFifty || (statusLineOn && row <= 23) || (!statusLineOn && row <= 25);
    // A position outside the window is not applied.
    screen.MoveCursor(column, keepsRow ? row : row - 25);
    ShowCursor();
}
