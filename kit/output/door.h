#pragma once

// One running door: the session, the line to the caller and the sysop's
// console. The program's entry point makes it and hands it to every routine
// that reads or changes any of them.

#include "kit/comm/line.h"
#include "kit/output/console.h"
#include "kit/session/session.h"
#include "platform/screen/local_console.h"

namespace kit::output {

class PortLineRun;

struct Door {
    Door() = default;
    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;

    session::Session session;
    // The sysop's terminal showing the session's screen; headless until
    // start-up attaches the terminal.
    platform::screen::LocalConsole localConsole{session.screen};
    comm::Line line{session, &localConsole};
    Console console;
    // Gathers the port output of the display line being printed; none
    // outside one (see port_line_run.h).
    PortLineRun* portLineRun = nullptr;
};

}  // namespace kit::output
