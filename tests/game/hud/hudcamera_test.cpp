// The single player's HUD model group and its camera: built only for one local
// player, the aspect held at 4:3 unless the display is narrow, the camera
// following the race camera's shake and waiting two frames after a vehicle
// reset; and the fly camera's help line.
#include <gtest/gtest.h>

#include <string>

#include "game/base/steptime.h"
#include "game/hud/hud.h"
#include "hudfakes.h"

namespace {

int g_cameraPlayerToken = 0;
gaPlayerBase* fakeCameraPlayer() { return reinterpret_cast<gaPlayerBase*>(&g_cameraPlayerToken); }

class CameraSources : public FakeHUDSources {
public:
    int32_t localPlayerCount() const override { return locals; }
    int32_t vehicleResetCount(int32_t) const override { return resets; }
    bool cameraShake(int32_t, elVec3& out) const override {
        out = shake;
        return following;
    }
    int32_t debugCameraMode() const override { return mode; }
    int32_t locals = 1;
    int32_t resets = 0;
    elVec3 shake{0, 0, 0};
    bool following = true;
    int32_t mode = 0;
};

class NarrowDevice : public SheetSizeDevice {
public:
    NarrowDevice() : SheetSizeDevice(0.0f) {}
    bool isNarrowAspect(bool) override { return true; }
};

TEST(HudModelGroup, OnlyForASingleLocalPlayer) {
    CameraSources sources;
    gaHUD one(0);
    one.event = gaHUDEventInfo{1, 14, false};
    one.build(fakeCameraPlayer());
    ASSERT_TRUE(one.getModelGroup());
    ASSERT_TRUE(one.modelCamera);
    EXPECT_EQ(one.modelCamera->aspect, 1.33333003f);
    // Scaled, turned half round and moved in front of the camera.
    EXPECT_NEAR(one.getModelGroup()->transform.row[0].length(), 0.006f, 1e-6f);
    EXPECT_NEAR(one.getModelGroup()->transform.row[1].length(), 0.0076f, 1e-6f);
    EXPECT_NEAR(one.getModelGroup()->transform.row[0].x, -0.006f, 1e-6f);
    EXPECT_NEAR(one.getModelGroup()->transform.row[3].z, 6.0f, 1e-5f);
    one.release();
    EXPECT_FALSE(one.getModelGroup());

    sources.locals = 2;
    gaHUD two(0);
    two.event = one.event;
    two.build(fakeCameraPlayer());
    EXPECT_FALSE(two.getModelGroup());
    // Without a model camera the follow does nothing.
    two.updateModelCamera();
    two.release();
}

TEST(HudModelGroup, ANarrowDisplayKeepsTheCameraAspect) {
    CameraSources sources;
    NarrowDevice device;
    gaHUD hud(0);
    hud.event = gaHUDEventInfo{1, 14, false};
    hud.build(fakeCameraPlayer());
    ASSERT_TRUE(hud.modelCamera);
    EXPECT_NE(hud.modelCamera->aspect, 1.33333003f);
    hud.release();
}

TEST(HudModelGroup, TheCameraFollowsTheShakeTwoFramesAfterAReset) {
    CameraSources sources;
    gaHUD hud(0);
    hud.event = gaHUDEventInfo{1, 14, false};
    hud.build(fakeCameraPlayer());
    ASSERT_TRUE(hud.modelCamera);
    const elVec3 base = hud.modelCameraBase.row[3];
    sources.shake = elVec3(0.5f, 0.0f, 0.0f);
    hud.updateModelCamera();
    EXPECT_FLOAT_EQ(hud.modelCamera->transform.row[3].x, base.x + 0.5f);
    // A reset: the next two frames keep the camera where it is.
    sources.resets = 1;
    sources.shake = elVec3(0.25f, 0.0f, 0.0f);
    hud.updateModelCamera();
    hud.updateModelCamera();
    EXPECT_FLOAT_EQ(hud.modelCamera->transform.row[3].x, base.x + 0.5f);
    hud.updateModelCamera();
    EXPECT_FLOAT_EQ(hud.modelCamera->transform.row[3].x, base.x + 0.25f);
    // No camera followed: nothing moves.
    sources.following = false;
    sources.shake = elVec3(3.0f, 0.0f, 0.0f);
    hud.updateModelCamera();
    EXPECT_FLOAT_EQ(hud.modelCamera->transform.row[3].x, base.x + 0.25f);
    hud.release();
}

TEST(HudModelGroup, FlyCameraHelpByMode) {
    EXPECT_EQ(std::string(gaHUD::flyCamHelp(1)), "flycam: 'A' for fast mode");
    EXPECT_EQ(std::string(gaHUD::flyCamHelp(2)), "flycam (inv): 'A' for fast mode");
    EXPECT_EQ(std::string(gaHUD::flyCamHelp(3)), "birdseye: '-' to change height");
    EXPECT_EQ(std::string(gaHUD::flyCamHelp(4)), "sidecam: '-' to rotate");
    EXPECT_EQ(gaHUD::flyCamHelp(0), nullptr);
    EXPECT_EQ(gaHUD::flyCamHelp(5), nullptr);
}

}  // namespace
