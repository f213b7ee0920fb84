// The kit's start-up and normal end with nothing between them: the door's
// life as the board sees it, without the wall's dialog waiting for a caller.

#include <string_view>
#include <vector>

#include "kit/door/door_startup.h"
#include "kit/input/door_end.h"
#include "kit/output/door.h"
#include "platform/dos/run_time_error.h"
#include "platform/process/program_exit.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;
using namespace kit::door;

int main(int argc, char** argv) {
    platform::dos::InstallHeapErrorHandler();
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    Door door;
    DoorStartup(door, words);
    DoorCheckEndSignal(door);
    DoorShutdown(door);
    platform::process::EndProgram(0);
}
