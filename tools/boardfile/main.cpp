// boardfile: writes the board's record files from their text form and shows them in it.

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/boardfile/command.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    // Installed, the tool is skriblet-board; its messages use the name it was started under.
    std::string_view program = argc > 0 ? std::string_view(argv[0]) : "boardfile";
    program = program.substr(program.find_last_of('/') + 1);
    return boardfile::RunCommand(args, std::cin, std::cout, std::cerr,
                                 program.empty() ? "boardfile" : program);
}
