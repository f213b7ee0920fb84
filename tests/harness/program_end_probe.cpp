// Tests that end the program on purpose, each in its own way. They are never
// run as unit tests: the harness runs each alone and expects it to fail.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process/program_exit.h"

namespace {

TEST(EndsTheProgram, ThroughTheKitsExitWithCodeZero) {
    platform::process::EndProgram(0);
}

TEST(EndsTheProgram, ThroughExitWithCodeZero) {
    std::exit(0);
}

TEST(EndsTheProgram, ThroughQuickExitWithCodeZero) {
    std::quick_exit(0);
}

TEST(EndsTheProgram, InsideADeathTestOnly) {
    EXPECT_EXIT(platform::process::EndProgram(0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
}

}  // namespace
