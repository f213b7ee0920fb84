#include "kit/session/foreign_session.h"

#include <algorithm>
#include <cstdint>

#include "kit/session/drop_file_lines.h"
#include "kit/session/field_text.h"

namespace kit::session {

namespace {

constexpr std::uint8_t kFossilDriver = 1;
// A line the door reaches through a descriptor or DESIRE_COMn has a speed
// only in name; the board's own records need one that is not 0 (no modem).
constexpr std::int32_t kSpeedOfAnyLine = 38400;
constexpr int kDefaultScreenLines = 24;
constexpr double kBytesPerKilobyte = 1024.0;

std::uint8_t Byte(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int32_t>(value, 0, 255));
}

// Speed, or the stand-in for a line whose file gives none.
std::int32_t LineSpeed(std::int32_t speed) {
    return speed > 0 ? speed : kSpeedOfAnyLine;
}

void FillDropRecord(const DropFileCaller& caller, DropRecord& drop) {
    drop.userName = caller.userName;
    drop.realName = caller.realName;
    drop.userLocation = caller.userLocation;
    drop.phone = caller.phone;
    drop.userPassword = caller.userPassword;
    drop.lastDateOn = caller.lastDateOn;
    drop.securityLevel = Byte(caller.securityLevel);
    drop.timeLeft = caller.timeLeftSeconds;
    drop.emulation = caller.ansi ? "ANS" : "ASC";
    drop.screenLines = Byte(caller.screenLines.value_or(kDefaultScreenLines));
    drop.calls = caller.calls;
    drop.uploadFiles = caller.uploadFiles;
    drop.downloadFiles = caller.downloadFiles;
    drop.uploadBytes = caller.uploadKilobytes * kBytesPerKilobyte;
    drop.downloadBytes = caller.downloadKilobytes * kBytesPerKilobyte;
    drop.msgLeft = caller.msgLeft;
    drop.language = 1;
    drop.statusLineOn = 1;
}

}  // namespace

BoardConfig BuiltInBoardConfig() {
    BoardConfig config;
    const std::string dir(kDoorDirectory);
    config.sysopName = "Sysop";
    config.systemDir = dir + "/";  // the conference list's name is appended as it stands
    config.nodeDir = dir;
    config.accessDir = dir;
    config.logDir = dir;
    for (auto& textDir : config.textDirs) {
        textDir = dir;
    }
    config.portDriver = kFossilDriver;
    config.portNumber = 1;
    config.parity = 'N';
    config.dataBits = 8;
    config.stopBits = 1;
    config.blankerDelay = 300;
    config.statusColourText = 15;
    config.statusColourBack = 1;
    config.statusColourName = 14;
    config.screen25 = 1;
    return config;
}

ConfigTemplate ReadConfigTemplate(std::string_view name, std::string_view text) {
    field_text::ParsedRecord<BoardConfig> parsed =
        field_text::ParseFieldText<BoardConfig>(text, BuiltInBoardConfig());
    ConfigTemplate result{parsed.record, std::nullopt};
    if (!parsed.errors.empty()) {
        const field_text::FieldTextError& first = parsed.errors.front();
        const std::string field = first.field.empty() ? "" : first.field + ": ";
        result.problem = ProblemLine(name, {first.line, field + first.message});
    }
    return result;
}

int SessionPort(const BoardConfig& base) {
    return base.portNumber >= 1 && base.portNumber <= kMostPorts ? base.portNumber : 1;
}

ForeignSession BuildForeignSession(const DropFileCaller& caller, const BoardConfig& base,
                                   const DropFileOverrides& overrides, bool portNamed,
                                   std::string_view logonTime) {
    ForeignSession session{base, DropRecord{}, {}};
    BoardConfig& config = session.config;
    DropRecord& drop = session.drop;
    FillDropRecord(caller, drop);
    drop.logonTime = logonTime;
    drop.nodeNumber = Byte(overrides.nodeNumber.value_or(caller.nodeNumber.value_or(1)));
    if (!caller.boardName.empty()) {
        config.boardName = caller.boardName;
    }
    if (!caller.sysopName.empty()) {
        config.sysopName = caller.sysopName;
    }
    config.parity = caller.parity.value_or(config.parity);
    config.dataBits = Byte(caller.dataBits.value_or(config.dataBits));
    config.stopBits = Byte(caller.stopBits.value_or(config.stopBits));

    DropLine line = caller.line;
    int handle = caller.lineHandle;
    bool telnet = caller.telnet;
    if (overrides.lineHandle && line != DropLine::local) {
        if (line == DropLine::port) {
            telnet = overrides.handleIsSocket;
        }
        line = DropLine::descriptor;
        handle = *overrides.lineHandle;
    }
    const bool connects = !overrides.connectTo.empty() && line != DropLine::local;
    if (connects) {
        line = DropLine::descriptor;
    }
    switch (line) {
        case DropLine::local:
            config.portNumber = Byte(SessionPort(base));
            config.baudRate = portNamed ? LineSpeed(caller.baudRate) : 0;
            break;
        case DropLine::port:
            config.portNumber = Byte(caller.portNumber);
            config.baudRate = LineSpeed(caller.baudRate);
            break;
        case DropLine::descriptor:
            config.portNumber = Byte(SessionPort(base));
            config.baudRate = LineSpeed(caller.baudRate);
            session.portTransport = connects
                                        ? overrides.connectTo
                                        : (telnet ? "telnet:fd:" : "fd:") + std::to_string(handle);
            break;
    }
    if (config.portDriver != 1 && config.portDriver != 2) {
        config.portDriver = kFossilDriver;
    }
    drop.localMode = config.baudRate == 0 ? 1 : 0;
    const std::string speed = config.baudRate == 0 ? "Local" : std::to_string(config.baudRate);
    drop.onlineBaud = speed;
    drop.baudText = speed;
    return session;
}

}  // namespace kit::session
