#include "kit/input/local_devices.h"

#include <cstdint>

#include "platform/process/clock.h"
#include "platform/screen/text_screen.h"

namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::int64_t kBellSpacingMs = 100;
constexpr std::int64_t kNoBellYet = -1;

std::uint8_t keyboardFlags = 0;
bool toneOn = false;
std::int64_t lastBellMs = kNoBellYet;
std::uint64_t toneStarts = 0;

// Milliseconds since midnight by the kit's clock, so a test's clock sets the pace.
std::int64_t MillisecondOfDay() {
    const platform::LocalTime now = platform::Now();
    return ((std::int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

}  // namespace

void SetBorderColour(std::uint8_t colour) {
    platform::LocalScreen().SetBorderColour(colour);
}

void SetLockLight(LockLight light, bool on) {
    const auto bit = static_cast<std::uint8_t>(light);
    keyboardFlags = on ? static_cast<std::uint8_t>(keyboardFlags | bit)
                       : static_cast<std::uint8_t>(keyboardFlags & ~bit);
}

std::uint8_t KeyboardFlags() {
    return keyboardFlags;
}

void SetKeyboardFlags(std::uint8_t flags) {
    keyboardFlags = flags;
}

void ScreenOff() {
    platform::LocalScreen().SetScreenOn(false);
}

void ScreenOn() {
    platform::LocalScreen().SetScreenOn(true);
}

void StartTone(int hertz) {
    if (toneOn || hertz <= 0) {
        return;
    }
    toneOn = true;
    ++toneStarts;
    const std::int64_t now = MillisecondOfDay();
    // Across midnight the clock runs backwards: ring then too.
    if (lastBellMs != kNoBellYet && now >= lastBellMs && now - lastBellMs < kBellSpacingMs) {
        return;
    }
    lastBellMs = now;
    platform::LocalScreen().ConsoleWrite(kBell);
}

void StopTone() {
    toneOn = false;
}

std::uint64_t ToneStarts() {
    return toneStarts;
}
