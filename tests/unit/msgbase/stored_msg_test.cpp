#include "wall/msgbase/stored_msg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

using namespace wall::msgbase;

namespace {

NewMessage Oneliner(const std::string& from, const std::string& msgid) {
    NewMessage message;
    message.from = from;
    message.to = "IBBS1LINE";
    message.subject = "InterBBS Oneliner";
    message.originAddress = "99:1/1";
    message.msgid = msgid;
    message.kludges = {"PID: skriblet 2.0.0", "CHRS: CP437 2"};
    message.text = "Author: " + from + "\rSource: Board A\rOneliner: hi\r";
    message.writtenAt = 1798275600;  // 26 Dec 2026 09:00:00
    return message;
}

const HeaderFilter kAll = [](const Message&) { return true; };

}  // namespace

TEST(StoredMessage, HeaderFieldsDateAttributeAndKludgesAreWhereTheFormatPutsThem) {
    const std::vector<std::uint8_t> bytes = StoredMessageBytes(Oneliner("Bob", "99:1/1 0000abcd"));
    ASSERT_GT(bytes.size(), kStoredHeaderSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Bob");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 36)), "IBBS1LINE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 72)), "InterBBS Oneliner");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 144)),
              "26 Dec 26  09:00:00");
    EXPECT_EQ(bytes[186] | (bytes[187] << 8), kMsgLocal);
    const std::string body(bytes.begin() + kStoredHeaderSize, bytes.end());
    EXPECT_TRUE(
        body.starts_with("\x01MSGID: 99:1/1 0000abcd\r\x01PID: skriblet 2.0.0\r\x01"
                         "CHRS: CP437 2\rAuthor: Bob\r"));
    EXPECT_EQ(bytes.back(), 0);

    const std::optional<Message> read = ParseStoredMessage(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->msgid, "99:1/1 0000abcd");
    EXPECT_EQ(read->text, "Author: Bob\rSource: Board A\rOneliner: hi\r");
}

TEST(StoredMessage, FieldsEndAtTheirNulAndGarbageBehindIsIgnored) {
    std::vector<std::uint8_t> bytes = StoredMessageBytes(Oneliner("Bob", "1"));
    for (std::size_t k = 4; k < 36; ++k) {
        bytes[k] = 0xEE;  // a writer's uncleared buffer
    }
    EXPECT_EQ(ParseStoredMessage(bytes)->from, "Bob");
    std::vector<std::uint8_t> noNul(36, 'x');
    noNul.resize(kStoredHeaderSize, 0);
    EXPECT_EQ(ParseStoredMessage(noNul)->from, std::string(36, 'x'));
    EXPECT_FALSE(ParseStoredMessage(std::span(bytes).first(kStoredHeaderSize - 1)));
}

TEST(StoredMessages, NewMessagesFollowTheHighestNumberAndOneMsgIsNeverRead) {
    const door_test::TempDir dir;
    dir.Write("1.msg", std::string(kStoredHeaderSize, '\0'));  // the tosser's high-water mark
    dir.Write("7.msg", std::string(kStoredHeaderSize, '\0'));
    ASSERT_FALSE(AppendStoredMessage(dir.path(), Oneliner("a", "99:1/1 1")));
    ASSERT_FALSE(AppendStoredMessage(dir.path(), Oneliner("b", "99:1/1 2")));
    EXPECT_TRUE(std::filesystem::exists(dir / "8.msg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "9.msg"));
    EXPECT_EQ(StoredHighest(dir.path()), 9U);

    const ScanResult scan = ScanStoredMessages(dir.path(), 7, kAll);
    ASSERT_EQ(scan.messages.size(), 2U);
    EXPECT_EQ(scan.messages[0].number, 8U);
    EXPECT_EQ(scan.messages[1].from, "b");
    EXPECT_EQ(scan.highest, 9U);
    const ScanResult fromStart = ScanStoredMessages(dir.path(), 0, kAll);
    for (const Message& message : fromStart.messages) {
        EXPECT_NE(message.number, 1U);
    }
    EXPECT_TRUE(ScanStoredMessages(dir.path(), 9, kAll).messages.empty());
}

TEST(StoredMessages, ShortFilesAreDamageAndHugeTextsAreSkipped) {
    const door_test::TempDir dir;
    dir.Write("2.msg", "short");
    std::vector<std::uint8_t> huge = StoredMessageBytes(Oneliner("h", "1"));
    huge.pop_back();
    huge.resize(huge.size() + kLongestText + 10, 'x');
    dir.Write("3.msg", huge);
    ASSERT_FALSE(AppendStoredMessage(dir.path(), Oneliner("ok", "2")));
    const ScanResult scan = ScanStoredMessages(dir.path(), 1, kAll);
    EXPECT_TRUE(scan.damaged);
    ASSERT_EQ(scan.messages.size(), 1U);
    EXPECT_EQ(scan.messages[0].from, "ok");
    EXPECT_EQ(scan.highest, 4U);
}

TEST(FidoDate, IsTheHeaderForm) {
    EXPECT_EQ(FidoDate(0), "01 Jan 70  00:00:00");
    EXPECT_EQ(FidoDate(951782400), "29 Feb 00  00:00:00");
    EXPECT_EQ(FidoDate(1798275600 + 3661), "26 Dec 26  10:01:01");
}
