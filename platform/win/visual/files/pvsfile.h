// Reader of ".p" visibility-set files: the object models a large model is
// split into and box cells that list which objects are visible from inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/vec.h"

inline constexpr uint16_t kPvsMagic = 512;
inline constexpr uint32_t kPvsHeaderBytes = 12;

inline constexpr uint32_t wsPvsCellBytes(uint32_t objects) { return (2 * objects + 155) & ~3u; }

struct wsPvsCell {
    elVec3 centre;
    float planes[6][4] = {};
    std::vector<uint8_t> visible;  // first visibility array: not 0 when object i is visible
    std::vector<uint8_t> second;   // second visibility array

    // Inside when below 0 for planes 0, 2, 4 and at least 0 for 1, 3, 5.
    bool contains(const elVec3& p) const;
};

struct wsPvsFileData {
    bool secondFlag = false;
    std::string secondName;
    std::vector<std::string> objectNames;
    std::vector<wsPvsCell> cells;
};

bool wsReadPvsFile(const uint8_t* data, size_t size, wsPvsFileData& out, std::string* error);
