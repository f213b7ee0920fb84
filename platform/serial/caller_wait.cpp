#include "platform/serial/caller_wait.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/process/end_signals.h"
#include "platform/screen/local_console.h"
#include "platform/screen/pc_keys.h"
#include "platform/screen/text_screen.h"

namespace platform::serial {
namespace {

constexpr std::uint8_t kCtrlC = 3;
constexpr std::chrono::minutes kWakeAtLeast{1};

// The local screen as it stood before the notice, put back when it goes.
class ScreenKeeper {
  public:
    explicit ScreenKeeper(screen::TextScreen& screen)
        : screen_(screen),
          cells_(screen.CellBytes()),
          window_(screen.Window()),
          column_(screen.CursorColumn()),
          row_(screen.CursorRow()),
          attribute_(screen.Attribute()),
          cursorVisible_(screen.CursorVisible()) {
        screen_.ReadCellBytes(cells_);
    }
    ~ScreenKeeper() {
        screen_.WriteCellBytes(cells_);
        screen_.SetWindow(window_.left, window_.top, window_.right, window_.bottom);
        screen_.MoveCursor(column_, row_);
        screen_.SetAttribute(attribute_);
        screen_.SetCursorVisible(cursorVisible_);
    }
    ScreenKeeper(const ScreenKeeper&) = delete;
    ScreenKeeper& operator=(const ScreenKeeper&) = delete;

  private:
    screen::TextScreen& screen_;
    std::vector<std::uint8_t> cells_;
    screen::TextWindow window_;
    int column_;
    int row_;
    std::uint8_t attribute_;
    bool cursorVisible_;
};

void ShowNotice(screen::TextScreen& screen, const std::vector<std::string>& lines) {
    screen.SetWindow(1, 1, screen::kScreenColumns, screen.Rows());
    int row = 1;
    for (const std::string& line : lines) {
        screen.MoveCursor(1, row);
        screen.ClearToEndOfRow(screen::kNormalAttribute);
        for (std::size_t column = 0; column < line.size(); ++column) {
            screen.MoveCursor(static_cast<int>(column) + 1, row);
            screen.WriteAtCursor(static_cast<std::uint8_t>(line[column]), screen::kNormalAttribute);
        }
        ++row;
    }
    screen.MoveCursor(1, row);
}

// Takes one key of the sysop's; true when it asks to stop.
bool TakeStopKey(screen::LocalConsole& console) {
    const std::uint8_t key = console.ReadKey();
    if (key == 0) {
        return console.KeyWaiting() && console.ReadKey() == screen::scan::kAltX;
    }
    return key == kCtrlC;
}

}  // namespace

std::vector<std::string> CallerWaitNotice(std::string_view awaited) {
    std::vector<std::string> lines = {"Waiting for " + std::string(awaited) + ".",
                                      "Alt-X or Ctrl-C stops waiting and ends the door."};
    for (std::string& line : lines) {
        line.resize(std::min<std::size_t>(line.size(), screen::kScreenColumns));
    }
    return lines;
}

CallerWaitEnd WaitForCaller(screen::LocalConsole* shownOn, std::span<const int> descriptors,
                            std::string_view awaited) {
    // Without a console the wait is the same, unseen: on a screen of its own
    // that no terminal shows.
    std::optional<screen::TextScreen> unseenScreen;
    std::optional<screen::LocalConsole> unseen;
    if (shownOn == nullptr) {
        unseen.emplace(unseenScreen.emplace());
    }
    screen::LocalConsole& console = shownOn != nullptr ? *shownOn : *unseen;
    screen::TextScreen& screen = console.Screen();
    std::vector<process::WakeSource> callers;
    for (const int descriptor : descriptors) {
        callers.push_back(process::WakeSource::OfDescriptor(descriptor));
    }
    std::vector<process::WakeSource> watched = callers;
    if (const process::WakeSource endSignal = process::EndSignalWakes(); endSignal.Exists()) {
        watched.push_back(endSignal);
    }
    CallerWaitEnd end = CallerWaitEnd::kStopped;
    {
        const ScreenKeeper keeper(screen);
        ShowNotice(screen, CallerWaitNotice(awaited));
        for (;;) {
            if (process::PendingEndSignal() != 0) {
                break;
            }
            const screen::InputWake wake = console.WaitForInput(kWakeAtLeast, watched);
            bool stop = false;
            while (!stop && console.KeyWaiting()) {
                stop = TakeStopKey(console);
            }
            if (stop) {
                break;
            }
            if (std::ranges::find_first_of(wake.ready, callers) != wake.ready.end()) {
                end = CallerWaitEnd::kCallerArrived;
                break;
            }
        }
    }
    console.Flush();  // the notice goes at once
    return end;
}

}  // namespace platform::serial
