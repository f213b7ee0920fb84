#pragma once

// One running door: the session, the line to the caller and the sysop's
// console. The program's entry point makes it and hands it to every routine
// that reads or changes any of them.

#include "kit/comm/line.h"
#include "kit/output/console.h"
#include "kit/session/session.h"

namespace kit::output {

struct Door {
    Door() = default;
    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;

    session::Session session;
    comm::Line line{session};
    Console console;
};

}  // namespace kit::output
