// One named screen-layout element as the layout scripts describe it, and the
// reader that turns a script's "layouts" list into elements.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"

class elScriptRef;

struct gaLayoutElement {
    elName relativeTo;
    elMatrix43 transform;
    elVec3 rotation{0, 0, 0};
    elVec3 dims{0, 0, 0};
    int32_t vAlign = 1;
    int32_t hAlign = 1;
    uint8_t offsetInPixels = 0;
    uint8_t sizeInPixels = 0;
    elVec2 offset{0, 0};
    elVec2 size{1, 1};
    uint8_t secondaryScreen = 0;
    int32_t origin = -1;
    elVec3 step{0, 0, 0};
};

using gaLayoutMap = std::map<elName, gaLayoutElement>;

// Reads every element table of the list into the map (names already there
// keep their first definition). Tables without a string "name" and entries
// that are not tables are skipped; numbers that are missing, not numbers or
// not finite read 0.
void gaReadLayoutElements(const elScriptRef& layouts, gaLayoutMap& map);
