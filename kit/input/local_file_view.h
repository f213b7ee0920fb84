#pragma once

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// The sysop's Alt-V: show the caller any text or ANSI file of this machine.

// Tells the caller (string 74 of the table, after 73), asks the sysop on the
// local screen only for a file name (the console's own line input: no sysop
// key and no watchdog check runs meanwhile, the screen is saved and put
// back), shows that file as a display file with the page pause on and ends
// with the press-a-key pause. A name that names no file shows nothing.
void LocalFileView(output::Door& door);

}  // namespace kit::input
