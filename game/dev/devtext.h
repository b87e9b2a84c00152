// A developer screen's line of text: what it says, where, in which font,
// alignment, colour and scale, and whether it shows. The developer states keep
// their texts in these records; the UI's text items draw them once the UI
// framework's screens and text items exist.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"

struct gaDevText {
    std::string text;
    elVec2 position{0, 0};
    int32_t font = 0;
    int32_t alignment = 0;  // 0 left, 1 centred, 2 right
    elColour colour{1, 1, 1, 1};
    elVec2 scale{1, 1};
    int32_t id = 0;
    bool shown = true;
};
