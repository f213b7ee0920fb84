#pragma once

// The program's environment, as the board sets it up before starting a door.

#include <string>
#include <string_view>

namespace platform {

// The value of the environment variable name; empty when it is not set.
std::string EnvironmentValue(std::string_view name);

}  // namespace platform
