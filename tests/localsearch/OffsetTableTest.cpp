// Compact offsets: every stored offset reads back exactly, in 32 bits while
// the total fits and in 64 bits beyond.

#include <gtest/gtest.h>

#include <vector>

#include "localsearch/OffsetTable.hpp"

TEST(OffsetTable, ReadsBackEveryOffsetExactly) {
    // The first value that no longer fits in 32 bits: a total of k4G - 1 stays narrow, k4G needs
    // the wide form.
    constexpr uint64_t k4G = uint64_t{1} << 32;
    struct Case {
        const char* name;
        std::vector<uint64_t> starts;
        bool expectedWide;
    };
    std::vector<uint64_t> many(100000);
    // Every seventh step adds 0, so equal neighbouring offsets, that is empty ranges, occur among
    // the filled ones.
    for (size_t i = 1; i < many.size(); ++i) many[i] = many[i - 1] + i % 7;
    std::vector<uint64_t> beyond(100000);
    // The last offset is 99999 * 50000 = 4999950000, above 2^32, while the early ones would fit.
    for (size_t i = 0; i < beyond.size(); ++i) beyond[i] = i * 50000;
    const Case cases[] = {
        {"only the total", {0}, false},
        {"empty ranges", {0, 0, 0, 0}, false},
        {"many ranges", many, false},
        {"total at the 32-bit limit", {0, 5, k4G - 1}, false},
        {"total one beyond", {0, 5, k4G}, true},
        {"many ranges beyond 32 bits", beyond, true},
    };
    for (const Case& c : cases) {
        OffsetTable pushed;
        // The width is settled from the largest offset before the first push; the starts ascend,
        // so that is the last one.
        pushed.start(c.starts.size(), c.starts.back());
        for (const uint64_t offset : c.starts) pushed.push(offset);
        EXPECT_EQ(pushed.wide(), c.expectedWide) << c.name;
        ASSERT_EQ(pushed.size(), c.starts.size()) << c.name;
        for (size_t i = 0; i < c.starts.size(); ++i) ASSERT_EQ(pushed[i], c.starts[i]) << c.name << " at " << i;
    }
}

// A table that views offsets held elsewhere reads them back exactly, holds
// none of its own, and starting it anew makes it hold its own again.
TEST(OffsetTable, ASharedTableReadsTheViewedOffsets) {
    const std::vector<uint32_t> held{0, 3, 3, 10, 4000000000u};
    OffsetTable table;
    table.share(held);
    EXPECT_TRUE(table.shared());
    EXPECT_FALSE(table.wide());
    ASSERT_EQ(table.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(table[i], held[i]) << i;
    table.start(2, 7);
    table.push(0);
    table.push(7);
    EXPECT_FALSE(table.shared());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], 7u);
}
