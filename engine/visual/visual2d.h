// The 2D sprite visual. This is its record base (kind, order and pool); the
// sprite settings are filled in with the 2D context.
#pragma once

#include "engine/core/pooltable.h"
#include "engine/visual/visual.h"

class elVisual2d : public elVisual {
    EL_BLOCK_POOLED(elVisual2d, elPoolId::elVisual2d)
public:
    elVisual2d() {
        kind = kVisualKind2d;
        renderOrder = 16;
    }
};
EL_BLOCK_POOL_BIND(elVisual2d)
