// The sample camera paths the build packs, read through the race cameras'
// path source as the game installs it: the shared countdown path and its
// "grumbo" variant play around the first car, and the trigger course's four
// stage paths carry their fades, hold, field of view and depth of field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/visual/viewports/screenfade.h"
#include "game/camera/cameracountdown.h"
#include "game/camera/cameraplayer.h"
#include "game/effects/fxmanager.h"
#include "game/race/racecameraflow.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/main/engineservices.h"
#include "platform/win/visual/resources/animation.h"

namespace {

class StillCar : public gaCameraPlayer {
public:
    elMatrix43 getTransform() override { return at; }
    const char* getVehicleId() override { return vehicle.c_str(); }
    elMatrix43 at;
    std::string vehicle = "quontel";
};

class CameraPaths : public testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        ASSERT_TRUE(binary);
        fm = new wsFileManager();
        fm->setDataRoot(std::string(binary) + "/run");
        ASSERT_TRUE(fm->mountPacks());
        wsInstallCameraPathWiring();
        flow.scaledFrameTime = flow.unscaledFrameTime = 1.0f / 30.0f;
        flow.trackId = "tst";
        flow.trackName = "tst_d1";
        flow.hasPlayerList = true;
        flow.players = {&car};
        gaCameraFlow::install(&flow);
    }
    void TearDown() override {
        gaCameraFlow::uninstall(&flow);
        gaRaceCameraFlow::pathSource = {};
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        delete fm;
    }
    wsFileManager* fm = nullptr;
    gaRaceCameraFlow flow;
    StillCar car;
};

TEST_F(CameraPaths, TheSharedCountdownPathPlaysAroundTheFirstCar) {
    car.at.row[3] = elVec3(100, 0, 50);
    gaCameraCountdown countdown(gaCameraIdCountdown);
    countdown.attach(&car);
    ASSERT_TRUE(countdown.genericPath);
    EXPECT_EQ("misc/countdown/countdown_camera", countdown.animation);
    EXPECT_FLOAT_EQ(3.0f, countdown.length);
    EXPECT_EQ(90, countdown.path.frameCount);
    ASSERT_GE(countdown.path.cameraNode, 0);
    ASSERT_GE(countdown.path.targetNode, 0);

    // The first update (frame 1): next to the path's first key, carried to the car.
    countdown.update(&car, false);
    EXPECT_NEAR(104.0f, countdown.transform.row[3].x, 0.25f);
    EXPECT_NEAR(1.5f, countdown.transform.row[3].y, 0.25f);
    EXPECT_NEAR(58.0f, countdown.transform.row[3].z, 0.25f);
    EXPECT_NEAR(55.0f, countdown.fov, 0.5f);
    // Played to its end it holds its last key, behind the car.
    for (int i = 0; i < 120; ++i) countdown.update(&car, false);
    EXPECT_TRUE(countdown.isFinished());
    EXPECT_NEAR(100.0f, countdown.transform.row[3].x, 0.05f);
    EXPECT_NEAR(43.0f, countdown.transform.row[3].z, 0.2f);
    EXPECT_NEAR(65.0f, countdown.fov, 0.5f);
    // The camera looks along the car's way, +z.
    EXPECT_GT(countdown.transform.row[2].z, 0.9f);

    car.vehicle = "grumbo";
    gaCameraCountdown grumbo(gaCameraIdCountdown);
    grumbo.attach(&car);
    EXPECT_EQ("misc/countdown_grumbo/countdown_camera", grumbo.animation);
}

TEST_F(CameraPaths, TheTrackStagePathsCarryFadesHoldsFieldOfViewAndFocus) {
    flow.trackName = "tst_t1";
    auto fade = std::make_unique<elScreenFade>();
    gaFxManager* fx = gaFxManager::create();
    ASSERT_NE(nullptr, fx);

    for (int32_t id : {gaCameraIdPreIntro, gaCameraIdIntro, gaCameraIdPostIntro, gaCameraIdCountdown}) {
        gaCameraCountdown stage(id);
        stage.attach(&car);
        EXPECT_FALSE(stage.genericPath) << id;
        EXPECT_EQ(std::string("tracks/tst/tst_t1_") + gaCameraCountdown::stageName(id) + "_camera", stage.animation);
    }

    // Pre-intro: black at once at frame 0, then back to clear after the
    // target's x passes 0.9.
    gaCameraCountdown pre(gaCameraIdPreIntro);
    pre.attach(&car);
    pre.path.sample(0.0f, true, false);
    EXPECT_FLOAT_EQ(-1.0f, fade->level(0, 0));
    EXPECT_FLOAT_EQ(-1.0f, fade->level(1, 1));
    for (int i = 0; i < 40; ++i) pre.update(&car, false);
    EXPECT_FLOAT_EQ(0.0f, pre.path.fadeLevel);
    EXPECT_FLOAT_EQ(0.0f, fade->level(0, 0));
    EXPECT_NEAR(50.0f, pre.fov, 0.5f);

    // Intro: the focus node (scale 4, 2.5, 2) about 11 m from the camera:
    // switched on, near range focal - 1, far range focal + 2.
    gaCameraCountdown intro(gaCameraIdIntro);
    intro.attach(&car);
    intro.update(&car, false);
    EXPECT_TRUE(fx->dofOn);
    EXPECT_NEAR(11.1f, fx->dofDefaults[0], 0.2f);
    EXPECT_NEAR(fx->dofDefaults[0] - 1.0f, fx->dofDefaults[1], 0.01f);
    EXPECT_NEAR(fx->dofDefaults[0] + 2.0f, fx->dofDefaults[2], 0.01f);
    EXPECT_NEAR(45.0f, intro.fov, 0.5f);
    // It loops and never finishes.
    for (int i = 0; i < 400; ++i) intro.update(&car, false);
    EXPECT_FALSE(intro.isFinished());
    // A reset of a countdown camera switches the level's depth of field off.
    intro.reset();
    EXPECT_FALSE(fx->dofOn);

    // Post-intro: held for its first second, the camera stays where it started.
    gaCameraCountdown post(gaCameraIdPostIntro);
    post.attach(&car);
    post.update(&car, false);
    EXPECT_TRUE(post.path.hold);
    const elVec3 held = post.transform.row[3];
    for (int i = 0; i < 20; ++i) post.update(&car, false);
    EXPECT_FLOAT_EQ(held.x, post.transform.row[3].x);
    for (int i = 0; i < 30; ++i) post.update(&car, false);
    EXPECT_FALSE(post.path.hold);
    EXPECT_NE(held.x, post.transform.row[3].x);
    gaFxManager::destroy();
}

TEST_F(CameraPaths, MissingPathsAndBadFramesAnswerNothing) {
    int32_t frames = -1;
    float seconds = -1.0f;
    std::vector<std::string> nodes{"stale"};
    EXPECT_FALSE(flow.animationExists("misc/countdown/no_such_path"));
    EXPECT_FALSE(flow.animationExists(""));
    EXPECT_FALSE(flow.getAnimationInfo("misc/countdown/no_such_path", frames, seconds, nodes));
    EXPECT_TRUE(nodes.empty());
    const elMatrix43 m = flow.sampleAnimationNode("misc/countdown/countdown_camera", 0, NAN, false);
    EXPECT_FLOAT_EQ(0.0f, m.row[3].x);
    const elMatrix43 past = flow.sampleAnimationNode("misc/countdown/countdown_camera", 99, 10.0f, false);
    EXPECT_FLOAT_EQ(1.0f, past.row[0].x);

    // Without the platform's source no path exists.
    gaRaceCameraFlow::pathSource = {};
    EXPECT_FALSE(flow.animationExists("misc/countdown/countdown_camera"));
    gaCameraCountdown countdown(gaCameraIdCountdown);
    countdown.attach(&car);
    EXPECT_EQ(0.0f, countdown.endFrame);
}

}  // namespace
