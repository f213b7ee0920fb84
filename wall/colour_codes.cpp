#include "wall/colour_codes.h"

#include <array>

#include "kit/text/text_functions.h"

namespace wall {

namespace {

constexpr std::array<std::string_view, 16> kNames = {
    "",         "blue",         "green",       "cyan",      "red",        "magenta",
    "yellow",   "white",        "gray",        "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "lightyellow", "lightwhite"};

constexpr std::string_view kColourPrefix = "@X0F@X0";
// The character of a colour code text that holds the text colour.
constexpr std::size_t kColourDigit = 7;

bool IsColourNumber(int n) {
    return n >= 1 && n <= 15;
}

// The decimal value of the 8th character, that character turned to upper
// case, and "A" to "F" read as 10 to 15.
int NumberOfField(ColourSetting& field) {
    const char c = field[kColourDigit];
    int number = (c >= '1' && c <= '9') ? c - '0' : 0;
    if (c >= 'a' && c <= 'z') {
        kit::Text text(field);
        text = text.view().substr(0, kColourDigit);
        text += static_cast<char>(c - 'a' + 'A');
        text += field.view().substr(kColourDigit + 1);
        field = text;
    }
    const char upper = field[kColourDigit];
    if (upper >= 'A' && upper <= 'F') {
        number = upper - 'A' + 10;
    }
    return number;
}

}  // namespace

std::string_view ColourName(int number) {
    return IsColourNumber(number) ? kNames[static_cast<std::size_t>(number)] : std::string_view();
}

ColourSetting ColourCodeText(int number) {
    if (!IsColourNumber(number)) {
        return {};
    }
    kit::Text text(kColourPrefix);
    text += "0123456789ABCDEF"[number];
    return ColourSetting(text);
}

int KeyColourNumber(char key) {
    if (key >= '1' && key <= '9') {
        return key - '0';
    }
    if (key >= 'A' && key <= 'F') {
        return key - 'A' + 10;
    }
    return 0;
}

ColourSetting MakeColourCodes(int number) {
    ColourSetting field(kit::Text(kColourPrefix) +
                        kit::text::IntToText(static_cast<std::int16_t>(number), 0));
    if (number >= 10 && number <= 15) {
        field = ColourCodeText(number);
    }
    return field;
}

ColourChoice ApplyColourRule(const kit::Text& answer, const ColourSetting& defaultColour) {
    ColourChoice choice;
    bool named = false;
    if (answer.empty()) {
        choice.code = defaultColour;
        choice.emptyAnswer = true;
        if (const int n = KeyColourNumber(choice.code[kColourDigit]); n != 0) {
            choice.nameLine = n;
        }
        named = true;
    } else {
        choice.code = ColourSetting(kit::Text(kColourPrefix) + answer[0]);
    }
    const int number = NumberOfField(choice.code);
    if (!IsColourNumber(number)) {
        // The default as the sysop set it, as a contribution without chosen colours stores it.
        choice.code = defaultColour;
        if (const int n = KeyColourNumber(choice.code[kColourDigit]); n != 0) {
            choice.nameLine = n;
        }
        return choice;
    }
    if (!named) {
        choice.nameLine = number;
    }
    return choice;
}

}  // namespace wall
