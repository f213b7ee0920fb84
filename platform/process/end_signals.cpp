#include "platform/process/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/process/signal_dispositions.h"

namespace platform::process {
namespace {

// Signals the door answers itself, ending the session in the ordinary way.
constexpr std::array kEndSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// Signals that end the program at once, as their default does, yet with the
// node record left behind (the console's handler then gives the terminal back).
constexpr std::array kAbruptSignals = {SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ};
constexpr std::size_t kPathCapacity = 4096;

struct EndSignalState {
    SignalDispositions signals;
    std::atomic<int> pending{0};
    WakeSignal wake;
    // The last-word file: readable by the handler only while ready is set.
    std::atomic<bool> lastWordReady{false};
    std::array<char, kPathCapacity> path{};
    const LastWord* word = nullptr;
    std::array<std::uint8_t, kLastWordCapacity> buffer{};
};

EndSignalState g_state;

static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: open(), write() and close() only.
void WriteLastWord() {
    if (!g_state.lastWordReady.exchange(false) || g_state.word == nullptr) {
        return;
    }
    const std::size_t length = g_state.word->Fill(g_state.buffer);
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
    g_state.signals.GiveBack(signalNumber);
    g_state.signals.CallPrevious(signalNumber, info, context);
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
    if (!g_state.signals.CallPrevious(signalNumber, info, context) &&
        g_state.signals.Previous(signalNumber).sa_handler == SIG_DFL) {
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
    if (g_state.signals.Holds(signalNumber)) {
        return;
    }
    struct sigaction current {};
    if (!CurrentDisposition(signalNumber, current)) {
        return;
    }
    if (IsIgnoredDisposition(current)) {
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
    g_state.signals.TakeOver(signalNumber, ours);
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
    for (int signalNumber = 1; signalNumber < SignalDispositions::kSlots; ++signalNumber) {
        if (g_state.signals.Holds(signalNumber)) {
            g_state.signals.GiveBack(signalNumber);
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

LastWord::~LastWord() {
    if (g_state.word == this) {
        g_state.lastWordReady.store(false);
        g_state.word = nullptr;
    }
}

void SetLastWordFile(std::string_view dosName, const LastWord* word) {
    g_state.lastWordReady.store(false);
    const std::string path = dos::ResolveDosPath(dosName);
    if (word == nullptr || path.empty() || path.size() >= kPathCapacity) {
        g_state.word = nullptr;
        return;
    }
    path.copy(g_state.path.data(), path.size());
    g_state.path[path.size()] = '\0';
    g_state.word = word;
    g_state.lastWordReady.store(true);
}

}  // namespace platform::process
