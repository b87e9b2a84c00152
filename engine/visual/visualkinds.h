// The small visual kinds: decal, glow and light records. Their numeric settings
// are read by their drawing contexts; here they only have their order and
// defaults.
#pragma once

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual.h"

class elVisualDecal : public elVisual {
    EL_BLOCK_POOLED(elVisualDecal, elPoolId::elVisualDecal)
public:
    elVisualDecal();
    ~elVisualDecal() override;

    // Sets the changed flag, assigns the counted target and marks the decal
    // changed. The target is the surface the square is projected onto: the
    // renderer decorates the triangles of a collision triangle mesh (the
    // level's shadow mesh or landscape); other objects give no triangles.
    void setTarget(elSSPBase* target);

    elMatrix43 projection;
    elSSP<elSSPBase> target;
    elSSP<elVisual> second;
    elModelResource name;
    elModelResource contextName;  // a change makes the device replace the context
    float colour[4] = {1, 1, 1, 1};
    float factor = 1.0f;
    int32_t words[5] = {0, 0, 0, 0, 0};
    int32_t word5 = 0;
    int32_t word6 = -1;
    void* pointer = nullptr;
    float pair[2] = {1, 1};
    uint8_t changed = 1;
};
EL_BLOCK_POOL_BIND(elVisualDecal)

class elVisualGlow : public elVisual {
    EL_BLOCK_POOLED(elVisualGlow, elPoolId::elVisualGlow)
public:
    elVisualGlow();

    elModelResource names[4];  // the first keys the glow's context
    float colour[4] = {1, 1, 1, 1};
    elVec3 position{0, 0, 0};
    elVec3 direction{0, 0, 1};
    float size1 = 1.0f;
    float size2 = 1.0f;
    float zeros1[2] = {0, 0};
    float ones1[2] = {1, 1};
    float zeros2[2] = {0, 0};
    int32_t word1 = 1;
    uint8_t flags[3] = {1, 0, 1};
    int32_t word2 = 0;
    float ones2[3] = {1, 1, 1};
    float tail[3] = {100.0f, 0.5f, 0.2f};
};
EL_BLOCK_POOL_BIND(elVisualGlow)

class elVisualLight : public elVisual {
    EL_BLOCK_POOLED(elVisualLight, elPoolId::elVisualLight)
public:
    elVisualLight();

    int32_t lightType = 0;
    elVec3 position{0, 0, 0};
    elVec3 direction{0, 0, 1};
    elVec3 vector{1, 1, 1};
    float pair1[2] = {1, 1};
    float pair2[2] = {1, 1};
    float colour[4] = {1, 1, 1, 1};
    float value = 1.0f;
};
EL_BLOCK_POOL_BIND(elVisualLight)
