#include "kit/session/english_strings.h"

#include <gtest/gtest.h>

#include <memory>

#include "kit/session/session_data.h"
#include "kit/session/string_table.h"

namespace {

class EnglishStrings : public testing::Test {
  protected:
    void SetUp() override {
        ResetSessionData();
        Session = std::make_unique<DoorSession>();
        Session->stringBlock1 = std::make_unique<StringTableBlock<50>>();
        Session->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        Session->stringBlock3 = std::make_unique<StringTableBlock<51>>();
        Session->stringBlock4 = std::make_unique<StringTableBlock<50>>();
    }
    void TearDown() override { ResetSessionData(); }
};

TEST_F(EnglishStrings, EveryEntryTheKitPromptsWithIsThere) {
    LoadEnglishStrings();
    for (const int n : {10, 11, 71, 72, 73, 74, 200}) {
        EXPECT_FALSE(GetString(static_cast<std::int16_t>(n)).empty()) << n;
    }
    EXPECT_TRUE(GetString(1).empty());
    EXPECT_TRUE(GetString(199).empty());
    // The chat colours are the first word: a colour code.
    EXPECT_TRUE(GetString(10).view().starts_with("@X"));
    EXPECT_TRUE(GetString(11).view().starts_with("@X"));
}

TEST_F(EnglishStrings, StoreStringOutsideTheTableChangesNothing) {
    StoreString(0, Text("x"));
    StoreString(201, Text("x"));
    StoreString(200, Text("last"));
    EXPECT_EQ(GetString(200), "last");
    EXPECT_EQ(GetString(201), kStringIndexError);
}

}  // namespace
