// Draw-list orderings used when a view's items are sorted: strict less-than
// predicates over a draw item's eight 32-bit words (word 0 low and word 1
// high half of the sort key, word 2 the depth, words 4 and 5 the 2D sort
// words, word 6 the 2D layer).
#pragma once

#include <cstdint>
#include <cstring>

namespace drawitemorder {

// The first key of the blended tail: items from here on blend.
constexpr uint32_t kBlendedKeyHigh = 0x10000000u;

inline uint64_t sortKey(const uint32_t* item) { return uint64_t(item[1]) << 32 | item[0]; }

inline float depth(const uint32_t* item) {
    float d;
    std::memcpy(&d, &item[2], sizeof d);
    return d;
}

// 3D items: the 64-bit key, ascending.
inline bool less3d(const uint32_t* a, const uint32_t* b) { return sortKey(a) < sortKey(b); }

// Blended 3D items: bits 24-45 of the key ascending; equal ones farther first.
inline bool lessBlended(const uint32_t* a, const uint32_t* b) {
    const uint32_t ka = uint32_t(sortKey(a) >> 24) & 0x3FFFFFu;
    const uint32_t kb = uint32_t(sortKey(b) >> 24) & 0x3FFFFFu;
    if (ka != kb) return ka < kb;
    return depth(a) > depth(b);
}

// 2D items: layer word descending, then the two sort words ascending.
inline bool less2d(const uint32_t* a, const uint32_t* b) {
    if (a[6] != b[6]) return a[6] > b[6];
    if (a[4] != b[4]) return a[4] < b[4];
    return a[5] < b[5];
}

// Shadow casters (3D visual contexts): those without the second-group flag
// first; within a group by that group's per-buffer sort key, signed.
inline bool lessCaster(bool aSecondGroup, int32_t aFirstKey, int32_t aSecondKey, bool bSecondGroup, int32_t bFirstKey,
                       int32_t bSecondKey) {
    if (aSecondGroup != bSecondGroup) return !aSecondGroup;
    return aSecondGroup ? aSecondKey < bSecondKey : aFirstKey < bFirstKey;
}

}  // namespace drawitemorder
