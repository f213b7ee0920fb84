/*
 * Tests the text form of board records, one "field = value" line per field or table entry.
 * ParseFieldText turns text into a record and a list of errors, PrintFieldText turns a record back
 * into text, and BuildRecord goes from text to encoded bytes for a kind chosen at run time. The
 * round trips compare encoded bytes; other tests check fixed offsets in them. Tables of cases hold
 * values that are just allowed and lines that must be refused, with the line, field and message
 * expected.
 */
#include "kit/session/field_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/session/board_records.h"
#include "tools/boardfile/record_kind.h"

using namespace kit::text;
using namespace kit::session;

namespace boardfile {
using namespace field_text;

namespace {

// Gives every field of a record a value of its own, derived from its offset, so
// that a field read back into the wrong place shows. Texts are filled to their
// capacity with high and control bytes among them.
template <class Record>
Record FilledRecord() {
    Record record{};
    // The generic lambda is compiled for each field type the visitor passes, and the constexpr
    // branches pick a value that fits the type.
    VisitFields(record, [](FieldName, std::size_t offset, auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        // The cast keeps the low 8 bits: offset 1 gives 10, and offset 37 gives 262, kept as 6. As
        // 7 is odd, two offsets share a seed only when they differ by a multiple of 256.
        const auto seed = static_cast<std::uint8_t>(offset * 7 + 3);
        if constexpr (std::is_same_v<Field, char>) {
            // Setting the high bit puts the character outside ASCII, so it has to pass through the
            // code page translation both ways.
            field = static_cast<char>(seed | 0x80);
        } else if constexpr (std::is_same_v<Field, double>) {
            // Multiples of 0.1 mostly have no exact binary form, so the printed number needs
            // enough digits to read back as the same double.
            field = -0.1 * static_cast<double>(offset + 1);
        } else if constexpr (std::is_integral_v<Field>) {
            // A seed of 10 becomes -11 in a signed field, which fills the upper bytes with sign
            // bits; an unsigned field takes the seed as it is.
            field =
                static_cast<Field>(std::is_signed_v<Field> ? -static_cast<int>(seed) - 1 : seed);
        } else {
            std::string text;
            for (std::size_t i = 0; i < Field::capacity; ++i) {
                // The sum is cut to 8 bits. The step of 13 is odd, so characters repeat only after
                // 256 places, and a shifted or shortened text shows up.
                text.push_back(static_cast<char>(seed + i * 13 + 1));
            }
            text[0] = '"';  // a quote inside the quotes is taken literally
            field = text;
        }
    });
    return record;
}

// Turns a record into its stored bytes, so that two records can be compared by what would reach a
// file. The buffer must have the full record size before encoding.
template <class Record>
std::vector<std::uint8_t> Encoded(const Record& record) {
    std::vector<std::uint8_t> bytes(Record::recordSize, 0);
    record_codec::EncodeRecord(record, bytes);
    return bytes;
}

template <class Record>
void ExpectRoundTrip() {
    const Record record = FilledRecord<Record>();
    const std::string text = PrintFieldText(record);
    const ParsedRecord<Record> parsed = ParseFieldText<Record>(text);
    // The message after an assertion is evaluated only when it fails, so front() is reached only
    // with at least one error in the list.
    ASSERT_TRUE(parsed.errors.empty()) << FormatError("text", parsed.errors.front()) << "\n"
                                       << text;
    EXPECT_EQ(Encoded(parsed.record), Encoded(record));
}

TEST(FieldTextRoundTrip, BoardConfigReadsBackWhatItPrints) {
    ExpectRoundTrip<BoardConfig>();
}
TEST(FieldTextRoundTrip, DropRecordReadsBackWhatItPrints) {
    ExpectRoundTrip<DropRecord>();
}
TEST(FieldTextRoundTrip, NodeRecordReadsBackWhatItPrints) {
    ExpectRoundTrip<NodeRecord>();
}

// An empty record shows the layout: the first two lines and the last one are pinned, the rest by
// search. A zero character prints as empty quotes, and a table prints one line per entry, so
// textDirs[10] is directly followed by the next field, screen25.
TEST(FieldTextRoundTrip, EveryFieldIsPrintedOnceInRecordOrder) {
    const std::string text = PrintFieldText(DropRecord{});
    EXPECT_TRUE(text.starts_with("userName = \"\"\nuserLocation = \"\"\n")) << text;
    EXPECT_NE(text.find("\ntimeLeft = 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nuploadBytes = 0\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("nodeFlagValue = 0\n"));
    const std::string config = PrintFieldText(BoardConfig{});
    EXPECT_NE(config.find("\nparity = \"\"\n"), std::string::npos);
    EXPECT_NE(config.find("\ntextDirs[10] = \"\"\nscreen25 = 0\n"), std::string::npos);
}

TEST(FieldTextValues, TextsAreUtf8OutsideAndCodePage437Inside) {
    const ParsedRecord<DropRecord> parsed =
        ParseFieldText<DropRecord>("userName = Ren\u00e9 \u263a\nuserLocation = \"  two  \"\n");
    ASSERT_TRUE(parsed.errors.empty());
    // In code page 437 the accented e is byte 0x82 and the smiley is 0x01, so two characters of
    // several UTF-8 bytes take one byte each in the record. The quoted text on the second line
    // keeps its blanks.
    EXPECT_EQ(parsed.record.userName, "Ren\x82 \x01");
    EXPECT_EQ(parsed.record.userLocation, "  two  ");
    const std::string text = PrintFieldText(parsed.record);
    EXPECT_NE(text.find("userName = \"Ren\u00e9 \u263a\"\n"), std::string::npos) << text;
}

TEST(FieldTextValues, ControlBytesInATextStayOnTheirLine) {
    DropRecord record{};
    record.sentBy = "a\r\nb";
    const std::string text = PrintFieldText(record);
    // Code page 437 has pictures for control bytes: 0x0D prints as the note and 0x0A as the
    // inverse circle. A line break inside a text therefore cannot split its line, and parsing
    // turns the pictures back into the same bytes.
    EXPECT_NE(text.find("sentBy = \"a\u266a\u25d9b\"\n"), std::string::npos) << text;
    const ParsedRecord<DropRecord> parsed = ParseFieldText<DropRecord>(text);
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_EQ(parsed.record.sentBy, "a\r\nb");
}

TEST(FieldTextValues, CommentsBlankLinesLineEndsAndByteOrderMarkAreSkipped) {
    // The input mixes both line ends, tabs around the equals sign, an indented comment and a last
    // line without a line end. The byte order mark must go first, or the # behind it would not
    // start the line.
    const ParsedRecord<DropRecord> parsed = ParseFieldText<DropRecord>(
        "\xEF\xBB\xBF# a caller\r\n\r\n   \n  # indented comment\n\ttimeLeft\t=\t3600\r\n"
        "emulation=ANS");
    ASSERT_TRUE(parsed.errors.empty()) << FormatError("t", parsed.errors.front());
    EXPECT_EQ(parsed.record.timeLeft, 3600);
    EXPECT_EQ(parsed.record.emulation, "ANS");
    EXPECT_EQ(parsed.record.userName, "");
}

TEST(FieldTextValues, TableEntriesLandAtTheirOffsets) {
    const BuiltRecord built =
        BuildRecord(RecordKind::config,
                    "textDirs[3] = /board/text3\nsysopMacros[19] = bye\nparity = N\n"
                    "baudRate = -2\nblankerDelay = 300\n");
    ASSERT_TRUE(built.errors.empty());
    ASSERT_EQ(built.bytes.size(), BoardConfig::recordSize);
    // Table entries lie 61 bytes apart, a length byte and then the text, so entry 3 begins at 4643
    // + 183 = 4826. Its length byte is 12 for "/board/text3".
    const std::size_t textDir3 = 4643 + 61 * 3;
    EXPECT_EQ(built.bytes[textDir3], 12);
    EXPECT_EQ(std::string(built.bytes.begin() + textDir3 + 1, built.bytes.begin() + textDir3 + 13),
              "/board/text3");
    // Entry 19 of the macros begins at 2313 + 1254 = 3567 and holds the length of "bye".
    EXPECT_EQ(built.bytes[2313 + 66 * 19], 3);
    EXPECT_EQ(built.bytes[862], 'N');
    // -2 as a 32-bit two's complement number with the low byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(built.bytes.begin() + 858, built.bytes.begin() + 862),
              (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    // 300 is 1 * 256 + 44, so the bytes are 44 and 1.
    EXPECT_EQ(built.bytes[1542], 300 & 0xFF);
    EXPECT_EQ(built.bytes[1543], 300 >> 8);
}

struct AcceptedCase {
    const char* text;
    // The field's printed form after parsing, as show would print it.
    const char* printed;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class FieldTextAccepts : public testing::TestWithParam<AcceptedCase> {};

TEST_P(FieldTextAccepts, ValuesAtTheLimits) {
    const ParsedRecord<DropRecord> parsed = ParseFieldText<DropRecord>(GetParam().text);
    ASSERT_TRUE(parsed.errors.empty()) << FormatError("t", parsed.errors.front());
    // The whole record is printed, and the expected line is searched for in it, so a case need not
    // list the other fields.
    EXPECT_NE(PrintFieldText(parsed.record).find(GetParam().printed), std::string::npos);
}

// The name of 30 characters fills its field exactly. Only the outer pair of quotes is removed, so
// four quotes leave two in the text. The first equals sign ends the field name, and a # after it
// belongs to the value. Numbers come back in their plain form (007 as 7), and 12345678901, too
// large for 32 bits, is still exact in a double.
INSTANTIATE_TEST_SUITE_P(
    Limits, FieldTextAccepts,
    testing::Values(AcceptedCase{"userName = 123456789012345678901234567890",
                                 "userName = \"123456789012345678901234567890\"\n"},
                    AcceptedCase{"userName = \"\"", "userName = \"\"\n"},
                    AcceptedCase{"userName = \"\"\"\"", "userName = \"\"\"\"\n"},
                    AcceptedCase{"userName = a = b", "userName = \"a = b\"\n"},
                    AcceptedCase{"userName = # not a comment", "userName = \"# not a comment\"\n"},
                    AcceptedCase{"timeLeft = 2147483647", "timeLeft = 2147483647\n"},
                    AcceptedCase{"timeLeft = -2147483648", "timeLeft = -2147483648\n"},
                    AcceptedCase{"timeLeft = 007", "timeLeft = 7\n"},
                    AcceptedCase{"language = 255", "language = 255\n"},
                    AcceptedCase{"language = 0", "language = 0\n"},
                    AcceptedCase{"localMode = 200", "localMode = 200\n"},
                    AcceptedCase{"uploadBytes = 1e300", "uploadBytes = 1e+300\n"},
                    AcceptedCase{"uploadBytes = -0.25", "uploadBytes = -0.25\n"},
                    AcceptedCase{"uploadBytes = 12345678901", "uploadBytes = 12345678901\n"}));

// The same check on BoardConfig, for the 16-bit, single-character and table fields.
class ConfigAccepts : public testing::TestWithParam<AcceptedCase> {};

TEST_P(ConfigAccepts, ValuesAtTheLimits) {
    const ParsedRecord<BoardConfig> parsed = ParseFieldText<BoardConfig>(GetParam().text);
    ASSERT_TRUE(parsed.errors.empty()) << FormatError("t", parsed.errors.front());
    EXPECT_NE(PrintFieldText(parsed.record).find(GetParam().printed), std::string::npos);
}

// The blank parity needs its quotes, while an empty value gives an empty character. The index 010
// is read as decimal 10, not as octal 8.
INSTANTIATE_TEST_SUITE_P(
    Limits, ConfigAccepts,
    testing::Values(AcceptedCase{"blankerDelay = -32768", "blankerDelay = -32768\n"},
                    AcceptedCase{"blankerDelay = 32767", "blankerDelay = 32767\n"},
                    AcceptedCase{"parity = \" \"", "parity = \" \"\n"},
                    AcceptedCase{"parity = \u00e9", "parity = \"\u00e9\"\n"},
                    AcceptedCase{"parity =", "parity = \"\"\n"},
                    AcceptedCase{"textDirs[10] = x", "textDirs[10] = \"x\"\n"},
                    AcceptedCase{"textDirs[010] = x", "textDirs[10] = \"x\"\n"}));

struct RejectedCase {
    const char* label;
    const char* text;  // the bad line is the last one
    int line;
    const char* field;
    const char* message;  // part of the message
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.label;
}

class FieldTextRejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(FieldTextRejects, NamesTheLineAndTheFieldAndBuildsNothing) {
    const RejectedCase& c = GetParam();
    const BuiltRecord built = BuildRecord(RecordKind::config, c.text);
    // This has to stop the test when the list is empty, because the lines below read the first
    // error.
    ASSERT_EQ(built.errors.size(), 1u);
    EXPECT_EQ(built.errors[0].line, c.line);
    EXPECT_EQ(built.errors[0].field, c.field);
    EXPECT_NE(built.errors[0].message.find(c.message), std::string::npos)
        << built.errors[0].message;
    // One bad line leaves no bytes at all, so a caller has no half-built record to write.
    EXPECT_TRUE(built.bytes.empty());
}

// The field is left empty when the line has no valid name, and otherwise holds the name as
// written. Duplicates are found by the parsed index, so textDirs[01] repeats textDirs[1] but is
// reported as textDirs[01]. Lengths are counted without the quotes: " 123" is 4 characters for a
// field of 3. Numbers take no plus sign, quotes, fraction or unit.
INSTANTIATE_TEST_SUITE_P(
    Errors, FieldTextRejects,
    testing::Values(
        RejectedCase{"UnknownField", "boardName = x\n\nuserName = y", 3, "userName",
                     "no such field"},
        RejectedCase{"NoEquals", "# c\nboardName x", 2, "", "not a field = value line"},
        RejectedCase{"EmptyName", "= x", 1, "", "not a field name"},
        RejectedCase{"BadName", "board-Name = x", 1, "", "not a field name"},
        RejectedCase{"BlankInsideIndex", "textDirs[ 1] = x", 1, "", "not a field name"},
        RejectedCase{"NegativeIndex", "textDirs[-1] = x", 1, "", "not a field name"},
        RejectedCase{"Duplicate", "baudRate = 1\nsysopName = s\nbaudRate = 2", 3, "baudRate",
                     "given again (first on line 1)"},
        RejectedCase{"DuplicateIndexWrittenTwoWays", "textDirs[1] = a\ntextDirs[01] = b", 2,
                     "textDirs[01]", "given again"},
        RejectedCase{"TextTooLong", "boardName = 1234567890123456789012345678901", 1, "boardName",
                     "31 characters is longer than the field's 30"},
        RejectedCase{"QuotedTextTooLong", "uartVector = \" 123\"", 1, "uartVector",
                     "4 characters is longer than the field's 3"},
        RejectedCase{"TextOutsideCodePage", "sysopName = 5\u20ac", 1, "sysopName",
                     "outside code page 437"},
        RejectedCase{"TextNotUtf8", "sysopName = \xC3", 1, "sysopName", "not valid UTF-8"},
        RejectedCase{"UnterminatedQuote", "sysopName = \"Sysop", 1, "sysopName", "closing quote"},
        RejectedCase{"LoneQuote", "sysopName = \"", 1, "sysopName", "closing quote"},
        RejectedCase{"S32TooLarge", "baudRate = 2147483648", 1, "baudRate", "out of range"},
        RejectedCase{"S32TooSmall", "baudRate = -2147483649", 1, "baudRate", "out of range"},
        RejectedCase{"S32FarTooLarge", "baudRate = 99999999999999999999999", 1, "baudRate",
                     "out of range"},
        RejectedCase{"S16TooLarge", "blankerDelay = 32768", 1, "blankerDelay", "-32768 to 32767"},
        RejectedCase{"U8TooLarge", "portNumber = 256", 1, "portNumber", "out of range (0 to 255)"},
        RejectedCase{"U8Negative", "portNumber = -1", 1, "portNumber", "out of range"},
        RejectedCase{"FlagTooLarge", "screen25 = 256", 1, "screen25", "out of range"},
        RejectedCase{"NotANumber", "baudRate = fast", 1, "baudRate", "not a whole decimal number"},
        RejectedCase{"TrailingJunk", "baudRate = 2400bps", 1, "baudRate", "not a whole decimal"},
        RejectedCase{"Fraction", "baudRate = 2400.5", 1, "baudRate", "not a whole decimal"},
        RejectedCase{"PlusSign", "baudRate = +1", 1, "baudRate", "not a whole decimal"},
        RejectedCase{"Hexadecimal", "baudRate = $10", 1, "baudRate", "not a whole decimal"},
        RejectedCase{"QuotedNumber", "baudRate = \"2400\"", 1, "baudRate", "not a whole decimal"},
        RejectedCase{"EmptyNumber", "baudRate =", 1, "baudRate", "not a whole decimal"},
        RejectedCase{"CharTooLong", "parity = NO", 1, "parity", "more than one character"},
        RejectedCase{"CharOutsideCodePage", "parity = \u20ac", 1, "parity",
                     "outside code page 437"},
        RejectedCase{"IndexOutOfRange", "textDirs[11] = x", 1, "textDirs[11]",
                     "textDirs[0] to textDirs[10]"},
        RejectedCase{"HugeIndex", "sysopMacros[99999999999] = x", 1, "sysopMacros[99999999999]",
                     "index out of range"},
        RejectedCase{"TableWithoutIndex", "protocolNames = x", 1, "protocolNames",
                     "protocolNames[0] to protocolNames[18]"},
        RejectedCase{"IndexOnAPlainField", "boardName[0] = x", 1, "boardName[0]", "not a table"}),
    [](const testing::TestParamInfo<RejectedCase>& param) {
        // The label becomes part of the test's name, so it must be unique in the table and hold
        // only letters, digits and underscores.
        return std::string(param.param.label);
    });

TEST(FieldTextRejects, DoubleOutOfRangeAndNotANumber) {
    // 1e999 has the form of a number but exceeds the largest double (about 1.8e308), so it gets a
    // different message from a word.
    const ParsedRecord<DropRecord> parsed =
        ParseFieldText<DropRecord>("uploadBytes = 1e999\ndownloadBytes = lots\n");
    ASSERT_EQ(parsed.errors.size(), 2u);
    EXPECT_EQ(parsed.errors[0],
              (FieldTextError{1, "uploadBytes", "1e999 is out of range for an 8-byte float"}));
    EXPECT_EQ(parsed.errors[1], (FieldTextError{2, "downloadBytes", "\"lots\" is not a number"}));
}

TEST(FieldTextRejects, EveryProblemIsReportedInLineOrder) {
    const ParsedRecord<DropRecord> parsed = ParseFieldText<DropRecord>(
        "nosuch = 1\ntimeLeft = x\nrubbish\nuserName = 1234567890123456789012345678901\n"
        "timeLeft = 5\n");
    std::vector<int> lines;
    for (const FieldTextError& error : parsed.errors) {
        lines.push_back(error.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(FieldTextErrors, FormatNamesSourceLineAndField) {
    EXPECT_EQ(FormatError("CONFIG.1.txt", {12, "userName", "no such field in this record"}),
              "CONFIG.1.txt:12: userName: no such field in this record");
    // Without a field name its part is left out, and the message follows the line number directly.
    EXPECT_EQ(FormatError("<stdin>", {3, "", "\"x\" is not a field = value line"}),
              "<stdin>:3: \"x\" is not a field = value line");
}

}  // namespace
}  // namespace boardfile
