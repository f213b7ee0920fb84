#include "platform/dos/environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/dos_file.h"

namespace platform::dos {

std::string EnvironmentValue(std::string_view name) {
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

void SetEnvironmentDefault(std::string_view name, std::string_view value) {
    const std::string key(name);
    const std::string text(value);
    ::setenv(key.c_str(), text.c_str(), 0);
}

bool StandardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool WriteStandardOutput(std::string_view text) {
    return WriteAllBytes(STDOUT_FILENO, text);
}

bool WriteStandardError(std::string_view text) {
    return WriteAllBytes(STDERR_FILENO, text);
}

}  // namespace platform::dos
