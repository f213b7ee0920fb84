#include "wall/wall_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/temp_dir.h"
#include "wall/exclusion.h"

using namespace kit::text;
using namespace wall;

namespace {

class WallSettings : public ::testing::Test {
  protected:
    // Writes the settings file from its lines, CR LF ended, and reads it.
    void ReadLines(const std::string& lines) {
        settings = ReadWallSettings(dir.Write("SKRIBLET.INI", lines));
    }

    door_test::TempDir dir;
    wall::WallSettings settings;
};

TEST_F(WallSettings, WithoutTheFileTheDefaultsApply) {
    settings = ReadWallSettings(dir / "SKRIBLET.INI");
    EXPECT_EQ(settings.wallFileName, "SKRIBLET.DAT");
    EXPECT_FALSE(settings.textCopyOn);
    EXPECT_EQ(settings.textCopyName, "");
    EXPECT_EQ(settings.colours, DefaultWallColours());
    EXPECT_EQ(FrameColour(settings), "@X0F@X01");
    EXPECT_EQ(TitleColour(settings), "@X0F@X16");
    EXPECT_EQ(DefaultCommentColour(settings), "@X0F@X03");
}

TEST_F(WallSettings, OnlyTheFirstFourCharactersOfAColourLineCount) {
    ReadLines("WALL.DAT\r\nCOPY.TXT\r\n@X1E\r\n@X1E@X02\r\n\r\n@X4E\r\n");
    EXPECT_EQ(settings.wallFileName, "WALL.DAT");
    EXPECT_TRUE(settings.textCopyOn);
    EXPECT_EQ(settings.textCopyName, "COPY.TXT");
    EXPECT_EQ(FrameColour(settings), "@X0F@X1E");
    EXPECT_EQ(FrameAccentColour(settings), "@X0F@X1E");
    EXPECT_EQ(FrameMarkColour(settings), "@X0F");  // an empty colour line
    EXPECT_EQ(TitleColour(settings), "@X0F@X4E");
    // Lines missing at the end read as empty values.
    EXPECT_EQ(PromptColour(settings), "@X0F");
    EXPECT_EQ(DefaultCommentColour(settings), "@X0F");
}

TEST_F(WallSettings, AnInvisibleTitleColourIsReplaced) {
    for (const char* title : {"@X44", "@X11", "@X00"}) {
        ReadLines(std::string("A\r\n\r\n@X01\r\n@X05\r\n@X04\r\n") + title + "\r\n@X44\r\n");
        EXPECT_EQ(TitleColour(settings), "@X0F@X16") << title;
        // The check looks only at the title line.
        EXPECT_EQ(PromptColour(settings), "@X0F@X44");
        EXPECT_FALSE(settings.textCopyOn);
    }
    ReadLines("A\r\n\r\n@X01\r\n@X05\r\n@X04\r\n@X\r\n");
    EXPECT_EQ(TitleColour(settings), "@X0F@X");  // too short for the check
}

TEST_F(WallSettings, AnEmptyFirstLineKeepsTheDefaultWall) {
    ReadLines("\r\nCOPY.TXT\r\n");
    EXPECT_EQ(settings.wallFileName, "SKRIBLET.DAT");
    EXPECT_TRUE(settings.textCopyOn);
}

TEST_F(WallSettings, BlanksAndTabsBehindAFileNameAreNoPartOfIt) {
    ReadLines("WALL.DAT \t \r\nCOPY.TXT\t\r\n");
    EXPECT_EQ(settings.wallFileName, "WALL.DAT");
    EXPECT_EQ(settings.textCopyName, "COPY.TXT");
    EXPECT_TRUE(settings.textCopyOn);
    ReadLines(" \t\r\n   \r\n");  // only blanks: no name at all
    EXPECT_EQ(settings.wallFileName, "SKRIBLET.DAT");
    EXPECT_FALSE(settings.textCopyOn);
    ReadLines(" LEAD  SPACE.DAT \r\n");  // blanks before and inside a name stay
    EXPECT_EQ(settings.wallFileName, " LEAD  SPACE.DAT");
}

TEST_F(WallSettings, ReadingAgainStartsFromTheDefaults) {
    ReadLines("WALL.DAT\r\nCOPY.TXT\r\n@X1E\r\n");
    settings = ReadWallSettings(dir / "missing.ini");
    EXPECT_EQ(settings.wallFileName, "SKRIBLET.DAT");
    EXPECT_FALSE(settings.textCopyOn);
    EXPECT_EQ(FrameColour(settings), "@X0F@X01");
}

TEST(CanOpenFile, OnlyAnExistingFileOpens) {
    const door_test::TempDir dir;
    const std::string file = dir.Write("there.txt", "x");
    std::filesystem::create_directory(dir / "folder");
    EXPECT_TRUE(CanOpenFile(Text(file)));
    EXPECT_TRUE(CanOpenFile(Text(dir / "THERE.TXT")));  // any letter case
    EXPECT_FALSE(CanOpenFile(Text(dir / "missing.txt")));
    EXPECT_FALSE(CanOpenFile(Text(dir / "folder")));
    EXPECT_FALSE(CanOpenFile(Text()));
}

TEST(UpperText, OnlyAToZChange) {
    EXPECT_EQ(UpperText(Text("h\x82llo")), "H\x82LLO");  // code page 437 e acute
    EXPECT_EQ(UpperText(Text("abc XYZ 123 {}")), "ABC XYZ 123 {}");
}

struct ExclusionCase {
    const char* file;
    const char* handle;
    bool excluded;
};

void PrintTo(const ExclusionCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.handle) << " in " << testing::PrintToString(c.file)
        << (c.excluded ? " excluded" : " let in");
}

class ExclusionFile : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(ExclusionFile, ExcludesEveryListedHandle) {
    const door_test::TempDir dir;
    const std::string name = dir.Write("SKRIBLET.XLD", GetParam().file);
    const Exclusion result = ReadExclusion(name, Text(GetParam().handle), Text(GetParam().handle));
    EXPECT_EQ(result.excluded, GetParam().excluded);
    if (result.excluded) {
        EXPECT_EQ(result.message, "Go away");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ExclusionFile,
    ::testing::Values(ExclusionCase{"Go away\r\nbob\r\n", "Bob", true},
                      ExclusionCase{"Go away\r\nbob\r\n", "Bobby", false},
                      ExclusionCase{"Go away\r\nbob\r\nalice\r\n", "alice", true},
                      ExclusionCase{"Go away\r\nbob\r\nalice\r\n", "BOB", true},
                      ExclusionCase{"Go away\r\nbob\r\nalice\r\n", "carol", false},
                      ExclusionCase{"Go away\r\n", "Go away", false},  // one line: nobody
                      ExclusionCase{"Go away\r\n\r\nbob\r\n", "",
                                    false},  // a blank line lists nobody
                      ExclusionCase{"", "bob", false}));

TEST(Exclusion, AHandleLineCountsItsFirstThirtyCharacters) {
    const door_test::TempDir dir;
    const std::string handle(30, 'q');
    const std::string name = dir.Write("SKRIBLET.XLD", "Go away\r\n" + handle + "TAIL\r\n");
    EXPECT_TRUE(ReadExclusion(name, Text(handle), Text(handle)).excluded);
}

TEST(Exclusion, TheHandleAsReadAndTheCleanedOneBothCount) {
    const door_test::TempDir dir;
    const std::string name = dir.Write("SKRIBLET.XLD", "Go away\r\n@Mallory\r\n");
    EXPECT_TRUE(ReadExclusion(name, Text("@Mallory"), Text("Mallory")).excluded);
    const std::string cleaned = dir.Write("OTHER.XLD", "Go away\r\nMallory\r\n");
    EXPECT_TRUE(ReadExclusion(cleaned, Text("@Mallory"), Text("Mallory")).excluded);
}

}  // namespace
