// Packed variable maps: packing and unpacking gives back both maps exactly,
// whatever their shape, a damaged stream is refused, and the instance holds
// no map while they are packed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "instance/PackedVariableMaps.hpp"

namespace {

// Builds the map 0, 1, ..., n - 1, which is also the starting point for the shuffled and gapped
// maps below.
std::vector<int32_t> identity(size_t n) {
    std::vector<int32_t> map(n);
    std::iota(map.begin(), map.end(), 0);
    return map;
}

TEST(PackedVariableMaps, RoundTripTable) {
    // A fixed seed keeps the shuffled case the same from run to run.
    std::mt19937 random(7);
    std::vector<int32_t> shuffled = identity(5000);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<int32_t> withGaps = identity(3000);
    // Entries 0, 7, 14 and so on become -1, so the run of rising values is broken by a drop and a
    // jump back: 6, -1, 8.
    for (size_t i = 0; i < withGaps.size(); i += 7) withGaps[i] = -1;
    // Values may repeat and need not form a permutation. In "extremes" the step from -1 to
    // INT32_MAX is 2^31, one more than an int32_t can hold.
    const struct Case {
        const char* name;
        std::vector<int32_t> map;
    } cases[] = {
        {"empty", {}},
        {"one entry", {0}},
        {"only -1", {-1, -1, -1}},
        {"identity", identity(100000)},
        {"identity with -1 gaps", withGaps},
        {"shuffled", shuffled},
        {"extremes", {INT32_MAX, -1, INT32_MAX, 0, INT32_MAX - 1, -1, 0, INT32_MAX}},
        {"counting down", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        // Packing a single map is static and needs no instance, so arbitrary vectors can be tried
        // here.
        const PackedVariableMaps::PackedMap packed = PackedVariableMaps::packMap(c.map);
        EXPECT_EQ(PackedVariableMaps::unpackMap(packed), c.map) << c.name;
    }
    // A map that counts up by one deflates to almost nothing.
    EXPECT_LT(PackedVariableMaps::packMap(identity(100000)).bytes.size(), 1000u);
}

TEST(PackedVariableMaps, DamagedStreamIsRefused) {
    // Each damaged copy starts from the same good pack and changes one field, so a throw can be
    // traced to that field alone.
    PackedVariableMaps::PackedMap packed = PackedVariableMaps::packMap(identity(1000));
    PackedVariableMaps::PackedMap shorter = packed;
    shorter.varintBytes -= 1;
    EXPECT_THROW(PackedVariableMaps::unpackMap(shorter), std::runtime_error);
    PackedVariableMaps::PackedMap moreEntries = packed;
    // The stream still encodes 1000 entries while the count now claims 1001.
    moreEntries.count += 1;
    EXPECT_THROW(PackedVariableMaps::unpackMap(moreEntries), std::runtime_error);
    PackedVariableMaps::PackedMap cut = packed;
    cut.bytes.resize(cut.bytes.size() / 2);
    EXPECT_THROW(PackedVariableMaps::unpackMap(cut), std::runtime_error);
}

TEST(PackedVariableMaps, InstanceHoldsNoMapWhilePacked) {
    MaxSatInstance instance;
    // The two maps are inverses of each other: originals 0, 2, 3 and 5 have internal indices 0 to
    // 3, and originals 1 and 4 have none.
    instance.originalToInternal = {0, -1, 1, 2, -1, 3};
    instance.internalToOriginal = {0, 2, 3, 5};
    // Copies are taken first because packing empties the vectors in the instance.
    const std::vector<int32_t> forward = instance.originalToInternal;
    const std::vector<int32_t> backward = instance.internalToOriginal;
    {
        // With false the constructor leaves the maps in place and holds nothing.
        PackedVariableMaps unpacked(instance, false);
        EXPECT_FALSE(unpacked.holdsMaps());
        EXPECT_EQ(instance.originalToInternal, forward);
    }
    {
        PackedVariableMaps packed(instance, true);
        ASSERT_TRUE(packed.holdsMaps());
        EXPECT_TRUE(instance.originalToInternal.empty());
        EXPECT_TRUE(instance.internalToOriginal.empty());
        // An empty vector can still own its buffer, so the capacity is what shows that memory was
        // released.
        EXPECT_EQ(instance.originalToInternal.capacity(), 0u) << "the memory is given back";
        packed.unpack();
        EXPECT_FALSE(packed.holdsMaps());
        EXPECT_EQ(instance.originalToInternal, forward);
        EXPECT_EQ(instance.internalToOriginal, backward);
        // The destructor unpacks too, so after an explicit unpack it must find nothing left to do
        // and must not overwrite the restored maps.
        packed.unpack();  // a second unpack changes nothing
        EXPECT_EQ(instance.internalToOriginal, backward);
    }
    {
        PackedVariableMaps packed(instance, true);
        ASSERT_TRUE(instance.originalToInternal.empty());
    }  // the scope's end unpacks
    // These checks have to stand after the closing brace, since here only the destructor restores
    // the maps.
    EXPECT_EQ(instance.originalToInternal, forward);
    EXPECT_EQ(instance.internalToOriginal, backward);
}

}  // namespace
