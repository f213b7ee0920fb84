#pragma once

// DORINFOn.DEF, n being the node (DORINFO1.DEF for node 1):
//   1 board name   2 sysop's first name   3 sysop's last name
//   4 comm port, "COM0" local or "COMn"
//   5 line settings, "<speed> BAUD,<parity>,<data bits>,<stop bits>"
//   6 (unused)   7 caller's first name   8 caller's last name   9 where from
//  10 graphics: 0 plain, otherwise ANSI   11 security level   12 minutes left
// A line 13 some boards add is not read.

#include "kit/session/drop_file_reading.h"

namespace kit::session {

DropFileReading ReadDorinfoDef(const DropFileLines& lines);

}  // namespace kit::session
