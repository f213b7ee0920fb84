#include "wall/caller_text.h"

namespace wall {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

kit::Text ColourCodesOnly(std::string_view text) {
    kit::Text codes;
    for (std::size_t i = 0; i + 4 <= text.size();) {
        const std::string_view code = text.substr(i, 4);
        if (code[0] == '@' && (code[1] == 'X' || code[1] == 'x') && IsHexDigit(code[2]) &&
            IsHexDigit(code[3])) {
            codes += code;
            i += 4;
        } else {
            ++i;
        }
    }
    return codes;
}

}  // namespace wall
