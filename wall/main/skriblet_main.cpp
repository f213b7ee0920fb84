// The wall door's entry point: the board starts it as "skriblet <node> [QUICK]",
// or from another board's drop file as "skriblet -D <dropfile> ...".

#include <iostream>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kit/door/door_startup.h"
#include "platform/dos/run_time_error.h"
#include "wall/contribution_dialog.h"
#include "wall/door_help.h"

int main(int argc, char** argv) {
    platform::InstallHeapErrorHandler();
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    if (const std::optional<int> answered = AnswerHelpOrVersion(words, std::cout)) {
        return *answered;
    }
    DoorStartup(words);
    // Start-up has ended the program unless there is a node argument.
    RunWall(words.empty() ? std::string_view() : words.front());
}
