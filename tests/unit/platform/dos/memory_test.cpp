#include "platform/dos/memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::dos::kDoorHeapBudget;
using platform::dos::MemoryReadings;

TEST(FreeMemory, ReadsKilobyteFieldsOfProcFiles) {
    const std::string status = "VmPeak:   16000000 kB\nVmSize:  100 kB\nVmData:    2048 kB\n";
    EXPECT_EQ(platform::dos::KilobyteField(status, "VmData"), 2048u * 1024u);
    EXPECT_EQ(platform::dos::KilobyteField(status, "VmSize"), 100u * 1024u);
    EXPECT_FALSE(platform::dos::KilobyteField(status, "Vm").has_value());
    EXPECT_FALSE(platform::dos::KilobyteField(status, "VmRSS").has_value());
    EXPECT_FALSE(platform::dos::KilobyteField("VmSize:\tlots kB\n", "VmSize").has_value());
    EXPECT_FALSE(platform::dos::KilobyteField("VmSize: 99999999999999999999 kB", "VmSize"));
    EXPECT_EQ(platform::dos::KilobyteField("VmSize:\t  12 kB", "VmSize"), 12u * 1024u);
}

MemoryReadings Readings(std::uint64_t heap, std::optional<std::uint64_t> asLimit = {},
                        std::uint64_t asUsed = 0, std::optional<std::uint64_t> dataLimit = {},
                        std::uint64_t dataUsed = 0) {
    return MemoryReadings{heap, asLimit, asUsed, dataLimit, dataUsed};
}

TEST(FreeMemory, WhatIsLeftOfTheBudgetOrUnderTheTightestLimit) {
    const struct {
        const char* what;
        MemoryReadings readings;
        std::uint64_t free;
    } cases[] = {
        {"nothing held", Readings(0), platform::dos::kDoorHeapBudget},
        {"the heap taken", Readings(300'000), kDoorHeapBudget - 300'000},
        {"the budget spent", Readings(kDoorHeapBudget + 1), 0},
        {"address space tighter", Readings(300'000, 8'000'000, 6'000'000), 2'000'000},
        {"address space wider", Readings(300'000, ~0ULL - 1, 6'000'000), kDoorHeapBudget - 300'000},
        {"data tighter", Readings(300'000, {}, 0, 3'000'000, 2'500'000), 500'000},
        {"data already beyond", Readings(300'000, 8'000'000, 0, 50'000, 60'000), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::dos::FreeMemoryFrom(c.readings), c.free) << c.what;
    }
}

TEST(FreeMemory, FollowsTheDoorsHeapNotEachSmallBlock) {
    { const std::vector<char> room(64 * 1024); }  // the heap holds room for what follows
    const std::uint64_t before = platform::dos::FreeMemoryBytes();
    const std::vector<std::string> texts(100, std::string(200, 't'));
    EXPECT_EQ(platform::dos::FreeMemoryBytes(), before)
        << "small blocks come from what the heap holds";
    EXPECT_EQ(texts.back().size(), 200u);
}

// Under AddressSanitizer its own allocator serves the heap from mappings the
// C library's figures never see, so this case belongs to the door as built
// without it (the plain build runs it).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOOR_TEST_ADDRESS_SANITIZED
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(DOOR_TEST_ADDRESS_SANITIZED)
TEST(FreeMemory, FollowsTheDoorsOwnAllocations) {
    constexpr std::size_t kBlock = 4u * 1024u * 1024u;
    // A large block is mapped on its own and unmapped when freed, whatever
    // blocks earlier tests freed (which move the C library's threshold).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    const std::uint64_t before = platform::dos::FreeMemoryBytes();
    std::vector<char> block(kBlock, 'x');
    const std::uint64_t holding = platform::dos::FreeMemoryBytes();
    ASSERT_GT(mallinfo2().hblkhd, mappedBefore) << "the block is the C library's own mapping";
    EXPECT_EQ(std::count(block.begin(), block.end(), 'x'), static_cast<long>(kBlock));
    block = std::vector<char>();
    const std::uint64_t after = platform::dos::FreeMemoryBytes();
    EXPECT_GE(before - holding, kBlock);
    EXPECT_LT(before - holding, kBlock + 64u * 1024u);
    EXPECT_EQ(after, before) << "given back, the figure is where it was";
}
#endif

}  // namespace
