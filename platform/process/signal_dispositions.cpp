#include "platform/process/signal_dispositions.h"

#include <cstddef>

namespace platform::process {

bool IsDefaultDisposition(const struct sigaction& disposition) {
    return disposition.sa_handler == SIG_DFL && (disposition.sa_flags & SA_SIGINFO) == 0;
}

bool IsIgnoredDisposition(const struct sigaction& disposition) {
    return disposition.sa_handler == SIG_IGN && (disposition.sa_flags & SA_SIGINFO) == 0;
}

bool CurrentDisposition(int signalNumber, struct sigaction& disposition) {
    return ::sigaction(signalNumber, nullptr, &disposition) == 0;
}

bool SignalDispositions::TakeOver(int signalNumber, const struct sigaction& ours) {
    if (!InRange(signalNumber)) {
        return false;
    }
    const auto slot = static_cast<std::size_t>(signalNumber);
    if (::sigaction(signalNumber, &ours, &previous_[slot]) != 0) {
        return false;
    }
    held_[slot] = true;
    return true;
}

bool SignalDispositions::Holds(int signalNumber) const {
    return InRange(signalNumber) && held_[static_cast<std::size_t>(signalNumber)];
}

const struct sigaction& SignalDispositions::Previous(int signalNumber) const {
    return previous_[InRange(signalNumber) ? static_cast<std::size_t>(signalNumber) : 0];
}

void SignalDispositions::GiveBack(int signalNumber) {
    if (InRange(signalNumber)) {
        const auto slot = static_cast<std::size_t>(signalNumber);
        ::sigaction(signalNumber, &previous_[slot], nullptr);
        held_[slot] = false;
    }
}

void SignalDispositions::Forget(int signalNumber) {
    if (InRange(signalNumber)) {
        held_[static_cast<std::size_t>(signalNumber)] = false;
    }
}

bool SignalDispositions::CallPrevious(int signalNumber, siginfo_t* info, void* context) const {
    const struct sigaction& previous = Previous(signalNumber);
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signalNumber, info, context);
        return true;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signalNumber);
        return true;
    }
    return false;
}

}  // namespace platform::process
