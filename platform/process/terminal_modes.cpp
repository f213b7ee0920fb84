#include "platform/process/terminal_modes.h"

#include <unistd.h>

namespace platform::process {

static_assert(std::atomic<bool>::is_always_lock_free);

bool SavedTerminalModes::Save(int fd) {
    termios modes{};
    if (::isatty(fd) != 1 || ::tcgetattr(fd, &modes) != 0) {
        return false;
    }
    active_ = false;
    fd_ = fd;
    modes_ = modes;
    active_ = true;
    return true;
}

void SavedTerminalModes::GiveBack(int when) {
    if (active_.exchange(false)) {
        ::tcsetattr(fd_, when, &modes_);
    }
}

}  // namespace platform::process
