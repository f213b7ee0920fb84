#include "wall/msgbase/jam_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/base_file.h"
#include "tests/support/child_process.h"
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
    message.text = "Author: " + from + "\rSource: Board A\rOneliner: hello\r";
    message.writtenAt = 1798275600;
    return message;
}

const HeaderFilter kAll = [](const Message&) { return true; };

}  // namespace

TEST(JamCrc, IsCrc32WithoutFinalInversionOfLowerCase) {
    // CRC-32 of "123456789" is CBF43926; without the final inversion, 340BC6D9.
    EXPECT_EQ(JamCrc("123456789"), 0x340BC6D9U);
    EXPECT_EQ(JamCrc("IBBS1LINE"), JamCrc("ibbs1line"));
}

TEST(JamBase, WrittenMessagesReadBackInOrderWithTheirFields) {
    const door_test::TempDir dir;
    const std::string base = dir / "area";
    for (int k = 1; k <= 3; ++k) {
        ASSERT_FALSE(AppendJam(
            base, Oneliner("caller" + std::to_string(k), "99:1/1 0000000" + std::to_string(k)),
            std::chrono::milliseconds(100)));
    }
    const ScanResult all = ScanJam(base, 0, kAll);
    ASSERT_EQ(all.messages.size(), 3U);
    EXPECT_FALSE(all.damaged);
    EXPECT_EQ(all.highest, 3U);
    EXPECT_EQ(all.messages[0].number, 1U);
    EXPECT_EQ(all.messages[2].from, "caller3");
    EXPECT_EQ(all.messages[2].to, "IBBS1LINE");
    EXPECT_EQ(all.messages[2].subject, "InterBBS Oneliner");
    EXPECT_EQ(all.messages[2].msgid, "99:1/1 00000003");
    EXPECT_EQ(all.messages[2].kludges,
              (std::vector<std::string>{"PID: skriblet 2.0.0", "CHRS: CP437 2"}));
    EXPECT_EQ(all.messages[2].text, "Author: caller3\rSource: Board A\rOneliner: hello\r");

    const ScanResult after2 = ScanJam(base, 2, kAll);
    ASSERT_EQ(after2.messages.size(), 1U);
    EXPECT_EQ(after2.messages[0].number, 3U);
    EXPECT_TRUE(ScanJam(base, 3, kAll).messages.empty());
    EXPECT_EQ(JamHighest(base), 3U);
    // A mark past the base's end (a base made anew) comes down to it.
    EXPECT_EQ(ScanJam(base, 9, kAll).highest, 3U);
}

TEST(JamBase, FixedHeaderCountsAndFlagsLocalEchomailForTheScan) {
    const door_test::TempDir dir;
    const std::string base = dir / "area";
    ASSERT_FALSE(AppendJam(base, Oneliner("a", "99:1/1 00000001"), std::chrono::milliseconds(100)));
    ASSERT_FALSE(AppendJam(base, Oneliner("b", "99:1/1 00000002"), std::chrono::milliseconds(100)));
    const std::vector<std::uint8_t> jhr = dir.ReadBytes("area.jhr");
    ASSERT_GE(jhr.size(), kJamFixedHeaderSize + kJamMessageHeaderSize);
    EXPECT_EQ(std::string(jhr.begin(), jhr.begin() + 4), std::string("JAM\0", 4));
    EXPECT_EQ(jhr[12], 2);  // active messages
    EXPECT_EQ(jhr[20], 1);  // base message number
    const std::optional<JamMessageHeader> header =
        ParseJamMessageHeader(std::span(jhr).subspan(kJamFixedHeaderSize, kJamMessageHeaderSize));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->attribute, kJamLocal | kJamTypeEcho);
    EXPECT_EQ(header->messageNumber, 1U);
    EXPECT_EQ(dir.ReadBytes("area.jdx").size(), 2 * kJamIndexRecordSize);
    EXPECT_TRUE(std::filesystem::exists(dir / "area.jlr"));
}

TEST(JamBase, UnwantedMessagesAreNotReadAndDeletedOnesAreLeftOut) {
    const door_test::TempDir dir;
    const std::string base = dir / "area";
    NewMessage other = Oneliner("x", "99:1/2 1");
    other.subject = "Last callers";
    ASSERT_FALSE(AppendJam(base, other, std::chrono::milliseconds(100)));
    ASSERT_FALSE(AppendJam(base, Oneliner("y", "99:1/2 2"), std::chrono::milliseconds(100)));
    int asked = 0;
    const ScanResult scan = ScanJam(base, 0, [&asked](const Message& header) {
        ++asked;
        return header.subject == "InterBBS Oneliner";
    });
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(scan.messages.size(), 1U);
    EXPECT_EQ(scan.messages[0].from, "y");
    EXPECT_EQ(scan.highest, 2U);

    std::vector<std::uint8_t> jhr = dir.ReadBytes("area.jhr");
    jhr[kJamFixedHeaderSize + 55] |= 0x80;  // the first message's deleted flag
    dir.Write("area.jhr", jhr);
    EXPECT_EQ(ScanJam(base, 0, kAll).messages.size(), 1U);
}

TEST(JamBase, AMissingBaseIsEmpty) {
    const door_test::TempDir dir;
    const ScanResult none = ScanJam(dir / "none", 7, kAll);
    EXPECT_TRUE(none.messages.empty());
    EXPECT_FALSE(none.damaged);
    EXPECT_EQ(none.highest, 7U);
    EXPECT_FALSE(JamHighest(dir / "none"));
}

// Every cut of a good base (each file cut at many places) and every byte
// flipped in its headers reads without a crash, never past the files, and
// says damage where the base no longer adds up.
TEST(JamBase, CutAndFlippedBasesAreReadSafely) {
    const door_test::TempDir dir;
    const std::string base = dir / "area";
    ASSERT_FALSE(AppendJam(base, Oneliner("a", "99:1/2 1"), std::chrono::milliseconds(100)));
    ASSERT_FALSE(AppendJam(base, Oneliner("b", "99:1/2 2"), std::chrono::milliseconds(100)));
    const std::vector<std::uint8_t> jhr = dir.ReadBytes("area.jhr");
    const std::vector<std::uint8_t> jdt = dir.ReadBytes("area.jdt");
    const std::vector<std::uint8_t> jdx = dir.ReadBytes("area.jdx");
    for (std::size_t cut = 0; cut < jhr.size(); cut += 7) {
        dir.Write("area.jhr", std::span(jhr).first(cut));
        const ScanResult scan = ScanJam(base, 0, kAll);
        EXPECT_LE(scan.messages.size(), 2U);
        if (cut < jhr.size() - 1) {
            EXPECT_TRUE(scan.damaged || scan.messages.size() < 2) << cut;
        }
    }
    dir.Write("area.jhr", jhr);
    dir.Write("area.jdt", std::span(jdt).first(jdt.size() / 2));
    EXPECT_TRUE(ScanJam(base, 0, kAll).damaged);
    dir.Write("area.jdt", jdt);
    for (std::size_t at = kJamFixedHeaderSize; at < jhr.size(); ++at) {
        std::vector<std::uint8_t> flipped = jhr;
        flipped[at] ^= 0xFF;
        dir.Write("area.jhr", flipped);
        const ScanResult scan = ScanJam(base, 0, kAll);
        EXPECT_LE(scan.messages.size(), 2U);
    }
    std::vector<std::uint8_t> farIndex = jdx;
    farIndex[4] = 0xF0;
    farIndex[7] = 0x7F;
    dir.Write("area.jhr", jhr);
    dir.Write("area.jdx", farIndex);
    const ScanResult far = ScanJam(base, 0, kAll);
    EXPECT_TRUE(far.damaged);
    EXPECT_EQ(far.messages.size(), 1U);
}

TEST(JamSubfields, ALengthPastTheEndIsRefused) {
    Message message;
    const std::vector<std::uint8_t> good = {2, 0, 0, 0, 3, 0, 0, 0, 'B', 'o', 'b'};
    EXPECT_TRUE(ParseJamSubfields(good, message));
    EXPECT_EQ(message.from, "Bob");
    const std::vector<std::uint8_t> bad = {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'B'};
    EXPECT_FALSE(ParseJamSubfields(bad, message));
    const std::vector<std::uint8_t> shortHeader = {2, 0, 0};
    EXPECT_FALSE(ParseJamSubfields(shortHeader, message));
}

// Kludges after the PID lead the text, where they read back as kludges,
// and the subfields stay under 128 bytes (readers that take their length
// as a signed byte find them): the origin address goes when it would not fit.
TEST(JamBase, KludgesLeadTheTextAndSubfieldsStayUnder128Bytes) {
    struct Case {
        std::string from;
        std::string address;
        bool addressKept;
    };
    for (const Case& c :
         {Case{"a", "99:1/1", true}, Case{"A Long Handle 15", "21:1/123.4", false}}) {
        const door_test::TempDir dir;
        NewMessage message = Oneliner(c.from, c.address + " 6b2f821c");
        message.originAddress = c.address;
        message.kludges = {"PID: skriblet 2.0.0", "CHRS: CP437 2", "TZUTC: 0000"};
        ASSERT_FALSE(AppendJam(dir / "area", message, std::chrono::milliseconds(100)));
        const std::vector<std::uint8_t> jhr = dir.ReadBytes("area.jhr");
        const std::optional<JamMessageHeader> header = ParseJamMessageHeader(
            std::span(jhr).subspan(kJamFixedHeaderSize, kJamMessageHeaderSize));
        ASSERT_TRUE(header);
        EXPECT_LT(header->subfieldLength, 128U) << c.from;
        // The origin address, when kept, is the first subfield (ID 0).
        const std::size_t first = kJamFixedHeaderSize + kJamMessageHeaderSize;
        EXPECT_EQ(jhr[first] == 0 && jhr[first + 1] == 0, c.addressKept) << c.from;
        const std::string text(dir.Read("area.jdt"));
        EXPECT_TRUE(
            text.starts_with("\x01"
                             "CHRS: CP437 2\r\x01TZUTC: 0000\rAuthor: "))
            << text;
        const ScanResult scan = ScanJam(dir / "area", 0, kAll);
        ASSERT_EQ(scan.messages.size(), 1U);
        EXPECT_EQ(scan.messages[0].kludges, message.kludges);
        EXPECT_EQ(scan.messages[0].text, message.text);
        EXPECT_EQ(scan.messages[0].from, c.from);
    }
}

namespace {

bool BytesBelow80h(std::uint32_t value) {
    return (value & 0x80808080U) == 0;
}

std::uint32_t At32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

// Tossers that read the base's numbers as signed bytes find every message
// this writer adds: offsets and lengths hold no byte of 80h or more, and a
// reader walking the header file from header to header still meets only headers.
TEST(JamBase, OffsetsAndLengthsReadTheSameAsSignedBytes) {
    const door_test::TempDir dir;
    const std::string base = dir / "area";
    constexpr int kMessages = 220;  // past 32 KB of headers
    for (int k = 0; k < kMessages; ++k) {
        NewMessage message = Oneliner("caller" + std::to_string(k), "99:1/1 " + std::to_string(k));
        message.text += std::string(static_cast<std::size_t>(k % 197), 'x') + "\r--- skriblet\r";
        ASSERT_FALSE(AppendJam(base, message, std::chrono::milliseconds(100)));
    }
    const std::vector<std::uint8_t> jhr = dir.ReadBytes("area.jhr");
    const std::vector<std::uint8_t> jdx = dir.ReadBytes("area.jdx");
    ASSERT_EQ(jdx.size(), kMessages * kJamIndexRecordSize);
    ASSERT_GT(jhr.size(), 0x10000U);
    for (std::size_t k = 0; k < kMessages; ++k) {
        const std::uint32_t offset = At32(jdx, k * kJamIndexRecordSize + 4);
        ASSERT_TRUE(BytesBelow80h(offset)) << k;
        const std::optional<JamMessageHeader> header =
            ParseJamMessageHeader(std::span(jhr).subspan(offset, kJamMessageHeaderSize));
        ASSERT_TRUE(header) << k;
        EXPECT_TRUE(BytesBelow80h(header->subfieldLength)) << k;
        EXPECT_TRUE(BytesBelow80h(header->textOffset)) << k;
        EXPECT_TRUE(BytesBelow80h(header->textLength)) << k;
    }
    std::size_t walked = 0;
    for (std::size_t at = kJamFixedHeaderSize; at < jhr.size(); ++walked) {
        const std::optional<JamMessageHeader> header = ParseJamMessageHeader(
            std::span(jhr).subspan(at, std::min(kJamMessageHeaderSize, jhr.size() - at)));
        ASSERT_TRUE(header) << at;
        at += kJamMessageHeaderSize + header->subfieldLength;
    }
    EXPECT_GE(walked, static_cast<std::size_t>(kMessages));
    const ScanResult scan = ScanJam(base, 0, kAll);
    ASSERT_EQ(scan.messages.size(), static_cast<std::size_t>(kMessages));
    EXPECT_FALSE(scan.damaged);
    EXPECT_EQ(scan.messages.back().from, "caller219");
    EXPECT_TRUE(scan.messages.back().text.starts_with("Author: caller219\r"));
}

// A tosser changing the base holds a record lock on the .jhr's first byte:
// the writer waits for it no longer than its patience, and writes once it goes.
TEST(JamBase, AWriterWaitsForTheHeaderLockAnotherProgramHolds) {
    const door_test::TempDir dir;
    const std::string base = dir / "area";
    ASSERT_FALSE(AppendJam(base, Oneliner("first", "99:1/1 1"), std::chrono::milliseconds(100)));
    const std::string held = dir / "held";
    door_test::ChildProcess tosser([&] {
        std::optional<platform::dos::BaseFile> headers = platform::dos::BaseFile::Open(
            base + ".jhr", platform::dos::BaseFile::Access::readWrite);
        if (!headers || !headers->LockRange(0, 1, std::chrono::milliseconds(100))) {
            door_test::ExitAtOnce(1);
        }
        std::ofstream(held) << "locked";
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        door_test::ExitAtOnce(0);  // the lock goes with the process
    });
    ASSERT_TRUE(tosser.started());
    while (!std::filesystem::exists(held)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> refused =
        AppendJam(base, Oneliner("second", "99:1/1 2"), std::chrono::milliseconds(100));
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("stays locked"), std::string::npos);
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    EXPECT_EQ(ScanJam(base, 0, kAll).messages.size(), 1U);

    EXPECT_FALSE(AppendJam(base, Oneliner("second", "99:1/1 2"), std::chrono::seconds(5)));
    ASSERT_TRUE(tosser.Wait());
    EXPECT_TRUE(tosser.EndedWithCodeZero());
    EXPECT_EQ(ScanJam(base, 0, kAll).messages.size(), 2U);
}
