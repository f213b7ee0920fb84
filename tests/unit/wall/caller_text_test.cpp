/*
 * Checks two filters for caller text: one drops "@" and control bytes and keeps the rest, the
 * other keeps only complete colour codes.
 */
#include "wall/caller_text.h"

#include <gtest/gtest.h>

using namespace kit::text;
using namespace wall;

namespace {

TEST(CleanCallerText, DropsEveryAtSignAndControlByte) {
    EXPECT_EQ(CleanCallerText(CountedString<61>("a@b@@c")), "abc");
    EXPECT_EQ(CleanCallerText(CountedString<61>("ends in @")), "ends in ");
    EXPECT_EQ(CleanCallerText(CountedString<61>("@@@")), "");
    EXPECT_EQ(CleanCallerText(CountedString<30>("@HANGUP@")), "HANGUP");
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
    // would be one escape, not a byte and a "b".
    EXPECT_EQ(CleanCallerText(CountedString<61>("a\x01"
                                                "b\x0c"
                                                "c\x1b[2Jd\x7f"
                                                "e\tf")),
              "abc[2Jdef");
    // Code page 437 characters from 128 up are text.
    EXPECT_EQ(CleanCallerText(CountedString<61>("\xad\x82\xb0\xff")), "\xad\x82\xb0\xff");
}

// Both characters after the X must be hexadecimal digits, so "@X0G" is dropped while the "@X01"
// behind it is still found.
TEST(ColourCodesOnly, KeepsWholeColourCodesAndNothingElse) {
    EXPECT_EQ(ColourCodesOnly("@X0F@X0C"), "@X0F@X0C");
    EXPECT_EQ(ColourCodesOnly("@x1e"), "@x1e");
    EXPECT_EQ(ColourCodesOnly("@HANGUP@"), "");
    EXPECT_EQ(ColourCodesOnly("@X0F@CLS@"), "@X0F");
    EXPECT_EQ(ColourCodesOnly("\x01@X0G@X01"), "@X01");
    EXPECT_EQ(ColourCodesOnly("@X0"), "");
}

}  // namespace
