// What the frame passes call outside themselves, behind narrow interfaces:
// the render-view and shader operations of the graphics side, and the effect
// renderers (post-effects, shadow maps, tyre tracks, decals, glows) and the
// debug-primitive drawer of the visual side. The render device holds one
// pointer per service; a service left null is skipped, so a frame still
// clears, draws its items and presents without it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory/vectorfast.h"

class wsShader;
class wsVisualContext;
struct wsDrawItem;
struct wsFrameRecord;
struct wsRenderView;
struct wsViewEffects;

// A render view's context lists and the frame's (shadow casters, decals).
using wsContextList = vectorfast<wsVisualContext*>;
using wsFrameContextList = std::vector<wsVisualContext*>;

// Render views and shaders: camera matrices, sorting, per-item state, 2D
// layers, the screen-space set-up and the shader tables.
class wsViewPassOperations {
public:
    virtual ~wsViewPassOperations() = default;
    virtual void buildViewMatrices(wsRenderView& view, bool applyTiles) = 0;
    virtual void sortDrawItems(wsRenderView& view) = 0;
    // `itemKey` is the item's first two words (sort key with kind and flags).
    virtual void applyDrawItemState(const uint32_t* itemKey, wsRenderView& view) = 0;
    virtual void drawLayer2d(wsRenderView& view, bool beforeScene, bool afterScene) = 0;
    virtual void begin2D(bool gameAreaOnly) = 0;
    virtual void selectShaderTable(int32_t table) = 0;
    virtual int32_t shaderTable() const = 0;
    // The current table's shader of a kind; null when the table has none.
    virtual wsShader* shaderOfKind(uint32_t kind) = 0;
    virtual void beginShader(wsShader& shader, wsRenderView& view) = 0;
    // setObject with the screen-space projection selector (-2).
    virtual void setScreenSpaceObject(wsShader& shader) = 0;
    virtual void resetMaterialConstants() = 0;
};

// The post-effect manager's operations the passes call.
class wsPostEffectPasses {
public:
    virtual ~wsPostEffectPasses() = default;
    virtual void beginFrame() = 0;
    virtual void capturePlayerScene(int32_t player) = 0;
    virtual void captureScene(bool noCaptureTile) = 0;
    virtual void captureSceneChain() = 0;
    virtual void postProcessGameArea(int32_t x, int32_t y, int32_t width, int32_t height,
                                     const float* colourMultiplier) = 0;
    virtual void finishPlayerChain(wsViewEffects& playerRecord, bool firstPhase) = 0;
    virtual void drawScreenFade(wsRenderView& view, float level) = 0;
    virtual void drawOverlay() = 0;
    virtual void drawViewEffects(wsViewEffects& playerRecord, wsRenderView& view, uint32_t buffer,
                                 wsContextList& glows) = 0;
    virtual void drawGlows(wsRenderView& view, uint32_t buffer, wsContextList& glows, int32_t mode) = 0;
    virtual void drawDistortionGlows(wsRenderView& view, uint32_t buffer, wsContextList& glows) = 0;
    virtual void applyViewEffect(wsViewEffects& settings) = 0;
    virtual void copyPlayerResult(wsViewEffects& playerRecord) = 0;
    virtual void drawLights(wsRenderView& view, uint32_t buffer, wsContextList& lights) = 0;
    // Target scale of a player (the render pass scales player views by it).
    virtual float playerTargetScale(int32_t /*player*/) { return 1.0f; }
};

// The shadow renderer.
class wsShadowPasses {
public:
    virtual ~wsShadowPasses() = default;
    virtual void renderShadowMaps(wsFrameContextList& casters, uint32_t buffer) = 0;
    virtual void renderViewShadowMaps(wsRenderView& view, uint32_t buffer, wsContextList& casters) = 0;
    virtual float shadowMapScale() const = 0;
    // Effects wiring: level set-up with the level's shadow-map count, level
    // unload, and the shadow-scale command (false: the previous scale stayed).
    virtual bool createResources(int32_t /*count*/) { return true; }
    virtual void releaseResources() {}
    virtual bool setShadowMapScale(float /*scale*/, bool /*fallback*/) { return true; }
};

// The tyre-track renderer.
class wsTyreTrackPasses {
public:
    virtual ~wsTyreTrackPasses() = default;
    // Level set-up with the level's track-slot count; level unload.
    virtual bool createResources(int32_t slotCount) { return true; }
    virtual void releaseResources() {}
    virtual void prepareFrame(wsFrameRecord& frame) = 0;
    virtual void draw(wsRenderView& view) = 0;
};

// Everything the passes reach outside the render device; null members are skipped.
struct wsFramePassServices {
    wsViewPassOperations* views = nullptr;
    wsPostEffectPasses* postEffects = nullptr;
    wsShadowPasses* shadows = nullptr;
    wsTyreTrackPasses* tyreTracks = nullptr;
    // Updates the frame's decals for a frame buffer.
    void (*updateDecalViews)(wsFrameContextList& decals, uint32_t buffer) = nullptr;
    // True when a glow of the list is of a distortion type in that frame buffer.
    bool (*hasDistortionGlows)(const wsContextList& glows, uint32_t buffer) = nullptr;
    // The debug-primitive drawer's flushes of the frame's block (null: the
    // platform's own drawer, when it exists).
    void (*flushDrawPrim3d)(uint32_t block) = nullptr;
    void (*flushDrawPrim2d)(uint32_t block) = nullptr;
};
