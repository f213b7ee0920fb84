#include "kit/session/string_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/session/session_data.h"
#include "tests/support/temp_dir.h"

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
        ResetSessionData();
        NodeNumber = 4;
        dropRecord.language = 1;
        boardConfig.systemDir = dir.path().string();
        Session = std::make_unique<DoorSession>();
        Session->state = std::make_unique<SessionState>();
        Session->stringBlock1 = std::make_unique<StringTableBlock<50>>();
        Session->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        Session->stringBlock3 = std::make_unique<StringTableBlock<51>>();
        Session->stringBlock4 = std::make_unique<StringTableBlock<50>>();
    }
    void TearDown() override { ResetSessionData(); }

    door_test::TempDir dir;
};

TEST_F(StringTable, FileNameJoinsSystemDirectoryLanguageAndNode) {
    boardConfig.systemDir = "C:\\DESIRE";
    dropRecord.language = 12;
    EXPECT_EQ(StringTableFileName(), "C:\\DESIRE\\STRS12.4");
}

TEST_F(StringTable, WholeTableLoadsEveryEntryAndIgnoresFurtherRecords) {
    dir.Write("STRS1.4", TableBytes(205));
    EXPECT_EQ(LoadStringTable(), 0);
    for (std::int16_t n = 1; n <= 200; ++n) {
        EXPECT_EQ(GetString(n), "entry " + std::to_string(n)) << n;
    }
}

TEST_F(StringTable, EachEntryComesFromItsBlock) {
    dir.Write("STRS1.4", TableBytes(200));
    ASSERT_EQ(LoadStringTable(), 0);
    struct Case {
        std::int16_t entry;
        const StringTableEntry* slot;
    };
    const Case cases[] = {
        {1, &(*Session->stringBlock1)[0]},   {50, &(*Session->stringBlock1)[49]},
        {51, &(*Session->stringBlock2)[0]},  {99, &(*Session->stringBlock2)[48]},
        {100, &(*Session->stringBlock3)[0]}, {150, &(*Session->stringBlock3)[50]},
        {151, &(*Session->stringBlock4)[0]}, {200, &(*Session->stringBlock4)[49]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*c.slot, "entry " + std::to_string(c.entry)) << c.entry;
        EXPECT_EQ(GetString(c.entry), *c.slot) << c.entry;
    }
}

TEST_F(StringTable, TableEndingAfterEntry150LoadsWhatIsThereAndAnswersOne) {
    dir.Write("STRS1.4", TableBytes(170));
    EXPECT_EQ(LoadStringTable(), 1);
    EXPECT_EQ(GetString(170), "entry 170");
    EXPECT_EQ(GetString(151), "entry 151");
    for (std::int16_t n = 171; n <= 200; ++n) {
        EXPECT_TRUE(GetString(n).empty()) << n;
    }
}

TEST_F(StringTable, PartRecordAtTheEndIsNotRead) {
    std::vector<std::uint8_t> bytes = TableBytes(171);
    bytes.resize(bytes.size() - 10);
    dir.Write("STRS1.4", bytes);
    EXPECT_EQ(LoadStringTable(), 1);
    EXPECT_EQ(GetString(170), "entry 170");
    EXPECT_TRUE(GetString(171).empty());
}

TEST_F(StringTable, MissingFileAnswersTheOpenErrorAndLoadsNothing) {
    EXPECT_EQ(LoadStringTable(), 2);
    EXPECT_TRUE(GetString(1).empty());
    boardConfig.systemDir = dir.path().string() + "/NO_SUCH_DIR";
    EXPECT_EQ(LoadStringTable(), 3);
}

TEST_F(StringTable, NumbersOutsideTheTableGiveTheRangeMessage) {
    dir.Write("STRS1.4", TableBytes(200));
    ASSERT_EQ(LoadStringTable(), 0);
    for (const int n : {0, 201, -1, 32767, -32768}) {
        EXPECT_EQ(GetString(static_cast<std::int16_t>(n)), "STRINGBASE ERROR! INDEX OUT OF RANGE!")
            << n;
    }
}

TEST_F(StringTable, EntriesAreEmptyWithoutASession) {
    Session.reset();
    EXPECT_TRUE(GetString(1).empty());
    EXPECT_EQ(GetString(201), "STRINGBASE ERROR! INDEX OUT OF RANGE!");
}

TEST_F(StringTable, FullLengthEntryKeepsAll255Characters) {
    std::vector<std::uint8_t> bytes = TableBytes(200);
    bytes[0] = 255;
    std::fill(bytes.begin() + 1, bytes.begin() + 256, 'x');
    dir.Write("STRS1.4", bytes);
    ASSERT_EQ(LoadStringTable(), 0);
    EXPECT_EQ(GetString(1), std::string(255, 'x'));
}

using StringTableDeathTest = StringTable;

TEST_F(StringTableDeathTest, TableShorterThan150RecordsEndsWithRunTimeError100) {
    dir.Write("STRS1.4", TableBytes(100));
    EXPECT_EXIT(LoadStringTable(), testing::ExitedWithCode(100), "100");
}

}  // namespace
