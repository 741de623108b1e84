#pragma once
// The instance's variable maps (original index to internal index and back)
// held deflated while nothing reads them.
//
// During the CDCL start of a large instance the maps are read neither to
// load the solver nor during its solve, only before (an assignment file
// names original variables) and after (the rebuild, the start assignment).
// They take 8 bytes per variable; deflated they take a few bytes per
// thousand when the numbering follows the file, as it mostly does.
//
// Each map is written as the varints of the zigzag of the step from the
// entry before, less one: a map that counts up by one becomes a run of zero
// bytes, and -1 entries (original variables without an internal index) or
// jumps cost a byte or two. unpack gives both maps back exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "instance/MaxSatInstance.hpp"

class PackedVariableMaps {
public:
    // Packs the maps of `instance` when `pack` is set. If compressing fails
    // (an allocation), the maps stay as they are.
    PackedVariableMaps(MaxSatInstance& instance, bool pack);
    // An unpack that fails to allocate here ends the program.
    ~PackedVariableMaps() { unpack(); }
    PackedVariableMaps(const PackedVariableMaps&) = delete;
    PackedVariableMaps& operator=(const PackedVariableMaps&) = delete;

    // The maps back into the instance; does nothing when they are not
    // packed (any more).
    void unpack();
    bool holdsMaps() const { return holding_; }

    struct PackedMap {
        std::vector<uint8_t> bytes;  // the deflated varints
        size_t varintBytes = 0;      // their length before deflating
        size_t count = 0;            // entries of the map
    };
    // One map on its own (the steps above); throws std::bad_alloc or
    // std::runtime_error when zlib fails.
    static PackedMap packMap(const std::vector<int32_t>& map);
    static std::vector<int32_t> unpackMap(const PackedMap& packed);

private:
    MaxSatInstance& instance_;
    PackedMap originalToInternal_;
    PackedMap internalToOriginal_;
    bool holding_ = false;
};
