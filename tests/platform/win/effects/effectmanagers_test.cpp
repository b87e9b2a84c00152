// The effect managers made by the render device's init and destroyed by its
// shutdown: when each is made and destroyed among the device's other parts,
// and the seats the real managers take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/effects/effectmanagers.h"
#include "platform/win/effects/postfxframepasses.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/effects/shadowmanager.h"
#include "platform/win/effects/tyretrackmanager.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

// The GL driver keeps allocations of its own until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Writes down each call with what the device had at that moment.
class RecordingMaker : public wsEffectManagerMaker {
public:
    std::vector<std::string> calls;
    void note(const char* what, wsRenderDevice& rd) {
        std::string line = what;
        line += rd.shaderManager ? " shaders" : " no-shaders";
        line += wsGraphicsDevice::decalRegistry() ? " decals" : " no-decals";
        line += rd.device ? " device" : " no-device";
        calls.push_back(line);
    }
    void makePostEffects(wsRenderDevice& rd) override { note("post-effects", rd); }
    void makeShadows(wsRenderDevice& rd) override { note("shadows", rd); }
    void makeTyreTracks(wsRenderDevice& rd) override { note("tyre-tracks", rd); }
    void sizePostEffectTargets(uint32_t width, uint32_t height) override {
        calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void destroyTyreTracks(wsRenderDevice& rd) override { note("~tyre-tracks", rd); }
    void destroyShadows(wsRenderDevice& rd) override { note("~shadows", rd); }
    void destroyPostEffects(wsRenderDevice& rd) override { note("~post-effects", rd); }
};

}  // namespace

TEST(EffectManagersInDevice, InitMakesThemInOrderAndShutdownDestroysThemInOrder) {
    auto* rd = new wsRenderDevice();
    wsRenderDevice::instance = rd;
    RecordingMaker maker;
    rd->effectManagers = &maker;
    ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
    const std::string size =
        "size " + std::to_string(rd->presentParams.backBufferWidth) + "x" + std::to_string(rd->presentParams.backBufferHeight);
    // After the shader manager, the post-effect and shadow managers; the
    // tyre-track manager after the decal registry; all before the device;
    // the targets sized for the back buffer once it exists.
    const std::vector<std::string> made = {"post-effects shaders no-decals no-device", "shadows shaders no-decals no-device",
                                           "tyre-tracks shaders decals no-device", size};
    EXPECT_EQ(maker.calls, made);
    maker.calls.clear();
    rd->resourceQueue.flush();
    rd->resourceQueue.releaseDevice();
    rd->shutdown();
    // The tyre tracks before the shader manager; the shadow and post-effect
    // managers after it and the decal registry, while the device still exists.
    const std::vector<std::string> destroyed = {"~tyre-tracks shaders decals device", "~shadows no-shaders no-decals device",
                                                "~post-effects no-shaders no-decals device"};
    EXPECT_EQ(maker.calls, destroyed);
    delete rd;
    wsRenderDevice::instance = nullptr;
}

TEST(EffectManagersInDevice, TheManagersTakeTheirSeatsAndLeaveThem) {
    auto* rd = new wsRenderDevice();
    wsRenderDevice::instance = rd;
    wsEffectManagers managers;
    managers.install(*rd);
    ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
    ASSERT_NE(managers.postEffects, nullptr);
    ASSERT_NE(managers.shadows, nullptr);
    ASSERT_NE(managers.tyreTracks, nullptr);
    EXPECT_EQ(rd->postEffectManager, managers.postEffects) << "the post-effect seat, told of loss directly";
    EXPECT_EQ(rd->postEffectTargets, managers.postEffects);
    EXPECT_EQ(rd->passServices.postEffects, managers.postEffectPasses);
    EXPECT_EQ(wsPostFxManager::instance, managers.postEffects);
    EXPECT_NE(rd->passServices.updateDecalViews, nullptr);
    EXPECT_EQ(rd->passServices.shadows, managers.shadows);
    EXPECT_EQ(rd->shadowMaps, managers.shadows);
    EXPECT_EQ(rd->passServices.tyreTracks, managers.tyreTracks);
    // The post-effect manager is not also a listener of the list.
    for (wsLostDeviceCallback* listener : rd->lostDeviceListeners) EXPECT_NE(listener, managers.postEffects);
    // The targets are sized for the back buffer: target 2 at half, 13 at an eighth.
    const uint32_t width = rd->presentParams.backBufferWidth, height = rd->presentParams.backBufferHeight;
    EXPECT_EQ(managers.postEffects->targetWidth(0), width);
    EXPECT_EQ(managers.postEffects->targetHeight(0), height);
    EXPECT_EQ(managers.postEffects->targetWidth(2), width / 2);
    EXPECT_EQ(managers.postEffects->targetWidth(13), width / 8);
    // The quality and the scale reach their owners through the device.
    rd->setPostEffectQuality(3);
    EXPECT_EQ(managers.postEffects->quality(), 3);
    EXPECT_FLOAT_EQ(rd->shadowMapScale(), managers.shadows->shadowMapScale());

    rd->resourceQueue.flush();
    rd->resourceQueue.releaseDevice();
    rd->shutdown();
    EXPECT_EQ(managers.postEffects, nullptr);
    EXPECT_EQ(managers.shadows, nullptr);
    EXPECT_EQ(managers.tyreTracks, nullptr);
    EXPECT_EQ(rd->postEffectManager, nullptr);
    EXPECT_EQ(rd->postEffectTargets, nullptr);
    EXPECT_EQ(rd->passServices.postEffects, nullptr);
    EXPECT_EQ(rd->passServices.shadows, nullptr);
    EXPECT_EQ(rd->shadowMaps, nullptr);
    EXPECT_EQ(rd->passServices.tyreTracks, nullptr);
    EXPECT_EQ(wsPostFxManager::instance, nullptr);
    delete rd;
    wsRenderDevice::instance = nullptr;
}
