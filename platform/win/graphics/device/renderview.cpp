/*
 * Builds and resets pooled render views. The constructor and reset both set every camera matrix to
 * identity. reserveLists takes list room once, and reset empties the lists without giving that
 * room back.
 */
#include "platform/win/graphics/device/renderview.h"

wsRenderView::wsRenderView() {
    viewMatrix = projection = viewProjection = viewProjection2 = inverseViewProjection = inverseProjection =
        previousViewMatrix = previousProjection = previousViewProjection = hostgpu::Matrix::identity();
}

void wsRenderView::reserveLists() {
    // These are capacities only; a frame with more items grows the lists past them.
    drawItems3d.reserve(4096);
    drawItems2d.reserve(512);
    contextList.reserve(512);
    recordPairs.reserve(64);
    shadowCasters.reserve(64);
    glowList.reserve(64);
    lightList.reserve(64);
}

void wsRenderView::reset() {
    // lightDirections, the colour arrays, postEffectSettings and the fog and reposition constants
    // are not touched here; buildViewMatrices rewrites the fog and reposition constants.
    for (int32_t& s : statistics) s = 0;
    drawItems3d.clear();
    drawItems2d.clear();
    contextList.clear();
    recordPairs.clear();
    shadowCasters.clear();
    glowList.clear();
    lightList.clear();
    orthographic = 0;
    orthoHalfHeight = 1.0f;
    left = top = right = bottom = width = height = 0.0f;
    camera.setIdentity();
    previousCamera.setIdentity();
    fieldOfView = previousFieldOfView = aspect = nearPlane = farPlane = 0.0f;
    fog = Fog();
    flags = 0;
    name[0] = '\0';
    playerIndex = viewTag = kind = 0;
    fadeLevels[0] = fadeLevels[1] = 0.0f;
    reflectionScale = 1.0f;
    firstBlendedItem = 0;
    sorted = 0;
    fadeEnabled = 0;
    fadeValue = 0.0f;
    // 128 is the alpha reference applyDrawItemState sends for stencil-writing items.
    alphaReference = 128;
    viewScale = 1.0f;
    viewMatrix = projection = viewProjection = viewProjection2 = inverseViewProjection = inverseProjection =
        previousViewMatrix = previousProjection = previousViewProjection = hostgpu::Matrix::identity();
}
