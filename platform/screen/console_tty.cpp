#include "platform/screen/console_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/dos/dos_file.h"
#include "platform/dos/environment.h"
#include "platform/process/end_signals.h"
#include "platform/process/program_exit.h"
#include "platform/process/ready_read.h"
#include "platform/process/signal_dispositions.h"
#include "platform/process/terminal_modes.h"

namespace platform::screen {
namespace {

// Signals that end the door (end_signals.h): when nobody else handles one,
// it leaves the terminal working first. SIGALRM's default ends the process too.
constexpr auto kEndingSignals = [] {
    std::array<int, process::kAnsweredEndSignals.size() + process::kAtOnceEndSignals.size() + 1>
        all{};
    std::size_t count = 0;
    for (const int signalNumber : process::kAnsweredEndSignals) {
        all[count++] = signalNumber;
    }
    for (const int signalNumber : process::kAtOnceEndSignals) {
        all[count++] = signalNumber;
    }
    all[count] = SIGALRM;
    return all;
}();
// Faults: the program cannot go on, so the terminal is restored even before
// a handler installed by someone else (a sanitizer's report) runs.
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr std::size_t kRestoreCapacity = process::SavedTerminalModes::kLeavingCapacity;

// What a signal handler needs to give the terminal back: plain data, prepared
// while the console opens, so the handler only writes and sets modes.
struct RestoreState {
    std::atomic<bool> active{false};
    int outputDescriptor = -1;
    // With the bytes that leave the door's screen.
    process::SavedTerminalModes modes;
    // The end signals, the faults and the resize.
    process::HeldSignals<kEndingSignals.size() + kFaultSignals.size() + 1> heldSignals{};
    process::SignalDispositions signals{heldSignals};
    process::WakeSignal resize;
    std::atomic<bool> resized{false};
};

// Made as the first console opens and kept: a headless node has none of its
// 4 kB (the modes, the dispositions, descriptors that start at -1).
std::unique_ptr<RestoreState> g_restore;
std::atomic<bool> g_stdioTaken{false};
std::atomic<bool> g_exitHookRegistered{false};
// Room to run the handler when the fault was a stack overflow.
constexpr std::size_t kSignalStackSize = 64 * 1024;

static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: write() and tcsetattr() only.
void RestoreTerminal(int when) {
    if (!g_restore || !g_restore->active.exchange(false)) {
        return;
    }
    g_restore->modes.GiveBack(when);
}

extern "C" void OnFatalSignal(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    RestoreTerminal(TCSANOW);
    process::GiveBackEveryTerminal();  // the caller's line too
    if (signalNumber <= 0 || signalNumber >= process::SignalDispositions::kSlots) {
        return;
    }
    if (!g_restore->signals.CallPrevious(signalNumber, info, context)) {
        g_restore->signals.GiveBack(signalNumber);
        ::raise(signalNumber);  // delivered with the default once this handler returns
    }
    errno = savedErrno;
}

extern "C" void OnResize(int) {
    g_restore->resized.store(true);
    g_restore->resize.Raise();
}

// Takes a signal over only where nobody else has (a signal ignored or handled
// by another part of the program keeps its disposition); a fault is taken
// over unless ignored, and the handler found there still runs after ours.
void InstallHandler(int signalNumber, bool fault) {
    struct sigaction current {};
    if (!process::CurrentDisposition(signalNumber, current) ||
        process::IsIgnoredDisposition(current) ||
        (!process::IsDefaultDisposition(current) && !fault)) {
        return;
    }
    struct sigaction ours {};
    ours.sa_sigaction = OnFatalSignal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    g_restore->signals.TakeOver(signalNumber, ours);
}

void InstallResizeHandler() {
    struct sigaction current {};
    if (!process::CurrentDisposition(SIGWINCH, current) ||
        !process::IsDefaultDisposition(current)) {
        return;
    }
    struct sigaction ours {};
    ours.sa_handler = OnResize;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    g_restore->signals.TakeOver(SIGWINCH, ours);
}

// Made as the first console opens and kept to the end, as the handlers that
// run on it may: 64 kB among the program's statics would part the few small
// ones every node writes onto pages of their own.
void UseSignalStack() {
    static void* const room = ::mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (room == MAP_FAILED) {
        return;  // the handlers run on the stack they find
    }
    stack_t stack{};
    stack.ss_sp = room;
    stack.ss_size = kSignalStackSize;
    ::sigaltstack(&stack, nullptr);
}

void InstallHandlers() {
    UseSignalStack();
    for (const int signalNumber : kEndingSignals) {
        InstallHandler(signalNumber, false);
    }
    for (const int signalNumber : kFaultSignals) {
        InstallHandler(signalNumber, true);
    }
    InstallResizeHandler();
}

// Puts back the dispositions still ours; one changed since by someone else stays.
void RestoreHandlers() {
    if (!g_restore) {
        return;
    }
    for (int signalNumber = 1; signalNumber < process::SignalDispositions::kSlots; ++signalNumber) {
        if (!g_restore->signals.Holds(signalNumber)) {
            continue;
        }
        struct sigaction current {};
        process::CurrentDisposition(signalNumber, current);
        const bool ours = (current.sa_flags & SA_SIGINFO) != 0
                              ? current.sa_sigaction == OnFatalSignal
                              : current.sa_handler == OnResize;
        if (ours) {
            g_restore->signals.GiveBack(signalNumber);
        } else {
            g_restore->signals.Forget(signalNumber);
        }
    }
}

void RestoreAtExit() {
    RestoreTerminal(TCSAFLUSH);
}

termios RawModes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 0;  // reads never wait: poll() does the waiting
    modes.c_cc[VTIME] = 0;
    return modes;
}

// UTF-8 input unless the locale names another character set.
bool LocaleIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = dos::EnvironmentValue(name);
        if (value.empty()) {
            continue;
        }
        if (value == "C" || value == "POSIX") {
            return true;
        }
        for (char& c : value) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
    }
    return true;
}

void WriteClosingLine(std::string_view line) {
    std::string text(line);
    text += "\r\n";
    const int fd = g_restore ? g_restore->outputDescriptor : -1;
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        dos::WriteAllBytes(STDERR_FILENO, text);
    }
}

}  // namespace

void ConsoleMustNotUseStdio() {
    g_stdioTaken.store(true);
}

bool StdioBelongsToCaller() {
    return g_stdioTaken.load();
}

ConsoleChoice ChooseConsole(std::string_view desireConsole, bool stdioIsTerminal, bool stdioTaken) {
    if (desireConsole == "none") {
        return {};
    }
    if (!desireConsole.empty()) {
        return ConsoleChoice{ConsoleDevice::kPath, std::string(desireConsole)};
    }
    if (stdioIsTerminal && !stdioTaken) {
        return ConsoleChoice{ConsoleDevice::kStdio, {}};
    }
    return {};
}

ConsoleChoice ChooseConsoleForProcess() {
    return ChooseConsole(dos::EnvironmentValue("DESIRE_CONSOLE"),
                         ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1,
                         StdioBelongsToCaller());
}

std::unique_ptr<ConsoleTty> ConsoleTty::Open(const ConsoleChoice& choice) {
    if (choice.device == ConsoleDevice::kNone || (g_restore && g_restore->active.load())) {
        return nullptr;
    }
    std::unique_ptr<ConsoleTty> tty(new ConsoleTty());
    if (choice.device == ConsoleDevice::kStdio) {
        if (StdioBelongsToCaller()) {
            return nullptr;
        }
        tty->input_ = STDIN_FILENO;
        tty->output_ = STDOUT_FILENO;
        tty->usesStdio_ = true;
    } else {
        // O_NONBLOCK so that opening a serial line does not wait for its carrier.
        const int fd = ::open(choice.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        tty->input_ = fd;
        tty->output_ = fd;
        tty->ownsDescriptor_ = true;
    }
    process::SavedTerminalModes found;
    if (!found.Save(tty->input_)) {
        return nullptr;
    }
    const termios original = found.Modes();
    std::string terminalName = dos::EnvironmentValue("TERM");
    std::string noDatabase;
    tty->description_ =
        DescribeTerminal(terminalName.empty() ? "xterm" : terminalName, tty->output_, &noDatabase);
    if (!noDatabase.empty()) {
        // The console still works, as on a terminal the database does not know.
        process::AddClosingLine("No terminal database (" + noDatabase +
                                "): the console's terminal was taken for an xterm.");
    }
    if (!tty->description_.canPlaceCursor) {
        return nullptr;  // a terminal that cannot place the cursor cannot show the screen
    }
    tty->utf8Input_ = LocaleIsUtf8();

    std::string restore = "\x1b[0m";
    restore += tty->description_.showCursor;
    restore += tty->description_.autoMarginsOn;
    if (tty->description_.exitAlternateScreen.empty()) {
        restore += "\x1b[H\x1b[2J";
    } else {
        restore += tty->description_.exitAlternateScreen;
    }
    if (restore.size() > kRestoreCapacity) {
        restore = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
    }

    if (!g_restore) {
        g_restore = std::make_unique<RestoreState>();
    }
    g_restore->resize.Open();
    g_restore->modes.Save(tty->input_);
    g_restore->modes.SetLeavingBytes(tty->output_, restore);
    g_restore->outputDescriptor = tty->output_;
    g_restore->resized.store(false);
    g_restore->active.store(true);

    InstallHandlers();
    if (!g_exitHookRegistered.exchange(true)) {
        std::atexit(RestoreAtExit);
    }
    process::AtProgramEnd([] {
        RestoreTerminal(TCSAFLUSH);
        RestoreHandlers();
    });
    process::SetClosingLineWriter(WriteClosingLine);

    const termios raw = RawModes(original);
    ::tcsetattr(tty->input_, TCSAFLUSH, &raw);
    tty->Write(tty->description_.enterAlternateScreen);
    return tty;
}

ConsoleTty::~ConsoleTty() {
    GiveBack();
    KeepClosingLinesOnThisTerminal();
    if (g_restore) {
        g_restore->outputDescriptor = -1;
        g_restore->resize.Close();
    }
    if (ownsDescriptor_ && input_ >= 0) {
        ::close(input_);
    }
}

// The lines the program leaves as it ends are written after the terminal
// is given back, so they stay on the sysop's ordinary screen; a console on
// the door's own stdio that the caller has taken keeps none.
void ConsoleTty::KeepClosingLinesOnThisTerminal() {
    const bool onCallersStdio =
        StdioBelongsToCaller() && (output_ == STDOUT_FILENO || output_ == STDERR_FILENO);
    const int kept = onCallersStdio ? -1 : ::fcntl(output_, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        process::SetClosingLineWriter(nullptr);
        return;
    }
    auto terminal = std::make_shared<dos::FileHandle>(kept);
    process::SetClosingLineWriter([terminal](std::string_view line) {
        std::string text(line);
        text += "\r\n";
        if (::write(terminal->fd(), text.data(), text.size()) !=
            static_cast<ssize_t>(text.size())) {
            dos::WriteAllBytes(STDERR_FILENO, text);
        }
    });
}

void ConsoleTty::GiveBack() {
    if (g_restore && input_ == g_restore->modes.Descriptor()) {
        RestoreTerminal(TCSAFLUSH);
        RestoreHandlers();
    }
}

process::WakeSource ConsoleTty::ResizeWakes() const {
    return g_restore->resize.Source();
}

bool ConsoleTty::TakeResize() {
    g_restore->resize.Take();
    return g_restore->resized.exchange(false);
}

TerminalSize ConsoleTty::Size() const {
    for (const int fd : {output_, input_}) {
        winsize size{};
        if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            return TerminalSize{size.ws_row, size.ws_col};
        }
    }
    return TerminalSize{};
}

bool ConsoleTty::Write(std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && !gone_) {
        const ssize_t written = ::write(output_, data, left);
        if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{output_, POLLOUT, 0};
            if (::poll(&ready, 1, 1000) <= 0) {
                return false;  // a terminal that takes nothing for a second loses this picture
            }
        } else {
            gone_ = true;
        }
    }
    return left == 0;
}

std::size_t ConsoleTty::ReadAvailable(std::span<std::uint8_t> buffer) {
    if (gone_ || buffer.empty()) {
        return 0;
    }
    const std::optional<std::size_t> count = process::ReadIfReady(input_, buffer);
    if (!count) {
        gone_ = true;
        return 0;
    }
    return *count;
}

}  // namespace platform::screen
