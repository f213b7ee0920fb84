// skriblet-wall: the sysop's tool for the wall: list, remove rows, export.

#include <iostream>
#include <string_view>
#include <vector>

#include "platform/dos/environment.h"
#include "platform/dos/run_time_error.h"
#include "tools/wall/wall_command.h"

int main(int argc, char** argv) {
    platform::dos::InstallHeapErrorHandler();
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    std::string_view program = argc > 0 ? std::string_view(argv[0]) : "skriblet-wall";
    program = program.substr(program.find_last_of('/') + 1);
    const bool colours = platform::dos::StandardOutputIsTerminal() &&
                         platform::dos::EnvironmentValue("TERM") != "dumb";
    return wall_tool::RunWallCommand(args, {std::cout, std::cerr, colours},
                                     program.empty() ? "skriblet-wall" : program);
}
