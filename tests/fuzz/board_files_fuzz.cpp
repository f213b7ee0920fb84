// Every reader of the board's files and of the wall's own, over the same
// bytes each time: the configuration and drop records, the string table, the
// event schedule, the conference list, the access-group file, the chat word
// list, the wall's settings, its exclusion list and its rows. Short inputs
// are repeated to the size a record file needs, so that whole records reach
// the decoders. Whatever the bytes, no reader crashes or leaves its buffers;
// one that stops the door with a run-time error (a table cut short) ends
// only the reading of this input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/input/chat_replacements.h"
#include "kit/output/door.h"
#include "kit/output/information_macros.h"
#include "kit/session/board_files.h"
#include "kit/session/conferences.h"
#include "kit/session/event_schedule.h"
#include "kit/session/session.h"
#include "kit/session/string_table.h"
#include "platform/process/program_exit.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "wall/exclusion.h"
#include "wall/text_copy.h"
#include "wall/wall_dialog.h"
#include "wall/wall_screen.h"
#include "wall/wall_settings.h"
#include "wall/wall_store.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;
using namespace wall;

namespace {

// Thrown where the program would end, so that the next reader still runs.
struct ProgramEnded {};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The board's directory: a fresh one of this process's own, gone at its end,
// so that workers and jobs running side by side never share a file.
const std::string& Directory() {
    static const door_test::TempDir board;
    static const std::string directory = [] {
        std::string made = board.path().string();
        ::setenv("DESIRE", made.c_str(), 1);
        return made;
    }();
    return directory;
}

std::string PathOf(std::string_view name) {
    return Directory() + "/" + std::string(name);
}

void WriteFile(std::string_view name, std::string_view bytes) {
    Check(door_test::WriteNewFile(PathOf(name), bytes));
}

// bytes again and again up to size (nothing for no bytes).
std::string Repeated(std::string_view bytes, std::size_t size) {
    std::string out;
    if (bytes.empty()) {
        return out;
    }
    out.reserve(size);
    while (out.size() < size) {
        out.append(bytes.substr(0, size - out.size()));
    }
    return out;
}

// Runs one reader; a run-time error it ends the program with ends only it.
void Read(const std::function<void()>& reader) {
    platform::process::AtProgramEnd([] { throw ProgramEnded{}; });
    try {
        reader();
    } catch (const ProgramEnded&) {
    }
}

void StartSession(Session& session) {
    session.record = std::make_unique<DoorSession>();
    session.record->state = std::make_unique<SessionState>();
    session.record->stringBlock1 = std::make_unique<StringTableBlock<50>>();
    session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
    session.record->stringBlock3 = std::make_unique<StringTableBlock<51>>();
    session.record->stringBlock4 = std::make_unique<StringTableBlock<50>>();
    session.record->state->localRows = 25;
    session.record->state->lastEvent.time = "xx:xx";
}

// The directories point back at the fuzzer's own, whatever the records said.
void PointAtDirectory(Session& session) {
    session.config.nodeDir = Directory();
    session.config.systemDir = Directory() + "/";
    session.config.accessDir = Directory();
    session.drop.nodeNumber = 1;
    session.drop.language = 1;
    session.drop.confAccess = "GROUP";
}

constexpr std::array<std::uint8_t, 4> kConferences = {0, 1, 7, 255};
constexpr std::size_t kStringTableBytes = 200 * 256;
constexpr std::size_t kWallBytes = 20 * WallEntry::recordSize + 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Each input reads into a fresh door, as each start of the program would.
    Door door;
    WallDialog wall{door};
    door.session.nodeNumber = 1;

    // The binary records, as short as given and repeated to whole records.
    for (const bool whole : {false, true}) {
        WriteFile("CONFIG.1", whole ? Repeated(bytes, BoardConfig::recordSize) : bytes);
        Read([&] { ReadBoardConfig(door.session); });
        door.session.config.sxDoorEnabled = 1;
        PointAtDirectory(door.session);
        WriteFile("DESDOOR.1", whole ? Repeated(bytes, DropRecord::recordSize) : bytes);
        WriteFile("SXDOOR.1", whole ? Repeated(bytes, DropRecord::recordSize + 7) : bytes);
        Read([&] { ReadDropFile(door.session); });
    }
    PointAtDirectory(door.session);
    StartSession(door.session);

    for (const bool whole : {false, true}) {
        WriteFile("STRS1.1", whole ? Repeated(bytes, kStringTableBytes) : bytes);
        Read([&] { LoadStringTable(door.session); });
    }
    for (std::int16_t n = 0; n <= 201; ++n) {
        Check(GetString(door.session, n).size() <= 255);
    }

    // The text files.
    WriteFile("EVENTS.1", bytes);
    Read([&] {
        FindNextEvent(door.session);
        Check(NextEventText(door.session).size() <= 255);
    });
    WriteFile("CONFCFG.1", bytes);
    Read([&] {
        for (const std::uint8_t conference : kConferences) {
            ConferenceDir(door.session, conference);
            ConferenceName(door.session, conference);
        }
    });
    WriteFile("GROUP.NFO", bytes);
    Read([&] {
        for (const std::uint8_t conference : kConferences) {
            ConferencePosition(door, conference);
        }
    });
    WriteFile("WORDWRAP.CFG", bytes);
    Read([&] { ReadChatReplacements(door); });
    Check(TextLines(bytes).size() <= bytes.size() + 1);

    // The wall's own files.
    WriteFile("SKRIBLET.INI", bytes);
    Read([&] { wall.settings = ReadWallSettings(PathOf("SKRIBLET.INI")); });
    WriteFile("SKRIBLET.XLD", bytes);
    Read([] { ReadExclusion(PathOf("SKRIBLET.XLD"), Text("Sample Caller"), Text("Sample")); });
    for (const bool whole : {false, true}) {
        WriteFile("SKRIBLET.DAT", whole ? Repeated(bytes, kWallBytes) : bytes);
        Read([&] {
            std::int16_t row = 0;
            for (const WallRecordBytes& record : OpenWall(wall, PathOf("SKRIBLET.DAT"))) {
                const WallEntry entry = DecodeWallEntry(record);
                Check(entry.Handle.size() <= 30 && entry.Comment.size() <= 61);
                WallRowPieces(wall.settings, entry, ++row);
            }
        });
    }
    return 0;
}
