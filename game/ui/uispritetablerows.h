// Runs of rows of the UI sprite table that share a texture set and texture.
#pragma once

#include <cstdint>

struct gaUISpriteRowRun {
    int32_t first, last;
    const char* textureSet;
    const char* texture;
    // >= 0: the texture name is `texture` followed by this number plus the
    // row's place in the run; -1: the name as it stands.
    int32_t numberFrom;
};

extern const gaUISpriteRowRun kUISpriteRowRuns[];
extern const int32_t kUISpriteRowRunCount;
