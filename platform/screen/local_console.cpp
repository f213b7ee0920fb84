#include "platform/screen/local_console.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/process/line_waits.h"
#include "platform/process/program_exit.h"
#include "platform/screen/console_view.h"

namespace platform::screen {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
// A long wait is cut into pieces so that a key wait never overflows poll's int.
constexpr std::chrono::milliseconds kLongestPoll{60'000};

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

int PollMilliseconds(SteadyClock::duration wait) {
    if (wait <= SteadyClock::duration::zero()) {
        return 0;
    }
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait);
    return static_cast<int>(std::min(milliseconds, kLongestPoll).count());
}

}  // namespace

LocalConsole::LocalConsole(TextScreen& screen, std::unique_ptr<ConsoleTty> tty)
    : screen_(screen), tty_(std::move(tty)), bellsRung_(screen.Bells()) {
    if (tty_) {
        decoder_.emplace(tty_->Description().keys, tty_->Utf8Input());
        target_ = TargetFor(*tty_);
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
    tty_->GiveBack();
    tty_.reset();
    if (decoder_) {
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
    AppendFrameUpdate(output_, drawn_ ? &*drawn_ : nullptr, frame, target_);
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
    Pump();
    Settle(SteadyClock::now());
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
    return decoder_->TakeByte();
}

void LocalConsole::FeedKeys(std::string_view keys) {
    for (const char key : keys) {
        fed_.push_back(static_cast<std::uint8_t>(key));
    }
}

InputWake LocalConsole::WaitForInput(std::chrono::milliseconds timeout,
                                     std::span<const process::WakeSource> sources) {
    process::SendHeldOutput();
    Flush();
    if (const auto longest = process::LongestLineSleep()) {
        timeout = std::min(timeout, *longest);
    }
    const auto deadline = SteadyClock::now() + timeout;
    std::vector<pollfd> watched;
    while (true) {
        InputWake wake;
        if (KeyWaiting()) {
            wake.key = true;
            return wake;
        }
        watched.clear();
        for (const process::WakeSource& source : sources) {
            watched.push_back(pollfd{source.Descriptor(), POLLIN, 0});
        }
        if (tty_) {
            watched.push_back(pollfd{tty_->InputDescriptor(), POLLIN, 0});
            if (const process::WakeSource resize = tty_->ResizeWakes(); resize.Exists()) {
                watched.push_back(pollfd{resize.Descriptor(), POLLIN, 0});
            }
        }
        auto now = SteadyClock::now();
        auto wait = deadline - now;
        if (decoder_) {
            if (const auto settle = decoder_->Deadline()) {
                wait = std::min(wait, *settle - now);
            }
        }
        const int result = ::poll(watched.data(), watched.size(), PollMilliseconds(wait));
        if (result < 0 && errno != EINTR) {
            return wake;
        }
        for (std::size_t i = 0; i < sources.size() && result > 0; ++i) {
            if (watched[i].revents != 0) {
                wake.ready.push_back(sources[i]);
            }
        }
        now = SteadyClock::now();
        Pump();
        Settle(now);
        wake.key = HaveKey();
        if (!wake.TimedOut()) {
            return wake;
        }
        Flush();  // a resize redraws at once
        if (now >= deadline) {
            return wake;
        }
    }
}

std::string LocalConsole::ReadLine(std::size_t maxLength) {
    std::string line;
    Flush();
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
            if (!line.empty()) {
                line.pop_back();
                if (screen_.CursorColumn() > 1) {
                    screen_.CursorLeft();
                } else if (screen_.CursorRow() > 1) {
                    screen_.MoveCursor(screen_.WindowWidth(), screen_.CursorRow() - 1);
                }
                screen_.WriteAtCursor(' ', screen_.Attribute());
            }
        } else if (key >= 0x20 && key != 0x7f && line.size() < maxLength) {
            line.push_back(static_cast<char>(key));
            screen_.PutGlyph(key);
        }
        Flush();
    }
    Flush();
    return line;
}

LocalConsole& Console() {
    static LocalConsole console(LocalScreen(), ConsoleTty::Open(ChooseConsoleForProcess()));
    static const bool flushAtEnd = [] {
        process::AtProgramEnd([] { console.Flush(); });
        return true;
    }();
    (void)flushAtEnd;
    return console;
}

}  // namespace platform::screen
