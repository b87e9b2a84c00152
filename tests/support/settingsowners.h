// Stand-ins for the owners of the post-effect quality (the post-effect
// manager's seat) and the shadow-map scale (the shadow renderer), for tests
// of the render device that run without the effect managers.
#pragma once

#include "platform/win/graphics/passes/framepassservices.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadersources.h"

namespace gfxtest {

class QualityOwner : public wsPostEffectTargets {
public:
    void targetSize(uint32_t& width, uint32_t& height) const override { width = height = 0; }
    hostgpu::Texture* firstTargetTexture() const override { return nullptr; }
    hostgpu::Texture* viewTagTexture(int32_t) const override { return nullptr; }
    float playerScale(int32_t) const override { return 1.0f; }
    int32_t quality() const override { return value; }
    void setQuality(int32_t v) override { value = v; }
    int32_t value = 0;
};

class ScaleOwner : public wsShadowPasses {
public:
    void renderShadowMaps(wsFrameContextList&, uint32_t) override {}
    void renderViewShadowMaps(wsRenderView&, uint32_t, wsContextList&) override {}
    float shadowMapScale() const override { return scale; }
    bool setShadowMapScale(float s, bool) override {
        scale = s;
        return true;
    }
    float scale = 1.0f;
};

// Seats both on the device; they must outlive their seats.
inline void seatSettingsOwners(wsRenderDevice& rd, QualityOwner& quality, ScaleOwner& scale) {
    rd.postEffectTargets = &quality;
    rd.passServices.shadows = &scale;
}

}  // namespace gfxtest
