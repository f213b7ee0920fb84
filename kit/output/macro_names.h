#pragma once

// The names that may follow an "@" in a printed text: information macros
// and control codes, in the order in which they are tried.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kit::output {

enum class CodeName : std::uint8_t {
    baudStr,
    boardName,
    bytesAvail,
    calls,
    computer,
    confNum,
    confName,
    cpsDown,
    cpsUp,
    left,
    right,
    realName,
    location,
    phone,
    who1,
    lastDir,
    sysop,
    hangup,
    located,
    userName,
    sentBy,
    name,
    onlineBaud,
    node,
    netName,
    enter,
    timeLeft,
    time,
    date,
    delay,
    protocol,
    pauseOff,
    pauseOn,
    pause,
    dlBytes,
    ratioType,
    ratio,
    msgLeft,
    msgRead,
    lastDateOn,
    security,
    upBytes,
    dlFiles,
    upFiles,
    up,
    down,
    gotoXY,
    mci,
};

// The letters in place (no pointer): the table needs no relocating, so it
// stays on the program's shared read-only pages in every node.
struct CodeNameEntry {
    char letters[12];  // upper case, as written after the "@"; NUL-terminated
    CodeName code;
    [[nodiscard]] constexpr std::string_view spelling() const { return letters; }
};

// Where one name begins another ("TIME" and "TIMELEFT", "PAUSE" and
// "PAUSEON") the longer comes first, so the first match is the right one.
inline constexpr std::array<CodeNameEntry, 48> kCodeNames{{
    {"BAUDSTR", CodeName::baudStr},
    {"BOARDNAME", CodeName::boardName},
    {"BYTESAVAIL", CodeName::bytesAvail},
    {"CALLS", CodeName::calls},
    {"COMPUTER", CodeName::computer},
    {"CONFNUM", CodeName::confNum},
    {"CONFNAME", CodeName::confName},
    {"CPSDOWN", CodeName::cpsDown},
    {"CPSUP", CodeName::cpsUp},
    {"LEFT", CodeName::left},
    {"RIGHT", CodeName::right},
    {"REALNAME", CodeName::realName},
    {"LOCATION", CodeName::location},
    {"PHONE", CodeName::phone},
    {"WHO1", CodeName::who1},
    {"LASTDIR", CodeName::lastDir},
    {"SYSOP", CodeName::sysop},
    {"HANGUP", CodeName::hangup},
    {"LOCATED", CodeName::located},
    {"USERNAME", CodeName::userName},
    {"SENTBY", CodeName::sentBy},
    {"NAME", CodeName::name},
    {"ONLINEBAUD", CodeName::onlineBaud},
    {"NODE", CodeName::node},
    {"NETNAME", CodeName::netName},
    {"ENTER", CodeName::enter},
    {"TIMELEFT", CodeName::timeLeft},
    {"TIME", CodeName::time},
    {"DATE", CodeName::date},
    {"DELAY", CodeName::delay},
    {"PROTOCOL", CodeName::protocol},
    {"PAUSEOFF", CodeName::pauseOff},
    {"PAUSEON", CodeName::pauseOn},
    {"PAUSE", CodeName::pause},
    {"DLBYTES", CodeName::dlBytes},
    {"RATIOTYPE", CodeName::ratioType},
    {"RATIO", CodeName::ratio},
    {"MSGLEFT", CodeName::msgLeft},
    {"MSGREAD", CodeName::msgRead},
    {"LASTDATEON", CodeName::lastDateOn},
    {"SECURITY", CodeName::security},
    {"UPBYTES", CodeName::upBytes},
    {"DLFILES", CodeName::dlFiles},
    {"UPFILES", CodeName::upFiles},
    {"UP", CodeName::up},
    {"DOWN", CodeName::down},
    {"GOTOXY:", CodeName::gotoXY},
    {"MCI", CodeName::mci},
}};

struct NameMatch {
    CodeName code;
    std::size_t length;  // characters of the name in the text
};

// The first name of the table that text spells from index from on, letters
// compared without regard to case; nothing after the name is looked at.
// "HANGUP" is a name only when acting: in the quiet pass it stays text.
std::optional<NameMatch> MatchCodeName(std::string_view text, std::size_t from, bool acting);

}  // namespace kit::output
