#pragma once

// DOOR32.SYS, the drop file of boards that hand the door a socket or a line:
// eleven lines, the first two saying how the caller is connected.
//   1 comm type: 0 local, 1 serial (line 2 a tty's handle), 2 telnet (line 2 a socket)
//   2 comm or socket handle     3 line speed       4 the board's software and version
//   5 the caller's record number 6 real name       7 handle
//   8 security level            9 time left in minutes
//  10 emulation: 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 all of them
//  11 node number

#include "kit/session/drop_file_reading.h"

namespace kit::session {

DropFileReading ReadDoor32Sys(const DropFileLines& lines);

}  // namespace kit::session
