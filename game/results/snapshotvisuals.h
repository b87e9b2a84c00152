// What a race snapshot keeps of each visual of the main view, and the walk that takes
// a view's visuals into an entry and gives their state back when the moment is shown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual.h"

class elSkeletalCallback;

// One animation blend layer as it stood.
struct gaSnapshotLayerCopy {
    elSkeletalCallback* callback = nullptr;
    elAnimationResource animation;
    float weight = 0.0f;
    float time = 0.0f;
    uint32_t length = 0;
    uint32_t boneMask[4] = {};
    uint8_t enabled = 0;
    uint8_t loop = 0;
    uint8_t selfAdvancing = 0;
};

struct gaSnapshotVisualCopy {
    elSSP<elVisual> visual;
    elMatrix43 transform;
    // A decal's three values: its factor and its pair.
    float decalValues[3] = {};
    uint8_t alpha = 255;
    uint8_t shown = 1;
    // The first animation clock; -1 for none (a visual whose clocks run apart).
    float clock = -1.0f;
    // Two bytes of the visual's material, 255 when untouched.
    uint8_t material[2] = {255, 255};
    int32_t kind = 0;
    std::vector<gaSnapshotLayerCopy> layers;
};

// Appends a copy of every visual of the list, a group before its children.
void gaSnapshotCaptureVisuals(elVisual* const* visuals, size_t count, std::vector<gaSnapshotVisualCopy>& out);
// Writes every copy back into its visual.
void gaSnapshotRestoreVisuals(const std::vector<gaSnapshotVisualCopy>& copies);
// Hides every visual of the list (groups recursively): nothing of the live scene shows
// until the moment is restored.
void gaSnapshotHideVisuals(elVisual* const* visuals, size_t count);
