#include "wall/net_settings.h"

#include <gtest/gtest.h>

#include <string>

using namespace wall;

namespace {

constexpr std::string_view kGood =
    "# shared through fsxNet\n"
    "area = /var/spool/ftn/msgs/fsx_dat\n"
    "format = jam\n"
    "board = The Board\n"
    "address = 21:1/999\n";

}  // namespace

TEST(NetSettings, AGoodFileIsRead) {
    const NetSettingsReading reading = ParseNetSettings("SKRIBLET.NET", kGood);
    ASSERT_FALSE(reading.problem) << *reading.problem;
    ASSERT_TRUE(reading.settings);
    EXPECT_EQ(reading.settings->area, "/var/spool/ftn/msgs/fsx_dat");
    EXPECT_TRUE(reading.settings->format == BaseFormat::jam);
    EXPECT_EQ(reading.settings->board, "The Board");
    EXPECT_EQ(reading.settings->address, "21:1/999");
    EXPECT_EQ(reading.settings->share, ShareMode::both);
    EXPECT_TRUE(reading.settings->takesIn());
    EXPECT_TRUE(reading.settings->sendsOut());
}

TEST(NetSettings, ShareModesDecideBothWays) {
    struct Case {
        std::string share;
        bool in;
        bool out;
    };
    for (const Case& c : {Case{"both", true, true}, Case{"in", true, false},
                          Case{"out", false, true}, Case{"off", false, false}}) {
        const NetSettingsReading reading =
            ParseNetSettings("SKRIBLET.NET", std::string(kGood) + "share = " + c.share + "\n");
        ASSERT_TRUE(reading.settings) << c.share;
        EXPECT_EQ(reading.settings->takesIn(), c.in) << c.share;
        EXPECT_EQ(reading.settings->sendsOut(), c.out) << c.share;
    }
    // Sharing off needs nothing else.
    EXPECT_TRUE(ParseNetSettings("SKRIBLET.NET", "share = off\n").settings);
}

TEST(NetSettings, EachProblemIsOneLineNamingFileAndLine) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"area = /a\nformat = squish\nboard = B\naddress = 1:2/3\n",
         "SKRIBLET.NET line 2: format: \"squish\" is neither jam nor msg"},
        {"area = /a\nformat = msg\nboard = B\naddress = 1:2\n",
         "SKRIBLET.NET line 4: address: \"1:2\" is no FTN address such as 99:1/1"},
        {"area = /a\nformat = msg\nboard = B\naddress = 1:2/3\nshare = sometimes\n",
         "SKRIBLET.NET line 5: share: \"sometimes\" is not both, in, out or off"},
        {"area = /a\ncolour = red\n",
         "SKRIBLET.NET line 2: colour: is no setting (area, format, board, address, share)"},
        {"area = /a\nformat = msg\nboard = B\n", "SKRIBLET.NET line 4: address is missing"},
        {"format = msg\n", "SKRIBLET.NET line 2: area is missing"},
        {"area /a\n", "SKRIBLET.NET line 1: \"area /a\" is not a field = value line"},
        {"area = /a\narea = /b\n", "SKRIBLET.NET line 2: area: given again (first on line 1)"},
        {"board = A|12B\n",
         "SKRIBLET.NET line 1: board: holds a control character, \"@\" or \"|\""},
        {"board = " + std::string(37, 'x') + "\n",
         "SKRIBLET.NET line 1: board: is longer than 36 characters"},
    };
    for (const Case& c : cases) {
        const NetSettingsReading reading = ParseNetSettings("SKRIBLET.NET", c.text);
        ASSERT_TRUE(reading.problem) << c.text;
        EXPECT_EQ(*reading.problem, c.problem);
        EXPECT_EQ(reading.problem->find('\n'), std::string::npos);
        EXPECT_FALSE(reading.settings);
    }
}

TEST(NetSettings, FtnAddresses) {
    for (const char* good : {"99:1/1", "2:5020/1042.7", "21:1/999"}) {
        EXPECT_TRUE(IsFtnAddress(good)) << good;
    }
    for (const char* bad :
         {"", "99:1", "99/1:1", "a:1/1", "99:1/1.", "99:1/1.x", "1:2/3 4", "123456:1/1"}) {
        EXPECT_FALSE(IsFtnAddress(bad)) << bad;
    }
}
