#include "platform/win/main/renderside.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/game.h"
#include "platform/win/core/window.h"
#include "platform/win/effects/decalcontext.h"
#include "platform/win/effects/postfxframepasses.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/effects/shadowmanager.h"
#include "platform/win/effects/tyretrackmanager.h"
#include "platform/win/graphics/device/viewpasses.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/main/modelshaders.h"
#include "platform/win/main/renderstandin.h"

namespace {

class DeviceSide : public wsRenderSide {
public:
    bool init(void* instanceHandle, const char* commandLine, int32_t showCommand) override {
        wsRenderDevice::instance = &device;
        // The post-effect manager and the shadow renderer own the quality
        // and the shadow-map scale: seated first, they take them from
        // "graphics.dat" as the device starts.
        postEffects = new wsPostFxManager(device);
        device.postEffectTargets = postEffects;
        shadows = new wsShadowManager(device);
        device.passServices.shadows = shadows;
        if (!device.init(instanceHandle, commandLine, showCommand)) return false;
        installModelShaderHooks();
        device.passServices.views = &viewPasses;
        tyreTracks = new wsTyreTrackManager();
        device.passServices.tyreTracks = tyreTracks;
        installPostEffects();
        return true;
    }
    void renderFrame() override { device.renderFrame(); }
    void requestStop() override { device.requestStop(); }
    void shutdown() override {
        removePostEffects();
        device.passServices.tyreTracks = nullptr;
        delete tyreTracks;
        tyreTracks = nullptr;
        device.shutdown();
    }
    void toggleFullScreen() override { device.toggleFullScreen(); }
    wsFrameHandOver& handOver() override { return device.handOver; }
    float displayIntervalMs() override { return device.displayInterval; }

    wsRenderDevice device;
    wsDeviceViewPasses viewPasses{device};
    wsTyreTrackManager* tyreTracks = nullptr;

    // The post-effect manager takes the device's seat (told of loss and
    // reset directly) and its targets follow the back buffer.
    void installPostEffects() {
        postEffectPasses = new wsPostFxFramePasses(*postEffects);
        postEffects->createResources(int32_t(device.presentParams.backBufferWidth), int32_t(device.presentParams.backBufferHeight),
                                     false, true, {});
        device.postEffectManager = postEffects;
        device.postEffectTargets = postEffects;
        device.passServices.postEffects = postEffectPasses;
        device.passServices.updateDecalViews = &wsDecalContext::updateDecalViews;
        device.passServices.hasDistortionGlows = &wsPostFxManager::hasSunGlows;
        wsPostFxManager::instance = postEffects;
        device.shadowMaps = shadows;
    }
    void removePostEffects() {
        device.passServices.shadows = nullptr;
        device.shadowMaps = nullptr;
        delete shadows;
        shadows = nullptr;
        device.passServices.hasDistortionGlows = nullptr;
        wsPostFxManager::instance = nullptr;
        device.passServices.updateDecalViews = nullptr;
        device.passServices.postEffects = nullptr;
        device.postEffectTargets = nullptr;
        device.postEffectManager = nullptr;
        delete postEffectPasses;
        postEffectPasses = nullptr;
        delete postEffects;
        postEffects = nullptr;
    }
    wsPostFxManager* postEffects = nullptr;
    wsPostFxFramePasses* postEffectPasses = nullptr;
    wsShadowManager* shadows = nullptr;
};

class StandInSide : public wsRenderSide {
public:
    explicit StandInSide(wsWindow& window) : m_window(window) {}
    bool init(void* instanceHandle, const char* commandLine, int32_t showCommand) override {
        elGame* game = elGame::instance();
        return standIn->init(m_window, instanceHandle, commandLine, showCommand, game ? game->getTitle() : "");
    }
    void renderFrame() override { standIn->renderFrame(); }
    void requestStop() override { standIn->requestStop(); }
    void shutdown() override { standIn->shutdown(); }
    void toggleFullScreen() override { standIn->toggleFullScreen(); }
    wsFrameHandOver& handOver() override { return standIn->handOver(); }
    float displayIntervalMs() override { return standIn->displayIntervalMs(); }

    wsWindow& m_window;
    wsRenderStandIn* standIn = wsRenderStandIn::create();
};

}  // namespace

wsRenderSide* wsRenderSide::create(wsWindow& window) {
    if (s_instance) return s_instance;
    const char* choice = std::getenv("PELMAR_RENDERER");
    if (choice && std::strcmp(choice, "standin") == 0)
        s_instance = new StandInSide(window);
    else
        s_instance = new DeviceSide();
    return s_instance;
}
