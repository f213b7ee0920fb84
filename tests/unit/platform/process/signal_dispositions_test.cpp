#include "platform/process/signal_dispositions.h"

#include <gtest/gtest.h>

namespace {

volatile sig_atomic_t g_earlierCalls = 0;

extern "C" void Earlier(int) {
    g_earlierCalls = g_earlierCalls + 1;
}
extern "C" void Ours(int, siginfo_t*, void*) {}

struct sigaction HandledBy(void (*handler)(int)) {
    struct sigaction disposition {};
    disposition.sa_handler = handler;
    sigemptyset(&disposition.sa_mask);
    return disposition;
}

struct sigaction OursDisposition() {
    struct sigaction disposition {};
    disposition.sa_sigaction = Ours;
    sigemptyset(&disposition.sa_mask);
    disposition.sa_flags = SA_SIGINFO;
    return disposition;
}

// Room for as many signals as a part of the program takes over at most.
constexpr std::size_t kRoom = 17;

TEST(SignalDispositions, KeepsTheEarlierHandlerToCallAndGivesItBack) {
    const struct sigaction earlier = HandledBy(Earlier);
    ASSERT_EQ(::sigaction(SIGUSR2, &earlier, nullptr), 0);
    platform::process::HeldSignals<kRoom> room{};
    platform::process::SignalDispositions dispositions{room};
    EXPECT_FALSE(dispositions.Holds(SIGUSR2));
    ASSERT_TRUE(dispositions.TakeOver(SIGUSR2, OursDisposition()));
    EXPECT_TRUE(dispositions.Holds(SIGUSR2));

    struct sigaction now {};
    ASSERT_TRUE(platform::process::CurrentDisposition(SIGUSR2, now));
    EXPECT_EQ(now.sa_sigaction, Ours);

    g_earlierCalls = 0;
    EXPECT_TRUE(dispositions.CallPrevious(SIGUSR2, nullptr, nullptr));
    EXPECT_EQ(g_earlierCalls, 1);

    dispositions.GiveBack(SIGUSR2);
    EXPECT_FALSE(dispositions.Holds(SIGUSR2));
    ASSERT_TRUE(platform::process::CurrentDisposition(SIGUSR2, now));
    EXPECT_EQ(now.sa_handler, Earlier);
    const struct sigaction byDefault = HandledBy(SIG_DFL);
    ::sigaction(SIGUSR2, &byDefault, nullptr);
}

TEST(SignalDispositions, DefaultAndIgnoreAreNoHandlerToCall) {
    for (void (*found)(int) : {SIG_DFL, SIG_IGN}) {
        const struct sigaction earlier = HandledBy(found);
        ASSERT_EQ(::sigaction(SIGUSR2, &earlier, nullptr), 0);
        platform::process::HeldSignals<kRoom> room{};
        platform::process::SignalDispositions dispositions{room};
        ASSERT_TRUE(dispositions.TakeOver(SIGUSR2, OursDisposition()));
        EXPECT_FALSE(dispositions.CallPrevious(SIGUSR2, nullptr, nullptr));
        EXPECT_EQ(platform::process::IsDefaultDisposition(dispositions.Previous(SIGUSR2)),
                  found == SIG_DFL);
        EXPECT_EQ(platform::process::IsIgnoredDisposition(dispositions.Previous(SIGUSR2)),
                  found == SIG_IGN);
        dispositions.Forget(SIGUSR2);
        EXPECT_FALSE(dispositions.Holds(SIGUSR2));
        struct sigaction now {};
        ASSERT_TRUE(platform::process::CurrentDisposition(SIGUSR2, now));
        EXPECT_EQ(now.sa_sigaction, Ours) << "Forget leaves the disposition as it is";
        dispositions.GiveBack(SIGUSR2);
    }
    const struct sigaction byDefault = HandledBy(SIG_DFL);
    ::sigaction(SIGUSR2, &byDefault, nullptr);
}

TEST(SignalDispositions, TheEarlierHandlerStillRunsOnceGivenBack) {
    // A handler that ends the program gives the signal back first and then
    // calls what was there.
    const struct sigaction earlier = HandledBy(Earlier);
    ASSERT_EQ(::sigaction(SIGUSR2, &earlier, nullptr), 0);
    platform::process::HeldSignals<kRoom> room{};
    platform::process::SignalDispositions dispositions{room};
    ASSERT_TRUE(dispositions.TakeOver(SIGUSR2, OursDisposition()));
    dispositions.GiveBack(SIGUSR2);
    g_earlierCalls = 0;
    EXPECT_TRUE(dispositions.CallPrevious(SIGUSR2, nullptr, nullptr));
    EXPECT_EQ(g_earlierCalls, 1);
    const struct sigaction byDefault = HandledBy(SIG_DFL);
    ::sigaction(SIGUSR2, &byDefault, nullptr);
}

TEST(SignalDispositions, HoldsAsManyDifferentSignalsAsItHasRoomFor) {
    using platform::process::SignalDispositions;
    ASSERT_GT(SIGRTMAX - SIGRTMIN, static_cast<int>(kRoom));
    platform::process::HeldSignals<kRoom> room{};
    SignalDispositions dispositions{room};
    for (std::size_t k = 0; k <= kRoom; ++k) {
        const int signalNumber = SIGRTMIN + static_cast<int>(k);
        EXPECT_EQ(dispositions.TakeOver(signalNumber, OursDisposition()), k < kRoom)
            << signalNumber;
    }
    // Taking a held signal over again keeps its place and what was found first.
    EXPECT_TRUE(dispositions.TakeOver(SIGRTMIN, OursDisposition()));
    for (std::size_t k = 0; k <= kRoom; ++k) {
        const int signalNumber = SIGRTMIN + static_cast<int>(k);
        EXPECT_EQ(dispositions.Holds(signalNumber), k < kRoom);
        dispositions.GiveBack(signalNumber);
        struct sigaction now {};
        ASSERT_TRUE(platform::process::CurrentDisposition(signalNumber, now));
        EXPECT_TRUE(platform::process::IsDefaultDisposition(now)) << signalNumber;
    }
}

TEST(SignalDispositions, NumbersOutsideTheTableAreRefused) {
    platform::process::HeldSignals<kRoom> room{};
    platform::process::SignalDispositions dispositions{room};
    EXPECT_FALSE(dispositions.TakeOver(0, OursDisposition()));
    EXPECT_FALSE(
        dispositions.TakeOver(platform::process::SignalDispositions::kSlots, OursDisposition()));
    EXPECT_FALSE(dispositions.Holds(-1));
    EXPECT_FALSE(dispositions.CallPrevious(500, nullptr, nullptr));
}

}  // namespace
