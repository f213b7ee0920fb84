// Arbitrary bytes as a printed text: code expansion and the local terminal
// must neither crash nor fill a piece past its size, whatever the text holds.
//
// The first byte chooses the pass, the caller's emulation and whether the
// node has a modem; the rest is the text. The control codes' actions are
// replaced by harmless ones, so a pause, a delay or a hang-up neither waits
// nor ends the run. The conference and access-group files the macros read
// are laid out in a scratch board directory, so those macros run too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "kit/output/code_actions.h"
#include "kit/output/expand_codes.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session_data.h"
#include "platform/screen/text_screen.h"

namespace {

int pausesMet = 0;
std::filesystem::path boardDir;

void RemoveBoard() {
    std::error_code ignored;
    std::filesystem::remove_all(boardDir, ignored);
}

void CountPause() {
    ++pausesMet;
}
void IgnoreCursorMove(std::int16_t, std::int16_t) {}
void IgnoreHangup() {}
void IgnoreDelay(std::chrono::milliseconds) {}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A board with one conference (7, with two file areas) and an access group.
void LayOutBoard() {
    char pattern[] = "/tmp/expand-codes-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::abort();
    }
    const std::filesystem::path board(made);
    boardDir = board;
    std::atexit(RemoveBoard);
    const std::string conferenceDir = (board / "CONF7").string();
    WriteFile(board / "CONFCFG.1", "CONFERENCE     7   Main_Area " + conferenceDir + "\r\n");
    WriteFile(board / "CONF7" / "CONFDATA.1", "CONF_FILEPATH 3\r\nCONF_FILEPATH 12\r\n");
    WriteFile(board / "ACCESS" / "GRP.NFO", "CONFERENCE 5\r\nCONFERENCE 7\r\n");
    boardConfig.systemDir = board.string() + "/";
    boardConfig.accessDir = (board / "ACCESS").string();
    dropRecord.confAccess = "GRP";
}

void SetUpSession() {
    setenv("DESIRE_CONSOLE", "none", 1);
    NodeNumber = 1;
    Session = std::make_unique<DoorSession>();
    Session->state = std::make_unique<SessionState>();
    Session->state->localRows = 25;
    Session->mciList = {Text("first extra text"), Text(std::string(255, 'm'))};
    dropRecord.userName = "JOHN DOE";
    dropRecord.sentBy = std::string(99, 's');
    dropRecord.baudText = std::string(45, 'b');
    dropRecord.conferenceNumber = 7;
    dropRecord.calls = 123456;
    dropRecord.downloadBytes = 1.5e12;
    dropRecord.protocol = 200;
    boardConfig.boardLocation = std::string(50, 'l');
    LayOutBoard();
    UseCodeActions(CodeActions{CountPause, IgnoreCursorMove, IgnoreHangup, IgnoreDelay});
    platform::LocalScreen().SetMode(25);
    ResetTerminalState();
    SetLocalTextWindow();
}

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const bool acting = (options & 1) != 0;
    dropRecord.emulation = (options & 2) != 0 ? "ANS" : "ASC";
    boardConfig.baudRate = (options & 4) != 0 ? 2400 : 0;
    boardConfig.confNumberMapped = (options & 8) != 0 ? 1 : 0;
    dropRecord.ratioType = static_cast<std::uint8_t>(options >> 4);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const int pausesBefore = pausesMet;
    const ExpandedPieces pieces = ExpandCodes(Text(text), acting);
    Check(pieces[0].size() <= 254 && pieces[1].size() <= 254 && pieces[2].size() <= 255);
    Check(acting || pausesMet == pausesBefore);  // the quiet pass never waits

    for (const Text& piece : pieces) {
        for (const char c : piece) {
            TerminalPut(c);
        }
    }
    // The terminal takes the raw bytes too, escape sequences and all.
    for (const char c : text) {
        TerminalPut(c);
    }
    return 0;
}
