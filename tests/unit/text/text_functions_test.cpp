/*
 * Checks the functions that reshape a text: dropping a trailing backslash, changing to capitals,
 * fitting to a width, picking a word and removing colour codes. Each takes a text and returns a
 * new one, so the tests compare the result with a literal. Most are driven by tables whose rows
 * share one case type, and the edges are the empty text, the full text of 255 characters and codes
 * cut off at the end.
 */
#include "kit/text/text_functions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace kit::text;

namespace {

// A text, an argument and the text expected back.
struct TextCase {
    std::string text;
    // The word number for WordAt; the suites whose function takes only a text leave it at 0.
    int argument;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.text << "\", " << c.argument << " -> \"" << c.expected << '"';
}

// ---- StripBackslash

class StripBackslashCases : public testing::TestWithParam<TextCase> {};

// Just one backslash goes, so a doubled one leaves one behind, and a lone backslash becomes an
// empty text. A forward slash is kept.
TEST_P(StripBackslashCases, DropsOneTrailingBackslash) {
    EXPECT_EQ(StripBackslash(Text(GetParam().text)).str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StripBackslashCases,
                         testing::Values(TextCase{"", 0, ""}, TextCase{"\\", 0, ""},
                                         TextCase{"C:\\BBS\\\\", 0, "C:\\BBS\\"},
                                         TextCase{"C:\\BBS\\", 0, "C:\\BBS"},
                                         TextCase{"C:\\BBS", 0, "C:\\BBS"},
                                         TextCase{"\\x", 0, "\\x"}, TextCase{"/", 0, "/"}));

// ---- UpperCase

TEST(UpperCase, TurnsOnlyLettersAToZ) {
    // '`' and '{' sit right beside the small letters; 0x84 and 0xE4 are accented in code page 437.
    const Text text("abc xyz ABC 09 `{@[ \x84\xE4\x81");
    EXPECT_EQ(UpperCase(text).str(), "ABC XYZ ABC 09 `{@[ \x84\xE4\x81");
    EXPECT_EQ(UpperCase(Text()).str(), "");
}

// 255 characters is the most a text holds, so the last index, 254, must be changed too.
TEST(UpperCase, KeepsTheFullLength) {
    const Text text(std::string(255, 'q'));
    EXPECT_EQ(UpperCase(text).str(), std::string(255, 'Q'));
}

// ---- FitText

struct FitCase {
    std::string text;
    int width;
    // Chooses what happens to a text shorter than the width: true adds blanks at its end, false
    // leaves it short. A longer text is cut either way.
    bool fill;
    std::string expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << '"' << c.text << "\", " << c.width << (c.fill ? ", fill" : ", no fill") << " -> \""
        << c.expected << '"';
}

class FitTextCases : public testing::TestWithParam<FitCase> {};

// The width is 16 bits wide and may exceed the capacity: 300 with filling stops at 255 characters,
// and 65535 without filling changes nothing.
TEST_P(FitTextCases, CutsAndFills) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitText(Text(c.text), static_cast<std::uint16_t>(c.width), c.fill).str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitTextCases,
    testing::Values(FitCase{"abc", 5, true, "abc  "}, FitCase{"abcdef", 5, false, "abcde"},
                    FitCase{"abc", 5, false, "abc"}, FitCase{"abcdef", 5, true, "abcde"},
                    FitCase{"abc", 3, true, "abc"}, FitCase{"abc", 0, true, ""},
                    FitCase{"abc", 0, false, ""}, FitCase{"", 3, true, "   "},
                    FitCase{"", 3, false, ""}, FitCase{"a b ", 2, true, "a "},
                    // Filling stops at the capacity of a text.
                    FitCase{"x", 300, true, "x" + std::string(254, ' ')},
                    FitCase{std::string(255, 'y'), 65535, false, std::string(255, 'y')}));

// ---- WordAt

class WordAtCases : public testing::TestWithParam<TextCase> {};

// Words count from 1, and 0 gives the first word as well. A number past the last word gives an
// empty text. The number is cast to one byte, so rows must stay within 0 to 255.
TEST_P(WordAtCases, PicksTheNthWord) {
    const TextCase& c = GetParam();
    EXPECT_EQ(WordAt(Text(c.text), static_cast<std::uint8_t>(c.argument)).str(), c.expected);
}

// Blanks in front are skipped and a run of them between words is one gap, so "two" is word 2 of
// "one   two". One trailing blank adds no word, but two do: "a " has no word 2, while "a  " has a
// blank there.
INSTANTIATE_TEST_SUITE_P(
    Table, WordAtCases,
    testing::Values(TextCase{"  10:00 RUN DOOR", 0, "10:00"},
                    TextCase{"  10:00 RUN DOOR", 1, "10:00"},
                    TextCase{"  10:00 RUN DOOR", 2, "RUN"}, TextCase{"  10:00 RUN DOOR", 3, "DOOR"},
                    TextCase{"  10:00 RUN DOOR", 4, ""}, TextCase{"  10:00 RUN DOOR", 255, ""},
                    TextCase{"one", 1, "one"}, TextCase{"one", 2, ""}, TextCase{"", 0, ""},
                    TextCase{"", 1, ""}, TextCase{"", 2, ""}, TextCase{"one   two", 2, "two"},
                    TextCase{"a b", 2, "b"}, TextCase{"a  b", 2, "b"}, TextCase{"ab", 2, ""},
                    TextCase{" a", 1, "a"}, TextCase{"a", 0, "a"},
                    // A text of blanks has one blank as its first word, and nothing more.
                    TextCase{" ", 1, " "}, TextCase{"   ", 1, " "}, TextCase{"   ", 2, ""},
                    // A trailing run of two or more blanks is one more word, one blank wide.
                    TextCase{"a  ", 2, " "}, TextCase{"ab  ", 2, " "}, TextCase{"a ", 2, ""},
                    TextCase{"a  ", 3, ""}, TextCase{"one two ", 2, "two"},
                    TextCase{"one two  ", 3, " "}));

TEST(WordAt, TheLastOfAFullTextOfWords) {
    // 127 words "x" and a last "y": 255 characters, word 128 is the last.
    std::string text;
    // 127 pairs take 254 characters, which puts the "y" at index 254, the last one a text has.
    for (int i = 0; i < 127; ++i) {
        text += "x ";
    }
    text += "y";
    ASSERT_EQ(text.size(), 255u);
    EXPECT_EQ(WordAt(Text(text), 128).str(), "y");
    EXPECT_EQ(WordAt(Text(text), 129).str(), "");
    // The highest number a byte can hold, asked of a text with no room left behind its last word.
    EXPECT_EQ(WordAt(Text(text), 255).str(), "");
}

// ---- StripCodes

class StripCodesCases : public testing::TestWithParam<TextCase> {};

// A code is four characters long: "@", an X of either case and two more, which need not be
// hexadecimal digits.
TEST_P(StripCodesCases, DropsColourCodes) {
    EXPECT_EQ(StripCodes(Text(GetParam().text)).str(), GetParam().expected);
}

// The limit of 79 counts copied characters, not read ones: 78 a's, a code and "bc" still give 79,
// ending in "b". In "@X@Xab" the second "@X" is the tail of the first code, so "ab" is left. In
// "@@X0Fa" the first "@" is followed by another "@" and is kept, then the second one opens the
// code.
INSTANTIATE_TEST_SUITE_P(
    Table, StripCodesCases,
    testing::Values(TextCase{"", 0, ""}, TextCase{"plain", 0, "plain"},
                    TextCase{"@X0F@X01Hi", 0, "Hi"}, TextCase{"@x1fHi", 0, "Hi"},
                    TextCase{"a@X0Fb@X1Ec", 0, "abc"}, TextCase{"ab@X0F", 0, "ab"},
                    // Whatever two characters follow the letter belong to the code.
                    TextCase{"@XZZa", 0, "a"}, TextCase{"@X@Xab", 0, "ab"},
                    // A code cut off by the end of the text ends the walk.
                    TextCase{"ab@X", 0, "ab"}, TextCase{"ab@X0", 0, "ab"},
                    TextCase{"ab@x", 0, "ab"},
                    // "@" with any other follower, or alone, is kept.
                    TextCase{"@Y0FHi", 0, "@Y0FHi"}, TextCase{"a@", 0, "a@"}, TextCase{"@", 0, "@"},
                    TextCase{"@@X0Fa", 0, "@a"}, TextCase{"@CLS@", 0, "@CLS@"},
                    // At most 79 characters are copied.
                    TextCase{std::string(100, 'a'), 0, std::string(79, 'a')},
                    TextCase{"@X0F" + std::string(100, 'b'), 0, std::string(79, 'b')},
                    TextCase{std::string(78, 'a') + "@X0Fbc", 0, std::string(78, 'a') + "b"},
                    TextCase{std::string(79, 'a') + "@X0Fb", 0, std::string(79, 'a')},
                    TextCase{std::string(79, 'a'), 0, std::string(79, 'a')}));

TEST(StripCodes, KeepsEveryOtherByte) {
    using namespace std::string_view_literals;
    // The sv literal keeps the zero byte in front; read as a plain character pointer, the text
    // would be empty.
    const Text text("\x00\x01\xFE@X07\xDB"sv);
    EXPECT_EQ(StripCodes(text).view(), "\x00\x01\xFE\xDB"sv);
}

}  // namespace
