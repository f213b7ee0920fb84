#include "platform/process/terminal_modes.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/dos/dos_file.h"

namespace platform::process {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<SavedTerminalModes*>::is_always_lock_free);

// The kept terminals a signal handler gives back. A program keeps a few (the
// console, a line or two); one that keeps more still gives them back at its
// ordinary end.
constexpr std::size_t kListed = 16;
std::array<std::atomic<SavedTerminalModes*>, kListed> g_kept{};

void List(SavedTerminalModes* modes) {
    for (std::atomic<SavedTerminalModes*>& slot : g_kept) {
        if (slot.load() == modes) {
            return;
        }
    }
    for (std::atomic<SavedTerminalModes*>& slot : g_kept) {
        SavedTerminalModes* expected = nullptr;
        if (slot.compare_exchange_strong(expected, modes)) {
            return;
        }
    }
}

// Async-signal-safe.
void Unlist(const SavedTerminalModes* modes) {
    for (std::atomic<SavedTerminalModes*>& slot : g_kept) {
        SavedTerminalModes* expected = const_cast<SavedTerminalModes*>(modes);
        slot.compare_exchange_strong(expected, nullptr);
    }
}

}  // namespace

SavedTerminalModes::~SavedTerminalModes() {
    active_ = false;
    Unlist(this);
}

bool SavedTerminalModes::Save(int fd) {
    termios modes{};
    if (::isatty(fd) != 1 || ::tcgetattr(fd, &modes) != 0) {
        return false;
    }
    active_ = false;
    fd_ = fd;
    modes_ = modes;
    leavingLength_ = 0;
    active_ = true;
    List(this);
    return true;
}

bool SavedTerminalModes::SetLeavingBytes(int output, std::string_view bytes) {
    leavingLength_ = 0;
    if (bytes.size() > leaving_.size()) {
        return false;
    }
    bytes.copy(leaving_.data(), bytes.size());
    leavingOutput_ = output;
    leavingLength_ = bytes.size();
    return true;
}

void SavedTerminalModes::GiveBack(int when) {
    if (active_.exchange(false)) {
        const int savedErrno = errno;
        Unlist(this);
        if (leavingLength_ > 0 && leavingOutput_ >= 0) {
            dos::WriteAllBytes(leavingOutput_, std::string_view(leaving_.data(), leavingLength_));
        }
        ::tcsetattr(fd_, when, &modes_);
        errno = savedErrno;
    }
}

void GiveBackEveryTerminal() {
    for (std::atomic<SavedTerminalModes*>& slot : g_kept) {
        if (SavedTerminalModes* modes = slot.load()) {
            modes->GiveBack(TCSANOW);
        }
    }
}

}  // namespace platform::process
