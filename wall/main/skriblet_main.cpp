// The wall door's entry point: the board starts it as "skriblet <node> [QUICK]".

#include <span>
#include <string_view>
#include <vector>

#include "kit/input/door_end.h"
#include "kit/input/door_startup.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

int main(int argc, char** argv) {
    platform::InstallHeapErrorHandler();
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    DoorStartup(words);

    DoorCheckEndSignal();
    DoorShutdown();
    platform::EndProgram(0);
}
