#include "platform/process/program_exit.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/dos/run_time_error.h"

namespace {

TEST(ProgramExitDeathTest, GivesBackInReverseOrderThenShowsTheClosingLines) {
    const auto end = [] {
        platform::process::AtProgramEnd([] { std::fputs("first-registered\n", stderr); });
        platform::process::AtProgramEnd([] { std::fputs("last-registered\n", stderr); });
        platform::process::AddClosingLine("\xFE closing");
        platform::process::EndProgram(7);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(7),
                "last-registered\nfirst-registered\n\xE2\x96\xA0 closing");
}

TEST(ProgramExitDeathTest, HeapExhaustionIsRunTimeError203) {
    const auto exhaust = [] {
        platform::dos::InstallHeapErrorHandler();
        std::get_new_handler()();
    };
    EXPECT_EXIT(exhaust(), testing::ExitedWithCode(203), "Runtime error 203");
}

}  // namespace
