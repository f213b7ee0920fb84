/*
 * Builds a TerminalDescription in two layers. XtermDescription supplies fixed sequences and a
 * broad key list; DescribeTerminal starts from it, then lets the terminfo entry replace the screen
 * sequences and the colour count, and puts terminfo's keys ahead of the xterm ones. Capability
 * lookups read whichever terminal setupterm made current, so StringCapability and TerminfoKeys
 * belong between setupterm and del_curterm. What they find is copied into strings, so the result
 * outlives that terminal.
 */
#include "platform/terminfo.h"

#include <term.h>

#include <algorithm>
#include <array>
#include <optional>

namespace platform {
namespace {

struct NamedKey {
    const char* capability;
    std::uint8_t scanCode;
};

// Terminfo's names for the editing keys. TerminfoKeys skips a name the terminal has no sequence
// for, so an entry here need not exist everywhere.
constexpr std::array kEditingKeys = {
    NamedKey{"kcuu1", scan::kUp},      NamedKey{"kcud1", scan::kDown},
    NamedKey{"kcub1", scan::kLeft},    NamedKey{"kcuf1", scan::kRight},
    NamedKey{"khome", scan::kHome},    NamedKey{"kend", scan::kEnd},
    NamedKey{"kich1", scan::kInsert},  NamedKey{"kdch1", scan::kDelete},
    NamedKey{"kpp", scan::kPageUp},    NamedKey{"knp", scan::kPageDown},
    NamedKey{"kcbt", scan::kShiftTab},
};

std::string Escaped(std::string_view tail) {
    return "\x1b" + std::string(tail);
}

void AddKey(std::vector<KeySequence>& keys, std::string bytes, std::uint8_t scanCode) {
    keys.push_back(KeySequence{std::move(bytes), scanCode});
}

// Gives one key several spellings, because emulators disagree: F1 (scan code 59) is listed as ESC
// O P, ESC [ [ A and ESC [ 11 ~. No terminal needs to be set up for this list.
std::vector<KeySequence> XtermKeys() {
    std::vector<KeySequence> keys;
    // F1-F4 come as SS3 P..S from xterm, as CSI 11~..14~ from older emulators
    // and as CSI [A..[E from the Linux console.
    constexpr std::array<char, 4> kSs3Finals = {'P', 'Q', 'R', 'S'};
    // Index n is the key F(n+1), and the numbers skip 16 between F5 and F6. For n = 5 the number
    // is 17: ESC [17~ gives 59 + 5 = 64, ESC [17;2~ gives Shift-F6 at 84 + 5 = 89 and ESC [17;5~
    // gives Ctrl-F6 at 94 + 5 = 99.
    constexpr std::array<int, 10> kTildeNumbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int n = 0; n < 10; ++n) {
        const auto index = static_cast<std::size_t>(n);
        const auto offset = static_cast<std::uint8_t>(n);
        const std::string number = std::to_string(kTildeNumbers[index]);
        // Only F1 to F4 have forms ending in a letter P to S. A 2 before that letter means Shift
        // and a 5 means Ctrl, the same modifiers as in the tilde forms below.
        if (n < 4) {
            AddKey(keys, Escaped(std::string("O") + kSs3Finals[index]), scan::kF1 + offset);
            AddKey(keys, Escaped(std::string("[1;2") + kSs3Finals[index]),
                   static_cast<std::uint8_t>(scan::kShiftF1 + offset));
            AddKey(keys, Escaped(std::string("[1;5") + kSs3Finals[index]),
                   static_cast<std::uint8_t>(scan::kCtrlF1 + offset));
            AddKey(keys, Escaped(std::string("O2") + kSs3Finals[index]),
                   static_cast<std::uint8_t>(scan::kShiftF1 + offset));
            AddKey(keys, Escaped(std::string("O5") + kSs3Finals[index]),
                   static_cast<std::uint8_t>(scan::kCtrlF1 + offset));
        }
        if (n < 5) {
            AddKey(keys, Escaped(std::string("[[") + static_cast<char>('A' + n)),
                   scan::kF1 + offset);
        }
        AddKey(keys, Escaped("[" + number + "~"), static_cast<std::uint8_t>(scan::kF1 + offset));
        AddKey(keys, Escaped("[" + number + ";2~"),
               static_cast<std::uint8_t>(scan::kShiftF1 + offset));
        AddKey(keys, Escaped("[" + number + ";5~"),
               static_cast<std::uint8_t>(scan::kCtrlF1 + offset));
    }
    AddKey(keys, Escaped("[23~"), scan::kF11);
    AddKey(keys, Escaped("[24~"), scan::kF12);

    constexpr std::array<std::pair<char, std::uint8_t>, 6> kCursorFinals = {{
        {'A', scan::kUp},
        {'B', scan::kDown},
        {'C', scan::kRight},
        {'D', scan::kLeft},
        {'H', scan::kHome},
        {'F', scan::kEnd},
    }};
    // Both prefixes are listed because a terminal changes from ESC [ to ESC O for these keys when
    // its application cursor mode is on.
    for (const auto& [final, code] : kCursorFinals) {
        AddKey(keys, Escaped(std::string("[") + final), code);
        AddKey(keys, Escaped(std::string("O") + final), code);
    }
    AddKey(keys, Escaped("[1~"), scan::kHome);
    AddKey(keys, Escaped("[7~"), scan::kHome);
    AddKey(keys, Escaped("[2~"), scan::kInsert);
    AddKey(keys, Escaped("[3~"), scan::kDelete);
    AddKey(keys, Escaped("[4~"), scan::kEnd);
    AddKey(keys, Escaped("[8~"), scan::kEnd);
    AddKey(keys, Escaped("[5~"), scan::kPageUp);
    AddKey(keys, Escaped("[6~"), scan::kPageDown);
    AddKey(keys, Escaped("[Z"), scan::kShiftTab);
    return keys;
}

// A string capability of the terminal set up last; nothing when it has none.
std::optional<std::string> StringCapability(const char* name) {
    // The pointer refers to data of the current terminal, so the value is returned as a copy that
    // stays valid after del_curterm.
    const char* value = tigetstr(name);
    // tigetstr answers (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string FunctionKeyName(int number) {
    return "kf" + std::to_string(number);
}

std::vector<KeySequence> TerminfoKeys() {
    std::vector<KeySequence> keys;
    auto addCapability = [&keys](const std::string& name, std::uint8_t scanCode) {
        if (auto bytes = StringCapability(name.c_str())) {
            // Only escape sequences are decoded as keys; a plain byte stays a character.
            if (bytes->size() > 1 && (*bytes)[0] == '\x1b') {
                keys.push_back(KeySequence{*bytes, scanCode});
            }
        }
    };
    for (int n = 0; n < 10; ++n) {
        addCapability(FunctionKeyName(n + 1), static_cast<std::uint8_t>(scan::kF1 + n));
    }
    // Terminals with twelve function keys (xterm and its kind) number Shift-F1
    // as kf13 and Ctrl-F1 as kf25; those with ten number them kf11 and kf21.
    const auto kf13 = StringCapability("kf13");
    // A semicolon is taken as the mark of a modified key: ESC [1;2P under kf13 is Shift-F1, so
    // Shift starts at 13 and Ctrl at 25. A plain ESC [25~ there means the ten-key numbering, 11
    // and 21. Without kf13 the twelve-key numbering is assumed.
    const bool twelveKeys = !kf13 || kf13->find(';') != std::string::npos;
    const int shiftBase = twelveKeys ? 13 : 11;
    const int ctrlBase = twelveKeys ? 25 : 21;
    // Under the ten-key numbering kf11 and kf12 are Shift-F1 and Shift-F2, so reading them as F11
    // and F12 would list the same bytes under two scan codes.
    if (twelveKeys) {
        addCapability("kf11", scan::kF11);
        addCapability("kf12", scan::kF12);
    }
    // The ranges do not overlap: twelve-key terminals use kf13 to kf22 and kf25 to kf34, ten-key
    // ones kf11 to kf20 and kf21 to kf30.
    for (int n = 0; n < 10; ++n) {
        addCapability(FunctionKeyName(shiftBase + n),
                      static_cast<std::uint8_t>(scan::kShiftF1 + n));
        addCapability(FunctionKeyName(ctrlBase + n), static_cast<std::uint8_t>(scan::kCtrlF1 + n));
    }
    for (const NamedKey& key : kEditingKeys) {
        addCapability(key.capability, key.scanCode);
    }
    return keys;
}

}  // namespace

// Only the bytes are compared, not the scan code. If keys already has ESC [23~ as Shift-F1, the
// fallback that calls it F11 is dropped, while a new sequence for a key already present is added.
// Since keys grows during the loop, a sequence repeated within fallbacks is added once.
void AddMissingKeys(std::vector<KeySequence>& keys, const std::vector<KeySequence>& fallbacks) {
    for (const KeySequence& fallback : fallbacks) {
        const bool taken = std::any_of(keys.begin(), keys.end(), [&](const KeySequence& key) {
            return key.bytes == fallback.bytes;
        });
        if (!taken) {
            keys.push_back(fallback);
        }
    }
}

TerminalDescription XtermDescription() {
    TerminalDescription description;
    description.colours = 8;
    description.enterAlternateScreen = "\x1b[?1049h";
    description.exitAlternateScreen = "\x1b[?1049l";
    description.hideCursor = "\x1b[?25l";
    description.showCursor = "\x1b[?25h";
    description.autoMarginsOff = "\x1b[?7l";
    description.autoMarginsOn = "\x1b[?7h";
    description.keys = XtermKeys();
    return description;
}

// An empty name or a failed lookup returns the xterm-like description unchanged, with known still
// false, so the caller gets something usable either way.
TerminalDescription DescribeTerminal(const std::string& terminalName, int fd) {
    TerminalDescription description = XtermDescription();
    if (terminalName.empty()) {
        return description;
    }
    int status = 0;
    // Passing a status pointer matters: without one, setupterm prints a message and exits the
    // program on failure. A status of 1 means the entry was found.
    if (setupterm(terminalName.c_str(), fd, &status) != 0 || status != 1) {
        return description;
    }
    description.known = true;
    description.canPlaceCursor = StringCapability("cup").has_value();
    // tigetnum answers a negative number when the entry has no such value, which leaves the
    // default of 8 colours in place.
    if (const int count = tigetnum("colors"); count > 0) {
        description.colours = count;
    }
    // Clears the field when the capability is absent, so a known terminal is not sent an xterm
    // sequence its entry does not list. Keys differ: there the xterm ones remain as fallbacks.
    auto take = [](std::string& field, const char* name) {
        auto value = StringCapability(name);
        field = value.value_or(std::string());
    };
    take(description.enterAlternateScreen, "smcup");
    take(description.exitAlternateScreen, "rmcup");
    take(description.hideCursor, "civis");
    take(description.showCursor, "cnorm");
    take(description.autoMarginsOff, "rmam");
    take(description.autoMarginsOn, "smam");
    std::vector<KeySequence> keys = TerminfoKeys();
    // Terminfo's keys are passed as the list to be extended, so its meaning wins wherever both
    // lists hold the same bytes.
    AddMissingKeys(keys, description.keys);
    description.keys = std::move(keys);
    // Releases the terminal setupterm allocated; no capability may be looked up after this until
    // another setupterm.
    del_curterm(cur_term);
    return description;
}

}  // namespace platform
