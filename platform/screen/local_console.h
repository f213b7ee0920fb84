#pragma once

// The local console as the kit sees it: the screen model drawn on the sysop's
// terminal, the sysop's keys as the PC keyboard's byte stream, and the one
// wait in which an idle door sleeps.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/program_exit.h"
#include "platform/process/wake_source.h"
#include "platform/screen/console_tty.h"
#include "platform/screen/display_renderer.h"
#include "platform/screen/key_decoder.h"
#include "platform/screen/screen_frame.h"
#include "platform/screen/text_screen.h"

struct pollfd;

namespace platform::screen {

// What ended a WaitForInput.
struct InputWake {
    bool key = false;            // a key of the local keyboard is waiting
    process::WakeSources ready;  // the given sources that were raised (or hung up)
    [[nodiscard]] bool TimedOut() const { return !key && ready.empty(); }
};

class LocalConsole {
  public:
    // screen: the model shown; tty: the sysop's terminal, nullptr for none
    // (headless: the model still works, keys come only from FeedKeys).
    explicit LocalConsole(TextScreen& screen, std::unique_ptr<ConsoleTty> tty = nullptr);
    ~LocalConsole();
    LocalConsole(const LocalConsole&) = delete;
    LocalConsole& operator=(const LocalConsole&) = delete;

    // Shows the screen on tty from now on (a terminal already shown is given
    // back first); nullptr leaves the console headless. While a terminal is
    // shown, the end of the program draws on it once more.
    void Attach(std::unique_ptr<ConsoleTty> tty);

    [[nodiscard]] bool Headless() const { return tty_ == nullptr; }
    [[nodiscard]] TextScreen& Screen() { return screen_; }

    // Draws what changed on the model since the last flush. On a terminal with
    // fewer rows than the screen, the rows around the cursor (and a closing
    // line, once, tells the sysop so).
    void Flush();

    // The rows of the sysop's terminal; nothing without one.
    [[nodiscard]] std::optional<int> TerminalRows() const;

    // Whether a byte of the key stream is waiting; takes in what the terminal
    // has without waiting.
    bool KeyWaiting();
    // The next byte of the key stream (a key without a character is 0, then
    // its scan code from a second call). Flushes and sleeps until a key comes.
    // Without a terminal nothing can come: it answers 27 (Escape) at once.
    std::uint8_t ReadKey();

    // Flushes, then sleeps until a local key is waiting, one of sources is
    // raised or hung up, or timeout has passed. Uses no CPU meanwhile.
    InputWake WaitForInput(std::chrono::milliseconds timeout,
                           std::span<const process::WakeSource> sources = {});

    // The console's own line input: reads up to maxLength characters (code
    // page 437), echoed on the local screen only, Backspace erases, Enter ends
    // (and moves to the next row). Extended keys are ignored. Without a
    // terminal it returns what FeedKeys queued up to its Enter, or empty.
    std::string ReadLine(std::size_t maxLength = 255);

    // Queues bytes of the PC key stream as if typed (tests, scripted keys).
    void FeedKeys(std::string_view keys);

    // Gives the terminal back now (the end of the program does it anyway).
    void Close();

  private:
    // A long wait is cut into pieces so that a key wait never overflows poll's int.
    static constexpr std::chrono::milliseconds kLongestPoll{60'000};

    void CheckStdioClaim();
    void Pump();  // reads the terminal into the decoder
    void Settle(KeyDecoder::TimePoint now);
    [[nodiscard]] bool HaveKey() const;
    void DropTerminal();

    TextScreen& screen_;
    std::unique_ptr<ConsoleTty> tty_;
    std::optional<KeyDecoder> decoder_;
    std::deque<std::uint8_t> fed_;
    std::optional<ScreenFrame> drawn_;
    std::uint64_t drawnRevision_ = 0;
    std::uint64_t bellsRung_ = 0;
    RenderTarget target_;
    int viewTop_ = 0;  // the first screen row the terminal shows
    bool toldSmaller_ = false;
    std::string output_;
    // What WaitForInput polls, kept from one wait to the next.
    std::vector<pollfd> watched_;
    process::EndAction drawAtEnd_;
};

// The sysop's terminal for this process as DESIRE_CONSOLE and the
// descriptors choose it; nullptr when there is none.
std::unique_ptr<ConsoleTty> OpenProcessConsole();

}  // namespace platform::screen
