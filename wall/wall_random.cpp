#include "wall/wall_random.h"

#include <array>

#include "platform/process/random_seed.h"
#include "wall/wall_dialog.h"

namespace wall {

WallGenerator SeededWallRandom() {
    // More than one word of seed: the generator's whole state differs between runs.
    std::array<std::uint32_t, 4> words{};
    platform::process::FillWithRandomWords(words);
    std::seed_seq seed(words.begin(), words.end());
    return WallGenerator(seed);
}

int WallRandom(WallDialog& wall, int range) {
    if (range < 1) {
        return 0;
    }
    std::uniform_int_distribution<int> draw(0, range - 1);
    return draw(wall.random);
}

int RandomColourNumber(WallDialog& wall) {
    constexpr int kColours = 15;
    return WallRandom(wall, kColours) + 1;
}

void SeedWallRandom(WallDialog& wall, std::uint32_t seed) {
    wall.random.seed(seed);
}

}  // namespace wall
