#include "kit/session/english_strings.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/session/session.h"
#include "kit/session/string_table.h"

namespace kit::session {

namespace {

struct Entry {
    std::int16_t number;
    std::string_view text;
};

constexpr std::array kEntries = {
    Entry{10, "@X0E sysop"},   // the first word: the sysop's colour in chat
    Entry{11, "@X0B caller"},  // the caller's colour in chat
    Entry{71, "@X0FPress any key to continue...@X07"},
    Entry{72, "@X0FMore @X02(@X0EY@X02/@X0En@X02/@X0Ens@X02)@X0F?@X07"},
    Entry{73, "@X0EThe sysop is looking at a file, one moment please...@X07"},
    Entry{74, "@X0EThe sysop is back with you.@X07"},
    Entry{200, "@X0CLess than three minutes of your time are left!@X07"},
};

}  // namespace

void LoadEnglishStrings(Session& session) {
    for (const Entry& entry : kEntries) {
        StoreString(session, entry.number, Text(entry.text));
    }
}

}  // namespace kit::session
