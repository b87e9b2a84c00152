// The effects side's renderer managers as the render device makes them:
// the post-effect manager (with its frame passes), the shadow manager and
// the tyre-track manager, each seated on the device where the passes, the
// commands and "graphics.dat" reach it.
#pragma once

#include "platform/win/graphics/renderdevice/renderdevice.h"

class wsPostFxManager;
class wsPostFxFramePasses;
class wsShadowManager;
class wsTyreTrackManager;

class wsEffectManagers : public wsEffectManagerMaker {
public:
    ~wsEffectManagers() override;

    // Installs this maker on the device, before its init.
    void install(wsRenderDevice& device) { device.effectManagers = this; }

    // The post-effect manager takes the device's seat (told of loss and
    // reset directly), owns the quality, and serves the frame passes.
    void makePostEffects(wsRenderDevice& device) override;
    // The shadow manager, a lost-device listener, owns the shadow-map scale.
    void makeShadows(wsRenderDevice& device) override;
    void makeTyreTracks(wsRenderDevice& device) override;
    void sizePostEffectTargets(uint32_t width, uint32_t height) override;
    // Each clears its seats before its manager goes.
    void destroyTyreTracks(wsRenderDevice& device) override;
    void destroyShadows(wsRenderDevice& device) override;
    void destroyPostEffects(wsRenderDevice& device) override;

    wsPostFxManager* postEffects = nullptr;
    wsPostFxFramePasses* postEffectPasses = nullptr;
    wsShadowManager* shadows = nullptr;
    wsTyreTrackManager* tyreTracks = nullptr;
};
