#include "platform/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/dos_file.h"

namespace platform {
namespace {

// Signals the door answers itself, ending the session in the ordinary way.
constexpr std::array kEndSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// Signals that end the program at once, as their default does, yet with the
// node record left behind (the console's handler then gives the terminal back).
constexpr std::array kAbruptSignals = {SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ};
constexpr int kSlots = 65;
constexpr std::size_t kPathCapacity = 4096;

struct EndSignalState {
    std::array<struct sigaction, kSlots> previous{};
    std::array<bool, kSlots> installed{};
    std::atomic<int> pending{0};
    WakeSignal wake;
    // The last-word file: readable by the handler only while ready is set.
    std::atomic<bool> lastWordReady{false};
    std::array<char, kPathCapacity> path{};
    LastWordFill fill = nullptr;
    std::array<std::uint8_t, kLastWordCapacity> buffer{};
};

EndSignalState g_state;

static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: open(), write() and close() only.
void WriteLastWord() {
    if (!g_state.lastWordReady.exchange(false) || g_state.fill == nullptr) {
        return;
    }
    const std::size_t length = g_state.fill(g_state.buffer);
    const int fd = ::open(g_state.path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    std::size_t done = 0;
    while (done < length && done < g_state.buffer.size()) {
        const ssize_t n = ::write(fd, g_state.buffer.data() + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Hands signalNumber to the disposition found before ours, then makes sure
// it ends the program: the default is put back and the signal raised again,
// to be delivered as this handler returns.
void PassOn(int signalNumber, siginfo_t* info, void* context) {
    const auto slot = static_cast<std::size_t>(signalNumber);
    const struct sigaction previous = g_state.previous[slot];
    ::sigaction(signalNumber, &previous, nullptr);
    g_state.installed[slot] = false;
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signalNumber, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signalNumber);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
    ::raise(signalNumber);
}

// The program did not end in time: end it here.
void EndNow(int endSignal, siginfo_t* info, void* context) {
    WriteLastWord();
    PassOn(endSignal, info, context);
}

extern "C" void OnEndSignal(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    int expected = 0;
    if (g_state.pending.compare_exchange_strong(expected, signalNumber)) {
        g_state.wake.Raise();
        ::alarm(static_cast<unsigned>(kEndSignalGrace.count()));
    } else {
        EndNow(signalNumber, info, context);
    }
    errno = savedErrno;
}

extern "C" void OnAbruptSignal(int signalNumber, siginfo_t* info, void* context) {
    EndNow(signalNumber, info, context);
}

// An alarm not set by us goes where it would have gone without us.
void OthersAlarm(int signalNumber, siginfo_t* info, void* context) {
    const struct sigaction& previous = g_state.previous[static_cast<std::size_t>(signalNumber)];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signalNumber, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signalNumber);
    } else if (previous.sa_handler == SIG_DFL) {
        PassOn(signalNumber, info, context);
    }
}

extern "C" void OnAlarm(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const int endSignal = g_state.pending.load();
    if (endSignal != 0) {
        EndNow(endSignal, nullptr, nullptr);
    } else {
        OthersAlarm(signalNumber, info, context);
    }
    errno = savedErrno;
}

using Handler = void (*)(int, siginfo_t*, void*);

void Install(int signalNumber, Handler handler) {
    const auto slot = static_cast<std::size_t>(signalNumber);
    if (g_state.installed[slot]) {
        return;
    }
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0) {
        return;
    }
    if (current.sa_handler == SIG_IGN && (current.sa_flags & SA_SIGINFO) == 0) {
        return;  // the board wants this signal ignored (nohup)
    }
    struct sigaction ours {};
    ours.sa_sigaction = handler;
    sigemptyset(&ours.sa_mask);
    for (const int blocked : kEndSignals) {
        sigaddset(&ours.sa_mask, blocked);
    }
    for (const int blocked : kAbruptSignals) {
        sigaddset(&ours.sa_mask, blocked);
    }
    sigaddset(&ours.sa_mask, SIGALRM);
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    if (::sigaction(signalNumber, &ours, &g_state.previous[slot]) == 0) {
        g_state.installed[slot] = true;
    }
}

}  // namespace

void CatchEndSignals() {
    g_state.wake.Open();
    for (const int signalNumber : kEndSignals) {
        Install(signalNumber, OnEndSignal);
    }
    for (const int signalNumber : kAbruptSignals) {
        Install(signalNumber, OnAbruptSignal);
    }
    Install(SIGALRM, OnAlarm);
}

void ReleaseEndSignals() {
    for (int signalNumber = 1; signalNumber < kSlots; ++signalNumber) {
        const auto slot = static_cast<std::size_t>(signalNumber);
        if (g_state.installed[slot]) {
            ::sigaction(signalNumber, &g_state.previous[slot], nullptr);
            g_state.installed[slot] = false;
        }
    }
    ::alarm(0);
}

int PendingEndSignal() {
    return g_state.pending.load();
}

void DismissEndSignal(int signalNumber) {
    int expected = signalNumber;
    if (!g_state.pending.compare_exchange_strong(expected, 0)) {
        return;
    }
    ::alarm(0);
    g_state.wake.Take();
}

WakeSource EndSignalWakes() {
    return g_state.wake.Source();
}

void SetLastWordFile(std::string_view dosName, LastWordFill fill) {
    g_state.lastWordReady.store(false);
    const std::string path = ResolveDosPath(dosName);
    if (fill == nullptr || path.empty() || path.size() >= kPathCapacity) {
        g_state.fill = nullptr;
        return;
    }
    path.copy(g_state.path.data(), path.size());
    g_state.path[path.size()] = '\0';
    g_state.fill = fill;
    g_state.lastWordReady.store(true);
}

}  // namespace platform
