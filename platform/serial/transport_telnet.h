#pragma once

// libtelnet, loaded when a line speaks telnet: a node on a tty, a pipe or a
// plain socket maps none of it, nor the zlib it brings.

#include <memory>
#include <string>
#include <string_view>

#include "libraries/library_names.h"
#include "platform/serial/transport.h"

namespace platform::serial {

// The loaded library and the functions of it a telnet line calls; unloaded
// when the last line using it is gone.
class TelnetLibrary;

// Loads libtelnet (library: its name); nullptr when it does not load, and
// then failure says why.
std::shared_ptr<const TelnetLibrary> LoadTelnetLibrary(std::string& failure,
                                                       std::string_view library = kTelnetLibrary);

// WithTelnet (transport.h) through a library already loaded.
std::unique_ptr<Transport> WithTelnet(std::unique_ptr<Transport> inner,
                                      std::shared_ptr<const TelnetLibrary> telnet);

}  // namespace platform::serial
