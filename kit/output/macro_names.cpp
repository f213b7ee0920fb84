#include "kit/output/macro_names.h"

namespace kit::output {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SpellsAt(std::string_view text, std::size_t from, std::string_view name) {
    if (from > text.size() || text.size() - from < name.size()) {
        return false;  // a name cut short by the end of the text is no name
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (Upper(text[from + i]) != name[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<NameMatch> MatchCodeName(std::string_view text, std::size_t from, bool acting) {
    for (const CodeNameEntry& entry : kCodeNames) {
        if (entry.code == CodeName::hangup && !acting) {
            continue;
        }
        if (SpellsAt(text, from, entry.spelling())) {
            return NameMatch{entry.code, entry.spelling().size()};
        }
    }
    return std::nullopt;
}

}  // namespace kit::output
