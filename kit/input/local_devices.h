#pragma once

// The PC's signalling devices as the watchdog uses them: the screen's border
// colour, the display refresh (the blanker), the keyboard's lock lamps and a
// tone. On Linux the border and the refresh are kept by the screen model and
// shown on the sysop's terminal; the lock states are kept in a flag byte like
// the BIOS's, which no lamp follows; a tone is at most the terminal's bell.

#include <cstdint>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// The bits of the keyboard flag byte that hold the three lock states.
enum class LockLight : std::uint8_t { scroll = 0x10, num = 0x20, caps = 0x40 };

void SetBorderColour(output::Door& door, std::uint8_t colour);

// Sets or clears that lock state's bit; no other bit changes.
void SetLockLight(output::Door& door, LockLight light, bool on);
// The keyboard flag byte as the lock states leave it.
[[nodiscard]] std::uint8_t KeyboardFlags(output::Door& door);
void SetKeyboardFlags(output::Door& door, std::uint8_t flags);

// Stop and restart the local display's refresh: dark, its contents kept.
void ScreenOff(output::Door& door);
void ScreenOn(output::Door& door);

// A tone of hertz until StopTone. With no speaker, a tone starting rings the
// terminal's bell, but not again within 100 ms of the last ring, so a tone
// switched on and off in a tight loop rings once per pass of the loop's caller.
void StartTone(output::Door& door, int hertz);
void StopTone(output::Door& door);
// Tones started so far.
[[nodiscard]] std::uint64_t ToneStarts(output::Door& door);

}  // namespace kit::input
