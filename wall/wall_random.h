#pragma once

// The door's one pseudo-random generator, for the random colours and the
// seed row's one-in-twenty draw. It is seeded once, when the dialog is made,
// from the system's source of real randomness: callers who start the door
// moments apart draw independent colours.

#include <cstdint>
#include <random>

namespace wall {

struct WallDialog;

// std::mt19937 on 32-bit words: the same draws, in 2.5 kB instead of the
// 5 kB std::mt19937 takes where its word type is 64 bits wide.
using WallGenerator =
    std::mersenne_twister_engine<std::uint32_t, 32, 624, 397, 31, 0x9908b0dfU, 11, 0xffffffffU, 7,
                                 0x9d2c5680U, 15, 0xefc60000U, 18, 1812433253U>;

// The generator every run starts with: seeded from std::random_device.
WallGenerator SeededWallRandom();

// A uniform draw from 0 to range - 1 (0 for a range below 1).
int WallRandom(WallDialog& wall, int range);

// A random colour's number: 1 to 15, every one alike, never 0 (black).
int RandomColourNumber(WallDialog& wall);

// A fixed seed, for tests that want the same draws every time.
void SeedWallRandom(WallDialog& wall, std::uint32_t seed);

}  // namespace wall
