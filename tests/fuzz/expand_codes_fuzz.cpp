// Arbitrary bytes as a printed text: code expansion and the local terminal
// must neither crash nor fill a piece past its size, whatever the text holds.
//
// The first byte chooses the pass, the caller's emulation and whether the
// node has a modem; the rest is the text. The control codes' actions are
// replaced by harmless ones, so a pause, a delay or a hang-up neither waits
// nor ends the run. The conference and access-group files the macros read
// are laid out in a scratch board directory, so those macros run too.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "kit/output/code_actions.h"
#include "kit/output/door.h"
#include "kit/output/expand_codes.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/screen/text_screen.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A board with one conference (7, with two file areas) and an access group,
// in a scratch directory that goes with the run.
class ScratchBoard {
  public:
    ScratchBoard() {
        const std::filesystem::path& path = directory_.path();
        const std::string conferenceDir = (path / "CONF7").string();
        WriteFile(path / "CONFCFG.1", "CONFERENCE     7   Main_Area " + conferenceDir + "\r\n");
        WriteFile(path / "CONF7" / "CONFDATA.1", "CONF_FILEPATH 3\r\nCONF_FILEPATH 12\r\n");
        WriteFile(path / "ACCESS" / "GRP.NFO", "CONFERENCE 5\r\nCONFERENCE 7\r\n");
    }

    [[nodiscard]] const std::filesystem::path& path() const { return directory_.path(); }

  private:
    door_test::TempDir directory_;
};

// The run's one door on the scratch board, and the pauses its texts asked for.
struct FuzzRun {
    FuzzRun();

    ScratchBoard board;
    Door door;
    int pausesMet = 0;
};

// Made on first use and kept for the whole run, as the door lives through a session.
FuzzRun& Run() {
    static FuzzRun run;
    return run;
}

void CountPause(Door&) {
    ++Run().pausesMet;
}
void IgnoreCursorMove(Door&, std::int16_t, std::int16_t) {}
void IgnoreHangup(Door&) {}
void IgnoreDelay(Door&, std::chrono::milliseconds) {}

FuzzRun::FuzzRun() {
    setenv("DESIRE_CONSOLE", "none", 1);
    Session& session = door.session;
    session.nodeNumber = 1;
    session.record = std::make_unique<DoorSession>();
    session.record->state = std::make_unique<SessionState>();
    session.record->state->localRows = 25;
    session.record->mciList = {Text("first extra text"), Text(std::string(255, 'm'))};
    session.drop.userName = "JOHN DOE";
    session.drop.sentBy = std::string(99, 's');
    session.drop.baudText = std::string(45, 'b');
    session.drop.conferenceNumber = 7;
    session.drop.calls = 123456;
    session.drop.downloadBytes = 1.5e12;
    session.drop.protocol = 200;
    session.config.boardLocation = std::string(50, 'l');
    session.config.systemDir = board.path().string() + "/";
    session.config.accessDir = (board.path() / "ACCESS").string();
    session.drop.confAccess = "GRP";
    door.console.codeActions = CodeActions{CountPause, IgnoreCursorMove, IgnoreHangup, IgnoreDelay};
    door.session.screen.SetMode(25);
    SetLocalTextWindow(session);
}

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Run();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    FuzzRun& run = Run();
    Door& door = run.door;
    const std::uint8_t options = data[0];
    const bool acting = (options & 1) != 0;
    door.session.drop.emulation = (options & 2) != 0 ? "ANS" : "ASC";
    door.session.config.baudRate = (options & 4) != 0 ? 2400 : 0;
    door.session.config.confNumberMapped = (options & 8) != 0 ? 1 : 0;
    door.session.drop.ratioType = static_cast<std::uint8_t>(options >> 4);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const int pausesBefore = run.pausesMet;
    const ExpandedPieces pieces = ExpandCodes(door, Text(text), acting);
    Check(pieces[0].size() <= 254 && pieces[1].size() <= 254 && pieces[2].size() <= 255);
    Check(acting || run.pausesMet == pausesBefore);  // the quiet pass never waits

    for (const Text& piece : pieces) {
        for (const char c : piece) {
            TerminalPut(door, c);
        }
    }
    // The terminal takes the raw bytes too, escape sequences and all.
    for (const char c : text) {
        TerminalPut(door, c);
    }
    return 0;
}
