#include "platform/screen/terminfo.h"

#include <term.h>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/process/shared_library.h"

namespace platform::screen {
namespace {

struct NamedKey {
    const char* capability;
    std::uint8_t scanCode;
};

constexpr std::array kEditingKeys = {
    NamedKey{"kcuu1", scan::kUp},      NamedKey{"kcud1", scan::kDown},
    NamedKey{"kcub1", scan::kLeft},    NamedKey{"kcuf1", scan::kRight},
    NamedKey{"khome", scan::kHome},    NamedKey{"kend", scan::kEnd},
    NamedKey{"kich1", scan::kInsert},  NamedKey{"kdch1", scan::kDelete},
    NamedKey{"kpp", scan::kPageUp},    NamedKey{"knp", scan::kPageDown},
    NamedKey{"kcbt", scan::kShiftTab},
};

// The bytes in place (no pointer): the table needs no relocating, so it
// stays on the program's shared read-only pages in every node.
struct FallbackKey {
    char bytes[8];  // NUL-terminated; the longest sequence has 7 bytes
    std::uint8_t scanCode;
};

// What xterm and its kind send. F1-F4 come as SS3 P..S from xterm, as CSI
// 11~..14~ from older emulators and as CSI [A..[E from the Linux console.
constexpr std::array kXtermKeys = std::to_array<FallbackKey>({
    {"\x1bOP", scan::kF1},          {"\x1b[1;2P", scan::kShiftF1},  {"\x1b[1;5P", scan::kCtrlF1},
    {"\x1bO2P", scan::kShiftF1},    {"\x1bO5P", scan::kCtrlF1},     {"\x1b[[A", scan::kF1},
    {"\x1b[11~", scan::kF1},        {"\x1b[11;2~", scan::kShiftF1}, {"\x1b[11;5~", scan::kCtrlF1},
    {"\x1bOQ", scan::kF2},          {"\x1b[1;2Q", scan::kShiftF2},  {"\x1b[1;5Q", scan::kCtrlF2},
    {"\x1bO2Q", scan::kShiftF2},    {"\x1bO5Q", scan::kCtrlF2},     {"\x1b[[B", scan::kF2},
    {"\x1b[12~", scan::kF2},        {"\x1b[12;2~", scan::kShiftF2}, {"\x1b[12;5~", scan::kCtrlF2},
    {"\x1bOR", scan::kF3},          {"\x1b[1;2R", scan::kShiftF3},  {"\x1b[1;5R", scan::kCtrlF3},
    {"\x1bO2R", scan::kShiftF3},    {"\x1bO5R", scan::kCtrlF3},     {"\x1b[[C", scan::kF3},
    {"\x1b[13~", scan::kF3},        {"\x1b[13;2~", scan::kShiftF3}, {"\x1b[13;5~", scan::kCtrlF3},
    {"\x1bOS", scan::kF4},          {"\x1b[1;2S", scan::kShiftF4},  {"\x1b[1;5S", scan::kCtrlF4},
    {"\x1bO2S", scan::kShiftF4},    {"\x1bO5S", scan::kCtrlF4},     {"\x1b[[D", scan::kF4},
    {"\x1b[14~", scan::kF4},        {"\x1b[14;2~", scan::kShiftF4}, {"\x1b[14;5~", scan::kCtrlF4},
    {"\x1b[[E", scan::kF5},         {"\x1b[15~", scan::kF5},        {"\x1b[15;2~", scan::kShiftF5},
    {"\x1b[15;5~", scan::kCtrlF5},  {"\x1b[17~", scan::kF6},        {"\x1b[17;2~", scan::kShiftF6},
    {"\x1b[17;5~", scan::kCtrlF6},  {"\x1b[18~", scan::kF7},        {"\x1b[18;2~", scan::kShiftF7},
    {"\x1b[18;5~", scan::kCtrlF7},  {"\x1b[19~", scan::kF8},        {"\x1b[19;2~", scan::kShiftF8},
    {"\x1b[19;5~", scan::kCtrlF8},  {"\x1b[20~", scan::kF9},        {"\x1b[20;2~", scan::kShiftF9},
    {"\x1b[20;5~", scan::kCtrlF9},  {"\x1b[21~", scan::kF10},       {"\x1b[21;2~", scan::kShiftF10},
    {"\x1b[21;5~", scan::kCtrlF10}, {"\x1b[23~", scan::kF11},       {"\x1b[24~", scan::kF12},
    {"\x1b[A", scan::kUp},          {"\x1bOA", scan::kUp},          {"\x1b[B", scan::kDown},
    {"\x1bOB", scan::kDown},        {"\x1b[C", scan::kRight},       {"\x1bOC", scan::kRight},
    {"\x1b[D", scan::kLeft},        {"\x1bOD", scan::kLeft},        {"\x1b[H", scan::kHome},
    {"\x1bOH", scan::kHome},        {"\x1b[F", scan::kEnd},         {"\x1bOF", scan::kEnd},
    {"\x1b[1~", scan::kHome},       {"\x1b[7~", scan::kHome},       {"\x1b[2~", scan::kInsert},
    {"\x1b[3~", scan::kDelete},     {"\x1b[4~", scan::kEnd},        {"\x1b[8~", scan::kEnd},
    {"\x1b[5~", scan::kPageUp},     {"\x1b[6~", scan::kPageDown},   {"\x1b[Z", scan::kShiftTab},
});

// The functions of the terminfo library the description asks for, typed as
// its header declares them.
class Terminfo {
  public:
    explicit Terminfo(std::string_view name)
        // Kept once loaded: the library holds on to what it read of the
        // database (its directories, the name) for the rest of the process.
        : library_(name, process::SharedLibrary::Release::kKeep) {
        loaded_ = library_.Find(setupterm_, "setupterm") && library_.Find(tigetstr_, "tigetstr") &&
                  library_.Find(tigetnum_, "tigetnum") &&
                  library_.Find(setCurterm_, "set_curterm") &&
                  library_.Find(delCurterm_, "del_curterm");
    }

    [[nodiscard]] bool Loaded() const { return loaded_; }
    [[nodiscard]] const std::string& Failure() const { return library_.Failure(); }

    // Sets the terminal up as the current one; false when the database has no entry.
    bool SetUp(const std::string& terminalName, int fd) const {
        int status = 0;
        return setupterm_(terminalName.c_str(), fd, &status) == 0 && status == 1;
    }
    // Forgets the current terminal.
    void Forget() const { delCurterm_(setCurterm_(nullptr)); }

    // A string capability of the current terminal; nothing when it has none.
    [[nodiscard]] std::optional<std::string> StringCapability(const char* name) const {
        const char* value = tigetstr_(name);
        // tigetstr answers (char*)-1 for a name that is no string capability.
        if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') {
            return std::nullopt;
        }
        return std::string(value);
    }
    [[nodiscard]] int NumberCapability(const char* name) const { return tigetnum_(name); }

  private:
    process::SharedLibrary library_;
    bool loaded_ = false;
    decltype(&::setupterm) setupterm_ = nullptr;
    decltype(&::tigetstr) tigetstr_ = nullptr;
    decltype(&::tigetnum) tigetnum_ = nullptr;
    decltype(&::set_curterm) setCurterm_ = nullptr;
    decltype(&::del_curterm) delCurterm_ = nullptr;
};

std::vector<KeySequence> XtermKeys() {
    std::vector<KeySequence> keys;
    for (const FallbackKey& key : kXtermKeys) {
        keys.push_back(KeySequence{std::string(key.bytes), key.scanCode});
    }
    return keys;
}

std::string FunctionKeyName(int number) {
    return "kf" + std::to_string(number);
}

std::vector<KeySequence> TerminfoKeys(const Terminfo& terminfo) {
    std::vector<KeySequence> keys;
    auto addCapability = [&keys, &terminfo](const std::string& name, std::uint8_t scanCode) {
        if (auto bytes = terminfo.StringCapability(name.c_str())) {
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
    const auto kf13 = terminfo.StringCapability("kf13");
    const bool twelveKeys = !kf13 || kf13->find(';') != std::string::npos;
    const int shiftBase = twelveKeys ? 13 : 11;
    const int ctrlBase = twelveKeys ? 25 : 21;
    if (twelveKeys) {
        addCapability("kf11", scan::kF11);
        addCapability("kf12", scan::kF12);
    }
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

TerminalDescription DescribeTerminal(const std::string& terminalName, int fd, std::string* failure,
                                     std::string_view library) {
    TerminalDescription description = XtermDescription();
    if (terminalName.empty()) {
        return description;
    }
    const Terminfo terminfo(library);
    if (!terminfo.Loaded()) {
        if (failure != nullptr) {
            *failure = terminfo.Failure();
        }
        return description;
    }
    if (!terminfo.SetUp(terminalName, fd)) {
        return description;
    }
    description.known = true;
    description.canPlaceCursor = terminfo.StringCapability("cup").has_value();
    if (const int count = terminfo.NumberCapability("colors"); count > 0) {
        description.colours = count;
    }
    auto take = [&terminfo](std::string& field, const char* name) {
        auto value = terminfo.StringCapability(name);
        field = value.value_or(std::string());
    };
    take(description.enterAlternateScreen, "smcup");
    take(description.exitAlternateScreen, "rmcup");
    take(description.hideCursor, "civis");
    take(description.showCursor, "cnorm");
    take(description.autoMarginsOff, "rmam");
    take(description.autoMarginsOn, "smam");
    std::vector<KeySequence> keys = TerminfoKeys(terminfo);
    AddMissingKeys(keys, description.keys);
    description.keys = std::move(keys);
    terminfo.Forget();
    return description;
}

}  // namespace platform::screen
