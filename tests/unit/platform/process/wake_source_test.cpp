#include "platform/process/wake_source.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

bool Raised(const platform::process::WakeSource& source) {
    pollfd poller{source.Descriptor(), POLLIN, 0};
    return ::poll(&poller, 1, 0) == 1 && (poller.revents & POLLIN) != 0;
}

TEST(WakeSignal, StaysRaisedUntilTakenHoweverOftenRaised) {
    platform::process::WakeSignal signal;
    ASSERT_TRUE(signal.Open());
    const platform::process::WakeSource source = signal.Source();
    ASSERT_TRUE(source.Exists());
    EXPECT_FALSE(Raised(source));
    signal.Raise();
    signal.Raise();
    EXPECT_TRUE(Raised(source));
    EXPECT_TRUE(Raised(source)) << "a wait does not lower it";
    signal.Take();
    EXPECT_FALSE(Raised(source)) << "one Take lowers every Raise before it";
    signal.Take();
    EXPECT_FALSE(Raised(source));
    signal.Close();
}

TEST(WakeSignal, ClosedOneIsNoSourceAndIgnoresRaises) {
    platform::process::WakeSignal signal;
    EXPECT_FALSE(signal.Source().Exists());
    signal.Raise();
    signal.Take();
    ASSERT_TRUE(signal.Open());
    ASSERT_TRUE(signal.Open()) << "opening again keeps the one it has";
    const platform::process::WakeSource opened = signal.Source();
    signal.Open();
    EXPECT_EQ(signal.Source(), opened);
    signal.Close();
    EXPECT_FALSE(signal.Source().Exists());
    EXPECT_EQ(signal.Source(), platform::process::WakeSource());
}

}  // namespace
