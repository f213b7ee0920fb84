#include "wall/door_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "version/program_version.h"

using namespace wall;

namespace {

std::optional<std::string> Answer(std::vector<std::string_view> words) {
    return HelpOrVersion(words);
}

TEST(DoorHelp, VersionIsTheProgramsNameAndVersion) {
    EXPECT_EQ(Answer({"--version"}), "skriblet " + std::string(kProgramVersion) + "\n");
}

TEST(DoorHelp, HelpNamesTheArgumentsTheEnvironmentAndTheExitCodes) {
    const std::optional<std::string> printed = Answer({"--help"});
    ASSERT_TRUE(printed.has_value());
    for (const char* part : {"usage: skriblet <node> [QUICK]", "QUICK", "DESIRE ", "DESIRE_COMn",
                             "DESIRE_CONSOLE", "exit codes:", "Alt-X"}) {
        EXPECT_NE(printed->find(part), std::string::npos) << part;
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
        EXPECT_EQ(Answer(words), std::nullopt) << words.size();
    }
}

}  // namespace
