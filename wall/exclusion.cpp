#include "wall/exclusion.h"

#include <optional>
#include <string>

#include "kit/input/door_end.h"
#include "kit/output/print_routines.h"
#include "platform/dos/dos_file.h"
#include "platform/process/program_exit.h"
#include "wall/wall_dialog.h"
#include "wall/wall_screen.h"
#include "wall/wall_settings.h"

namespace wall {

Exclusion ReadExclusion(std::string_view exclusionFile, const kit::Text& handleAsRead,
                        const kit::Text& cleanHandle) {
    Exclusion result;
    if (!CanOpenFile(kit::Text(exclusionFile))) {
        return result;
    }
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(exclusionFile, error);
    if (!file) {
        platform::dos::RunTimeError(error, exclusionFile);
    }
    result.message = kit::Text(file->ReadLine().value_or(std::string()));
    const kit::Text asRead = UpperText(handleAsRead);
    const kit::Text clean = UpperText(cleanHandle);
    while (std::optional<std::string> line = file->ReadLine()) {
        const kit::Text handle = UpperText(kit::Text(kit::CountedString<30>(*line)));
        // A blank line between the names lists nobody.
        if (!handle.empty() && (handle == asRead || handle == clean)) {
            result.excluded = true;
        }
    }
    return result;
}

void CheckExcluded(WallDialog& wall, std::string_view exclusionFile) {
    const Exclusion exclusion = ReadExclusion(exclusionFile, kit::Text(wall.callerHandleAsRead),
                                              kit::Text(wall.callerHandle));
    if (!exclusion.excluded) {
        return;
    }
    DrawScreenHeader(wall, ScreenVariant::plain);
    DoorWriteLn(wall.door, exclusion.message);
    kit::input::DoorShutdown(wall.door);
    platform::process::EndProgram(0);
}

}  // namespace wall
