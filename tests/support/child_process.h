#pragma once

// Forked copies of the test, standing in for other doors running at once.

#include <cstdint>
#include <functional>

namespace door_test {

// A child running body, which then ends with code 0: it never returns into
// the test framework. One the test has not waited for is killed and reaped.
class ChildProcess {
  public:
    explicit ChildProcess(const std::function<void()>& body);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Whether the fork worked.
    [[nodiscard]] bool started() const { return pid_ > 0; }
    // Waits for the end; whether the child was reaped.
    [[nodiscard]] bool Wait();
    // After Wait: whether it ended by itself with code 0.
    [[nodiscard]] bool EndedWithCodeZero() const;
    // Ends it at once, as a power cut would; Wait still reaps it.
    void Kill() const;

  private:
    int pid_ = -1;
    int status_ = -1;
    bool waited_ = false;
};

// Ends this process at once, running no exit handlers nor the test
// framework's ending (a child's or a stuck death test's way out).
[[noreturn]] void ExitAtOnce(int code);

// From now on files may not grow past bytes: a write beyond fails rather
// than ending the process. For a death test's child, which never gives it back.
void LimitFileSize(std::uint64_t bytes);

}  // namespace door_test
