#pragma once

// The sysop's function keys at the local keyboard, by PC scan code, and the
// actions behind them.

#include <cstdint>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// What the key wait does once a sysop key is served.
enum class AfterSysopKey {
    waitOn,     // the door does not see the key: wait for the next one
    giveEnter,  // a chat ran: the waiting prompt gets Enter
    giveKey,    // the door gets the scan code (1 to 30) or 0
};

// Serves the key as DoorGetKey does. Alt-H and Alt-X end the session.
AfterSysopKey ServeSysopKey(output::Door& door, std::uint8_t scanCode);

// Serves the key as the line chat does; true for F1, which ends the chat.
// F2, F3, F7, Alt-I, Alt-M, Alt-G and the cursor keys do nothing there;
// Alt-S flips statusFlagS.
bool ServeChatSysopKey(output::Door& door, std::uint8_t scanCode);

// F10: the status rows off or on; the cursor keeps its place on the screen.
void ToggleStatusRows(output::Door& door);
// Alt-I: pages 17 to 22 and 1 in turn (17 only on the first round).
void NextInformationPage(output::Door& door);
// Alt-Q: capture on (DESCAP.<node> appended to or created) or off (closed).
void ToggleCapture(output::Door& door);
// Alt-A: "ASC" when the emulation is "ANS" (any case), else "ANS".
void SwitchEmulation(output::Door& door);
// PgUp and PgDn: seconds added to the caller's allowance (at most 2147483647),
// then the time checked (which may end the session) and the rows redrawn.
void AdjustTime(output::Door& door, std::int32_t seconds);

}  // namespace kit::input
