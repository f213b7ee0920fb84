#include "wall/text_copy.h"

#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace wall;

namespace {

std::string Lines(int from, int to) {
    std::string text;
    for (int k = from; k <= to; ++k) {
        text += "line " + std::to_string(k) + "\r\n";
    }
    return text;
}

TEST(TextLines, ReadsTheLineEndsTheKitReads) {
    const std::vector<Text> lines = TextLines("a\r\nb\nc\rd\r\n\r\ne\x1aignored\r\n");
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "e");
    EXPECT_EQ(TextLines(std::string(300, 'x'))[0].size(), 255U);
    EXPECT_TRUE(TextLines("").empty());
}

struct CopyCase {
    int before;
    int firstKept;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.before << " lines before, first kept " << c.firstKept;
}

class TextCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(TextCopy, KeepsFifteenLines) {
    const door_test::TempDir dir;
    const std::string name = dir.Write("COPY.TXT", Lines(1, GetParam().before));
    AppendTextCopy(name, Text("Bob: new"));
    EXPECT_EQ(dir.Read("COPY.TXT"),
              Lines(GetParam().firstKept, GetParam().before) + "Bob: new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextCopy,
                         ::testing::Values(CopyCase{0, 1}, CopyCase{14, 1}, CopyCase{15, 2},
                                           CopyCase{30, 17}));

TEST(TextCopy, AMissingCopyIsMade) {
    const door_test::TempDir dir;
    AppendTextCopy(dir / "COPY.TXT", Text("Anonymous person: hi"));
    EXPECT_EQ(dir.Read("COPY.TXT"), "Anonymous person: hi\r\n");
}

}  // namespace

namespace {

TEST(TextCopy, ThirtyTwoDoorsAddingAtOnceLeaveFifteenWholeLinesOfTheirs) {
    const door_test::TempDir dir;
    const std::string name = dir.Write("COPY.TXT", Lines(1, 15));
    std::vector<door_test::ChildProcess> doors;
    for (int n = 0; n < 32; ++n) {
        doors.emplace_back([&] {
            AppendTextCopy(name, Text("door " + std::to_string(n) + ": a line of its own"));
        });
        ASSERT_TRUE(doors.back().started());
    }
    for (door_test::ChildProcess& door : doors) {
        ASSERT_TRUE(door.Wait());
        ASSERT_TRUE(door.EndedWithCodeZero());
    }
    const std::string text = dir.Read("COPY.TXT");
    const std::vector<Text> lines = TextLines(text);
    ASSERT_EQ(lines.size(), 15U);
    std::set<std::string> distinct;
    for (const Text& line : lines) {
        EXPECT_EQ(line.view().rfind("door ", 0), 0U) << line.str();
        EXPECT_TRUE(line.view().ends_with(": a line of its own")) << line.str();
        distinct.insert(line.str());
    }
    EXPECT_EQ(distinct.size(), 15U);
    EXPECT_TRUE(text.ends_with("\r\n"));
}

}  // namespace
