#include "kit/session/english_strings.h"

#include <gtest/gtest.h>

#include <memory>

#include "kit/session/session.h"
#include "kit/session/string_table.h"

using namespace kit::text;
using namespace kit::session;

namespace {

class EnglishStrings : public testing::Test {
  protected:
    void SetUp() override {
        session.record = std::make_unique<DoorSession>();
        session.record->stringBlock1 = std::make_unique<StringTableBlock<50>>();
        session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        session.record->stringBlock3 = std::make_unique<StringTableBlock<51>>();
        session.record->stringBlock4 = std::make_unique<StringTableBlock<50>>();
    }

    Session session;
};

TEST_F(EnglishStrings, EveryEntryTheKitPromptsWithIsThere) {
    LoadEnglishStrings(session);
    for (const int n : {10, 11, 71, 72, 73, 74, 200}) {
        EXPECT_FALSE(GetString(session, static_cast<std::int16_t>(n)).empty()) << n;
    }
    EXPECT_TRUE(GetString(session, 1).empty());
    EXPECT_TRUE(GetString(session, 199).empty());
    // The chat colours are the first word: a colour code.
    EXPECT_TRUE(GetString(session, 10).view().starts_with("@X"));
    EXPECT_TRUE(GetString(session, 11).view().starts_with("@X"));
}

TEST_F(EnglishStrings, StoreStringOutsideTheTableChangesNothing) {
    StoreString(session, 0, Text("x"));
    StoreString(session, 201, Text("x"));
    StoreString(session, 200, Text("last"));
    EXPECT_EQ(GetString(session, 200), "last");
    EXPECT_EQ(GetString(session, 201), kStringIndexError);
}

}  // namespace
