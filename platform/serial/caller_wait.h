#pragma once

// A line that must wait for its caller before the door can start (a telnet
// listener) waits here. Meanwhile the sysop's console says what the door
// waits for and how to stop it, and the sysop's keys are heard; once the wait
// is over the console shows again what it showed before.

#include <string>
#include <string_view>
#include <vector>

namespace platform::serial {

enum class CallerWaitEnd { kCallerArrived, kStopped };

// The rows shown while waiting for awaited ("a telnet caller on
// 127.0.0.1 port 2323"), each cut to the screen's width.
std::vector<std::string> CallerWaitNotice(std::string_view awaited);

// Shows the notice and waits until descriptor becomes readable (the caller
// is there), the sysop presses Alt-X or Ctrl-C, or an end signal comes.
// Other keys are dropped. Uses no CPU meanwhile.
CallerWaitEnd WaitForCaller(int descriptor, std::string_view awaited);

}  // namespace platform::serial
