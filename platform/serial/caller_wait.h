#pragma once

// A line that must wait for its caller before the door can start (a telnet
// listener) waits here. Meanwhile the sysop's console says what the door
// waits for and how to stop it, and the sysop's keys are heard; once the wait
// is over the console shows again what it showed before.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::screen {
class LocalConsole;
}  // namespace platform::screen

namespace platform::serial {

enum class CallerWaitEnd { kCallerArrived, kStopped };

// Why a line did not open when the wait for its caller was stopped on
// purpose (the sysop's stop key or an end signal): the door's whole closing
// word, not a fault of the line or its driver.
inline constexpr std::string_view kStoppedWaiting = "Stopped waiting for a caller.";

// The rows shown while waiting for awaited ("a telnet caller on
// 127.0.0.1 port 2323"), each cut to the screen's width.
std::vector<std::string> CallerWaitNotice(std::string_view awaited);

// Shows the notice on console and waits until one of descriptors becomes
// readable (the caller is there), the sysop presses Alt-X or Ctrl-C, or an
// end signal comes. Other keys are dropped. Uses no CPU meanwhile. Without a
// console (nullptr) only a caller or an end signal ends the wait.
CallerWaitEnd WaitForCaller(screen::LocalConsole* console, std::span<const int> descriptors,
                            std::string_view awaited);

}  // namespace platform::serial
