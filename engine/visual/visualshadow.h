// The shadow set-up of a 3D visual: the shadow model, groups and caster
// settings its shadow contexts read.
#pragma once

#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elVisualShadow : public virtual elSSPBase {
    EL_BLOCK_POOLED(elVisualShadow, elPoolId::elVisualShadow)
public:
    elVisualShadow() = default;
    ~elVisualShadow() override;

    // Stores the first colour and the process-wide current shadow colour.
    void setColour(const elVec4& colour);
    static const elVec4& currentColour() { return s_currentColour; }

    elVec4 colours[4] = {{0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}};
    uint8_t flags1[2] = {0, 0};
    elModelResource shadowModel;  // set: a second context draws it as a caster
    uint8_t flags2[3] = {0, 0, 0};  // the second is receive-all, the third the shadow flag
    float sizeFactor = 1.0f;
    float param1 = 4.5f;
    float param2 = 4.5f;
    elVec3 offset{0, 0, 0};
    int32_t word1 = 0;
    int32_t shadowGroup = -1;
    int32_t casterGroup = -1;
    float casterWeight = 1.0f;
    float casterRange = 3.0f;
    elModelResource tokenPair[2];  // the second names a further model context
    int32_t word2 = 0;
    elSSP<elSSPBase> ownReceiver;  // collision instance used unless receive-all is set
    elModelResource thirdModel;
    int32_t lightCount = 1;
    int32_t lightOverride = 0;
    int32_t shadowTag = -1;
    uint8_t flags3[4] = {0, 0, 0, 0};  // the third enables the third context
    // Draw priority written by the level's ranking of placed objects: whether
    // and in which order the visual and its shadow are drawn.
    uint8_t renderEnabled = 1;
    int32_t renderSort = 0;
    uint8_t shadowEnabled = 1;
    int32_t shadowSort = 0;
    float priorityDistances[2] = {60.0f, 30.0f};
    uint8_t nearFlag = 0;

private:
    static inline elVec4 s_currentColour{0.1f, 0.1f, 0.1f, 1};
};
EL_BLOCK_POOL_BIND(elVisualShadow)
