/*
 * Checks that a bit vector keeps its values when it is set, flipped, resized, appended to and
 * cleared around index 64.
 */
#include "instance/BitVector.hpp"

#include <gtest/gtest.h>

TEST(BitVector, SetFlipResizeAcrossWordBoundaries) {
    BitVector bits(70);
    EXPECT_EQ(bits.size(), 70u);
    bits.set(0, true);
    bits.set(64, true);
    bits.flip(69);
    EXPECT_TRUE(bits[0]);
    EXPECT_TRUE(bits[64]);
    EXPECT_TRUE(bits[69]);
    EXPECT_FALSE(bits[63]);
    bits.resize(65);
    bits.resize(70);
    EXPECT_FALSE(bits[69]) << "bits cut off by a shrink must not reappear";
    EXPECT_TRUE(bits[64]);
    bits.push_back(true);
    EXPECT_EQ(bits.size(), 71u);
    EXPECT_TRUE(bits[70]);
    BitVector ones(70, true);
    // The fill value given here applies to the new bits, not the one from construction.
    ones.resize(128, false);
    EXPECT_FALSE(ones[100]);
    EXPECT_TRUE(ones[69]);
    ones.clearBits();
    EXPECT_EQ(ones, BitVector(128));
}
