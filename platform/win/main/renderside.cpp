#include "platform/win/main/renderside.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/game.h"
#include "platform/win/core/window.h"
#include "platform/win/effects/effectmanagers.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/viewpasses.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/main/modelshaders.h"
#include "platform/win/main/renderstandin.h"

namespace {

class DeviceSide : public wsRenderSide {
public:
    bool init(void* instanceHandle, const char* commandLine, int32_t showCommand) override {
        // Published before init so code reached during the device's start-up finds it through
        // wsRenderDevice::instance; it stays set even when init returns false.
        wsRenderDevice::instance = &device;
        // The device makes the effect managers in its own order; the
        // post-effect manager and the shadow manager own the quality and
        // the shadow-map scale, so they are there when "graphics.dat" is read.
        effectManagers.install(device);
        if (!device.init(instanceHandle, commandLine, showCommand)) return false;
        // The hooks reach shaders through the device's shader manager, so they are installed only
        // after the device has initialised; a failed init installs none.
        installModelShaderHooks();
        device.passServices.views = &viewPasses;
        // The post-effect targets follow the back buffer; their texture sets
        // come once the main game thread has mounted the packs.
        effectManagers.postEffects->createTargets(int32_t(device.presentParams.backBufferWidth),
                                                    int32_t(device.presentParams.backBufferHeight), false, true, {});
        return true;
    }
    void renderFrame() override { device.renderFrame(); }
    void requestStop() override { device.requestStop(); }
    void shutdown() override { device.shutdown(); }
    void toggleFullScreen() override { device.toggleFullScreen(); }
    wsFrameHandOver& handOver() override { return device.handOver; }
    float displayIntervalMs() override { return device.displayInterval; }

    wsRenderDevice device;
    // Built from device, so it must stay declared after device, as members are constructed in
    // declaration order.
    wsDeviceViewPasses viewPasses{device};
    wsEffectManagers effectManagers;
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
    // Every StandInSide shares the singleton that create returns; nothing in this class deletes
    // it.
    wsRenderStandIn* standIn = wsRenderStandIn::create();
};

}  // namespace

wsRenderSide* wsRenderSide::create(wsWindow& window) {
    // A second call returns the first side and ignores its window argument.
    if (s_instance) return s_instance;
    const char* choice = std::getenv("PELMAR_RENDERER");
    if (choice && std::strcmp(choice, "standin") == 0)
        s_instance = new StandInSide(window);
    else
        s_instance = new DeviceSide();
    return s_instance;
}
