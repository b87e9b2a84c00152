// The 2D sprite visual. This is its record base (kind, order and pool); the
// sprite settings are filled in with the 2D context.
#pragma once

#include "engine/core/pooltable.h"
#include "engine/core/token.h"
#include "engine/visual/visual.h"

class elVisual2d : public elVisual {
    EL_BLOCK_POOLED(elVisual2d, elPoolId::elVisual2d)
public:
    // The texture set and the texture inside it; a change of either makes
    // the device replace the context.
    elTextureResource textureSet;
    elTextureResource texture;

    elVisual2d() {
        kind = kVisualKind2d;
        renderOrder = 16;
    }
};
EL_BLOCK_POOL_BIND(elVisual2d)
