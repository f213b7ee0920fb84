#include "kit/output/byte_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using kit::output::AnyByteBelow;
using kit::output::AnyByteIs;
using kit::output::OrdinaryLength;

namespace {

bool NotEscOrCr(char c) {
    return c != '\x1B' && c != '\r';
}

bool WordMayHoldEscOrCr(std::uint64_t word) {
    return AnyByteBelow(word, 0x1C);
}

// The run as a byte-by-byte scan finds it.
std::size_t ByteByByte(const std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && NotEscOrCr(text[n])) {
        ++n;
    }
    return n;
}

// A stop at every place of texts around a word's length, among bytes that
// look close to one (other controls, bytes with the top bit, 1Ch).
TEST(OrdinaryLength, FindsTheFirstStopWhereverItStands) {
    const std::string fillers[] = {"a", "\xFF", "\x1C", "\t", "\xB0\x1B\x9B", "\x80\x01"};
    for (const std::string& filler : fillers) {
        for (std::size_t size = 0; size <= 26; ++size) {
            std::string text;
            while (text.size() < size) {
                text += filler;
            }
            text.resize(size);
            for (std::size_t stop = 0; stop <= size; ++stop) {
                std::string withStop = text;
                if (stop < size) {
                    withStop[stop] = stop % 2 == 0 ? '\x1B' : '\r';
                }
                EXPECT_EQ(OrdinaryLength(withStop, NotEscOrCr, WordMayHoldEscOrCr),
                          ByteByByte(withStop))
                    << testing::PrintToString(withStop);
            }
        }
    }
}

TEST(OrdinaryLength, WordTestsRuleOutOnlyWordsWithoutTheBytes) {
    struct Case {
        std::uint64_t word;
        std::uint8_t below;
        std::uint8_t is;
        bool anyBelow;
        bool anyIs;
    };
    const Case cases[] = {
        {0x4141414141414141ULL, 0x1C, '@', false, false},
        {0x4141414141414140ULL, 0x1C, '@', false, true},  // the lowest byte
        {0x4041414141414141ULL, 0x1C, '@', false, true},  // the highest byte
        {0x41411B4141414141ULL, 0x1C, '@', true, false},
        {0xFFFFFFFFFFFFFFFFULL, 0x1C, 0xFF, false, true},  // top bits set, nothing below
        {0x80808080808080A0ULL, 0x1C, '@', false, false},
        {0x1C1C1C1C1C1C1C1CULL, 0x1C, '@', false, false},  // exactly the limit
        {0x1B1C1C1C1C1C1C1CULL, 0x1C, '@', true, false},
        {0x0000000000000000ULL, 0x02, 0x00, true, true},
        {0x0101010101010101ULL, 0x02, 0x3A, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnyByteBelow(c.word, c.below), c.anyBelow) << std::hex << c.word;
        EXPECT_EQ(AnyByteIs(c.word, c.is), c.anyIs) << std::hex << c.word;
    }
}

}  // namespace
