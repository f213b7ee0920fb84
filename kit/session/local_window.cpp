#include "kit/session/local_window.h"

#include "kit/session/session.h"
#include "platform/screen/text_screen.h"

namespace kit::session {

int LocalRows(Session& session) {
    // Zero means start-up has not set it yet.
    if (session.record && session.record->state && session.record->state->localRows != 0) {
        return session.record->state->localRows;
    }
    return session.screen.Rows();
}

int FirstWindowRow(Session& session) {
    return session.drop.statusLineOn != 0 ? 3 : 1;
}

void SetLocalTextWindow(Session& session) {
    session.screen.SetWindow(1, FirstWindowRow(session), platform::screen::kScreenColumns,
                             LocalRows(session));
}

}  // namespace kit::session
