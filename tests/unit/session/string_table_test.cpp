#include "kit/session/string_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/session/session.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;

namespace {

// A table file of count records; record n holds "entry n".
std::vector<std::uint8_t> TableBytes(int count) {
    std::vector<std::uint8_t> bytes;
    for (int n = 1; n <= count; ++n) {
        std::vector<std::uint8_t> record(256, 0);
        const std::string text = "entry " + std::to_string(n);
        record[0] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), record.begin() + 1);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

class StringTable : public testing::Test {
  protected:
    void SetUp() override {
        session.nodeNumber = 4;
        session.drop.language = 1;
        session.config.systemDir = dir.path().string();
        session.record = std::make_unique<DoorSession>();
        session.record->state = std::make_unique<SessionState>();
        session.record->stringBlock1 = std::make_unique<StringTableBlock<50>>();
        session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        session.record->stringBlock3 = std::make_unique<StringTableBlock<51>>();
        session.record->stringBlock4 = std::make_unique<StringTableBlock<50>>();
    }
    Session session;
    door_test::TempDir dir;
};

TEST_F(StringTable, FileNameJoinsSystemDirectoryLanguageAndNode) {
    session.config.systemDir = "C:\\DESIRE";
    session.drop.language = 12;
    EXPECT_EQ(StringTableFileName(session), "C:\\DESIRE\\STRS12.4");
}

TEST_F(StringTable, WholeTableLoadsEveryEntryAndIgnoresFurtherRecords) {
    dir.Write("STRS1.4", TableBytes(205));
    EXPECT_EQ(LoadStringTable(session), 0);
    for (std::int16_t n = 1; n <= 200; ++n) {
        EXPECT_EQ(GetString(session, n), "entry " + std::to_string(n)) << n;
    }
}

TEST_F(StringTable, EachEntryComesFromItsBlock) {
    dir.Write("STRS1.4", TableBytes(200));
    ASSERT_EQ(LoadStringTable(session), 0);
    struct Case {
        std::int16_t entry;
        const StringTableEntry* slot;
    };
    const Case cases[] = {
        {1, &(*session.record->stringBlock1)[0]},   {50, &(*session.record->stringBlock1)[49]},
        {51, &(*session.record->stringBlock2)[0]},  {99, &(*session.record->stringBlock2)[48]},
        {100, &(*session.record->stringBlock3)[0]}, {150, &(*session.record->stringBlock3)[50]},
        {151, &(*session.record->stringBlock4)[0]}, {200, &(*session.record->stringBlock4)[49]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.slot->view(), "entry " + std::to_string(c.entry)) << c.entry;
        EXPECT_EQ(GetString(session, c.entry).view(), c.slot->view()) << c.entry;
    }
}

TEST_F(StringTable, TableEndingAfterEntry150LoadsWhatIsThereAndAnswersOne) {
    dir.Write("STRS1.4", TableBytes(170));
    EXPECT_EQ(LoadStringTable(session), 1);
    EXPECT_EQ(GetString(session, 170), "entry 170");
    EXPECT_EQ(GetString(session, 151), "entry 151");
    for (std::int16_t n = 171; n <= 200; ++n) {
        EXPECT_TRUE(GetString(session, n).empty()) << n;
    }
}

TEST_F(StringTable, PartRecordAtTheEndIsNotRead) {
    std::vector<std::uint8_t> bytes = TableBytes(171);
    bytes.resize(bytes.size() - 10);
    dir.Write("STRS1.4", bytes);
    EXPECT_EQ(LoadStringTable(session), 1);
    EXPECT_EQ(GetString(session, 170), "entry 170");
    EXPECT_TRUE(GetString(session, 171).empty());
}

TEST_F(StringTable, MissingFileAnswersTheOpenErrorAndLoadsNothing) {
    EXPECT_EQ(LoadStringTable(session), 2);
    EXPECT_TRUE(GetString(session, 1).empty());
    session.config.systemDir = dir.path().string() + "/NO_SUCH_DIR";
    EXPECT_EQ(LoadStringTable(session), 3);
}

TEST_F(StringTable, NumbersOutsideTheTableGiveTheRangeMessage) {
    dir.Write("STRS1.4", TableBytes(200));
    ASSERT_EQ(LoadStringTable(session), 0);
    for (const int n : {0, 201, -1, 32767, -32768}) {
        EXPECT_EQ(GetString(session, static_cast<std::int16_t>(n)),
                  "STRINGBASE ERROR! INDEX OUT OF RANGE!")
            << n;
    }
}

TEST_F(StringTable, EntriesAreEmptyWithoutASession) {
    session.record.reset();
    EXPECT_TRUE(GetString(session, 1).empty());
    EXPECT_EQ(GetString(session, 201), "STRINGBASE ERROR! INDEX OUT OF RANGE!");
}

TEST_F(StringTable, FullLengthEntryKeepsAll255Characters) {
    std::vector<std::uint8_t> bytes = TableBytes(200);
    bytes[0] = 255;
    std::fill(bytes.begin() + 1, bytes.begin() + 256, 'x');
    dir.Write("STRS1.4", bytes);
    ASSERT_EQ(LoadStringTable(session), 0);
    EXPECT_EQ(GetString(session, 1), std::string(255, 'x'));
}

using StringTableDeathTest = StringTable;

TEST_F(StringTableDeathTest, TableShorterThan150RecordsEndsWithRunTimeError100) {
    dir.Write("STRS1.4", TableBytes(100));
    EXPECT_EXIT(LoadStringTable(session), testing::ExitedWithCode(100), "100");
}

}  // namespace
