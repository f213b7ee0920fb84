/*
 * These tests feed raw terminal bytes to KeyDecoder and compare the result with a PC key stream,
 * in which a special key is a zero byte followed by its scan code. Time is a value the test passes
 * in, so escape timeouts are exercised without sleeping. The Decode helper plays bursts through
 * one decoder and collects its output; the table and most terminal description tests go through
 * it. The terminfo tests also check which key sequences DescribeTerminal supplies, with and
 * without a database entry.
 */
#include "platform/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/screen/terminfo.h"

namespace platform::screen {
namespace {

using namespace std::chrono_literals;

// Bytes arriving together, after a pause since the previous ones.
struct Burst {
    // Counted from the previous burst; for the first one it only shifts the starting time.
    std::chrono::milliseconds pause;
    std::string bytes;
};

// With utf8 off, bytes from 0x80 up are not joined into characters, which changes what the same
// input means.
struct DecodeCase {
    const char* name;
    std::vector<Burst> input;
    std::string expected;  // the PC key stream
    bool utf8 = true;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name << (c.utf8 ? "" : ", not UTF-8");
}

// The zero byte is built by count because a literal "\0" converted to a string would be empty.
// Scan(59), which is F1, gives the two bytes 0 and 59.
std::string Scan(int code) {
    return std::string(1, '\0') + static_cast<char>(code);
}

// Runs all bursts through one decoder, so a sequence split between bursts keeps its state, and
// returns the keys in the order they came out.
std::string Decode(const std::vector<Burst>& input, bool utf8,
                   const std::vector<KeySequence>& keys) {
    KeyDecoder decoder(keys, utf8);
    KeyDecoder::TimePoint now{};
    std::string out;
    for (const Burst& burst : input) {
        now += burst.pause;
        // The clock moves before the new bytes go in. An Escape 30 ms old is thereby released on
        // its own; fed first, a following x would join it and come out as Alt-X.
        decoder.Tick(now);
        for (const char byte : burst.bytes) {
            // The cast keeps bytes such as 0xf8 in the range 0 to 255 where char is signed.
            decoder.Feed(static_cast<std::uint8_t>(byte), now);
        }
        while (decoder.HasByte()) {
            out += static_cast<char>(decoder.TakeByte());
        }
    }
    // Far longer than the escape wait, so whatever is still held at the end is released or
    // dropped. After that no deadline may remain, or a caller would keep waking for nothing.
    now += 1s;
    decoder.Tick(now);
    EXPECT_FALSE(decoder.Deadline().has_value());
    while (decoder.HasByte()) {
        out += static_cast<char>(decoder.TakeByte());
    }
    return out;
}

class KeyDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoding, GivesThePcKeyStream) {
    const DecodeCase& c = GetParam();
    // The built-in xterm keys are used, so the table does not depend on the terminal database of
    // the machine.
    EXPECT_EQ(Decode(c.input, c.utf8, XtermDescription().keys), c.expected);
}

// F1 to F10 are 59 to 68, with Shift 84 to 93 and with Ctrl 94 to 103, so Ctrl-F10 is 94 + 9 =
// 103. A lone high byte is Alt plus the byte less 0x80: 0xf8 becomes x and gives 45, and 0xe1
// without its continuation becomes a and gives 30. An endless CSI is abandoned after 30 parameter
// bytes, so 70 of the 100 digits come through as text. Literals are split where a following digit
// or letter would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoding,
    ::testing::Values(
        DecodeCase{"PlainText", {{0ms, "Hi 9"}}, "Hi 9"},
        DecodeCase{"EnterAndBackspace", {{0ms, "\r\x7f\b"}}, "\r\b\b"},
        DecodeCase{"NulIsCtrlAt", {{0ms, std::string("a\0b", 3)}}, "a" + Scan(3) + "b"},
        DecodeCase{"F1", {{0ms, "\x1bOP"}}, Scan(59)},
        DecodeCase{"F1LinuxConsole", {{0ms, "\x1b[[A"}}, Scan(59)},
        DecodeCase{"F10", {{0ms, "\x1b[21~"}}, Scan(68)},
        DecodeCase{"ShiftF1", {{0ms, "\x1b[1;2P"}}, Scan(84)},
        DecodeCase{"ShiftF10", {{0ms, "\x1b[21;2~"}}, Scan(93)},
        DecodeCase{"CtrlF1", {{0ms, "\x1b[1;5P"}}, Scan(94)},
        DecodeCase{"CtrlF10", {{0ms, "\x1b[21;5~"}}, Scan(103)},
        DecodeCase{"Arrows",
                   {{0ms, "\x1b[A\x1b[B\x1bOD\x1b[C"}},
                   Scan(72) + Scan(80) + Scan(75) + Scan(77)},
        DecodeCase{"PagesHomeEndInsDel",
                   {{0ms, "\x1b[5~\x1b[6~\x1b[H\x1b[F\x1b[2~\x1b[3~"}},
                   Scan(73) + Scan(81) + Scan(71) + Scan(79) + Scan(82) + Scan(83)},
        DecodeCase{"AltLetters", {{0ms, "\x1bx"}, {50ms, "\x1b"}, {5ms, "A"}}, Scan(45) + Scan(30)},
        DecodeCase{"AltDigits",
                   {{0ms,
                     "\x1b"
                     "1"},
                    {50ms,
                     "\x1b"
                     "0"}},
                   Scan(120) + Scan(129)},
        DecodeCase{"MetaBytes", {{0ms, "\xf8"}, {50ms, "\xb1"}}, Scan(45) + Scan(120)},
        DecodeCase{"MetaBytesWithoutUtf8", {{0ms, "\xe8\xc1"}}, Scan(35) + Scan(30), false},
        DecodeCase{"LoneEscapeAfterTheWait", {{0ms, "\x1b"}, {30ms, "x"}}, "\x1bx"},
        DecodeCase{"EscapeAtTheEnd", {{0ms, "\x1b"}}, "\x1b"},
        DecodeCase{"SlowSequenceFallsApart", {{0ms, "\x1b"}, {30ms, "[A"}}, "\x1b[A"},
        DecodeCase{
            "SplitSequenceInsideTheWait", {{0ms, "\x1b["}, {10ms, "2"}, {10ms, "1~"}}, Scan(68)},
        DecodeCase{"EscapeEscapeThenKey", {{0ms, "\x1b\x1b[A"}}, "\x1b" + Scan(72)},
        DecodeCase{"EscapeThenPunctuation", {{0ms, "\x1b."}}, "\x1b."},
        DecodeCase{"UnknownCsiIsDropped", {{0ms, "\x1b[1;3Aq"}}, "q"},
        DecodeCase{"UnknownSs3IsDropped", {{0ms, "\x1bOzq"}}, "q"},
        DecodeCase{"EndlessCsiIsDropped",
                   {{0ms, "\x1b[" + std::string(100, '1') + "~k"}},
                   std::string(100 - 30, '1') + "~k"},
        DecodeCase{"ControlByteBreaksASequence", {{0ms, "\x1b[1\r"}}, "\r"},
        DecodeCase{"Utf8ToCp437", {{0ms, "\xc3\xa9\xe2\x96\x91"}}, "\x82\xb0"},
        DecodeCase{"Utf8WithoutCp437IsDropped", {{0ms, "\xe2\x82\xacz"}}, "z"},
        DecodeCase{"OverlongUtf8IsDropped", {{0ms, "\xc0\xaf\xe0\x80\xafz"}}, "z"},
        DecodeCase{"BrokenUtf8LeadIsMeta", {{0ms, "\xe1q"}}, Scan(30) + "q"},
        DecodeCase{"CutUtf8AtTheWait", {{0ms, "\xe2\x96"}, {30ms, "z"}}, "z"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Pins both sides of the limit: one millisecond short still holds the byte back, and exactly at
// the deadline it is released. Taking it leaves no deadline behind.
TEST(KeyDecoder, EscapeWaitsOnlyAsLongAsTheDeadline) {
    KeyDecoder decoder(XtermDescription().keys);
    const KeyDecoder::TimePoint start{};
    decoder.Feed(0x1b, start);
    ASSERT_TRUE(decoder.Deadline().has_value());
    EXPECT_EQ(*decoder.Deadline(), start + KeyDecoder::kEscapeWait);
    decoder.Tick(start + KeyDecoder::kEscapeWait - 1ms);
    EXPECT_FALSE(decoder.HasByte());
    decoder.Tick(start + KeyDecoder::kEscapeWait);
    ASSERT_TRUE(decoder.HasByte());
    EXPECT_EQ(decoder.TakeByte(), 27);
    EXPECT_FALSE(decoder.Deadline().has_value());
}

// Scan code 61 is F3, while the xterm list has this sequence as F10, 68. AddMissingKeys must keep
// the terminal's own entry and still add what it lacks, here F9 as 67.
TEST(KeyDecoder, TerminalSequencesComeBeforeFallbacks) {
    std::vector<KeySequence> keys = {{"\x1b[21~", 61}};  // a terminal whose F3 sends this
    AddMissingKeys(keys, XtermDescription().keys);
    EXPECT_EQ(Decode({{0ms, "\x1b[21~\x1b[20~"}}, true, keys), Scan(61) + Scan(67));
}

// Scan codes run on along a keyboard row from its first key: t is the fifth letter of the top row,
// so it gives 16 + 4 = 20.
TEST(KeyDecoder, AltScanCodesFollowThePcKeyboard) {
    const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firsts[] = {16, 30, 44};
    for (int row = 0; row < 3; ++row) {
        for (std::size_t i = 0; i < rows[row].size(); ++i) {
            EXPECT_EQ(KeyDecoder::AltScanCode(static_cast<std::uint8_t>(rows[row][i])),
                      firsts[row] + static_cast<int>(i))
                << rows[row][i];
        }
    }
    // Having no code is what makes Escape followed by a full stop come out as two separate keys in
    // the table above.
    EXPECT_FALSE(KeyDecoder::AltScanCode('.').has_value());
}

// Needs an xterm entry in the machine's terminal database; without one the test stops at the known
// check.
TEST(Terminfo, XtermKeysFromTheDatabase) {
    std::string failure;
    const TerminalDescription xterm = DescribeTerminal("xterm", -1, &failure);
    ASSERT_TRUE(xterm.known);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(Decode({{0ms, "\x1bOP\x1b[1;2P\x1b[21;5~\x1b[5~\x1b[6~\x1bOA"}}, true, xterm.keys),
              Scan(59) + Scan(84) + Scan(103) + Scan(73) + Scan(81) + Scan(72));
    // Only the first eight bytes are compared, because an entry may add more after the switch to
    // the alternate screen.
    EXPECT_EQ(xterm.enterAlternateScreen.substr(0, 8), "\x1b[?1049h");
    EXPECT_FALSE(xterm.hideCursor.empty());
}

TEST(Terminfo, TenKeyTerminalsShiftIntoKf11) {
    // The Linux console numbers Shift-F1 kf11 and sends it as CSI 23~.
    const TerminalDescription linux = DescribeTerminal("linux", -1);
    ASSERT_TRUE(linux.known);
    // The last sequence is Shift-F10: 84 for Shift-F1 plus 9 gives 93.
    EXPECT_EQ(Decode({{0ms, "\x1b[[A\x1b[23~\x1b[34~"}}, true, linux.keys),
              Scan(59) + Scan(84) + Scan(93));
}

// Without its library the console still has a terminal: an xterm, with the
// keys and sequences every terminal the database does not know gets.
TEST(Terminfo, NoLibraryGetsTheFallbacksAndSaysWhy) {
    std::string failure;
    const TerminalDescription none =
        DescribeTerminal("linux", -1, &failure, "libno-such-terminfo-here.so.6");
    EXPECT_FALSE(none.known);
    // The message has to name the library that could not be loaded, so that whoever reads it knows
    // what to look for.
    EXPECT_NE(failure.find("libno-such-terminfo-here.so.6"), std::string::npos) << failure;
    EXPECT_EQ(none.keys, XtermDescription().keys);
    EXPECT_EQ(none.enterAlternateScreen, "\x1b[?1049h");
    EXPECT_EQ(Decode({{0ms, "\x1b[21~\x1bOP"}}, true, none.keys), Scan(68) + Scan(59));
}

// The library name is left at its default here, so it is the terminal's name that leads to the
// fallbacks.
TEST(Terminfo, UnknownTerminalGetsTheFallbacks) {
    const TerminalDescription unknown = DescribeTerminal("no-such-terminal-here", -1);
    EXPECT_FALSE(unknown.known);
    EXPECT_EQ(Decode({{0ms, "\x1b[21~"}}, true, unknown.keys), Scan(68));
}

}  // namespace
}  // namespace platform::screen
