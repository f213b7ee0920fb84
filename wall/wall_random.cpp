#include "wall/wall_random.h"

#include <random>

#include "platform/process/clock.h"

namespace {

std::minstd_rand& Generator() {
    static std::minstd_rand generator;  // the fixed start state
    return generator;
}

}  // namespace

int WallRandom(int range) {
    if (range < 1) {
        return 0;
    }
    std::uniform_int_distribution<int> draw(0, range - 1);
    return draw(Generator());
}

void SeedWallRandom(std::uint32_t seed) {
    Generator().seed(seed);
}

void SeedWallRandomFromClock() {
    const platform::LocalTime now = platform::Now();
    const auto ticks = static_cast<std::uint32_t>(
        ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond);
    // minstd refuses a zero state; one past midnight's first tick is as good a seed.
    SeedWallRandom(ticks + 1U);
}
