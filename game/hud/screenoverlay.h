#pragma once
// placeScreenOverlay: sizes and centres the two screen-overlay quads of a HUD
// item so that they cover a fraction of the UI screen (the crash overlay).
#include "engine/core/math/vec.h"

class elVisual2d;
class gaHUDItem;

// A HUD item that carries two overlay quads (either may be absent).
class gaScreenOverlayQuads {
public:
    virtual ~gaScreenOverlayQuads() = default;
    virtual elVisual2d* overlayQuad(int index) = 0;
};

// fx, fy are fractions of the half screen width and height. An item without
// quads is left alone.
void placeScreenOverlay(gaHUDItem* item, float fx, float fy);
// The placement itself on a UI screen of the given size.
void placeScreenOverlayQuads(elVisual2d* first, elVisual2d* second, const elVec2& screen, float fx, float fy);
