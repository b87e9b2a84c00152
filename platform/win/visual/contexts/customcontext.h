// Contexts of custom visuals. wsCustomContextBase holds what the custom and
// particle contexts share: the texture sets and textures the visual names,
// an optional shadow source (a model context the device builds for the
// visual's model name) and the shadow-snapshot answers, so custom geometry
// can appear in shadow maps. wsCustomContext draws a custom visual's own
// triangle mesh.
#pragma once

#include <cstdint>

#include "engine/core/memory/pooltable.h"
#include "engine/core/names/token.h"
#include "engine/visual/visualcustom.h"
#include "platform/win/visual/contexts/visualshadowcontext.h"
#include "platform/win/visual/resources/textureset.h"

class wsVisual3dContext;

class wsCustomContextBase : public wsVisualShadowContext {
public:
    explicit wsCustomContextBase(elVisualCustomBase* visual, int32_t kind);
    ~wsCustomContextBase() override;

    bool isModelContext() const override { return false; }
    bool isCasterOnly() const override { return shadowSource() != nullptr; }
    bool usesAltShadowShaders() const override { return false; }
    float shadowRadius() const override { return visual ? visual->shadowRadius : 1.0f; }
    elVec3 shadowCentre() const override;
    bool fillShadowSnapshot(uint32_t frame, elViewport& view, int32_t defaultGroup,
                            int32_t defaultCasterGroup) override;
    void drawShadow(wsRenderView& view, uint32_t frame) override;

    // The model context the device made for the visual's model name, or null.
    wsVisualContext* shadowSource() const { return subContexts[0].get(); }
    // Set by the game's update: the first view's eye, the shadow centre of
    // visuals that follow it.
    static inline elVec3 firstViewEye{0, 0, 0};

    elModelResource firstSetName;
    elModelResource firstTextureName;
    elVisualCustomBase* visual;
    wsTextureSetHandle firstSet;
    wsTexture* firstTexture = nullptr;
    wsTextureSetHandle secondSet;
    wsTexture* secondTexture = nullptr;
    wsDrawItem shadowItem;
};

struct wsCustomSnapshot {
    vectorfast<elVisualCustom::vertex> vertices;
    vectorfast<elVisualCustom::triangle> triangles;
    float position[3] = {0, 0, 0};
    uint8_t additive = 0;
};

class wsCustomContext : public wsCustomContextBase {
    EL_BLOCK_POOLED(wsCustomContext, elPoolId::wsCustomContext)
public:
    explicit wsCustomContext(elVisualCustom* visual);

    bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                   vectorfast<wsDrawItem>& items) override;
    void draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) override;

    // The triangles of a snapshot that name only existing vertices, written
    // as indices from `firstVertex`; the index count.
    static uint32_t writeIndices(const wsCustomSnapshot& s, uint32_t* out, uint32_t firstVertex);

    elVisualCustom* custom;
    wsCustomSnapshot meshSnapshots[2];
};
EL_BLOCK_POOL_BIND(wsCustomContext)
