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

Exclusion ReadExclusion(std::string_view exclusionFile, const Text& handleAsRead,
                        const Text& cleanHandle) {
    Exclusion result;
    if (!CanOpenFile(Text(exclusionFile))) {
        return result;
    }
    platform::DosError error = platform::DosError::none;
    std::optional<platform::TextFileReader> file =
        platform::TextFileReader::Open(exclusionFile, error);
    if (!file) {
        platform::RunTimeError(error, exclusionFile);
    }
    result.message = Text(file->ReadLine().value_or(std::string()));
    const Text asRead = UpperText(handleAsRead);
    const Text clean = UpperText(cleanHandle);
    while (std::optional<std::string> line = file->ReadLine()) {
        const Text handle = UpperText(Text(CountedString<30>(*line)));
        // A blank line between the names lists nobody.
        if (!handle.empty() && (handle == asRead || handle == clean)) {
            result.excluded = true;
        }
    }
    return result;
}

void CheckExcluded(WallDialog& wall, std::string_view exclusionFile) {
    const Exclusion exclusion =
        ReadExclusion(exclusionFile, Text(wall.callerHandleAsRead), Text(wall.callerHandle));
    if (!exclusion.excluded) {
        return;
    }
    DrawScreenHeader(wall, ScreenVariant::plain);
    DoorWriteLn(wall.door, exclusion.message);
    DoorShutdown(wall.door);
    platform::EndProgram(0);
}
