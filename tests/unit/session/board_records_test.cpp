#include "kit/session/board_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <span>
#include <string>
#include <vector>

#include "kit/session/record_codec.h"
#include "tests/unit/session/record_bytes.h"

using namespace kit::text;
using namespace kit::session;

namespace {

using record_bytes::PutLittleEndian;
using record_bytes::PutLong;
using record_bytes::PutText;

template <class Record>
Record Decoded(const std::vector<std::uint8_t>& bytes) {
    Record record;
    record_codec::DecodeRecord(std::span<const std::uint8_t>(bytes), record);
    return record;
}

template <class Record>
std::vector<std::uint8_t> Encoded(const Record& record) {
    std::vector<std::uint8_t> bytes(Record::recordSize, 0);
    record_codec::EncodeRecord(record, bytes);
    return bytes;
}

TEST(DropRecordLayout, FieldsAreReadFromTheirOffsets) {
    std::vector<std::uint8_t> bytes(DropRecord::recordSize, 0);
    PutText(bytes, 0, "Jane Caller");
    PutText(bytes, 31, "Springfield");
    PutText(bytes, 202, "ALL");
    PutLong(bytes, 206, 7);
    bytes[214] = 90;
    PutLittleEndian(bytes, 235, 8, std::bit_cast<std::uint64_t>(123456.0));
    PutText(bytes, 323, "12-24-99");
    PutLong(bytes, 368, 3600);
    PutLong(bytes, 384, -2);
    bytes[400] = 2;
    PutText(bytes, 675, "10:15:30");
    PutText(bytes, 761, "ANS");
    bytes[765] = 1;
    PutLong(bytes, 1114, 0x01020304);
    bytes[1118] = 7;
    bytes[1119] = 0xFF;

    const auto drop = Decoded<DropRecord>(bytes);
    EXPECT_EQ(drop.userName, "Jane Caller");
    EXPECT_EQ(drop.userLocation, "Springfield");
    EXPECT_EQ(drop.confAccess, "ALL");
    EXPECT_EQ(drop.conferenceNumber, 7);
    EXPECT_EQ(drop.securityLevel, 90);
    EXPECT_EQ(drop.uploadBytes, 123456.0);
    EXPECT_EQ(drop.lastDateOn, "12-24-99");
    EXPECT_EQ(drop.timeLeft, 3600);
    EXPECT_EQ(drop.nodeStatusValue, -2);
    EXPECT_EQ(drop.language, 2);
    EXPECT_EQ(drop.logonTime, "10:15:30");
    EXPECT_EQ(drop.emulation, "ANS");
    EXPECT_EQ(drop.localMode, 1);
    EXPECT_EQ(drop.captureOn, 0);
    EXPECT_EQ(drop.nodeInfoValue, 0x01020304);
    EXPECT_EQ(drop.nodeNumber, 7);
    EXPECT_EQ(drop.nodeFlagValue, 0xFF);
}

TEST(BoardConfigLayout, FieldsAreReadFromTheirOffsets) {
    std::vector<std::uint8_t> bytes(BoardConfig::recordSize, 0);
    PutText(bytes, 0, "The Board");
    PutText(bytes, 113, "C:\\DESIRE\\");
    PutText(bytes, 174, "C:\\DESIRE\\NODE7");
    PutText(bytes, 723, "C:\\LOGS");
    PutLong(bytes, 858, 38400);
    bytes[862] = 'N';
    bytes[863] = 8;
    bytes[1538] = 1;
    PutLittleEndian(bytes, 1542, 2, static_cast<std::uint16_t>(-300));
    PutText(bytes, 2313 + 66 * 19, "last macro");
    PutText(bytes, 4028 + 31 * 18, "Zmodem");
    for (std::size_t l = 0; l < BoardConfig::textDirCount; ++l) {
        PutText(bytes, 4643 + 61 * l, "C:\\TEXT" + std::to_string(l));
    }
    bytes[5317] = 1;
    bytes[5330] = 1;

    const auto config = Decoded<BoardConfig>(bytes);
    EXPECT_EQ(config.boardName, "The Board");
    EXPECT_EQ(config.systemDir, "C:\\DESIRE\\");
    EXPECT_EQ(config.nodeDir, "C:\\DESIRE\\NODE7");
    EXPECT_EQ(config.logDir, "C:\\LOGS");
    EXPECT_EQ(config.baudRate, 38400);
    EXPECT_EQ(config.parity, 'N');
    EXPECT_EQ(config.dataBits, 8);
    EXPECT_EQ(config.sxDoorEnabled, 1);
    EXPECT_EQ(config.blankerDelay, -300);
    EXPECT_EQ(config.sysopMacros[19], "last macro");
    EXPECT_EQ(config.sysopMacros[0], "");
    EXPECT_EQ(config.protocolNames[18], "Zmodem");
    for (std::size_t l = 0; l < BoardConfig::textDirCount; ++l) {
        EXPECT_EQ(config.textDirs[l], "C:\\TEXT" + std::to_string(l)) << "language " << l;
    }
    EXPECT_EQ(config.screen25, 1);
    EXPECT_EQ(config.screen50, 0);
    EXPECT_EQ(config.callAlarm, 1);
}

TEST(RecordLayout, LengthByteBeyondTheCapacityReadsOnlyTheCapacity) {
    std::vector<std::uint8_t> bytes(DropRecord::recordSize, 'x');
    bytes[0] = 200;  // userName holds at most 30
    const auto drop = Decoded<DropRecord>(bytes);
    EXPECT_EQ(drop.userName, std::string(30, 'x'));
    // The next field starts where it always does.
    EXPECT_EQ(drop.userLocation.size(), 30u);
}

// Gives every field a value of its own, derived from its offset.
struct Filler {
    template <class Field>
    void operator()(FieldName, std::size_t offset, Field& field) const {
        if constexpr (requires { Field::capacity; }) {
            const std::string text = "t" + std::to_string(offset);
            field = text.substr(0, Field::capacity);
        } else if constexpr (std::is_same_v<Field, double>) {
            field = static_cast<double>(offset) + 0.5;
        } else if constexpr (std::is_same_v<Field, char>) {
            field = static_cast<char>('A' + offset % 26);
        } else {
            field = static_cast<Field>(offset % 250 + 1);
        }
    }
};

template <class Record>
class RecordRoundTrip : public testing::Test {};
using FileRecords = testing::Types<BoardConfig, DropRecord, NodeRecord>;
TYPED_TEST_SUITE(RecordRoundTrip, FileRecords);

TYPED_TEST(RecordRoundTrip, EncodedRecordDecodesToTheSameFields) {
    TypeParam original;
    VisitFields(original, Filler{});
    const std::vector<std::uint8_t> bytes = Encoded(original);
    const auto decoded = Decoded<TypeParam>(bytes);

    // Every field landed at its offset and comes back unchanged.
    VisitFields(decoded, [&](FieldName name, std::size_t offset, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        Field expected{};
        Filler{}(name, offset, expected);
        EXPECT_TRUE(field == expected) << name.name << "[" << name.index << "] at " << offset;
        const auto stored = std::span(bytes).subspan(offset, record_codec::SizeOf<Field>());
        EXPECT_TRUE(std::ranges::any_of(stored, [](std::uint8_t b) { return b != 0; }))
            << name.name << " at " << offset;
    });
    EXPECT_EQ(Encoded(decoded), bytes);
}

TYPED_TEST(RecordRoundTrip, DecodedBytesEncodeBackUnchanged) {
    // Bytes the kit does not use are kept when a record is written over them.
    std::vector<std::uint8_t> bytes(TypeParam::recordSize, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 3 + 1);  // lengths within every capacity
    }
    const auto record = Decoded<TypeParam>(bytes);
    std::vector<std::uint8_t> written = bytes;
    record_codec::EncodeRecord(record, written);
    EXPECT_EQ(written, bytes);
}

// A record that claims fields beyond its end, and one whose fields overlap.
struct TooShortRecord {
    static constexpr std::size_t recordSize = 10;
    std::int32_t first = 0;
    std::int32_t second = 0;
};
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, TooShortRecord>
constexpr void VisitFields(R& r, V&& visit) {
    visit(FieldName{"first"}, 0, r.first);
    visit(FieldName{"second"}, 7, r.second);
}

struct OverlappingRecord {
    static constexpr std::size_t recordSize = 40;
    CountedString<10> text;
    std::uint8_t value = 0;
};
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, OverlappingRecord>
constexpr void VisitFields(R& r, V&& visit) {
    visit(FieldName{"text"}, 0, r.text);
    visit(FieldName{"value"}, 10, r.value);
}

// The layout check refuses fields past the end or overlapping the one before.
static_assert(!board_records_detail::FieldsLieInside<TooShortRecord>());
static_assert(!board_records_detail::FieldsLieInside<OverlappingRecord>());

}  // namespace
