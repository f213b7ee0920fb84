#include "wall/wall_random.h"

#include <random>

#include "platform/process/clock.h"
#include "wall/wall_dialog.h"

namespace wall {

int WallRandom(WallDialog& wall, int range) {
    if (range < 1) {
        return 0;
    }
    std::uniform_int_distribution<int> draw(0, range - 1);
    return draw(wall.random);
}

void SeedWallRandom(WallDialog& wall, std::uint32_t seed) {
    wall.random.seed(seed);
}

void SeedWallRandomFromClock(WallDialog& wall) {
    const platform::process::LocalTime now = wall.door.session.clock->Now();
    const auto ticks = static_cast<std::uint32_t>(
        ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond);
    // minstd refuses a zero state; one past midnight's first tick is as good a seed.
    SeedWallRandom(wall, ticks + 1U);
}

}  // namespace wall
