#include "platform/process/random_seed.h"

#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <random>

namespace platform::process {

// getrandom() asks for no file and no heap: std::random_device would keep
// 5 kB of state the node's heap then has to hold for a moment.
void FillWithRandomWords(std::span<std::uint32_t> words) {
    auto* bytes = reinterpret_cast<unsigned char*>(words.data());
    std::size_t wanted = words.size_bytes();
    while (wanted > 0) {
        const ssize_t got = ::getrandom(bytes, wanted, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes += got;
        wanted -= static_cast<std::size_t>(got);
    }
    if (wanted == 0) {
        return;
    }
    const auto device = std::make_unique<std::random_device>();
    for (std::uint32_t& word : words) {
        word = (*device)();
    }
}

}  // namespace platform::process
