// wsVisualContext: base of this platform's rendering contexts. While the game
// thread records a frame, a context appends its draw items to a render view;
// later the render thread asks it to draw each of them.
#pragma once

#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/visual/visualcontext.h"
#include "platform/win/graphics/device/drawitem.h"

class elViewport;
class elVisual;
struct wsRenderView;
class wsShader;

class wsVisualContext : public elVisualContext {
public:
    explicit wsVisualContext(int32_t visualKind) : kind(visualKind) {}

    // Game thread: copies the visual into frame half `frame`, appends this
    // frame's items to `items` (one of the render view's lists) and answers
    // whether the context recorded itself.
    virtual bool syncFrame(uint32_t frame, elViewport& view, wsRenderView& renderView,
                           vectorfast<wsDrawItem>& items) = 0;
    // Render thread: draws one recorded item, state already applied.
    virtual void draw(uint32_t /*bufferIndex*/, wsRenderView& /*view*/, const wsDrawItem& /*item*/) {}
    // Render thread: draws one item with a shader the view's pass chose.
    virtual void drawWithShader(uint32_t /*bufferIndex*/, wsRenderView& /*view*/, const wsDrawItem& /*item*/,
                                wsShader* /*shader*/) {}

    // 3D contexts: hidden for the view; casts a shadow into it.
    virtual bool isCulled(uint32_t /*recordIndex*/, elViewport& /*view*/) { return false; }
    virtual bool castsShadowInto(uint32_t /*recordIndex*/, elViewport& /*view*/, int32_t /*a*/, int32_t /*b*/) {
        return false;
    }
    // 3D contexts: extra mesh i (0..2) of the model and whether its switch is on;
    // false when the model names none (or is not loaded yet).
    virtual bool extraMesh(uint32_t /*i*/, elModelResource& /*mesh*/, bool& /*switchOn*/) { return false; }

    // The source key of a token (model, texture set...) by its index: 0 for none.
    static uintptr_t tokenKey(int32_t index) { return uintptr_t(uint32_t(index + 1)); }

    // The fields the recording reads for every view come first, together.
    int32_t kind;
    // 3D contexts: the last frame it was queued as a shadow caster.
    uint32_t frameStamp = 0xFFFFFFFFu;
    // What the context was made for (model, texture, system...), compared with
    // the visual's current value to see whether a new context is needed.
    uintptr_t sourceKey[2] = {0, 0};
    // 3D contexts: the recording pass that last looked for its extra meshes'
    // sub-contexts (0: none), with the visual it looked for and that visual's
    // view mask then. A visual does not change between the views of one pass,
    // so its later views take the answer from here.
    uint64_t extrasCheckedInPass = 0;
    const elVisual* checkedVisual = nullptr;
    uint32_t checkedViewMask = 0;
    // The recording pass whose frame record last took a use of the context
    // for its views (0: none); the views' entries borrow that use.
    uint64_t heldInPass = 0;
    elSSP<wsVisualContext> subContexts[3];
    wsVisualContext* mainContext = nullptr;  // back link of the second sub-context
    uint8_t subContextFlags[3] = {0, 0, 0};  // the flag set a sub-context was made with
    uint8_t secondGroup = 0;
    int32_t sortKeys[2][2] = {};             // per frame buffer: first and second caster key
    // Decal contexts: set when the frames drain, so the decal is built again.
    uint8_t rebuild = 0;
};

// Makers of this platform's contexts, installed by the visual side; a maker
// left null makes no context of that kind.
struct wsVisualContextMakers {
    wsVisualContext* (*make3d)(elVisual& visual, const elModelResource& mesh, uint8_t a, uint8_t b, uint8_t c) = nullptr;
    wsVisualContext* (*make2d)(elVisual& visual) = nullptr;
    wsVisualContext* (*makeParticle)(elVisual& visual) = nullptr;
    wsVisualContext* (*makeDecal)(elVisual& visual) = nullptr;
    wsVisualContext* (*makeFlare)(elVisual& visual) = nullptr;
    wsVisualContext* (*makeCustom)(elVisual& visual) = nullptr;
    wsVisualContext* (*makeLight)(elVisual& visual) = nullptr;
    wsVisualContext* (*makeCombined)(elVisual& visual, const vectorfast<elSSP<elVisual>>& visuals) = nullptr;
};
