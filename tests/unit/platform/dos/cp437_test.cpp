#include "platform/dos/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsOfTheControlRangeAndTheUpperHalf) {
    EXPECT_EQ(platform::dos::Cp437Glyph(0x01), U'\u263A');
    EXPECT_EQ(platform::dos::Cp437Glyph(0xC4), U'\u2500');
    EXPECT_EQ(platform::dos::Cp437Glyph(0xFE), U'\u25A0');
    EXPECT_EQ(platform::dos::Cp437Glyph('A'), U'A');
}

TEST(Cp437, RoundTripOfEveryPrintableByte) {
    std::string bytes;
    for (int b = 0x20; b < 0x100; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    const std::string utf8 = platform::dos::Cp437ToUtf8(bytes);
    const std::optional<std::string> back = platform::dos::Utf8ToCp437(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
}

TEST(Cp437, RefusesWhatHasNoByteAndMalformedUtf8) {
    EXPECT_FALSE(platform::dos::Utf8ToCp437("\xE2\x82\xAC").has_value());  // the euro sign
    EXPECT_FALSE(platform::dos::Utf8ToCp437("\xC3").has_value());          // cut short
    EXPECT_FALSE(platform::dos::Utf8ToCp437("\xC3(").has_value());         // no continuation byte
    EXPECT_EQ(platform::dos::Utf8ToCp437("K\xC3\xBC"), std::string("K\x81"));
}

}  // namespace
