#pragma once

// The kit's program-wide session values. All are zero or empty until
// start-up fills them, so a record that cannot be read stays all zero.

#include <cstdint>
#include <memory>

#include "kit/session/board_records.h"
#include "kit/session/session_record.h"

// The node's configuration, from CONFIG.<node>.
extern BoardConfig boardConfig;
// The caller's drop record, from DESDOOR.<node> (or SXDOOR.<node>).
extern DropRecord dropRecord;
// The node number from the first command-line word.
extern std::uint8_t NodeNumber;
// The string table is not loaded.
extern bool QuickMode;
// The drop record came from another board's drop file (-D), not DESDOOR.<node>.
extern bool StartedFromDropFile;
// The session record; empty until start-up allocates it.
extern std::unique_ptr<DoorSession> Session;

// Puts every value above back to its start (zero, empty, no session).
void ResetSessionData();
