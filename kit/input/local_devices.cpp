#include "kit/input/local_devices.h"

#include <cstdint>

#include "kit/output/door.h"
#include "platform/process/clock.h"
#include "platform/screen/text_screen.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::int64_t kBellSpacingMs = 100;
constexpr std::int64_t kNoBellYet = output::LocalDevices::kNoBellYet;

// Milliseconds since midnight by the session's clock, so a test's clock sets the pace.
std::int64_t MillisecondOfDay(output::Door& door) {
    const platform::process::LocalTime now = door.session.clock->Now();
    return ((std::int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

}  // namespace

void SetBorderColour(output::Door& door, std::uint8_t colour) {
    door.session.screen.SetBorderColour(colour);
}

void SetLockLight(output::Door& door, LockLight light, bool on) {
    const auto bit = static_cast<std::uint8_t>(light);
    door.console.devices.keyboardFlags =
        on ? static_cast<std::uint8_t>(door.console.devices.keyboardFlags | bit)
           : static_cast<std::uint8_t>(door.console.devices.keyboardFlags & ~bit);
}

std::uint8_t KeyboardFlags(output::Door& door) {
    return door.console.devices.keyboardFlags;
}

void SetKeyboardFlags(output::Door& door, std::uint8_t flags) {
    door.console.devices.keyboardFlags = flags;
}

void ScreenOff(output::Door& door) {
    door.session.screen.SetScreenOn(false);
}

void ScreenOn(output::Door& door) {
    door.session.screen.SetScreenOn(true);
}

void StartTone(output::Door& door, int hertz) {
    if (door.console.devices.toneOn || hertz <= 0) {
        return;
    }
    door.console.devices.toneOn = true;
    ++door.console.devices.toneStarts;
    const std::int64_t now = MillisecondOfDay(door);
    // Across midnight the clock runs backwards: ring then too.
    if (door.console.devices.lastBellMs != kNoBellYet && now >= door.console.devices.lastBellMs &&
        now - door.console.devices.lastBellMs < kBellSpacingMs) {
        return;
    }
    door.console.devices.lastBellMs = now;
    door.session.screen.ConsoleWrite(kBell);
}

void StopTone(output::Door& door) {
    door.console.devices.toneOn = false;
}

std::uint64_t ToneStarts(output::Door& door) {
    return door.console.devices.toneStarts;
}

}  // namespace kit::input
