// The wall door's entry point: the board starts it as "skriblet <node> [QUICK]",
// or from another board's drop file as "skriblet -D <dropfile> ...".

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kit/door/door_startup.h"
#include "kit/output/door.h"
#include "platform/dos/environment.h"
#include "platform/dos/run_time_error.h"
#include "platform/process/end_signals.h"
#include "platform/process/heap.h"
#include "wall/contribution_dialog.h"
#include "wall/door_help.h"
#include "wall/net_settings.h"
#include "wall/wall_dialog.h"

int main(int argc, char** argv) {
    // First of all: no end signal may end the door before it can answer it.
    platform::process::CatchEndSignals();
    platform::process::SetUpNodeHeap();
    platform::dos::InstallHeapErrorHandler();
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    if (const std::optional<std::string> answer = wall::HelpOrVersion(words)) {
        return platform::dos::WriteStandardOutput(*answer) ? 0 : 1;
    }
    // The one door of this run and the wall's dialog in it; everything below
    // works on these two.
    // A sharing set-up the door cannot follow stops it before the caller sees anything.
    const wall::NetSettingsReading net = wall::ReadNetSettings();
    if (net.problem) {
        platform::dos::WriteStandardError("skriblet: " + *net.problem + "\n");
        return 1;
    }
    kit::output::Door door;
    kit::door::DoorStartup(door, words);
    // Start-up has ended the program unless there is a node argument.
    wall::WallDialog wall(door);
    wall.net = net.settings;
    wall::RunWall(wall, words.empty() ? std::string_view() : words.front());
}
