#include "kit/input/local_file_view.h"

#include <string>

#include "kit/output/display_files.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/output/page_pause.h"
#include "kit/output/print_routines.h"
#include "kit/output/screen_save.h"
#include "kit/session/session.h"
#include "kit/session/string_table.h"
#include "platform/screen/local_console.h"

namespace kit::input {

namespace {

constexpr std::int16_t kBeforeNameString = 73;
constexpr std::int16_t kAfterNameString = 74;
constexpr std::size_t kLongestName = 255;

}  // namespace

void LocalFileView(output::Door& door) {
    DoorWriteLn(door, GetString(door.session, kBeforeNameString));
    SaveScreen(door, door.console.screenSave);
    LocalWrite(door, Text("@X07Enter local filename to view:"));
    const std::string name = door.localConsole.ReadLine(kLongestName);
    RestoreScreen(door, door.console.screenSave);
    DoorWriteLn(door, GetString(door.session, kAfterNameString));
    if (door.session.record && door.session.record->state) {
        door.session.record->state->pageMode = 1;
    }
    ShowDisplayFile(door, Text(name));
    PauseForKey(door);
}

}  // namespace kit::input
