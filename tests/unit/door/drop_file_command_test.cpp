#include "kit/door/drop_file_command.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>
#include <vector>

using namespace kit::door;

namespace {

DropFileCommandReading Read(std::vector<std::string_view> words) {
    return ReadDropFileCommand(words);
}

TEST(DropFileCommandLine, WhichCommandLineIsWhich) {
    using Words = std::vector<std::string_view>;
    EXPECT_TRUE(IsDropFileCommandLine(Words{"-D", "DOOR32.SYS"}));
    EXPECT_TRUE(IsDropFileCommandLine(Words{"-d/bbs/door.sys"}));
    EXPECT_TRUE(IsDropFileCommandLine(Words{"QUICK", "-D", "x"}));
    EXPECT_TRUE(IsDropFileCommandLine(Words{"-x"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"3"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"3", "-D", "x"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"3", "QUICK"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"QUICK"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"-"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"-1"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{"-3", "QUICK"}));
    EXPECT_FALSE(IsDropFileCommandLine(Words{}));
}

TEST(DropFileCommandLine, OptionsInAnyOrderSeparateOrJoined) {
    const DropFileCommandReading reading =
        Read({"quick", "-H", "3", "-n7", "-D", "/bbs/DOOR32.SYS"});
    ASSERT_FALSE(reading.problem) << *reading.problem;
    EXPECT_EQ(reading.command.dropFile, "/bbs/DOOR32.SYS");
    EXPECT_EQ(reading.command.nodeNumber, 7);
    EXPECT_EQ(reading.command.lineHandle, 3);
    EXPECT_TRUE(reading.command.quick);

    const DropFileCommandReading joined = Read({"-Ddoor.sys"});
    ASSERT_FALSE(joined.problem);
    EXPECT_EQ(joined.command.dropFile, "door.sys");
    EXPECT_FALSE(joined.command.nodeNumber);
    EXPECT_FALSE(joined.command.lineHandle);
    EXPECT_FALSE(joined.command.quick);
}

TEST(DropFileCommandLine, ConnectNamesTheLineAsItsVariableDoes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"127.0.0.1:2323", "connect:127.0.0.1:2323"},
        {"telnet:bbs.example:23", "telnet-connect:bbs.example:23"},
        {"[::1]:8023+utf8", "connect:[::1]:8023+utf8"},
        {"telnet:localhost:23+UTF8", "telnet-connect:localhost:23+UTF8"},
    };
    for (const auto& [value, transport] : cases) {
        const DropFileCommandReading reading = Read({"-D", "door32.sys", "-C", value});
        ASSERT_FALSE(reading.problem) << value << ": " << *reading.problem;
        EXPECT_EQ(reading.command.connectTo, transport) << value;
        EXPECT_FALSE(reading.command.lineHandle);
    }
    EXPECT_EQ(Read({"-c127.0.0.1:7", "-D", "x"}).command.connectTo, "connect:127.0.0.1:7");
    EXPECT_FALSE(Read({"-D", "x"}).command.connectTo);
}

struct BadCase {
    std::vector<std::string_view> words;
    std::string problem;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.words);
}

class BadDropFileCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadDropFileCommandLine, SaysWhatIsWrong) {
    const DropFileCommandReading reading = ReadDropFileCommand(GetParam().words);
    ASSERT_TRUE(reading.problem);
    EXPECT_EQ(*reading.problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDropFileCommandLine,
    testing::Values(
        BadCase{{"-N", "3"}, "-D <dropfile> is missing"}, BadCase{{"-D"}, "-D needs a value"},
        BadCase{{"-D", "a", "-D", "b"}, "-D is given twice"},
        BadCase{{"-D", "a", "-N", "0"}, "-N 0 is no node number 1 to 225"},
        BadCase{{"-D", "a", "-N", "226"}, "-N 226 is no node number 1 to 225"},
        BadCase{{"-D", "a", "-N", "x"}, "-N x is no node number 1 to 225"},
        BadCase{{"-D", "a", "-H", "-1"}, "-H -1 is no descriptor number"},
        BadCase{{"-D", "a", "-X"}, "unknown option -X"},
        BadCase{{"-D", "a", "-C", "2323"}, "-C 2323 is no HOST:PORT"},
        BadCase{{"-D", "a", "-C", ":2323"}, "-C :2323 is no HOST:PORT"},
        BadCase{{"-D", "a", "-C", "h:0"}, "-C h:0 is no HOST:PORT"},
        BadCase{{"-D", "a", "-C", "telnet:h:99999"}, "-C telnet:h:99999 is no HOST:PORT"},
        BadCase{{"-D", "a", "-C", "h:1", "-C", "h:2"}, "-C is given twice"},
        BadCase{{"-D", "a", "-C", "h:1", "-H", "3"}, "-H and -C name two lines: give one"},
        BadCase{{"-D", "a", "7"}, "\"7\" is no option"}));

}  // namespace
