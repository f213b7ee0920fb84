// The unit tests' main. Each test runs in its own process and ctest reads only
// the exit status, so code under test that ends the program (with code 0, say)
// would look like a pass. The guard below turns every end of the program inside
// a running test, outside a death test, into a failure that names the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/process/program_exit.h"

namespace {

struct RunningTest {
    std::string name;
    pid_t process = 0;
};

RunningTest& Running() {
    static RunningTest running;
    return running;
}

class RunningTestListener : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo& test) override {
        Running().name = std::string(test.test_suite_name()) + "." + test.name();
        Running().process = ::getpid();
    }
    void OnTestEnd(const testing::TestInfo&) override { Running().name.clear(); }
};

// Fails the run when the program ends while a test is running in this very
// process: a child forked by the test, or a death test's child, may end freely.
void FailIfInsideTest() {
    const RunningTest& running = Running();
    if (running.name.empty() || running.process != ::getpid() ||
        testing::internal::InDeathTestChild()) {
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr,
                 "\n[  FAILED  ] %s ended the program while it ran (outside a death test)\n",
                 running.name.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Running();  // made before the exit hooks are registered, so it outlives them
    // GoogleTest takes ownership of its listeners.
    testing::UnitTest::GetInstance()->listeners().Append(
        std::make_unique<RunningTestListener>().release());
    // Registered first, so it runs after every give-back action the test registers.
    platform::process::AtProgramEnd(FailIfInsideTest);
    std::atexit(FailIfInsideTest);
    std::at_quick_exit(FailIfInsideTest);
    return RUN_ALL_TESTS();
}
