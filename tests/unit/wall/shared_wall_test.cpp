#include "wall/shared_wall.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "wall/msgbase/jam_base.h"
#include "wall/msgbase/stored_msg.h"
#include "wall/wall_sources.h"
#include "wall/wall_store.h"

using namespace wall;
namespace mb = wall::msgbase;

namespace wall {

// Only this file prints a BaseFormat: a second printer elsewhere would be
// another definition of gtest's printer for it.
void PrintTo(BaseFormat format, std::ostream* out) {
    *out << (format == BaseFormat::jam ? "jam" : "msg");
}

}  // namespace wall

namespace {

mb::Oneliner Line(std::string author, std::string text, bool utf8 = false) {
    return {std::move(author), "Far Board", std::move(text), utf8};
}

mb::NewMessage Incoming(const std::string& author, const std::string& text,
                        const std::string& msgid, const std::string& source = "Far Board") {
    mb::NewMessage message;
    message.from = author;
    message.to = "IBBS1LINE";
    message.subject = "InterBBS Oneliner";
    message.originAddress = "99:1/2";
    message.msgid = msgid;
    message.text = "Author: " + author + "\rSource: " + source + "\rOneliner: " + text + "\r";
    message.writtenAt = 1798275600;
    return message;
}

// A wall in a temporary directory shared through an area in the same directory.
struct SharedBoard {
    door_test::TempDir dir;
    WallSettings settings;
    NetSettings net;

    explicit SharedBoard(BaseFormat format) {
        settings.wallFileName = kit::Text(dir / "SKRIBLET.DAT");
        net.format = format;
        net.area = format == BaseFormat::jam ? dir / "fsxdat" : dir / "msgs";
        net.board = "Home Board";
        net.address = "99:1/1";
        std::filesystem::create_directory(dir / "msgs");
    }

    void Arrive(const mb::NewMessage& message) const {
        const std::optional<std::string> failed =
            net.format == BaseFormat::jam
                ? mb::AppendJam(net.area, message, std::chrono::milliseconds(100))
                : mb::AppendStoredMessage(net.area, message);
        ASSERT_FALSE(failed) << *failed;
    }

    ImportOutcome Import() const {
        return ImportSharedLines(net, settings, [](const std::string& path) {
            return platform::dos::FileLock::TryNow(path);
        });
    }

    [[nodiscard]] std::vector<std::string> Comments() const {
        std::vector<std::string> comments;
        for (const WallRecordBytes& record : WholeRecords(dir.ReadBytes("SKRIBLET.DAT"))) {
            std::string comment = DecodeWallEntry(record).Comment.str();
            comment.erase(comment.find_last_not_of(' ') + 1);
            comments.push_back(comment);
        }
        return comments;
    }
};

class SharedWallBases : public ::testing::TestWithParam<BaseFormat> {};

}  // namespace

TEST(EntryOfOneliner, TakesTheFirstTextColourAndCleansTheRest) {
    struct Case {
        mb::Oneliner line;
        std::string handle;
        std::string commentColour;
        std::string comment;
    };
    const Case cases[] = {
        {Line("Zed", "|11hello |04there|16"), "Zed", "@X0F@X0B", "hello there"},
        {Line("Zed", "|17|20plain"), "Zed", "@X0F@X03", "plain"},
        {Line("A Very Long Handle Indeed", "x"), "A Very Long Han", "@X0F@X03", "x"},
        {Line("@X4F\x07"
              "Evil",
              "@HANGUP@\x1b[2Jgone"),
         "X4FEvil", "@X0F@X03", "HANGUP[2Jgone"},
        {Line("", "nobody"), "Anonymous", "@X0F@X03", "nobody"},
        {Line("U", "caf\xc3\xa9 \xe2\x98\x95 \xff\xc3", true), "U", "@X0F@X03", "caf\x82 ? ??"},
        {Line("L", "caf\x82", false), "L", "@X0F@X03", "caf\x82"},
    };
    const WallSettings settings;
    for (const Case& c : cases) {
        const std::optional<WallEntry> entry = EntryOfOneliner(c.line, settings);
        ASSERT_TRUE(entry) << c.line.text;
        EXPECT_EQ(entry->Handle.str(), c.handle);
        EXPECT_EQ(entry->HandleColour.str(), "@X0F@X09");
        EXPECT_EQ(entry->CommentColour.str(), c.commentColour) << c.line.text;
        EXPECT_EQ(entry->Comment.str(), c.comment + std::string(61 - c.comment.size(), ' '));
    }
}

TEST(EntryOfOneliner, LongTextIsCutAtAWordAndEmptyTextIsNoRow) {
    const std::string words =
        "the quick brown fox jumps over the lazy dog and keeps on running far away";
    const std::optional<WallEntry> entry = EntryOfOneliner(Line("Zed", words), WallSettings{});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Comment.str(),
              "the quick brown fox jumps over the lazy dog and keeps on" + std::string(5, ' '));
    EXPECT_FALSE(EntryOfOneliner(Line("Zed", "|11  "), WallSettings{}));
    const std::optional<WallEntry> unbroken =
        EntryOfOneliner(Line("Zed", std::string(100'000, 'L')), WallSettings{});
    ASSERT_TRUE(unbroken);
    EXPECT_EQ(unbroken->Comment.str(), std::string(61, 'L'));
}

TEST(EntryOfOneliner, AnAdvertisementIsRebukedAsACallersIs) {
    const std::optional<WallEntry> entry =
        EntryOfOneliner(Line("Spammer", "call 555-1234 now"), WallSettings{});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Handle.str(), "MoRDaX");
    EXPECT_TRUE(entry->Comment.str().starts_with("Spammer: NO FUCKING BOARD ADVERTISMENTS!!!!!"));
}

TEST(PipeColourOf, TextColourAndBackgroundWhenNotBlack) {
    EXPECT_EQ(PipeColourOf("@X0F@X0B"), "|11");
    EXPECT_EQ(PipeColourOf("@X0F@X1E"), "|14|17");
    EXPECT_EQ(PipeColourOf("@X0F@XC9"), "|09|20");
    EXPECT_EQ(PipeColourOf("none"), "");
}

TEST_P(SharedWallBases, NewOnelinersAreAddedOnceOldestFirstAndOwnOnesNever) {
    SharedBoard board(GetParam());
    EXPECT_EQ(board.Import().added, 0U);
    board.Arrive(Incoming("Ann", "first", "99:1/2 00000001"));
    board.Arrive(Incoming("Ben", "second", "99:1/2 00000002"));
    board.Arrive(Incoming("Me", "my own line", "99:1/1 00000001", "Home Board"));
    board.Arrive(Incoming("Ann", "first", "99:1/2 00000001"));  // tossed twice
    mb::NewMessage other = Incoming("Bot", "scores", "99:1/2 00000003");
    other.subject = "Game scores";
    board.Arrive(other);
    EXPECT_EQ(board.Import().added, 2U);
    EXPECT_EQ(board.Comments(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(board.Import().added, 0U);

    board.Arrive(Incoming("Cid", "third", "99:1/3 00000001"));
    EXPECT_EQ(board.Import().added, 1U);
    EXPECT_EQ(board.Comments(), (std::vector<std::string>{"first", "second", "third"}));

    const WallSources sources =
        ReadWallSources(SourcesPath(WallPath(board.settings.wallFileName.view())));
    const std::vector<WallRecordBytes> records = WholeRecords(board.dir.ReadBytes("SKRIBLET.DAT"));
    for (const WallRecordBytes& record : records) {
        ASSERT_TRUE(sources.rowSources.contains(RowHash(record)));
        EXPECT_EQ(sources.rowSources.at(RowHash(record)), "Far Board");
    }
}

TEST_P(SharedWallBases, OnlyWhatIsStillOnTheWallKeepsASource) {
    SharedBoard board(GetParam());
    board.Import();
    for (int k = 0; k < 20; ++k) {
        board.Arrive(Incoming("Ann", "line " + std::to_string(k), "99:1/2 " + std::to_string(k)));
    }
    EXPECT_EQ(board.Import().added, 20U);
    std::vector<std::string> expected;
    for (int k = 5; k < 20; ++k) {
        expected.push_back("line " + std::to_string(k));
    }
    EXPECT_EQ(board.Comments(), expected);
    const WallSources sources =
        ReadWallSources(SourcesPath(WallPath(board.settings.wallFileName.view())));
    EXPECT_EQ(sources.rowSources.size(), 15U);
    EXPECT_EQ(sources.taken.size(), 20U);
}

TEST_P(SharedWallBases, ADamagedBaseAddsNothingAndDoesNotStopTheImport) {
    SharedBoard board(GetParam());
    board.Import();
    board.Arrive(Incoming("Ann", "fine", "99:1/2 1"));
    if (GetParam() == BaseFormat::jam) {
        std::vector<std::uint8_t> jdx = board.dir.ReadBytes("fsxdat.jdx");
        jdx[4] = 0xFF;
        jdx[7] = 0x70;  // the header far past the file's end
        board.dir.Write("fsxdat.jdx", jdx);
    } else {
        board.dir.Write("msgs/2.msg", "too short");
    }
    const ImportOutcome outcome = board.Import();
    EXPECT_TRUE(outcome.damaged);
    EXPECT_EQ(outcome.added, 0U);
}

TEST_P(SharedWallBases, AWallAnotherNodeKeepsLockedIsLeftAsItIs) {
    SharedBoard board(GetParam());
    board.Import();
    board.Arrive(Incoming("Ann", "waiting", "99:1/2 1"));
    {
        const std::optional<platform::dos::FileLock> held =
            platform::dos::FileLock::TryNow(WallPath(board.settings.wallFileName.view()));
        ASSERT_TRUE(held);
        const ImportOutcome outcome = board.Import();
        EXPECT_TRUE(outcome.locked);
        EXPECT_EQ(outcome.added, 0U);
    }
    EXPECT_EQ(board.Import().added, 1U);
    EXPECT_EQ(board.Comments(), (std::vector<std::string>{"waiting"}));
}

TEST_P(SharedWallBases, AStoredLineGoesOutAsAOnelinerWithAUniqueMsgid) {
    SharedBoard board(GetParam());
    WallEntry entry;
    entry.Handle = "Zed";
    entry.CommentColour = "@X0F@X0E";
    entry.Comment = kit::CountedString<61>(std::string("hello out there") + std::string(46, ' '));
    const std::string wallPath = WallPath(board.settings.wallFileName.view());
    ASSERT_FALSE(SendSharedLine(board.net, wallPath, entry));
    ASSERT_FALSE(SendSharedLine(board.net, wallPath, entry));
    const mb::ScanResult scan = GetParam() == BaseFormat::jam
                                    ? mb::ScanJam(board.net.area, 0, nullptr)
                                    : mb::ScanStoredMessages(board.net.area, 0, nullptr);
    ASSERT_EQ(scan.messages.size(), 2U);
    const mb::Message& message = scan.messages[0];
    EXPECT_EQ(message.from, "Zed");
    EXPECT_EQ(message.to, "IBBS1LINE");
    EXPECT_EQ(message.subject, "InterBBS Oneliner");
    EXPECT_TRUE(message.msgid.starts_with("99:1/1 "));
    EXPECT_NE(message.msgid, scan.messages[1].msgid);
    EXPECT_NE(std::find(message.kludges.begin(), message.kludges.end(), "CHRS: CP437 2"),
              message.kludges.end());
    EXPECT_TRUE(std::any_of(message.kludges.begin(), message.kludges.end(),
                            [](const std::string& k) { return k.starts_with("PID: skriblet "); }));
    EXPECT_TRUE(message.text.starts_with(
        "Author: Zed\rSource: Home Board\rOneliner: |14hello out there\r--- skriblet "));
    EXPECT_TRUE(message.text.ends_with(" * Origin: Home Board (99:1/1)\r"));
    // This board's own line is not added back.
    EXPECT_EQ(board.Import().added, 0U);
}

// A stored message's date is the board's local time, as FTN dates are.
TEST(SendSharedLine, DatesTheMessageInLocalTime) {
    SharedBoard board(BaseFormat::msg);
    WallEntry entry;
    entry.Handle = "Zed";
    entry.Comment = "dated";
    const std::time_t before = std::time(nullptr);
    ASSERT_FALSE(SendSharedLine(board.net, WallPath(board.settings.wallFileName.view()), entry));
    const std::time_t after = std::time(nullptr);
    const std::vector<std::uint8_t> bytes = board.dir.ReadBytes("msgs/2.msg");
    const std::string date(reinterpret_cast<const char*>(bytes.data() + 144));
    std::vector<std::string> expected;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        const std::time_t asIfUtc = timegm(&local);
        expected.push_back(mb::FidoDate(static_cast<std::uint32_t>(asIfUtc)));
    }
    EXPECT_NE(std::find(expected.begin(), expected.end(), date), expected.end()) << date;
}

INSTANTIATE_TEST_SUITE_P(Formats, SharedWallBases,
                         ::testing::Values(BaseFormat::jam, BaseFormat::msg),
                         [](const ::testing::TestParamInfo<BaseFormat>& format) {
                             return std::string(format.param == BaseFormat::jam ? "jam" : "msg");
                         });

TEST(WallSources, TextRoundTripsAndDamageIsLeftOut) {
    WallSources sources;
    sources.area = "jam:/a/b";
    sources.high = 42;
    sources.serial = 0x6b2f821c;
    sources.Take("99:1/2 1");
    sources.Take("99:1/2 2");
    sources.rowSources[0x1234] = "Far Board";
    const WallSources back = ParseWallSources(WallSourcesText(sources));
    EXPECT_EQ(back.area, "jam:/a/b");
    EXPECT_EQ(back.high, 42U);
    EXPECT_EQ(back.serial, 0x6b2f821cU);
    EXPECT_TRUE(back.Took("99:1/2 2"));
    EXPECT_EQ(back.rowSources.at(0x1234), "Far Board");
    const WallSources damaged = ParseWallSources("high x\nrow zz Far\nserial \n\xff\xfe\ntaken\n");
    EXPECT_FALSE(damaged.high);
    EXPECT_TRUE(damaged.rowSources.empty());
    EXPECT_TRUE(damaged.taken.empty());
    EXPECT_EQ(SourcesPath("/d/SKRIBLET.DAT"), "/d/SKRIBLET.SRC");
    EXPECT_EQ(SourcesPath("/d.x/WALL"), "/d.x/WALL.SRC");
}
