// wsVisual3dContext: turns one model visual into draw items. It keeps one
// render record per model (or per object of the model's visibility set),
// loads and binds the model lazily, computes node world matrices and skin
// palettes, advances the animation clocks and hands the node callback its
// matrices. Every per-frame array exists once per frame half: the game thread
// records one half while the render thread draws the other.
#pragma once

#include <cstdint>

#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshader.h"
#include "platform/win/visual/contexts/modelrenderrecord.h"
#include "platform/win/visual/contexts/visualshadowcontext.h"
#include "platform/win/visual/resources/pvs.h"

class elCamera;

class wsVisual3dContext : public wsVisualShadowContext {
    EL_BLOCK_POOLED(wsVisual3dContext, elPoolId::wsVisual3dContext)
public:
    wsVisual3dContext(const elModelResource& modelToken, elVisual3d* visual, bool altNodes, bool casterOnly,
                      bool altShadowShaders);
    ~wsVisual3dContext() override;

    // --- wsVisualContext ---
    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                   vectorfast<wsDrawItem>& items) override;
    void draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) override;
    void drawWithShader(uint32_t frame, wsRenderView& view, const wsDrawItem& item, wsShader* shader) override;
    bool isCulled(uint32_t, elViewport& view) override { return isCulledIn(view); }
    bool extraMesh(uint32_t i, elModelResource& mesh, bool& switchOn) override;

    // --- wsVisualShadowContext ---
    bool isModelContext() const override { return true; }
    bool isCasterOnly() const override { return casterOnly != 0; }
    bool usesAltShadowShaders() const override { return altShadowShaders != 0; }
    float shadowRadius() const override { return halfExtent; }
    elVec3 shadowCentre() const override;
    bool fillShadowSnapshot(uint32_t frame, elViewport& view, int32_t defaultGroup,
                            int32_t defaultCasterGroup) override;
    void drawShadow(wsRenderView& view, uint32_t frame) override;

    // True: leave the visual out of the view.
    virtual bool isCulledIn(elViewport& view);

    // Loads and binds record `index`; false only when its token is not valid.
    bool setupRecord(uint32_t index);
    void prepareShaderOverride();
    void updateClocks(uint32_t frame);
    void computeNodeMatrices(wsModel& model, const elMatrix43& transform, wsModelRenderRecord& record,
                             vectorfast<elMatrix43>& out);
    bool submitRecord(uint32_t index, uint32_t frame, elViewport& view, vectorfast<wsDrawItem>& items,
                      bool frustumTest);

    // Render thread: the override copy of the half being drawn (null without one).
    const elVisualShader* shaderCopy(uint32_t frame) const { return shaderCopies[frame & 1].get(); }

    // A caster-only node whose centre lies further from the eye (across the
    // ground: x and z only), less its radius, than the shadow distance.
    static bool casterBeyond(const elMatrix43& world, const wsModelNode& node, const elVec3& eye,
                             float shadowDistance);
    // The shadow distance of the view whose shadow maps are being drawn.
    static inline float shadowDistance = 3.4028235e38f;

    // Sphere test of a camera: true when the sphere is culled. `widthPixels`
    // is the view's width.
    static bool sphereCulled(const elCamera& camera, const elVec3& centre, float radius, float widthPixels);
    // Set by debug code: visibility-set objects are not frustum tested.
    static inline uint8_t cullingDisabled = 0;

    elVisual3d* visual;
    // The frame half being drawn (render thread): the shaders' override
    // hook reads that half's copy.
    uint32_t drawnHalf = 0;
    // The visual's override as copied for each frame half: the game thread
    // refreshes one half while the render thread's shaders read the other.
    elSSP<elVisualShader> shaderCopies[2];
    wsPVSHandle visibilitySet;
    elModelResource modelToken;
    vectorfast<wsModelRenderRecord> records;
    uint32_t clockStamps[2] = {0, 0};
    float halfExtent = 0;
    float boundingRadius = 0;
    uint8_t altNodes;
    uint8_t casterOnly;
    uint8_t altShadowShaders;
    uint8_t hasVisibilitySet = 0;
    float animationTime = 0;

protected:
    // Refreshes the override copy of half `frame`; with `fillSkins` the
    // override's per-skin joint table is filled from record 0 first.
    void refreshShaderCopy(uint32_t frame, bool fillSkins);
    // With `shader` null the item's own shader kind is begun and ended here.
    void drawItem(uint32_t frame, wsRenderView& view, const wsDrawItem& item, wsShader* shader);
    // Every triangle-mesh collision instance as a shadow receiver.
    static void appendSceneReceivers(wsShadowSnapshot& s);
};
EL_BLOCK_POOL_BIND(wsVisual3dContext)
