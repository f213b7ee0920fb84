#pragma once

// The door's one pseudo-random generator. It starts from a fixed state every
// run and is seeded from the time of day only when a caller asks for random
// colours; the seed row's one-in-twenty draw uses it too.

#include <cstdint>

namespace wall {

struct WallDialog;

// A uniform draw from 0 to range - 1 (0 for a range below 1).
int WallRandom(WallDialog& wall, int range);

void SeedWallRandom(WallDialog& wall, std::uint32_t seed);
// Seeds the generator from the clock's hours, minutes, seconds and milliseconds.
void SeedWallRandomFromClock(WallDialog& wall);

}  // namespace wall
