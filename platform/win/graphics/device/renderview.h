// wsRenderView: the frame-buffer copy of one engine view: camera, rectangle,
// fog, lights, post-effect settings and the draw items its visuals' contexts
// recorded. The game thread fills it while recording a frame; the render
// thread draws it. Views are pooled in the graphics device and reset, never
// freed, between frames.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/device/contextref.h"
#include "platform/win/graphics/device/drawitem.h"
#include "platform/win/graphics/device/viewfx.h"
#include "platform/win/graphics/device/visualcontext.h"

// The capture-tile matrix T x S of tile `tile` of n per side: one n-th of
// the frustum in each direction, at full resolution.
hostgpu::Matrix wsCaptureTileMatrix(int32_t tilesPerSide, int32_t tile, float fieldOfView, float aspect);

struct wsRenderView {
    // View kinds.
    static constexpr int32_t kindGameArea = 0;
    static constexpr int32_t kindNeverDrawn = 1;
    static constexpr int32_t kindWindow = 2;
    static constexpr int32_t kindPlayer = 3;
    // View flags the passes read.
    static constexpr uint32_t flagTyreTracks = 0x20;
    static constexpr uint32_t flagOwnShadowCasters = 0x40;
    static constexpr uint32_t flagFog = 0x100;
    static constexpr uint32_t flagPostEffects = 0x200;
    static constexpr uint32_t flagDebugPrimitives = 0x400;
    static constexpr uint32_t flagScreenFades = 0x2000;
    static constexpr uint32_t flagFlatShaders = 0x4000;

    struct Fog {
        float start[2] = {0.0f, 0.0f};
        float end[2] = {0.0f, 0.0f};
        float limit[2] = {3.4028235e38f, 3.4028235e38f};
        float height[2] = {3.4028235e38f, 3.4028235e38f};
        float colour[2][4] = {};
        uint8_t enabled[2] = {0, 0};
    };

    wsRenderView();
    wsRenderView(const wsRenderView&) = delete;
    wsRenderView& operator=(const wsRenderView&) = delete;

    // Lists emptied (room kept, contexts released), per-frame values back to
    // their defaults.
    void reset();
    // Room for a frame's items, taken once when the view joins the pool.
    void reserveLists();
    // Sorts both item lists (3D by key, the blended tail back to front by
    // group, 2D by layer and order words) and sets firstBlendedItem.
    void sortDrawItems();
    // Same shader kind and the same state bits 0x3FC00000 as the previous key.
    static bool sameDrawState(uint64_t previousKey, const wsDrawItem& item);

    int32_t statistics[7] = {};
    vectorfast<wsDrawItem> drawItems3d;
    vectorfast<wsDrawItem> drawItems2d;
    vectorfast<wsContextRef> contextList;
    vectorfast<uint32_t> recordPairs;  // two words per entry, the recording's own
    vectorfast<wsVisualContext*> shadowCasters;
    vectorfast<wsVisualContext*> glowList;
    vectorfast<wsVisualContext*> lightList;
    int32_t orthographic = 0;
    float orthoHalfHeight = 1.0f;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, width = 0.0f, height = 0.0f;
    elMatrix43 camera;
    elMatrix43 previousCamera;
    float fieldOfView = 0.0f, previousFieldOfView = 0.0f, aspect = 0.0f, nearPlane = 0.0f, farPlane = 0.0f;
    Fog fog;
    uint32_t flags = 0;
    float lightDirections[4][3] = {};
    float ambientColours[4][4] = {};
    float diffuseColours[4][4] = {};
    float specularColours[4][4] = {};
    char name[64] = {};
    wsViewEffects postEffectSettings;
    int32_t playerIndex = 0;
    int32_t viewTag = 0;
    int32_t kind = 0;
    float fadeLevels[2] = {0.0f, 0.0f};
    float reflectionScale = 1.0f;
    uint32_t firstBlendedItem = 0;
    uint8_t sorted = 0;
    uint8_t fadeEnabled = 0;
    float fadeValue = 0.0f;
    int32_t alphaReference = 128;
    float viewScale = 1.0f;
    hostgpu::Matrix viewMatrix, projection, viewProjection, viewProjection2, inverseViewProjection, inverseProjection,
        previousViewMatrix, previousProjection, previousViewProjection;
    float fogParams[2][4] = {};
    float fogColours[2][4] = {};
    float fogHeightParams[2][4] = {};
    float repositionParams[4] = {};
};
