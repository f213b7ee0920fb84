// A small door on the serial line for the end-to-end tests: opens the port
// through the kit's port interface with a configuration made here, says
// READY, and echoes each key the caller types as <key>, followed by a
// horizontal-line character. q ends it (BYE), H hangs up; a lost carrier
// ends it with exit code 2.
//
//   serial_probe DRIVER PORT SPEED     (DRIVER 1 FOSSIL, 2 UART)

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/comm/line.h"
#include "kit/comm/port.h"
#include "kit/session/session.h"
#include "platform/process/end_signals.h"
#include "platform/process/line_waits.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: serial_probe DRIVER PORT SPEED\n", stderr);
        return 64;
    }
    Session session;
    session.config.portDriver = static_cast<std::uint8_t>(std::atoi(argv[1]));
    session.config.portNumber = static_cast<std::uint8_t>(std::atoi(argv[2]));
    session.config.baudRate = std::atoi(argv[3]);
    session.config.dataBits = 8;
    session.config.parity = 'N';
    session.config.stopBits = 1;
    platform::process::CatchEndSignals();

    Line line{session};
    PortOpen(line);
    PortSendLine(line, "READY");
    for (;;) {
        if (!PortCarrier(line)) {
            std::fputs("LOST CARRIER\n", stderr);
            return 2;
        }
        if (PortCharReady(line)) {
            const std::uint8_t key = PortReadChar(line);
            if (key == 'q') {
                PortSendLine(line, "BYE");
                PortFlush(line);
                PortClose(line);
                return 0;
            }
            if (key == 'H') {
                PortHangup(line);
                continue;
            }
            Text echo = "<";
            echo.Append(std::string_view(reinterpret_cast<const char*>(&key), 1));
            echo.Append(">\xC4");
            PortSendText(line, echo);
            continue;
        }
        // Sleep until the caller types or goes, as the door's key wait does,
        // what the line holds sent first.
        platform::process::SendHeldOutput();
        std::vector<pollfd> watched;
        for (const platform::process::WakeSource& wake : PortWakes(line)) {
            watched.push_back(pollfd{wake.Descriptor(), POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), 200);
    }
}
