/*
 * Turns each variable map into varints of its steps, deflates these in one call, and reverses
 * that. The constructor packs both maps before it frees either one, and unpack, also run by the
 * destructor, restores both before it drops the packed forms. packMap and unpackMap must start
 * from the same previous entry, -1, and apply the same offset of one, as no absolute entry is
 * stored.
 */
#include "instance/PackedVariableMaps.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <cstdint>
#include <new>
#include <stdexcept>

#include "instance/FreeStorage.hpp"

namespace {

// Small steps either way give small codes: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
uint64_t zigzag(int64_t value) {
    // -3 becomes 5 and 3 becomes 6; steps between 32-bit entries are far from the int64_t limits,
    // so the negation cannot overflow.
    return value < 0 ? (static_cast<uint64_t>(-value) << 1) - 1 : static_cast<uint64_t>(value) << 1;
}
int64_t unzigzag(uint64_t code) {
    return (code & 1u) != 0 ? -static_cast<int64_t>((code >> 1) + 1) : static_cast<int64_t>(code >> 1);
}

}  // namespace

// The map 0, 1, 2, -1, 3 gives the steps 0, 0, 0, -4, 3 and so the bytes 0, 0, 0, 7, 6.
PackedVariableMaps::PackedMap PackedVariableMaps::packMap(const std::vector<int32_t>& map) {
    PackedMap packed;
    packed.count = map.size();
    std::vector<uint8_t> varints;
    varints.reserve(map.size() + 16);
    int64_t previous = -1;
    for (const int32_t entry : map) {
        uint64_t code = zigzag(static_cast<int64_t>(entry) - previous - 1);
        previous = entry;
        while (code >= 0x80u) {
            varints.push_back(static_cast<uint8_t>(code | 0x80u));
            code >>= 7;
        }
        varints.push_back(static_cast<uint8_t>(code));
    }
    packed.varintBytes = varints.size();
    // An empty map is kept as its count alone, which unpackMap answers before calling zlib.
    if (varints.empty()) return packed;
    uLongf length = compressBound(static_cast<uLong>(varints.size()));
    std::vector<uint8_t> deflated(length);
    const int status = compress2(deflated.data(), &length, varints.data(), static_cast<uLong>(varints.size()), 1);
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status != Z_OK) throw std::runtime_error("deflating a variable map failed");
    freeStorage(varints);
    // A copy of the exact length: shrinking deflated by resize would keep the capacity of the
    // worst-case bound.
    packed.bytes.assign(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(length));
    return packed;
}

std::vector<int32_t> PackedVariableMaps::unpackMap(const PackedMap& packed) {
    std::vector<int32_t> map;
    if (packed.count == 0) return map;
    std::vector<uint8_t> varints(packed.varintBytes);
    uLongf length = static_cast<uLongf>(varints.size());
    const int status = uncompress(varints.data(), &length, packed.bytes.data(), static_cast<uLong>(packed.bytes.size()));
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status != Z_OK || length != varints.size()) throw std::runtime_error("a packed variable map is damaged");
    map.reserve(packed.count);
    int64_t previous = -1;
    size_t at = 0;
    while (map.size() < packed.count) {
        uint64_t code = 0;
        for (int shift = 0;; shift += 7) {
            // The limit on shift keeps a damaged run of bytes from shifting past 64 bits; packMap
            // writes at most five bytes per entry.
            if (at == varints.size() || shift > 35) throw std::runtime_error("a packed variable map is damaged");
            const uint8_t byte = varints[at++];
            code |= static_cast<uint64_t>(byte & 0x7Fu) << shift;
            if (byte < 0x80u) break;
        }
        previous += unzigzag(code) + 1;
        // Checked in 64 bits, before the cast could wrap a damaged entry into a plausible one.
        if (previous < INT32_MIN || previous > INT32_MAX) throw std::runtime_error("a packed variable map is damaged");
        map.push_back(static_cast<int32_t>(previous));
    }
    if (at != varints.size()) throw std::runtime_error("a packed variable map is damaged");
    return map;
}

PackedVariableMaps::PackedVariableMaps(MaxSatInstance& instance, bool pack) : instance_(instance) {
    if (!pack) return;
    try {
        PackedMap forward = packMap(instance.originalToInternal);
        PackedMap backward = packMap(instance.internalToOriginal);
        originalToInternal_ = std::move(forward);
        internalToOriginal_ = std::move(backward);
    } catch (const std::bad_alloc&) {
        // holding_ stays false, so unpack does nothing and the instance keeps its maps.
        return;
    }
    freeStorage(instance.originalToInternal);
    freeStorage(instance.internalToOriginal);
    holding_ = true;
}

void PackedVariableMaps::unpack() {
    if (!holding_) return;
    instance_.originalToInternal = unpackMap(originalToInternal_);
    instance_.internalToOriginal = unpackMap(internalToOriginal_);
    originalToInternal_ = PackedMap{};
    internalToOriginal_ = PackedMap{};
    holding_ = false;
}
