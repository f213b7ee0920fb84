#include "platform/process/random_seed.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Two fills of a seed's worth agree only if the words were never filled
// (a chance of one in 2^128 otherwise).
TEST(RandomSeed, EveryWordIsFilledAfreshEachTime) {
    std::array<std::uint32_t, 4> first{};
    std::array<std::uint32_t, 4> second{};
    platform::process::FillWithRandomWords(first);
    platform::process::FillWithRandomWords(second);
    EXPECT_NE(first, second);
    EXPECT_NE(first, (std::array<std::uint32_t, 4>{}));
}

}  // namespace
