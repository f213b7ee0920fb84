#pragma once

// CHAIN.TXT, 31 lines. The lines the door reads:
//   2 handle   3 real name   8 last date on   10 screen rows   11 security level
//  14 ANSI: 1 yes, 0 no   16 seconds left   21 line speed, "KB" for a local call
//  22 comm port (0 local)   23 board name   24 sysop's name
//  27 kilobytes uploaded   28 uploads   29 kilobytes downloaded   30 downloads
// The file names no node.

#include "kit/session/drop_file_reading.h"

namespace kit::session {

DropFileReading ReadChainTxt(const DropFileLines& lines);

}  // namespace kit::session
