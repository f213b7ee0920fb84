#pragma once

// Reading the node's configuration and the caller's drop record, and
// writing the node status record.

#include <cstdint>
#include <span>
#include <string>

#include "kit/session/board_records.h"

#include "kit/text/counted_string.h"

// Reads the first record of DESIRE\CONFIG.<node> into boardConfig. 0 when
// the file opened, else the open's DOS error, boardConfig then unchanged.
std::uint8_t ReadBoardConfig();

// Reads nodeDir\DESDOOR.<node> into dropRecord, then nodeDir\SXDOOR.<node>
// over it when the configuration enables it and the file is there. A file
// that does not open leaves dropRecord as it was.
void ReadDropFile();

// The node status record's 106 bytes, zero behind every text, from the drop
// record and the configuration with status and the first 20 characters of
// activity. Plain copies only, so it may also run inside a signal handler.
void BuildNodeStatus(std::uint8_t status, const Text& activity,
                     std::span<std::uint8_t, NodeRecord::recordSize> bytes);

// Writes nodeDir\NODE.<node> from the drop record and the configuration,
// with status and the first 20 characters of activity. Every error of this
// file is ignored: the node file is then missing or stale.
void WriteNodeStatus(std::uint8_t status, const Text& activity);

// The node number as it ends the node files' names: plain decimal.
std::string NodeExtension();
