// wsModelRenderRecord: one model instance inside a 3D context (the model
// itself, or one object of its visibility set): the model handle, the node
// world matrices, node alphas and skin palettes of both frame halves, the
// sampling caches and the animation clocks.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/visual/resources/animationblender.h"
#include "platform/win/visual/resources/model.h"

struct wsModelRenderRecord {
    explicit wsModelRenderRecord(const elModelResource& modelToken = elModelResource()) : token(modelToken) {}

    bool pending() const { return !ready && !failed; }

    elModelResource token;
    wsModelHandle model;
    uint8_t ready = 0;
    uint8_t failed = 0;
    vectorfast<elMatrix43> nodeMatrices[2];
    vectorfast<uint8_t> nodeAlpha[2];
    vectorfast<hostgpu::Matrix> skinMatrices[2];
    vectorfast<uint32_t> paletteOffsets;
    vectorfast<uint32_t> paletteSizes;
    vectorfast<elMatrix43> sampledLocals;
    vectorfast<uint8_t> sampledBits;  // one byte per node: the sampled local is valid
    elSSP<wsAnimationBlender> blender;
    vectorfast<wsBonePose> bonePoses;
    float clockA[2] = {0, 0};
    float clockB[2] = {0, 0};
    float skeletonClock = 0;
    elVec3 boxCentre{0, 0, 0};
    uint32_t frameStamps[2] = {0, 0};
    uint8_t alphaApplied[2] = {0, 0};
};
