#include "kit/session/conferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/session/session.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;

namespace {

// A conference line: the keyword in columns 1-10, the number in columns
// 14-16 as given, the name from column 20, then the directory.
std::string ConfLine(std::string_view number, std::string_view name, std::string_view dir) {
    return "CONFERENCE   " + std::string(number) + "   " + std::string(name) + " " +
           std::string(dir);
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

class Conferences : public testing::Test {
  protected:
    void SetUp() override {
        session.nodeNumber = 7;
        // The list's name is appended without a separator, so systemDir ends in one.
        session.config.systemDir = dir.path().string() + "\\SYS\\";
        std::filesystem::create_directories(dir.path() / "SYS");
    }
    void WriteList(const std::vector<std::string>& lines) const {
        dir.Write("SYS/CONFCFG.7", Lines(lines));
    }

    Session session;
    door_test::TempDir dir;
};

struct LookupCase {
    std::string title;
    std::vector<std::string> lines;
    std::uint8_t conference;
    std::string name;
    std::string directory;
};

const std::vector<LookupCase> kLookupCases = {
    {"right-aligned number",
     {ConfLine("  7", "Main_Area", "C:\\CONF7")},
     7,
     "Main Area",
     "C:\\CONF7"},
    {"left-aligned number is found only by directory",
     {ConfLine("7  ", "Main_Area", "C:\\CONF7")},
     7,
     "",
     "C:\\CONF7"},
    {"second of several",
     {ConfLine("  1", "General", "C:\\CONF1"), ConfLine(" 12", "Files", "C:\\CONF12"),
      ConfLine("  7", "Main_Area", "C:\\CONF7")},
     12,
     "Files",
     "C:\\CONF12"},
    {"not in the list", {ConfLine("  1", "General", "C:\\CONF1")}, 3, "", ""},
    {"empty line before the conference",
     {ConfLine("  1", "General", "C:\\CONF1"), "", ConfLine("  7", "Main_Area", "C:\\CONF7")},
     7,
     "",
     ""},
    {"empty line after the conference",
     {ConfLine("  1", "General", "C:\\CONF1"), "", ConfLine("  7", "Main_Area", "C:\\CONF7")},
     1,
     "General",
     "C:\\CONF1"},
    {"comment lines are skipped",
     {"; 7 comment C:\\WRONG", ";CONFERENCE    7   Wrong C:\\WRONG",
      ConfLine("  7", "Main_Area", "C:\\CONF7")},
     7,
     "Main Area",
     "C:\\CONF7"},
    {"leading zero: the name reads the number, the directory compares text",
     {ConfLine(" 07", "Zero_Seven", "C:\\CONF07")},
     7,
     "Zero Seven",
     ""},
    {"name is cut to 20 characters",
     {ConfLine("  7", "A_Very_Long_Conference_Name", "C:\\CONF7")},
     7,
     "A Very Long Conferen",
     "C:\\CONF7"},
    {"keyword in lower case is no conference line",
     {"conference     7   Main_Area C:\\CONF7"},
     7,
     "",
     "C:\\CONF7"},
    {"line shorter than the columns", {"CONFERENCE"}, 7, "", ""},
    {"line longer than 255 characters keeps its first 255",
     {ConfLine("  7", "Main_Area", "C:\\" + std::string(300, 'D'))},
     7,
     "Main Area",
     "C:\\" + std::string(255 - 32, 'D')},
};

TEST_F(Conferences, NameAndDirectoryLookups) {
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.title);
        WriteList(c.lines);
        EXPECT_EQ(ConferenceName(session, c.conference).str(), c.name);
        EXPECT_EQ(ConferenceDir(session, c.conference).str(), c.directory);
    }
}

TEST_F(Conferences, MissingListGivesAnEmptyDirectory) {
    EXPECT_TRUE(ConferenceDir(session, 7).empty());
}

TEST_F(Conferences, HighestFileAreaOfTheConference) {
    const std::string confDir = (dir.path() / "CONF7").string();
    WriteList({ConfLine("  7", "Main_Area", confDir)});
    dir.Write("CONF7/CONFDATA.7",
              Lines({"; CONF_FILEPATH 40 in a comment", "conf_filepath 3", "CONF_FILEPATH 12",
                     "CONF_FILEPATH x", "", "OTHER_KEYWORD 99", "Conf_FilePath  5"}));
    EXPECT_EQ(ConfLastDir(session, 7), 12);
}

TEST_F(Conferences, FileAreasBeyondOneByteStayAtTheLargest) {
    const std::string confDir = (dir.path() / "CONF7").string();
    WriteList({ConfLine("  7", "Main_Area", confDir)});
    dir.Write("CONF7/CONFDATA.7", Lines({"CONF_FILEPATH 3", "CONF_FILEPATH 300"}));
    EXPECT_EQ(ConfLastDir(session, 7), 255);
}

TEST_F(Conferences, ConferenceWithoutFileAreas) {
    const std::string confDir = (dir.path() / "CONF7").string();
    WriteList({ConfLine("  7", "Main_Area", confDir)});
    dir.Write("CONF7/CONFDATA.7", Lines({"; nothing here", "CONF_FILEPATH -4"}));
    EXPECT_EQ(ConfLastDir(session, 7), 0);
}

using ConferencesDeathTest = Conferences;

TEST_F(ConferencesDeathTest, MissingListEndsTheNameLookupWithRunTimeError2) {
    EXPECT_EXIT(ConferenceName(session, 7), testing::ExitedWithCode(2),
                "Runtime error 2.*CONFCFG\\.7");
}

TEST_F(ConferencesDeathTest, MissingConferenceDataEndsWithRunTimeError2) {
    WriteList({ConfLine("  7", "Main_Area", (dir.path() / "CONF7").string())});
    std::filesystem::create_directories(dir.path() / "CONF7");
    EXPECT_EXIT(ConfLastDir(session, 7), testing::ExitedWithCode(2),
                "Runtime error 2.*CONFDATA\\.7");
}

}  // namespace
