#pragma once
// Layout sprites: 2D visuals cut to a layout element's rectangle of a HUD
// texture and placed at the element's point in a player's view.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual2d.h"

class gaView;

struct gaHUDLayoutSprite {
    elSSP<elVisual2d> visual;  // null when the layout has no such element
    elVec2 position{0, 0};
    elVec3 dims{0, 0, 0};
    elVec2 cellSize{0, 0};
};

// Builds the sprite of a layout element on a texture of a set: positioned at
// the element, its rectangle as a 1 x 1 frame region, frame 0, with the anchor
// and render order given, added to the view (when there is one).
gaHUDLayoutSprite gaMakeLayoutSprite(const char* element, const char* textureSet, const char* texture,
                                     int32_t anchor, int32_t renderOrder, gaView* view);
// Takes a visual out of the view and drops the reference.
void gaDropVisual(elSSP<elVisual2d>& visual, gaView* view);
