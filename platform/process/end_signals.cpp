#include "platform/process/end_signals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/prepared_replacement.h"
#include "platform/process/signal_dispositions.h"
#include "platform/process/terminal_modes.h"

namespace platform::process {
namespace {

// Zeros and the address of its own room for the dispositions until the
// signals are caught, made before main runs, and small enough to share its
// page with the other statics. What only the handler writes (the temporary
// name, the file's bytes) is made with the last word, on the heap.
struct EndSignalState {
    std::atomic<int> pending{0};
    WakeSignal wake;
    // The last-word file: readable by the handler only while ready is set.
    std::atomic<bool> lastWordReady{false};
    const LastWord* word = nullptr;
    // The answered and the at-once end signals, and the alarm.
    HeldSignals<kAnsweredEndSignals.size() + kAtOnceEndSignals.size() + 1> heldSignals{};
    SignalDispositions signals{heldSignals};
    dos::PreparedReplacement file;
    std::unique_ptr<std::uint8_t[]> buffer;  // kLastWordCapacity bytes
};

EndSignalState g_state;

static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: the file is replaced as TryReplaceFile would, with
// system calls only.
void WriteLastWord() {
    if (!g_state.lastWordReady.exchange(false) || g_state.word == nullptr) {
        return;
    }
    const std::span<std::uint8_t> buffer(g_state.buffer.get(), kLastWordCapacity);
    const std::size_t length = g_state.word->Fill(buffer);
    if (length == 0 || length > buffer.size()) {
        return;
    }
    (void)g_state.file.Replace(buffer.first(length));
}

// Hands signalNumber to the disposition found before ours, then makes sure
// it ends the program: the default is put back and the signal raised again,
// to be delivered as this handler returns.
void PassOn(int signalNumber, siginfo_t* info, void* context) {
    g_state.signals.GiveBack(signalNumber);
    g_state.signals.CallPrevious(signalNumber, info, context);
    GiveBackEveryTerminal();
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
    for (const int blocked : kAnsweredEndSignals) {
        sigaddset(&ours.sa_mask, blocked);
    }
    for (const int blocked : kAtOnceEndSignals) {
        sigaddset(&ours.sa_mask, blocked);
    }
    sigaddset(&ours.sa_mask, SIGALRM);
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    g_state.signals.TakeOver(signalNumber, ours);
}

}  // namespace

void CatchEndSignals() {
    g_state.wake.Open();
    for (const int signalNumber : kAnsweredEndSignals) {
        Install(signalNumber, OnEndSignal);
    }
    for (const int signalNumber : kAtOnceEndSignals) {
        Install(signalNumber, OnAbruptSignal);
    }
    Install(SIGALRM, OnAlarm);
    IgnoreBrokenPipes();
}

void IgnoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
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
    if (word == nullptr || !g_state.file.Prepare(dos::ResolveDosPath(dosName))) {
        g_state.word = nullptr;
        return;
    }
    if (!g_state.buffer) {
        g_state.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kLastWordCapacity);
    }
    g_state.word = word;
    g_state.lastWordReady.store(true);
}

}  // namespace platform::process
