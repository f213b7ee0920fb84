#include "kit/session/board_files.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "kit/session/record_codec.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/environment.h"
#include "platform/dos/file_replace.h"

namespace kit::session {

namespace {

// Reads the first record of a record file into record. The open's error,
// record untouched, when the file does not open; a file shorter than one
// record ends the program (run-time error 100).
template <class Record>
platform::dos::DosError ReadFirstRecord(const std::string& name, Record& record) {
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::RecordFile> file = platform::dos::RecordFile::Open(
        name, Record::recordSize, platform::dos::OpenMode::read, error);
    if (!file) {
        return error;
    }
    // On the heap: the node's configuration is 10 kB, and on the stack it
    // would leave start-up's deepest pages behind for the rest of the run.
    std::vector<std::uint8_t> bytes(Record::recordSize);
    file->Read(bytes);
    record_codec::DecodeRecord(std::span<const std::uint8_t>(bytes), record);
    return platform::dos::DosError::none;
}

// Paths are kept as plain strings so that a long directory is never cut short
// into the name of some other file.
std::string NodeFile(Session& session, const Text& dir, std::string_view base) {
    return dir.str() + "\\" + std::string(base) + "." + NodeExtension(session);
}

}  // namespace

std::string NodeExtension(Session& session) {
    return text::IntToText(static_cast<std::int16_t>(session.nodeNumber), 0).str();
}

std::uint8_t ReadBoardConfig(Session& session) {
    const std::string name =
        platform::dos::EnvironmentValue("DESIRE") + "\\CONFIG." + NodeExtension(session);
    return static_cast<std::uint8_t>(ReadFirstRecord(name, session.config));
}

void ReadDropFile(Session& session) {
    ReadFirstRecord(NodeFile(session, session.config.nodeDir, "DESDOOR"), session.drop);
    if (session.config.sxDoorEnabled == 0) {
        return;
    }
    const std::string sxDoor = NodeFile(session, session.config.nodeDir, "SXDOOR");
    if (platform::dos::FileExists(sxDoor)) {
        ReadFirstRecord(sxDoor, session.drop);
    }
}

void BuildNodeStatus(Session& session, std::uint8_t status, const Text& activity,
                     std::span<std::uint8_t, NodeRecord::recordSize> bytes) {
    NodeRecord node;
    node.userName = session.drop.userName;
    node.userLocation = session.drop.userLocation;
    node.nodeInfoValue = session.drop.nodeInfoValue;
    node.baudRate = session.config.baudRate;
    node.whoListed = session.drop.whoListed;
    node.statusCode = status;
    node.activity = activity;  // the field keeps the first 20 characters
    node.timeLeft = session.drop.timeLeft;
    node.nodeStatusValue = session.drop.nodeStatusValue;
    node.conferenceNumber = session.drop.conferenceNumber;
    node.nodeFlagValue = session.drop.nodeFlagValue;
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    record_codec::EncodeRecord(node, bytes);
}

std::optional<std::string> WriteNodeStatus(Session& session, std::uint8_t status,
                                           const Text& activity) {
    std::array<std::uint8_t, NodeRecord::recordSize> bytes{};
    BuildNodeStatus(session, status, activity, bytes);
    // The node file only informs the board's who-is-online list; a failure
    // must not end the session.
    const std::string name = NodeFile(session, session.config.nodeDir, "NODE");
    const std::string path = platform::dos::ResolveDosPath(name);
    if (platform::dos::WriteProtected(path)) {
        return name + " not written: write-protected";
    }
    if (const std::optional<platform::dos::ReplaceFailure> failure =
            platform::dos::TryReplaceFile(path, bytes)) {
        return name + " not written: " + failure->reason;
    }
    return std::nullopt;
}

}  // namespace kit::session
