#include "platform/process/line_waits.h"

#include <gtest/gtest.h>

#include <utility>

namespace platform::process {
namespace {

TEST(HeldOutput, SendsWhileRegisteredAndNotOnceGone) {
    int sends = 0;
    {
        const HeldOutput held([&sends] { ++sends; });
        EXPECT_TRUE(held.Registered());
        SendHeldOutput();
        EXPECT_EQ(sends, 1);
    }
    SendHeldOutput();
    EXPECT_EQ(sends, 1) << "a device that went away takes its send with it";
}

TEST(HeldOutput, AMovedRegistrationSendsOnceAndGoesWithItsLastOwner) {
    int sends = 0;
    HeldOutput first([&sends] { ++sends; });
    HeldOutput second = std::move(first);
    EXPECT_FALSE(first.Registered());  // NOLINT(bugprone-use-after-move): moved-from is empty
    SendHeldOutput();
    EXPECT_EQ(sends, 1);

    HeldOutput other([&sends] { sends += 10; });
    second = std::move(other);  // the first send goes, the other stays
    SendHeldOutput();
    EXPECT_EQ(sends, 11);
    second = HeldOutput();
    SendHeldOutput();
    EXPECT_EQ(sends, 11);
}

}  // namespace
}  // namespace platform::process
