#include "platform/process/quiet_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/dos/dos_file.h"

namespace platform::process {

bool QuietWriteFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (name.empty()) {
        return false;
    }
    const std::string path = dos::ResolveDosPath(name);
    dos::FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        return false;
    }
    if (!dos::WriteAllBytes(file.fd(), bytes)) {
        return false;
    }
    // Close explicitly: a delayed write error may only show here.
    return ::close(file.Release()) == 0;
}

}  // namespace platform::process
