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
    return boardfile::RunCommand(args, std::cin, std::cout, std::cerr);
}
