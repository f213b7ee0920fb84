#pragma once

#include "kit/session/session.h"

namespace kit::session {

// Where the kit's text window lies on the local screen: all 80 columns, from
// row 3 while the sysop's status rows are shown (row 1 otherwise) down to
// SessionState.localRows.

// SessionState.localRows; while that is not set, the local screen's last row.
int LocalRows(Session& session);
// 3 while DropRecord.statusLineOn is set, else 1.
int FirstWindowRow(Session& session);
// Sets the local text window to columns 1 to 80, rows FirstWindowRow() to LocalRows().
void SetLocalTextWindow(Session& session);

}  // namespace kit::session
