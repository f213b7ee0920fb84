#pragma once

// The door's one pseudo-random generator, for the random colours and the
// seed row's one-in-twenty draw. It is seeded once, when the dialog is made,
// from the system's source of real randomness: callers who start the door
// moments apart draw independent colours.

#include <cstdint>
#include <random>

namespace wall {

struct WallDialog;

// A colour or a one-in-twenty draw needs no long period: a generator of
// 112 bytes, where a Mersenne twister's 2.5 to 5 kB would lie in the
// dialog, on every node's stack for the whole call.
using WallGenerator = std::ranlux48_base;

// The generator every run starts with: seeded from the system's randomness.
WallGenerator SeededWallRandom();

// A uniform draw from 0 to range - 1 (0 for a range below 1).
int WallRandom(WallDialog& wall, int range);

// A random colour's number: 1 to 15, every one alike, never 0 (black).
int RandomColourNumber(WallDialog& wall);

// A fixed seed, for tests that want the same draws every time.
void SeedWallRandom(WallDialog& wall, std::uint32_t seed);

}  // namespace wall
