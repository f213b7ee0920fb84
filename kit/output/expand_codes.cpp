#include "kit/output/expand_codes.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/output/byte_runs.h"
#include "kit/output/code_actions.h"
#include "kit/output/colour_sequences.h"
#include "kit/output/door.h"
#include "kit/output/information_macros.h"
#include "kit/output/macro_names.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"

namespace kit::output {

namespace {

constexpr int kAbsent = -1;  // a character beyond the end of the text
constexpr std::chrono::milliseconds kDelayCodeWait{100};
constexpr std::size_t kPauseCodeLength = 7;  // "@PAUSE@"
constexpr std::size_t kMaxWidthDigits = 5;
constexpr std::size_t kMaxFieldWidth = 32767;

// Enough blanks to fill any piece.
constexpr std::string_view kBlanks =
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "               ";
static_assert(kBlanks.size() == Text::capacity);

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSuffixLetter(int c) {
    return c == 'A' || c == 'a' || c == 'B' || c == 'b';
}

bool AnsiCaller(Door& door) {
    return UpperCase(door.session.drop.emulation) == "ANS";
}

session::SessionState* State(Door& door) {
    return door.session.record ? door.session.record->state.get() : nullptr;
}

// A field width: one to five decimal digits, 0 to 32767.
std::optional<std::size_t> FieldWidth(std::string_view digits) {
    if (digits.empty() || digits.size() > kMaxWidthDigits) {
        return std::nullopt;
    }
    std::size_t width = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        width = width * 10 + static_cast<std::size_t>(c - '0');
    }
    if (width > kMaxFieldWidth) {
        return std::nullopt;
    }
    return width;
}

// The working state of one expansion; calls nest, so none of it is shared.
class CodeScanner {
  public:
    CodeScanner(Door& door, const Text& text, bool acting, ExpansionPieces& out)
        : door_(door), text_(text), acting_(acting), out_(out) {}

    void Run() {
        while (p_ < text_.size()) {
            const char c = text_[p_];
            if (c == '@') {
                if (ClearScreenFollows()) {
                    ClearScreen();
                } else if (At(p_ + 1) == 'X' || At(p_ + 1) == 'x') {
                    ColourCode();
                } else {
                    MacroOrUnknownCode();
                }
            } else if (c == ':' && IsSuffixLetter(At(p_ + 1))) {
                FieldSuffixOrColon();
            } else if (c == '\x01') {
                PauseCharacter();
            } else {
                OrdinaryRun();
            }
        }
    }

  private:
    Door& door_;
    // The byte at index i, or kAbsent past the end.
    [[nodiscard]] int At(std::size_t i) const {
        return i < text_.size() ? static_cast<int>(text_.ByteAt(i)) : kAbsent;
    }

    [[nodiscard]] bool ClearScreenFollows() const {
        constexpr std::string_view kRest = "CLS@";
        for (std::size_t i = 0; i < kRest.size(); ++i) {
            const int c = At(p_ + 1 + i);
            if (c == kAbsent || Upper(static_cast<char>(c)) != kRest[i]) {
                return false;
            }
        }
        return true;
    }

    void PauseCharacter() {
        afterMacro_ = false;
        if (acting_) {
            PauseForKeyAction(door_);
        }
        ++p_;
    }

    // The characters up to the next one that may start a code or act, placed
    // together as each of them would be alone.
    void OrdinaryRun() {
        const std::string_view rest = text_.view().substr(p_);
        // The first is ordinary: the scan looked at it.
        const std::size_t n = 1 + OrdinaryLength(
                                      rest.substr(1), [](char c) { return !MayStartCode(c); },
                                      [](std::uint64_t word) {
                                          return AnyByteIs(word, '@') || AnyByteIs(word, ':') ||
                                                 AnyByteBelow(word, 2);
                                      });
        out_.PlaceEach(rest.substr(0, n));
        afterMacro_ = false;
        lastLength_ = 0;
        p_ += n;
    }

    static bool MayStartCode(char c) { return c == '@' || c == ':' || c == '\x01'; }

    // Terminals of the DOS era home the cursor on ESC [2J; today's (xterm, a
    // telnet client in a Linux terminal) clear without moving it, so the home
    // is sent with it.
    void ClearScreen() {
        out_.Place(AnsiCaller(door_) ? std::string_view("\x1B[2J\x1B[H") : std::string_view("\x0C"),
                   ExpansionPieces::kTextLimit);
        if (session::SessionState* state = State(door_)) {
            state->linesSincePause = 1;
        }
        p_ += 5;
    }

    void ColourCode() {
        if (AnsiCaller(door_)) {
            out_.Place(ColourSequence(At(p_ + 2), At(p_ + 3)).view(),
                       ExpansionPieces::kColourLimit);
        }
        p_ += 4;  // whatever the two characters are
    }

    void MacroOrUnknownCode() {
        afterMacro_ = true;
        const std::optional<NameMatch> match = MatchCodeName(text_.view(), p_ + 1, acting_);
        if (!match) {
            out_.Place('@');  // the rest of the would-be code is scanned as text
            ++p_;
            return;
        }
        const std::size_t codeStart = p_;
        p_ += 1 + match->length;

        Text value;
        std::optional<std::uint8_t> recorded;  // nothing: lastLength stays
        switch (match->code) {
            case CodeName::left:
                value = "\x1B[1D";
                recorded = 4;
                break;
            case CodeName::right:
                value = "\x1B[1C";
                recorded = 4;
                break;
            case CodeName::up:
                value = "\x1B[1A";
                recorded = 4;
                break;
            case CodeName::down:
                value = "\x1B[1B";
                recorded = 4;
                break;
            case CodeName::enter:
                value = "\r\n";
                recorded = 5;
                break;
            case CodeName::delay:
                if (acting_) {
                    DelayAction(door_, kDelayCodeWait);
                }
                recorded = 5;
                break;
            case CodeName::pause:
                if (acting_) {
                    PauseForKeyAction(door_);
                } else {
                    // The transcript shows where the pause was.
                    value = text_.view().substr(codeStart, kPauseCodeLength);
                }
                recorded = 5;
                break;
            case CodeName::pauseOn:
            case CodeName::pauseOff:
                if (session::SessionState* state = State(door_)) {
                    state->pageMode = match->code == CodeName::pauseOn ? 1 : 0;
                    state->linesSincePause = 0;
                }
                break;
            case CodeName::hangup:
                if (door_.session.config.baudRate != 0) {
                    PortHangupAction(door_);
                }
                recorded = 0;
                break;
            case CodeName::gotoXY:
                GotoXY();
                recorded = 0;
                break;
            case CodeName::mci:
                if (const int digit = At(p_); digit != kAbsent) {
                    ++p_;
                    if (std::optional<Text> entry = MciEntry(door_, static_cast<char>(digit))) {
                        value = *entry;
                        recorded = static_cast<std::uint8_t>(value.size());
                    }
                }
                break;
            default:
                value = InformationMacroValue(door_, match->code);
                recorded = static_cast<std::uint8_t>(value.size());
                break;
        }
        if (At(p_) == '@') {
            ++p_;  // the closing "@"; any other character is left for the scan
        }
        out_.Place(value.view(), ExpansionPieces::kTextLimit);
        lastValue_ = value;
        if (recorded) {
            lastLength_ = *recorded;
        }
    }

    // "@GOTOXY:" x "," y: up to two characters before a "," for x, one
    // character skipped, up to two before an "@" for y.
    void GotoXY() {
        const std::size_t xStart = p_;
        while (p_ < text_.size() && p_ - xStart < 2 && text_[p_] != ',') {
            ++p_;
        }
        const Text xText(text_.view().substr(xStart, p_ - xStart));
        if (p_ < text_.size()) {
            ++p_;
        }
        const std::size_t yStart = p_;
        while (p_ < text_.size() && p_ - yStart < 2 && text_[p_] != '@') {
            ++p_;
        }
        const Text yText(text_.view().substr(yStart, p_ - yStart));
        if (acting_) {
            const auto x = static_cast<std::uint8_t>(TextToInt(xText));  // x is held in 8 bits
            CursorToAction(door_, static_cast<std::int16_t>(x), TextToInt(yText));
        }
    }

    void FieldSuffixOrColon() {
        const bool applies = afterMacro_;
        afterMacro_ = false;
        if (!applies) {
            out_.Place(':');
            lastValue_ = ":";
            lastLength_ = 0;
            ++p_;  // the letter follows as an ordinary character
            return;
        }
        const char letter = text_[p_ + 1];
        const std::size_t digitsStart = p_ + 2;
        std::size_t digitsEnd = digitsStart;
        while (digitsEnd < text_.size() && digitsEnd - digitsStart < kMaxWidthDigits &&
               text_[digitsEnd] != '@') {
            ++digitsEnd;
        }
        const std::optional<std::size_t> width =
            At(digitsEnd) == '@'
                ? FieldWidth(text_.view().substr(digitsStart, digitsEnd - digitsStart))
                : std::nullopt;
        if (!width) {
            // Malformed: the colon and the letter are text, the scan goes on after them.
            out_.Place(':');
            out_.Place(letter);
            lastLength_ = 0;
            p_ += 2;
            return;
        }
        if (Upper(letter) == 'A') {
            LeftAlign(*width);
        } else {
            RightAlign(*width);
        }
        lastLength_ = 0;
        p_ = digitsEnd + 1;
    }

    [[nodiscard]] std::size_t FillFor(std::size_t width) const {
        return width > lastLength_ ? width - lastLength_ : 0;
    }

    // The value already placed is cut to width, then filled up with blanks.
    void LeftAlign(std::size_t width) {
        if (LastValue().size() > width) {
            out_.RemoveLast(LastValue().size() - width);
        }
        const std::size_t blanks = FillFor(width);
        out_.Place(kBlanks, blanks, ExpansionPieces::kTextLimit);
        lastValue_ = kBlanks.substr(0, std::min(blanks, kBlanks.size()));
    }

    // The value already placed is taken back and placed again behind blanks.
    void RightAlign(std::size_t width) {
        out_.RemoveLast(lastLength_);
        const std::size_t blanks = FillFor(width);
        const Text fitted = FitText(LastValue(), static_cast<std::uint16_t>(width), false);
        Text head(kBlanks.substr(0, std::min(blanks, kBlanks.size())));
        head.Append(fitted);
        out_.Place(head.view(), blanks + fitted.size(), ExpansionPieces::kTextLimit);
        lastValue_ = head;
    }

    const Text text_;  // a copy: an action's nested print may change the caller's text
    const bool acting_;
    std::size_t p_ = 0;  // index of the next character to scan
    ExpansionPieces& out_;
    // The value placed last; made only once a code places one, so a text
    // without codes costs no blank Text.
    [[nodiscard]] const Text& LastValue() const {
        static const Text kNothing;
        return lastValue_ ? *lastValue_ : kNothing;
    }
    std::optional<Text> lastValue_;
    std::uint8_t lastLength_ = 1;
    bool afterMacro_ = false;
};

}  // namespace

void ExpandCodes(Door& door, const Text& text, bool acting, ExpansionPieces& out) {
    CodeScanner(door, text, acting, out).Run();
}

ExpandedPieces ExpandCodes(Door& door, const Text& text, bool acting) {
    ExpansionPieces out;
    ExpandCodes(door, text, acting, out);
    return out.pieces();
}

void ExpandCodes(Door& door, const Text& text, Text& piece1, Text& piece2, Text& piece3,
                 bool acting) {
    const ExpandedPieces pieces = ExpandCodes(door, text, acting);
    piece1 = pieces[0];
    piece2 = pieces[1];
    piece3 = pieces[2];
}

}  // namespace kit::output
