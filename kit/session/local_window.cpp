#include "kit/session/local_window.h"

#include "kit/session/session_data.h"
#include "platform/screen/text_screen.h"

int LocalRows() {
    // Zero means start-up has not set it yet.
    if (Session && Session->state && Session->state->localRows != 0) {
        return Session->state->localRows;
    }
    return platform::LocalScreen().Rows();
}

int FirstWindowRow() {
    return dropRecord.statusLineOn != 0 ? 3 : 1;
}

void SetLocalTextWindow() {
    platform::LocalScreen().SetWindow(1, FirstWindowRow(), platform::kScreenColumns, LocalRows());
}
