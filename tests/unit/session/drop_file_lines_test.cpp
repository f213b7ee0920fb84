#include "kit/session/drop_file_lines.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace kit::session;

namespace {

std::vector<std::string> AllLines(std::string_view bytes) {
    const DropFileLines lines(bytes);
    std::vector<std::string> all;
    for (int n = 1; n <= static_cast<int>(lines.count()); ++n) {
        all.emplace_back(*lines.Line(n));
    }
    return all;
}

struct LineCase {
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.bytes);
}

class DropFileLineEnds : public testing::TestWithParam<LineCase> {};

TEST_P(DropFileLineEnds, SplitAsTheBoardsWriteThem) {
    EXPECT_EQ(AllLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileLineEnds,
    testing::Values(LineCase{"a\r\nb\r\n", {"a", "b"}}, LineCase{"a\nb\n", {"a", "b"}},
                    LineCase{"a\rb\r", {"a", "b"}}, LineCase{"a\r\nb", {"a", "b"}},
                    LineCase{"a  \t\r\n  b \r\n", {"a", "  b"}},
                    LineCase{"a\r\n\r\nc\r\n", {"a", "", "c"}},
                    LineCase{"a\n\nc\n", {"a", "", "c"}}, LineCase{"a\r\rc\r", {"a", "", "c"}},
                    LineCase{"\n\nc", {"", "", "c"}},
                    LineCase{"a\r\nb\r\n\x1A"
                             "junk\r\n",
                             {"a", "b"}},
                    LineCase{"", {}}, LineCase{"\r\n", {""}}));

struct NameCase {
    const char* name;
    std::string bytes;
    std::string line;  // in code page 437
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class DropFileNames : public testing::TestWithParam<NameCase> {};

TEST_P(DropFileNames, ReadInCodePage437) {
    EXPECT_EQ(AllLines(GetParam().bytes), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileNames,
    testing::Values(NameCase{"Utf8Letters", "J\xC3\xBCrgen \xC3\x84pfel\r\n", "J\x81rgen \x8Epfel"},
                    NameCase{"Cp437Letters", "J\x81rgen \x8Epfel\r\n", "J\x81rgen \x8Epfel"},
                    NameCase{"Utf8WithoutAByteIsAQuestionMark", "5 \xE2\x82\xAC\r\n", "5 ?"},
                    NameCase{"Utf8CutShortIsCp437", "ab\xC3\r\n", "ab\xC3"},
                    NameCase{"AsciiAsItIs", "Sysop One\r\n", "Sysop One"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DropFileLines, LineOutsideTheFileIsNothing) {
    const DropFileLines lines("one\r\ntwo\r\n");
    EXPECT_EQ(lines.Line(2), "two");
    EXPECT_FALSE(lines.Line(0));
    EXPECT_FALSE(lines.Line(3));
    EXPECT_FALSE(lines.Line(-1));
}

TEST(DropFileLines, LongLineStaysWhole) {
    const std::string handle(200, 'h');
    const DropFileLines lines(handle + "\r\n");
    EXPECT_EQ(lines.Line(1), handle);
}

TEST(DropFieldReader, FirstProblemIsKeptAndLaterReadsSkip) {
    const DropFileLines lines("abc\r\n12\r\n");
    DropFieldReader fields(lines);
    EXPECT_EQ(fields.Number(2, "speed"), 12);
    EXPECT_EQ(fields.Number(1, "time left"), 0);
    EXPECT_EQ(fields.Number(3, "node"), 0);
    ASSERT_TRUE(fields.problem());
    EXPECT_EQ(*fields.problem(), (DropFileProblem{1, "time left \"abc\" is not a number"}));
}

TEST(DropFieldReader, MissingLineNamesWhereTheFileEnds) {
    const DropFileLines lines("1\r\n2\r\n");
    DropFieldReader fields(lines);
    fields.Text(5, "handle");
    ASSERT_TRUE(fields.problem());
    EXPECT_EQ(*fields.problem(),
              (DropFileProblem{5, "handle is missing: the file ends after line 2"}));
}

TEST(DropFieldReader, NumberOutsideItsRange) {
    const DropFileLines lines("300\r\n");
    DropFieldReader fields(lines);
    fields.NumberIn(1, "node number", 1, 225);
    ASSERT_TRUE(fields.problem());
    EXPECT_EQ(fields.problem()->what, "node number 300 is not 1 to 225");
}

struct NumberCase {
    std::string text;
    std::optional<std::int32_t> number;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class DropFileNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(DropFileNumbers, ReadOrRefused) {
    EXPECT_EQ(WholeNumber(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileNumbers,
    testing::Values(NumberCase{"60", 60}, NumberCase{" 60 ", 60}, NumberCase{"+7", 7},
                    NumberCase{"-7", -7}, NumberCase{"", std::nullopt},
                    NumberCase{"abc", std::nullopt}, NumberCase{"12abc", std::nullopt},
                    NumberCase{"1 2", std::nullopt}, NumberCase{"2147483647", 2147483647},
                    NumberCase{"2147483648", std::nullopt},
                    NumberCase{"99999999999999999999", std::nullopt}));

struct PortCase {
    std::string text;
    std::optional<std::int32_t> port;
};

void PrintTo(const PortCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class ComPortNames : public testing::TestWithParam<PortCase> {};

TEST_P(ComPortNames, GiveTheirNumber) {
    EXPECT_EQ(ComPortNumber(GetParam().text), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComPortNames,
    testing::Values(PortCase{"COM0:", 0}, PortCase{"COM1:", 1}, PortCase{"com2", 2},
                    PortCase{"COM12:", 12}, PortCase{"COM:", std::nullopt},
                    PortCase{"COMX:", std::nullopt}, PortCase{"LPT1:", std::nullopt},
                    PortCase{"COM-1:", std::nullopt}, PortCase{"", std::nullopt}));

TEST(DropFileProblemLine, NamesFileLineAndProblem) {
    EXPECT_EQ(ProblemLine("DOOR32.SYS", {9, "time left \"abc\" is not a number"}),
              "DOOR32.SYS line 9: time left \"abc\" is not a number");
    EXPECT_EQ(ProblemLine("/bbs/x.txt", {0, "is empty"}), "/bbs/x.txt: is empty");
}

TEST(DropFileQuotedValue, ControlBytesAndLengthAreTamed) {
    EXPECT_EQ(QuotedValue("a\x1B[2Jb"), "\"a?[2Jb\"");
    EXPECT_EQ(QuotedValue(std::string(50, 'x')), "\"" + std::string(40, 'x') + "...\"");
}

}  // namespace
