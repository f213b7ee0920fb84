#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::string EnvironmentValue(std::string_view name) {
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace platform
