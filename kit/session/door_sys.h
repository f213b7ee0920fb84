#pragma once

// DOOR.SYS in its 52-line form. The lines the door reads:
//   1 comm port, "COM0:" local or "COMn:"   2 line speed   4 node number
//  10 the caller's full name  11 calling from  12 home phone  14 password
//  15 security level  16 times on  17 last date called
//  18 seconds left  19 minutes left (18 wins: it is the finer)
//  20 graphics: GR ANSI, NG or 7E plain  21 page length
//  28 uploads  29 downloads  35 the sysop's name  36 the caller's alias
//  48 kilobytes uploaded  49 kilobytes downloaded  52 messages left
// The alias is the handle; a board without aliases leaves it empty and the
// full name stands in.
// Every line up to 52 must be there.

#include "kit/session/drop_file_reading.h"

namespace kit::session {

DropFileReading ReadDoorSys(const DropFileLines& lines);

}  // namespace kit::session
