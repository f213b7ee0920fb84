/*
 * Shows a screen model on a terminal and turns that terminal's input into one stream of key bytes.
 * Keys come from two queues: fed_, which is read first, and the decoder, which Pump fills from the
 * terminal. tty_ and decoder_ are set and cleared together, and a terminal can be dropped inside
 * Flush or KeyWaiting, so callers test tty_ again afterwards. Flush remembers the last picture,
 * revision and bell count, and sends only what differs from them.
 */
#include "platform/screen/local_console.h"

#include <poll.h>

#include <array>
#include <string>

#include "platform/process/program_exit.h"
#include "platform/screen/console_view.h"

namespace platform::screen {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;

// Takes the size as it is at attach time; Flush refreshes rows and columns after a resize.
RenderTarget TargetFor(const ConsoleTty& tty) {
    RenderTarget target;
    const TerminalDescription& description = tty.Description();
    target.sixteenColours = description.colours >= 16;
    target.hideCursor = description.hideCursor;
    target.showCursor = description.showCursor;
    target.autoMarginsOff = description.autoMarginsOff;
    const TerminalSize size = tty.Size();
    target.rows = size.rows;
    target.columns = size.columns;
    return target;
}

}  // namespace

// bellsRung_ starts at the model's current count, so bells from before this console existed are
// not sounded.
LocalConsole::LocalConsole(TextScreen& screen, std::unique_ptr<ConsoleTty> tty)
    : screen_(screen), bellsRung_(screen.Bells()) {
    Attach(std::move(tty));
}

void LocalConsole::Attach(std::unique_ptr<ConsoleTty> tty) {
    Close();
    tty_ = std::move(tty);
    if (tty_) {
        decoder_.emplace(tty_->Description().keys, tty_->Utf8Input());
        target_ = TargetFor(*tty_);
        drawAtEnd_ = process::EndAction([this] { Flush(); });
    }
}

LocalConsole::~LocalConsole() {
    Close();
}

void LocalConsole::Close() {
    if (tty_) {
        DropTerminal();
    }
}

void LocalConsole::DropTerminal() {
    // The end action goes first, since its Flush must not draw on a terminal that is being given
    // back.
    drawAtEnd_ = process::EndAction();
    tty_->GiveBack();
    tty_.reset();
    if (decoder_) {
        // Keys already decoded outlive the terminal. They go behind the bytes in fed_, which keeps
        // the order in which ReadKey would have delivered them.
        while (decoder_->HasByte()) {
            fed_.push_back(decoder_->TakeByte());
        }
        decoder_.reset();
    }
    drawn_.reset();
}

void LocalConsole::CheckStdioClaim() {
    if (tty_ && tty_->UsesStdio() && StdioBelongsToCaller()) {
        DropTerminal();
    }
}

void LocalConsole::Flush() {
    CheckStdioClaim();
    if (!tty_) {
        return;
    }
    if (tty_->TakeResize()) {
        const TerminalSize size = tty_->Size();
        target_.rows = size.rows;
        target_.columns = size.columns;
        drawn_.reset();
    }
    const std::uint64_t bells = screen_.Bells();
    // The model is copied only when something changed; an idle flush ends here.
    if (drawn_ && screen_.Revision() == drawnRevision_ && bells == bellsRung_) {
        return;
    }
    const ScreenFrame whole = screen_.Frame();
    if (whole.rows > target_.rows && !toldSmaller_) {
        toldSmaller_ = true;
        process::AddClosingLine("Terminal of " + std::to_string(target_.rows) +
                                " rows, screen of " + std::to_string(whole.rows) +
                                ": the view followed the cursor.");
    }
    viewTop_ = FollowCursor(viewTop_, whole.cursorRow, whole.rows, target_.rows);
    ScreenFrame frame = ViewOfFrame(whole, viewTop_, target_.rows);
    output_.clear();
    // Without a remembered picture the null pointer asks for a full draw, as after a resize or a
    // failed write.
    AppendFrameUpdate(output_, drawn_ ? &*drawn_ : nullptr, frame, target_);
    // Bells since the last flush merge into one: with 3 rung and a count of 5, a single BEL goes
    // out and bellsRung_ becomes 5.
    if (bells != bellsRung_) {
        output_ += '\a';
        bellsRung_ = bells;
    }
    if (tty_->Write(output_)) {
        drawn_ = std::move(frame);
        drawnRevision_ = screen_.Revision();
    } else {
        drawn_.reset();  // the terminal holds part of a picture: all of it next time
    }
    if (tty_->Gone()) {
        DropTerminal();
    }
}

std::optional<int> LocalConsole::TerminalRows() const {
    if (!tty_) {
        return std::nullopt;
    }
    return tty_->Size().rows;
}

bool LocalConsole::HaveKey() const {
    return !fed_.empty() || (decoder_ && decoder_->HasByte());
}

void LocalConsole::Pump() {
    if (!tty_) {
        return;
    }
    std::array<std::uint8_t, 256> buffer{};
    while (tty_) {
        const std::size_t count = tty_->ReadAvailable(buffer);
        if (count == 0) {
            break;
        }
        decoder_->Feed(std::span<const std::uint8_t>(buffer.data(), count), SteadyClock::now());
    }
    // Checked only after the input is drained, so keys that arrived before a hang-up are decoded
    // and then saved by DropTerminal.
    if (tty_ && tty_->Gone()) {
        DropTerminal();
    }
}

void LocalConsole::Settle(KeyDecoder::TimePoint now) {
    if (decoder_) {
        decoder_->Tick(now);
    }
}

bool LocalConsole::KeyWaiting() {
    CheckStdioClaim();
    if (!fed_.empty()) {
        return true;
    }
    if (tty_) {  // a headless console has nothing to take in or settle
        Pump();
        Settle(SteadyClock::now());
    }
    // HaveKey looks at both queues because Pump may just have dropped the terminal and moved its
    // keys to fed_.
    return HaveKey();
}

std::uint8_t LocalConsole::ReadKey() {
    while (!KeyWaiting()) {
        if (!tty_) {
            return kEscape;
        }
        WaitForInput(kLongestPoll);
    }
    if (!fed_.empty()) {
        const std::uint8_t byte = fed_.front();
        fed_.pop_front();
        return byte;
    }
    // KeyWaiting was true and fed_ is empty, so the decoder exists and holds a byte.
    return decoder_->TakeByte();
}

void LocalConsole::FeedKeys(std::string_view keys) {
    for (const char key : keys) {
        fed_.push_back(static_cast<std::uint8_t>(key));
    }
}

std::string LocalConsole::ReadLine(std::size_t maxLength) {
    std::string line;
    Flush();
    // Headless, the loop must stop once fed_ is empty, because ReadKey would answer Escape without
    // end.
    while (!Headless() || !fed_.empty()) {
        const std::uint8_t key = ReadKey();
        if (key == 0) {
            if (!Headless() || !fed_.empty()) {
                ReadKey();  // the scan code of a key without a character
            }
            continue;
        }
        if (key == kEnter) {
            screen_.CarriageReturn();
            screen_.LineFeed();
            break;
        }
        if (key == kBackspace) {
            // An empty line ignores Backspace, which protects a prompt standing before the input.
            if (!line.empty()) {
                line.pop_back();
                if (screen_.CursorColumn() > 1) {
                    screen_.CursorLeft();
                } else if (screen_.CursorRow() > 1) {
                    // The echo had wrapped, so the last character is at the end of the row above:
                    // from column 1 of row 5 in an 80-column window, the cursor goes to column 80
                    // of row 4.
                    screen_.MoveCursor(screen_.WindowWidth(), screen_.CursorRow() - 1);
                }
                screen_.WriteAtCursor(' ', screen_.Attribute());
            }
        } else if (key >= 0x20 && key != 0x7f && line.size() < maxLength) {
            // Bytes from 0x80 up are accepted too. Once the line is full, further characters are
            // neither stored nor echoed, so screen and result agree.
            line.push_back(static_cast<char>(key));
            screen_.PutGlyph(key);
        }
        Flush();
    }
    Flush();
    return line;
}

std::unique_ptr<ConsoleTty> OpenProcessConsole() {
    return ConsoleTty::Open(ChooseConsoleForProcess());
}

}  // namespace platform::screen
