// wsPostFxFlareContext: the rendering context of a glow visual (sun discs,
// lamps, lens-flare elements, light-shaft sources). It loads the glow's
// textures and snapshots its settings per frame half; the post-effect
// manager draws the glows, tests their occlusion per view and keeps their
// visibility here.
#pragma once

#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/visualcontext.h"

class elVisualGlow;
class wsGraphicsDevice;
class wsTextureSet;
struct wsTexture;

class wsPostFxFlareContext : public wsVisualContext {
public:
    static constexpr int32_t kViews = 12;
    // Glow types.
    enum Type : int32_t { facing = 2, distance = 3, shaftSource = 4, twoTexture = 5, sunA = 6, sunB = 7 };

    struct Snapshot {
        elVec3 position{0, 0, 0};
        elVec3 direction{0, 0, 0};
        float size[2] = {1.0f, 1.0f};
        float offset[2] = {0.0f, 0.0f};
        float extent[2] = {1.0f, 1.0f};
        int32_t type = 1;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        uint8_t occlusionTest = 0;
        float visibility = 0.0f;
        // Near distance, scale, alpha; far distance, scale, alpha.
        float fade[6] = {1.0f, 1.0f, 1.0f, 100.0f, 0.5f, 0.2f};
    };

    // Loads the textures named by the visual's tokens (first of the set
    // when the texture token names none).
    explicit wsPostFxFlareContext(elVisualGlow* glow);
    ~wsPostFxFlareContext() override;

    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView, vectorfast<wsDrawItem>& items) override;
    // The glow's settings into a frame half.
    void snapshotGlow(uint32_t frame, const elVisualGlow& glow);

    Snapshot& snapshot(uint32_t frame) { return snapshots[frame & 1]; }
    // Scale and alpha factors of a facing or distance glow seen from `eye`
    // looking along `forward`; 1 and 1 for the other types.
    static void fadeFactors(const Snapshot& s, const elVec3& eye, const elVec3& forward, float& scale, float& alpha);

    // Textures (null when missing; tests may set their own) and the first one's size.
    hostgpu::Texture* texture = nullptr;
    hostgpu::Texture* secondTexture = nullptr;
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    // The render thread's per-frame factors.
    float alphaFactor = 1.0f;
    float scaleFactor = 1.0f;
    uint8_t drawn = 0;
    wsPostFxManager::QueryPair* queries[kViews] = {};
    float visibility[kViews] = {};

    static void installMaker(wsGraphicsDevice& device);

private:
    elVisualGlow* glow = nullptr;
    elSSP<wsTextureSet> sets[2];
    Snapshot snapshots[2];
};
