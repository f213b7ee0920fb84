#include "platform/serial/interrupt_flag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The foreground and two interrupt threads clear and set the flag as fast as
// they can; each counts, while it holds interrupts off, how many others hold
// them too and adds to a plain counter that only the holder touches.
TEST(InterruptFlag, NoTwoSidesEverHoldInterruptsOffAtOnce) {
    platform::serial::InterruptFlag flag;
    constexpr int kRounds = 200'000;
    std::atomic<int> holders{0};
    std::atomic<int> overlaps{0};
    long counted = 0;  // written only with interrupts off
    const auto hold = [&] {
        if (holders.fetch_add(1) != 0) {
            ++overlaps;
        }
        ++counted;
        holders.fetch_sub(1);
    };
    std::vector<std::thread> interruptThreads;
    for (int t = 0; t < 2; ++t) {
        interruptThreads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                flag.ClearForInterrupt();
                hold();
                flag.SetForInterrupt();
            }
        });
    }
    for (int i = 0; i < kRounds; ++i) {
        flag.ClearForForeground();
        hold();
        flag.SetForForeground();
    }
    for (std::thread& thread : interruptThreads) {
        thread.join();
    }
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counted, 3L * kRounds) << "no update lost to another holder";
}

// An interrupt thread that meets the foreground's cli waits until its sti,
// however long the foreground holds it (a FIFO handed to a slow line).
TEST(InterruptFlag, AnInterruptWaitsForTheForegroundsSti) {
    platform::serial::InterruptFlag flag;
    std::atomic<bool> interruptRan{false};
    flag.ClearForForeground();
    std::thread interrupt([&] {
        flag.ClearForInterrupt();
        interruptRan = true;
        flag.SetForInterrupt();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(interruptRan.load()) << "no interrupt while the foreground has them off";
    flag.SetForForeground();
    interrupt.join();
    EXPECT_TRUE(interruptRan.load());
}

}  // namespace
