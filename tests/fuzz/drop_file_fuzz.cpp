// Other boards' drop files through their readers: whatever the bytes, under
// each of the four names and under a name that leaves the kind to the
// content, reading never crashes, and a reading either has a problem on a
// line some format reads or a caller within the bounds that builds a
// session; the configuration template's reader takes the bytes too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/session/drop_file_kind.h"
#include "kit/session/foreign_session.h"

using namespace kit::text;
using namespace kit::session;

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr int kLastLineRead = 52;  // DOOR.SYS has the most lines
constexpr std::array<std::string_view, 5> kNames = {"DOOR32.SYS", "door.sys", "DORINFO3.DEF",
                                                    "CHAIN.TXT", "dropfile"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::string_view name : kNames) {
        const ForeignDropFile file = ReadForeignDropFile(name, bytes);
        if (file.reading.problem) {
            Check(file.reading.problem->line >= 0 && file.reading.problem->line <= kLastLineRead);
            Check(!file.reading.problem->what.empty());
            continue;
        }
        const DropFileCaller& caller = file.reading.caller;
        Check(caller.timeLeftSeconds >= 0 && caller.timeLeftSeconds <= kMostSeconds);
        Check(caller.portNumber >= 0 && caller.portNumber <= kMostPorts);
        BuildForeignSession(caller, BuiltInBoardConfig(), {}, false, "00:00:00");
    }
    // The same bytes as the door's configuration template.
    ReadConfigTemplate("CONFIG.TXT", bytes);
    return 0;
}
