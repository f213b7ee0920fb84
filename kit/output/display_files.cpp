#include "kit/output/display_files.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/output/byte_runs.h"
#include "kit/output/door.h"
#include "kit/output/port_line_run.h"
#include "kit/output/print_routines.h"
#include "kit/session/file_exists.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/byte_file.h"

namespace kit::output {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::size_t kPieceLimit = 255;
// The bytes that end a run of a display line's ordinary bytes.
constexpr bool EndsRun(std::uint8_t byte) {
    return byte == kCr || byte == kLf || byte == kEsc || byte == kCtrlZ;
}
constexpr std::string_view kGeneralSuffix = "ALL";
constexpr std::array<std::string_view, 3> kVariants{".PCB", ".ANS", ".ASC"};

enum class Preference { accessGroup, general };

session::SessionState* State(Door& door) {
    return door.session.record ? door.session.record->state.get() : nullptr;
}

Text WithSuffix(const Text& name, std::string_view suffix) {
    Text result(name);
    result.Append(suffix);
    return result;
}

bool AnyVariantExists(const Text& name) {
    for (const std::string_view variant : kVariants) {
        if (session::FileExists(WithSuffix(name, variant))) {
            return true;
        }
    }
    return false;
}

// A name ending in "ALL" stands for a general file and one for the caller's
// access group; preferred is taken when any variant of it exists.
Text ChooseForm(Door& door, const Text& name, Preference preferred) {
    const std::string_view text = name.view();
    if (text.size() < kGeneralSuffix.size() ||
        UpperCase(Text(text.substr(text.size() - kGeneralSuffix.size()))) != kGeneralSuffix) {
        return name;
    }
    Text group(text.substr(0, text.size() - kGeneralSuffix.size()));
    group.Append(door.session.drop.confAccess);
    const Text& first = preferred == Preference::accessGroup ? group : name;
    const Text& second = preferred == Preference::accessGroup ? name : group;
    return AnyVariantExists(first) ? first : second;
}

bool HasExtension(const Text& name) {
    const std::string_view text = name.view();
    const std::size_t separator = text.find_last_of("\\/");
    const std::string_view last =
        separator == std::string_view::npos ? text : text.substr(separator + 1);
    return last.find('.') != std::string_view::npos;
}

Text ChooseExtension(Door& door, const Text& name) {
    if (HasExtension(name)) {
        return name;
    }
    const Text colourCodes = WithSuffix(name, ".PCB");
    if (session::FileExists(colourCodes)) {
        return colourCodes;
    }
    const bool ansiCaller = UpperCase(door.session.drop.emulation) == "ANS";
    return WithSuffix(name, ansiCaller ? ".ANS" : ".ASC");
}

std::optional<platform::dos::ByteFileReader> OpenChosen(Door& door, const Text& name,
                                                        Preference preferred) {
    platform::dos::DosError error = platform::dos::DosError::none;
    return platform::dos::ByteFileReader::Open(
        ChooseExtension(door, ChooseForm(door, name, preferred)).view(), error);
}

// The bytes of a display file up to its end or its first Ctrl-Z.
class DisplayText {
  public:
    explicit DisplayText(platform::dos::ByteFileReader& file) : file_(file) {}

    std::optional<std::uint8_t> Next() {
        const std::optional<std::uint8_t> byte = Peek();
        if (byte) {
            file_.Skip(1);
        }
        return byte;
    }

    std::optional<std::uint8_t> Peek() {
        const std::string_view ahead = Ahead();
        if (ahead.empty()) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(ahead.front());
    }

    // The bytes read ahead, empty once the file ended. A Ctrl-Z among them
    // ends the file where it stands: a reader takes no byte past one.
    std::string_view Ahead() {
        if (ended_) {
            return {};
        }
        const std::string_view ahead = file_.Ahead();
        ended_ = ahead.empty() || static_cast<std::uint8_t>(ahead.front()) == kCtrlZ;
        return ended_ ? std::string_view() : ahead;
    }
    // Takes n of the bytes Ahead showed.
    void Skip(std::size_t n) { file_.Skip(n); }

    bool Follows() { return Peek().has_value(); }

  private:
    platform::dos::ByteFileReader& file_;
    bool ended_ = false;
};

bool DisplayStopped(Door& door) {
    const session::SessionState* state = State(door);
    return state != nullptr && state->displayStop;
}

// Clears a stop the caller asked for at the page-full prompt and tells whether there was one.
bool TakeStopListing(Door& door) {
    session::SessionState* state = State(door);
    if (state == nullptr || !state->stopListing) {
        return false;
    }
    state->stopListing = 0;
    return true;
}

// One line printed in pieces, each escape sequence starting a new piece so it
// reaches the terminal whole. False when the file ended before a CR. The
// piece comes empty and is left empty; the bytes between line ends and
// escapes are taken as runs.
bool PrintDisplayLine(Door& door, DisplayText& file, Text& piece) {
    for (;;) {
        const std::string_view ahead = file.Ahead();
        const std::size_t room = std::min(ahead.size(), kPieceLimit - piece.size());
        // Every byte that ends a run is below 1Ch.
        const std::size_t run = OrdinaryLength(
            ahead.substr(0, room), [](char c) { return !EndsRun(static_cast<std::uint8_t>(c)); },
            [](std::uint64_t word) { return AnyByteBelow(word, kEsc + 1); });
        if (run > 0) {
            piece.Append(ahead.substr(0, run));
            file.Skip(run);
            if (piece.size() >= kPieceLimit) {
                DoorWrite(door, piece);
                piece.Clear();
            }
            continue;
        }
        const std::optional<std::uint8_t> byte = file.Next();
        if (!byte || *byte == kCr) {
            DoorWrite(door, piece);
            piece.Clear();
            return byte.has_value();
        }
        if (*byte == kLf) {
            continue;
        }
        // An escape: what came before it goes first.
        if (!piece.empty()) {
            DoorWrite(door, piece);
            piece.Clear();
        }
        piece.Append(static_cast<char>(*byte));
    }
}

void ShowDisplayLines(Door& door, platform::dos::ByteFileReader& reader) {
    DisplayText file(reader);
    Text piece;
    const Text lineEnd;
    // Each line's pieces reach the port in one call with its line end.
    PortLineRun run(door);
    while (file.Follows() && !DisplayStopped(door)) {
        run.Begin();
        const bool endedByCr = PrintDisplayLine(door, file, piece);
        // A line end goes out unless the file ends right after the line.
        if (endedByCr && file.Follows()) {
            DoorWriteLn(door, lineEnd);
        }
        run.End();
        if (TakeStopListing(door)) {
            break;
        }
    }
}

// The next line's first 255 characters; the rest of it, its CR and one LF
// after the CR are taken off the file. The line is taken as runs up to its
// CR (or a Ctrl-Z, which ends the file).
Text ReadTextLine(DisplayText& file) {
    Text line;
    for (;;) {
        const std::string_view ahead = file.Ahead();
        if (ahead.empty()) {
            return line;
        }
        // CR and Ctrl-Z are both below 1Bh.
        const std::size_t run = OrdinaryLength(
            ahead,
            [](char c) {
                return static_cast<std::uint8_t>(c) != kCr &&
                       static_cast<std::uint8_t>(c) != kCtrlZ;
            },
            [](std::uint64_t word) { return AnyByteBelow(word, kCtrlZ + 1); });
        line.Append(ahead.substr(0, std::min(run, kPieceLimit - line.size())));
        file.Skip(run);
        if (run < ahead.size() && static_cast<std::uint8_t>(ahead[run]) == kCr) {
            file.Skip(1);
            if (file.Peek() == kLf) {
                file.Skip(1);
            }
            return line;
        }
    }
}

void ShowTextLines(Door& door, platform::dos::ByteFileReader& reader) {
    DisplayText file(reader);
    while (file.Follows() && !DisplayStopped(door)) {
        RawWriteLn(door, ReadTextLine(file));
        if (TakeStopListing(door)) {
            break;
        }
    }
}

}  // namespace

bool ShowDisplayFile(Door& door, const Text& name) {
    // A stop asked for at a prompt outside any file is no stop of this one.
    static_cast<void>(TakeStopListing(door));
    std::optional<platform::dos::ByteFileReader> file =
        OpenChosen(door, name, Preference::accessGroup);
    const bool opened = file.has_value();
    if (file) {
        ShowDisplayLines(door, *file);
        file.reset();
    }
    if (session::SessionState* state = State(door)) {
        if (!state->pageMode) {
            state->linesSincePause = 1;
        }
        state->pageMode = 1;
    }
    return opened;
}

bool ShowTextFile(Door& door, const Text& name) {
    static_cast<void>(TakeStopListing(door));
    std::optional<platform::dos::ByteFileReader> file = OpenChosen(door, name, Preference::general);
    const bool opened = file.has_value();
    if (file) {
        ShowTextLines(door, *file);
        file.reset();
    }
    if (session::SessionState* state = State(door)) {
        state->pageMode = 1;
    }
    return opened;
}

}  // namespace kit::output
