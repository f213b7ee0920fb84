#include "wall/door_help.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "version/program_version.h"

using namespace wall;

namespace {

std::optional<int> Answer(std::vector<std::string_view> words, std::string& printed) {
    std::ostringstream out;
    const std::optional<int> code = AnswerHelpOrVersion(words, out);
    printed = out.str();
    return code;
}

TEST(DoorHelp, VersionIsTheProgramsNameAndVersion) {
    std::string printed;
    EXPECT_EQ(Answer({"--version"}, printed), 0);
    EXPECT_EQ(printed, "skriblet " + std::string(kProgramVersion) + "\n");
}

TEST(DoorHelp, HelpNamesTheArgumentsTheEnvironmentAndTheExitCodes) {
    std::string printed;
    EXPECT_EQ(Answer({"--help"}, printed), 0);
    for (const char* part : {"usage: skriblet <node> [QUICK]", "QUICK", "DESIRE ", "DESIRE_COMn",
                             "DESIRE_CONSOLE", "exit codes:", "Alt-X"}) {
        EXPECT_NE(printed.find(part), std::string::npos) << part;
    }
}

// Only the single argument is answered; the board's command lines go on to start-up.
TEST(DoorHelp, EveryOtherCommandLineIsLeftToStartUp) {
    const std::vector<std::vector<std::string_view>> lines = {
        {},
        {"1"},
        {"1", "QUICK"},
        {"1", "--help"},
        {"--help", "QUICK"},
        {"--version", "--help"},
        {"-h"},
        {"--HELP"},
        {"help"},
    };
    for (const std::vector<std::string_view>& words : lines) {
        std::string printed;
        EXPECT_EQ(Answer(words, printed), std::nullopt) << words.size();
        EXPECT_EQ(printed, "");
    }
}

}  // namespace
