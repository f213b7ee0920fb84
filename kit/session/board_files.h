#pragma once

// Reading the node's configuration and the caller's drop record, and
// writing the node status record.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kit/session/board_records.h"
#include "kit/session/session.h"

#include "kit/text/counted_string.h"

namespace kit::session {

// Reads the first record of DESIRE\CONFIG.<node> into the session's config. 0 when
// the file opened, else the open's DOS error, the config then unchanged.
std::uint8_t ReadBoardConfig(Session& session);

// Reads nodeDir\DESDOOR.<node> into the session's drop record, then nodeDir\SXDOOR.<node>
// over it when the configuration enables it and the file is there. A file
// that does not open leaves the drop record as it was.
void ReadDropFile(Session& session);

// The node status record's 106 bytes, zero behind every text, from the drop
// record and the configuration with status and the first 20 characters of
// activity. Plain copies only, so it may also run inside a signal handler.
void BuildNodeStatus(Session& session, std::uint8_t status, const Text& activity,
                     std::span<std::uint8_t, NodeRecord::recordSize> bytes);

// Replaces nodeDir\NODE.<node> (as every shared file is replaced: a link
// there goes, its target untouched) with the record from the drop record and
// the configuration, with status and the first 20 characters of activity.
// No error of this file ends the session: the node file is then left as it
// was (a pipe, a device or a directory there is never opened), and the
// answer says which file and why, for the sysop; nothing when written.
std::optional<std::string> WriteNodeStatus(Session& session, std::uint8_t status,
                                           const Text& activity);

// The node number as it ends the node files' names: plain decimal.
std::string NodeExtension(Session& session);

}  // namespace kit::session
