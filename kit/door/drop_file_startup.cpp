#include "kit/door/drop_file_startup.h"

#include <optional>
#include <string>
#include <vector>

#include "kit/door/door_startup.h"
#include "kit/door/drop_file_command.h"
#include "kit/output/door.h"
#include "kit/session/clock_text.h"
#include "kit/session/closing_lines.h"
#include "kit/session/drop_file_kind.h"
#include "kit/session/english_strings.h"
#include "kit/session/foreign_session.h"
#include "kit/session/session.h"
#include "kit/session/string_table.h"
#include "platform/dos/byte_file.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/environment.h"
#include "platform/process/program_exit.h"
#include "platform/serial/transport.h"

namespace kit::door {

namespace {

constexpr int kStartupFailureCode = 1;
// Far more than any drop file or template holds; a bigger file is none.
constexpr std::size_t kLongestFile = 64 * 1024;

[[noreturn]] void EndBeforeStart(platform::screen::TextScreen& screen,
                                 const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        session::WriteClosingLine(screen, line);
    }
    platform::process::EndProgram(kStartupFailureCode);
}

// The whole file, or the one line that says why it cannot be had.
std::string ReadWholeFile(platform::screen::TextScreen& screen, const std::string& name) {
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::ByteFileReader> file =
        platform::dos::ByteFileReader::Open(name, error);
    if (!file) {
        EndBeforeStart(screen, {name + ": cannot be read (" +
                                std::string(platform::dos::DosErrorMeaning(error)) + ")"});
    }
    std::string bytes;
    while (const std::optional<std::uint8_t> byte = file->Next()) {
        if (bytes.size() == kLongestFile) {
            EndBeforeStart(screen,
                           {name + ": is longer than " + std::to_string(kLongestFile) + " bytes"});
        }
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

std::string PortVariable(int port) {
    return "DESIRE_COM" + std::to_string(port);
}

void LoadStrings(output::Door& door) {
    if (door.session.quickMode) {
        return;
    }
    if (platform::dos::FileExists(StringTableFileName(door.session))) {
        LoadStringTable(door.session);
    } else {
        LoadEnglishStrings(door.session);
    }
}

// The descriptor the caller is on, -H's or else the drop file's, must be open.
void CheckHandle(platform::screen::TextScreen& screen, std::optional<int> commandLine,
                 int dropFiles, const std::string& path) {
    const int handle = commandLine.value_or(dropFiles);
    if (platform::serial::DescriptorIsOpen(handle)) {
        return;
    }
    if (commandLine) {
        EndBeforeStart(screen, {"-H " + std::to_string(handle) + ": no open descriptor"});
    }
    const std::string what = handle < 0 ? " is no descriptor" : " is no open descriptor";
    EndBeforeStart(
        screen, {session::ProblemLine(path, {2, "comm handle " + std::to_string(handle) + what})});
}

}  // namespace

session::BoardConfig DoorDefaults(platform::screen::TextScreen& screen) {
    const std::string name =
        std::string(session::kDoorDirectory) + "/" + std::string(session::kConfigTemplateName);
    if (!platform::dos::FileExists(name)) {
        return session::BuiltInBoardConfig();
    }
    const session::ConfigTemplate configTemplate =
        session::ReadConfigTemplate(name, ReadWholeFile(screen, name));
    if (configTemplate.problem) {
        EndBeforeStart(screen, {*configTemplate.problem});
    }
    return configTemplate.config;
}

void DoorStartupFromDropFile(output::Door& door, std::span<const std::string_view> words) {
    const DropFileCommandReading command = ReadDropFileCommand(words);
    if (command.problem) {
        std::vector<std::string> lines{"skriblet: " + *command.problem};
        lines.insert(lines.end(), std::begin(kDropFileUsage), std::end(kDropFileUsage));
        EndBeforeStart(door.session.screen, lines);
    }
    const std::string& path = command.command.dropFile;
    const session::ForeignDropFile file =
        session::ReadForeignDropFile(path, ReadWholeFile(door.session.screen, path));
    if (file.reading.problem) {
        EndBeforeStart(door.session.screen, {session::ProblemLine(path, *file.reading.problem)});
    }
    if (!command.command.nodeNumber) {
        const std::optional<std::int32_t> node = file.reading.caller.nodeNumber;
        if (node && (*node < 1 || *node > 225)) {
            EndBeforeStart(door.session.screen, {path + ": node number " + std::to_string(*node) +
                                                 " is not 1 to 225 (-N gives another)"});
        }
    }

    const session::BoardConfig defaults = DoorDefaults(door.session.screen);
    session::DropFileOverrides overrides;
    overrides.nodeNumber = command.command.nodeNumber;
    overrides.lineHandle = command.command.lineHandle;
    overrides.handleIsSocket =
        overrides.lineHandle && platform::serial::DescriptorIsSocket(*overrides.lineHandle);
    overrides.connectTo = command.command.connectTo.value_or("");
    const bool portNamed =
        !platform::dos::EnvironmentValue(PortVariable(session::SessionPort(defaults))).empty();
    const session::ForeignSession session =
        BuildForeignSession(file.reading.caller, defaults, overrides, portNamed,
                            session::TimeText(door.session).view());
    const std::string variable = PortVariable(session.config.portNumber);
    if (!session.portTransport.empty() && platform::dos::EnvironmentValue(variable).empty()) {
        // Only the handle the door uses is checked, before the door opens
        // anything, which could take the number.
        if (overrides.connectTo.empty()) {
            CheckHandle(door.session.screen, overrides.lineHandle, file.reading.caller.lineHandle,
                        path);
        }
        platform::dos::SetEnvironmentDefault(variable, session.portTransport);
    }

    door.session.nodeNumber = session.drop.nodeNumber;
    door.session.quickMode = command.command.quick;
    door.session.startedFromDropFile = true;
    OpenDoorSession(door, [&door, &session] {
        door.session.config = session.config;
        door.session.drop = session.drop;
        LoadStrings(door);
    });
}

}  // namespace kit::door
