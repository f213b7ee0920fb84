#include "kit/output/key_source.h"

#include "kit/output/door.h"

namespace kit::output {

namespace {

constexpr std::uint8_t kEnter = 13;

}  // namespace

std::uint8_t SourceGetKey(Door& door) {
    const KeySource& source = door.console.keySource;
    return source.getKey != nullptr ? source.getKey(door) : kEnter;
}

Text SourceReadLine(Door& door, std::uint8_t maxLength) {
    const KeySource& source = door.console.keySource;
    return source.readLine != nullptr ? source.readLine(door, maxLength) : Text();
}

}  // namespace kit::output
