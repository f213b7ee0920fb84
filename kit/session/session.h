#pragma once

// The session the door runs: the board's records for the node, how the door
// was started, the session record start-up allocates and the capture file.
// All are zero or empty until start-up fills them, so a record that cannot be
// read stays all zero. The clock and the free memory measure are the
// system's until a test sets its own.

#include <cstdint>
#include <memory>
#include <optional>

#include "kit/session/board_records.h"
#include "kit/session/session_record.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/memory.h"
#include "platform/process/clock.h"
#include "platform/screen/text_screen.h"

namespace kit::session {

struct Session {
    // The node's configuration, from CONFIG.<node>.
    BoardConfig config{};
    // The caller's drop record, from DESDOOR.<node> (or SXDOOR.<node>).
    DropRecord drop{};
    // The node number from the first command-line word.
    std::uint8_t nodeNumber = 0;
    // The string table is not loaded.
    bool quickMode = false;
    // The drop record came from another board's drop file (-D), not DESDOOR.<node>.
    bool startedFromDropFile = false;
    // The session record; empty until start-up allocates it.
    std::unique_ptr<DoorSession> record;
    // The capture file DESCAP.<node>: open while capture is on.
    std::optional<platform::dos::TextFileWriter> captureFile;
    // Everything that reads the time or waits asks this clock.
    platform::process::Clock* clock = &platform::process::SystemClock();
    // The free memory in bytes the status row shows.
    std::uint64_t (*freeMemory)() = platform::dos::FreeMemoryBytes;
    // The local text screen the session is shown on: the status rows, the
    // local window and every mirrored print draw here.
    platform::screen::TextScreen screen{25};
};

}  // namespace kit::session
