#include "tests/support/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utility>

namespace door_test {

ChildProcess::ChildProcess(const std::function<void()>& body) : pid_(::fork()) {
    if (pid_ == 0) {
        try {
            body();
        } catch (...) {
            ExitAtOnce(1);
        }
        ExitAtOnce(0);
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_), waited_(other.waited_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        ChildProcess gone(std::move(*this));
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
        waited_ = other.waited_;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (started() && !waited_) {
        Kill();
        (void)Wait();
    }
}

bool ChildProcess::Wait() {
    if (!started() || waited_) {
        return false;
    }
    waited_ = true;
    return ::waitpid(pid_, &status_, 0) == pid_;
}

bool ChildProcess::EndedWithCodeZero() const {
    return waited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

void ChildProcess::Kill() const {
    if (started()) {
        ::kill(pid_, SIGKILL);
    }
}

void ExitAtOnce(int code) {
    ::_exit(code);
}

void LimitFileSize(std::uint64_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace door_test
