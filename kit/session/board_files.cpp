#include "kit/session/board_files.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kit/session/record_codec.h"
#include "kit/session/session_data.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/environment.h"
#include "platform/process/quiet_write.h"

namespace {

// Reads the first record of a record file into record. The open's error,
// record untouched, when the file does not open; a file shorter than one
// record ends the program (run-time error 100).
template <class Record>
platform::DosError ReadFirstRecord(const std::string& name, Record& record) {
    platform::DosError error = platform::DosError::none;
    std::optional<platform::RecordFile> file =
        platform::RecordFile::Open(name, Record::recordSize, platform::OpenMode::read, error);
    if (!file) {
        return error;
    }
    std::array<std::uint8_t, Record::recordSize> bytes{};
    file->Read(bytes);
    record_codec::DecodeRecord(std::span<const std::uint8_t>(bytes), record);
    return platform::DosError::none;
}

// Paths are kept as plain strings so that a long directory is never cut short
// into the name of some other file.
std::string NodeFile(const Text& dir, std::string_view base) {
    return dir.str() + "\\" + std::string(base) + "." + NodeExtension();
}

}  // namespace

std::string NodeExtension() {
    return IntToText(static_cast<std::int16_t>(NodeNumber), 0).str();
}

std::uint8_t ReadBoardConfig() {
    const std::string name = platform::EnvironmentValue("DESIRE") + "\\CONFIG." + NodeExtension();
    return static_cast<std::uint8_t>(ReadFirstRecord(name, boardConfig));
}

void ReadDropFile() {
    ReadFirstRecord(NodeFile(boardConfig.nodeDir, "DESDOOR"), dropRecord);
    if (boardConfig.sxDoorEnabled == 0) {
        return;
    }
    const std::string sxDoor = NodeFile(boardConfig.nodeDir, "SXDOOR");
    if (platform::FileExists(sxDoor)) {
        ReadFirstRecord(sxDoor, dropRecord);
    }
}

void BuildNodeStatus(std::uint8_t status, const Text& activity,
                     std::span<std::uint8_t, NodeRecord::recordSize> bytes) {
    NodeRecord node;
    node.userName = dropRecord.userName;
    node.userLocation = dropRecord.userLocation;
    node.nodeInfoValue = dropRecord.nodeInfoValue;
    node.baudRate = boardConfig.baudRate;
    node.whoListed = dropRecord.whoListed;
    node.statusCode = status;
    node.activity = activity;  // the field keeps the first 20 characters
    node.timeLeft = dropRecord.timeLeft;
    node.nodeStatusValue = dropRecord.nodeStatusValue;
    node.conferenceNumber = dropRecord.conferenceNumber;
    node.nodeFlagValue = dropRecord.nodeFlagValue;
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    record_codec::EncodeRecord(node, bytes);
}

void WriteNodeStatus(std::uint8_t status, const Text& activity) {
    std::array<std::uint8_t, NodeRecord::recordSize> bytes{};
    BuildNodeStatus(status, activity, bytes);
    // The node file only informs the board's who-is-online list; a failure
    // must not end the session.
    static_cast<void>(platform::QuietWriteFile(NodeFile(boardConfig.nodeDir, "NODE"), bytes));
}
