#include "kit/output/key_source.h"

namespace {

constexpr std::uint8_t kEnter = 13;

std::uint8_t EnterKey() {
    return kEnter;
}
Text EmptyLine(std::uint8_t) {
    return Text();
}

constexpr KeySource kDefaultSource{EnterKey, EmptyLine};

KeySource current = kDefaultSource;

}  // namespace

void UseKeySource(const KeySource& source) {
    current.getKey = source.getKey ? source.getKey : kDefaultSource.getKey;
    current.readLine = source.readLine ? source.readLine : kDefaultSource.readLine;
}

void ResetKeySource() {
    current = kDefaultSource;
}

std::uint8_t SourceGetKey() {
    return current.getKey();
}

Text SourceReadLine(std::uint8_t maxLength) {
    return current.readLine(maxLength);
}
