#include "platform/process/signal_dispositions.h"

#include <utility>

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

const SignalDispositions::Held* SignalDispositions::Find(int signalNumber) const {
    if (!InRange(signalNumber)) {
        return nullptr;
    }
    for (const Held& held : held_) {
        if (held.signalNumber == signalNumber) {
            return &held;
        }
    }
    return nullptr;
}

SignalDispositions::Held* SignalDispositions::Find(int signalNumber) {
    return const_cast<Held*>(std::as_const(*this).Find(signalNumber));
}

bool SignalDispositions::TakeOver(int signalNumber, const struct sigaction& ours) {
    if (!InRange(signalNumber)) {
        return false;
    }
    Held* place = Find(signalNumber);
    if (place == nullptr) {
        for (Held& held : held_) {
            if (held.signalNumber == 0) {
                place = &held;
                break;
            }
        }
    }
    if (place == nullptr) {
        return false;
    }
    // Taken over again, it keeps the disposition found the first time, not ours.
    struct sigaction* found = place->held ? nullptr : &place->previous;
    if (::sigaction(signalNumber, &ours, found) != 0) {
        return false;
    }
    place->signalNumber = signalNumber;
    place->held = true;
    return true;
}

bool SignalDispositions::Holds(int signalNumber) const {
    const Held* held = Find(signalNumber);
    return held != nullptr && held->held;
}

const struct sigaction& SignalDispositions::Previous(int signalNumber) const {
    static const struct sigaction byDefault {};
    const Held* held = Find(signalNumber);
    return held != nullptr ? held->previous : byDefault;
}

void SignalDispositions::GiveBack(int signalNumber) {
    if (Held* held = Find(signalNumber)) {
        ::sigaction(signalNumber, &held->previous, nullptr);
        held->held = false;
    }
}

void SignalDispositions::Forget(int signalNumber) {
    if (Held* held = Find(signalNumber)) {
        held->held = false;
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
