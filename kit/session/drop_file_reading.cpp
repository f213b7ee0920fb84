#include "kit/session/drop_file_reading.h"

#include <string>

namespace kit::session {

void ReadCommPort(DropFieldReader& fields, int line, std::string_view shownRange,
                  DropFileCaller& caller) {
    const std::string text = fields.Text(line, "comm port");
    if (fields.problem()) {
        return;
    }
    const std::optional<std::int32_t> port = ComPortNumber(text);
    if (!port || *port > kMostPorts) {
        fields.Reject(line,
                      "comm port " + QuotedValue(text) + " is not " + std::string(shownRange));
        return;
    }
    caller.portNumber = *port;
    caller.line = *port == 0 ? DropLine::local : DropLine::port;
}

}  // namespace kit::session
