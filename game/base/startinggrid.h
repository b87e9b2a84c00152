// The start positions of the current level, read by grid name from "config/grid" (global
// table "startingGrids"); slot 0 is the pole position.
#pragma once
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/base/singleton.h"

class elScriptRef;

class gaStartingGrid : public gaSingleton<gaStartingGrid> {
public:
    static constexpr const char* kSingletonName = "gaStartingGrid";
    static constexpr int32_t kSlots = 8;

    // Stores the name, empties the positions and appends eight positions for every key
    // of the table that names the same grid (keys compare as names, ignoring case). A
    // missing script or table leaves the grid empty.
    void load(const char* gridName);
    // The same walk over a table already read.
    void loadFrom(const elScriptRef& grids);

    std::vector<elVec3> positions;
    elName gridName;
};
