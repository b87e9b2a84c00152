// The 3D model visual: one model resource drawn with a transform, optional
// shadow set-up, material override and skeleton, its animation clocks and alpha.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/objcounter.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/names/token.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual.h"
#include "engine/visual/visualcallbacks.h"
#include "engine/visual/visualshader.h"
#include "engine/visual/visualshadow.h"

class elVisual3d : public elVisual, public elObjCounter<elVisual3d> {
    EL_BLOCK_POOLED(elVisual3d, elPoolId::elVisual3d)
public:
    using nodeCallback = elVisual3dNodeCallback;

    // Flag bits.
    static constexpr uint8_t kFlagCull = 0x01;
    static constexpr uint8_t kFlagScale = 0x04;
    static constexpr uint8_t kFlagThreeClocks = 0x08;
    static constexpr uint8_t kFlagClock1Running = 0x10;
    static constexpr uint8_t kFlagClock2Running = 0x20;
    static constexpr uint8_t kFlagClock3Running = 0x40;

    elVisual3d();
    ~elVisual3d() override;

    // Counted assignments; none of them marks the visual changed.
    void setShadow(elVisualShadow* s) { shadow = s; }
    elSSP<elVisualShadow> getShadow() const { return shadow; }
    void setSkeletal(elSkeletal* s) { skeleton = s; }
    elSSP<elSkeletal> getSkeletal() const { return skeleton; }
    void setShader(elVisualShader* s) { materialOverride = s; }
    elSSP<elVisualShader> getShader() const { return materialOverride; }

    // A negative frame becomes 0; all four clocks take the value.
    void setAnimFrame(float frame);

    // The clock the skeleton is blended at: clock three in three-clock mode,
    // else the single clock.
    float skeletonClock() const { return (flags & kFlagThreeClocks) ? clocks[3] : clocks[0]; }

    nodeCallback* nodeCb = nullptr;  // owned by the game object
    elSSP<elSSPBase> second;         // kept for game code; released with the visual
    elSSP<elVisualShader> materialOverride;
    elModelResource model;  // a change makes the device replace the context
    elMatrix43 transform;
    elSSP<elVisualShadow> shadow;
    elSSP<elSkeletal> skeleton;
    elVec3 scale{1, 1, 1};
    float clocks[4] = {0, 0, 0, 0};  // frames: single, one, two, three
    float radiusFactor = 1.0f;
    uint32_t viewMask = 0xFFFFFFFFu;  // bit p: drawn in views of player index p
    int32_t word = 0;
    uint8_t alpha = 255;
    uint8_t flags = 0x79;
};
EL_BLOCK_POOL_BIND(elVisual3d)
