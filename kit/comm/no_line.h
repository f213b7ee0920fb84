#pragma once

// How start-up ends when the serial line is not there: the credit line, a
// rule, "BBS closed with errors.", what the driver says, and the sysop's
// line naming the port's setting and why it did not open; exit code 1.
// A wait for a caller that the sysop stopped says only that, after the rule.

#include <string_view>

#include "platform/screen/text_screen.h"

namespace kit::comm {

// driverLine: empty when the driver has nothing of its own to say.
[[noreturn]] void EndForNoLine(platform::screen::TextScreen& screen, std::string_view driverLine,
                               std::string_view why);

}  // namespace kit::comm
