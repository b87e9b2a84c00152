// The camera controller: switches, cross-fades, the camera button, FOV
// override, shakes, impacts, the blend into the view and the motion record.

#include "camerafixture.h"
#include "game/camera/camerafixed.h"
#include "game/camera/cameraset.h"

namespace {

class Controller : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        plainCameras();
        flow.addView(0);
    }
    elCamera& view() { return *flow.views[0]->camera; }
    void frame(float dt = 1.0f / 60) {
        flow.setFrame(dt);
        c.update();
    }
    std::vector<int32_t> activeIds() {
        std::vector<int32_t> ids;
        for (gaCamera* cam : c.cameras)
            if (cam && cam->active) ids.push_back(cam->id);
        return ids;
    }
    gaCameraController c;
};

TEST_F(Controller, ConstructionOwnsEveryCameraAndShowsTheFirstMode) {
    for (int32_t id = 0; id < gaCameraIdCount; ++id) {
        const bool owned = id >= 3 && id != gaCameraIdFly;
        ASSERT_EQ(c.cameras[id] != nullptr, owned) << id;
        if (owned) {
            EXPECT_EQ(c.cameras[id]->id, id);
            EXPECT_EQ(c.cameras[id]->owner, &c);
        }
    }
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdChase});
    EXPECT_EQ(c.currentId, gaCameraIdChase);
}

TEST_F(Controller, BindTakesTheViewAndTheSavedMode) {
    flow.profileInUse[0] = true;
    struct Case {
        int32_t saved, mode, camera;
    } cases[] = {{1, 1, 4}, {2, 2, 10}, {0, 0, 3}, {3, 0, 3}, {-1, 0, 3}, {7, 0, 3}};
    for (const Case& k : cases) {
        flow.profileMode[0] = k.saved;
        c.bindPlayer(0, &car);
        EXPECT_EQ(c.modeIndex, k.mode) << k.saved;
        EXPECT_EQ(activeIds(), std::vector<int32_t>{k.camera}) << k.saved;
    }
    EXPECT_EQ(c.view.get(), flow.views[0].get());
    EXPECT_EQ(car.cameraController, &c);
    FakeCameraPlayer other;
    c.bindPlayer(0, &other);
    EXPECT_EQ(car.cameraController, nullptr);
    EXPECT_EQ(other.cameraController, &c);
}

TEST_F(Controller, CameraButtonCyclesTheModes) {
    flow.profileInUse[0] = true;
    flow.profileMode[0] = 1;
    c.bindPlayer(0, &car);
    SpyCamera* bumper = plantSpy(c, gaCameraIdBumper);
    flow.buttonPressed[0] = true;
    frame();
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdBumper});
    EXPECT_EQ(bumper->resets, 0);  // no snap: the camera starts from its own state
    EXPECT_EQ(flow.profileMode[0], 2);
    // The modes wrap round: one more press is mode 0, camera 3.
    frame();
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdChase});
    EXPECT_EQ(c.modeIndex, 0);
    frame();
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdChaseFar});
    frame();
    frame();
    EXPECT_EQ(c.modeIndex, 0);

    // A press during a cross-fade does nothing.
    flow.buttonPressed[0] = false;
    c.blendTo(gaCameraIdChaseFar, 1.0f, false);
    frame();
    flow.buttonPressed[0] = true;
    frame();
    EXPECT_EQ(c.modeIndex, 0);
    EXPECT_EQ(activeIds().size(), 2u);
    // Nor while the button is turned off.
    c.buttonEnabled = false;
    run(2.0f, 0.1f, [&] { c.update(); });
    EXPECT_EQ(c.modeIndex, 0);
}

TEST_F(Controller, CrossFadeAndItsQueue) {
    c.bindPlayer(0, &car);
    gaCamera* three = c.cameras[3];
    gaCamera* four = c.cameras[4];
    c.blendTo(4, 2.0f, false);
    EXPECT_EQ(c.blendTargetId, 4);
    run(0.25f, 1.0f / 60, [&] { c.update(); });
    EXPECT_NEAR(four->weight, 0.5f, 1e-3f);
    c.blendTo(5, 1.0f, true);  // waits for the running fade
    EXPECT_EQ(c.queuedBlendId, 5);
    EXPECT_FALSE(c.cameras[5]->active);
    int updates = 15;
    while (three->active && updates < 40) {
        frame();
        ++updates;
    }
    EXPECT_NEAR(updates, 30, 1);  // 0.5 s at 2 per second
    EXPECT_EQ(four->weight, 1.0f);
    EXPECT_FALSE(three->active);
    EXPECT_EQ(three->weight, 0.0f);
    // Camera 3 left: the queued fade started.
    EXPECT_EQ(c.blendTargetId, 5);
    EXPECT_TRUE(c.cameras[5]->active);
    EXPECT_EQ(c.cameras[5]->blendRate, 1.0f);
    EXPECT_EQ(four->blendRate, -1.0f);
    EXPECT_EQ(c.queuedBlendId, 0);
}

TEST_F(Controller, IgnoredCrossFades) {
    c.bindPlayer(0, &car);
    c.blendTo(3, 1.0f, false);  // already current, nothing running
    EXPECT_EQ(c.blendTargetId, 0);
    EXPECT_EQ(c.cameras[3]->blendRate, 0.0f);
    c.inUpdate = true;
    c.requestSwitch(4, false);
    c.blendTo(5, 1.0f, false);  // a switch is pending
    EXPECT_EQ(c.blendTargetId, 0);
    EXPECT_FALSE(c.cameras[5]->active);
    c.inUpdate = false;
    c.applyPendingSwitch();
    EXPECT_EQ(activeIds(), std::vector<int32_t>{4});
}

TEST_F(Controller, PreRollOfASwitch) {
    c.bindPlayer(0, &car);
    FakeCameraPlayer first;
    flow.hasPlayerList = true;
    flow.players = {&first, &car};
    struct Case {
        int32_t id;
        int fixed, frames;
    } cases[] = {{4, 50, 10}, {19, 50, 10}, {10, 0, 0}, {20, 0, 0}};
    for (const Case& k : cases) {
        SpyCamera* spy = plantSpy(c, k.id);
        c.requestSwitch(k.id, true);
        EXPECT_EQ(spy->fixedUpdates, k.fixed) << k.id;
        EXPECT_EQ(spy->frameUpdates, k.frames) << k.id;
        EXPECT_FALSE(spy->fixedAfterFrame);
        EXPECT_EQ(spy->resets, 1);
        EXPECT_TRUE(spy->active);
        // The bound player, not the first of the list.
        if (k.fixed) EXPECT_EQ(spy->lastPlayer, &car);
    }
    // Without a player list there is nothing to pre-roll with.
    flow.hasPlayerList = false;
    SpyCamera* spy = plantSpy(c, 5);
    c.requestSwitch(5, false);
    EXPECT_EQ(spy->fixedUpdates + spy->frameUpdates, 0);
    EXPECT_EQ(spy->resets, 0);
}

TEST_F(Controller, ShakeFallsLinearly) {
    c.startShake(elVec3(0, 1, 0), 0.5f);
    expectVecNear(c.getShakeOffset(), elVec3(0, 1, 0));
    run(0.25f, 0.05f, [&] { c.update(); });
    expectVecNear(c.getShakeOffset(), elVec3(0, 0.5f, 0));
    run(0.25f, 0.05f, [&] { c.update(); });
    expectVecNear(c.getShakeOffset(), elVec3());
    frame();
    EXPECT_EQ(c.shakeTime, 0.0f);
    // The screen effects' jitter adds to it.
    c.shakeBase = elVec3(0.1f, 0, 0);
    expectVecNear(c.getShakeOffset(), elVec3(0.1f, 0, 0));
    // A shake without duration does nothing instead of dividing by zero.
    c.startShake(elVec3(1, 1, 1), 0.0f);
    EXPECT_TRUE(finite(c.getShakeOffset()));
    expectVecNear(c.getShakeOffset(), elVec3(0.1f, 0, 0));
}

TEST_F(Controller, TimedFovOverrideKeepsItsLastStep) {
    c.bindPlayer(0, &car);
    c.fovStart = 55.0f;
    c.fovTarget = 75.0f;
    c.fovDuration = 1.0f;
    c.fovTime = 0.0f;
    for (int i = 0; i < 15; ++i) {
        frame(0.1f);
        const float want = 55.0f + 20.0f * 0.1f * float(std::min(i, 9));
        EXPECT_NEAR(view().fov, want, 1e-3f) << i;
    }
    EXPECT_NEAR(c.fovOverride, 73.0f, 1e-3f);
    c.resetState();
    frame(0.1f);
    EXPECT_EQ(c.fovOverride, -1.0f);
}

TEST_F(Controller, NoActiveCameraShowsIdentity) {
    c.bindPlayer(0, &car);
    for (gaCamera* cam : c.cameras)
        if (cam) cam->setActive(false);
    view().transform.row[3] = elVec3(5, 5, 5);
    frame();
    EXPECT_EQ(view().transform, elMatrix43());
    EXPECT_FLOAT_EQ(view().fov, 65.0f);
    EXPECT_EQ(c.currentId, gaCameraIdChase);
}

TEST_F(Controller, TwoCamerasBlendByWeight) {
    c.bindPlayer(0, &car);
    SpyCamera* a = plantSpy(c, 3);
    SpyCamera* b = plantSpy(c, 4);
    a->active = b->active = true;
    a->weight = 0.75f;
    b->weight = 0.25f;
    a->fov = 50.0f;
    b->fov = 70.0f;
    b->transform.row[3] = elVec3(4, 0, 0);
    frame();
    expectVecNear(view().transform.row[3], elVec3(1, 0, 0));
    EXPECT_NEAR(view().fov, 55.0f, 1e-4f);
    EXPECT_EQ(c.currentId, 3);
    // Equal weights: the first in id order is current.
    a->weight = b->weight = 0.5f;
    frame();
    EXPECT_EQ(c.currentId, 3);
    // A smooth camera's weight goes through smoothstep twice.
    b->smoothBlend = true;
    b->weight = 0.25f;
    a->weight = 0.75f;
    frame();
    const float s = gaSmoothStep(gaSmoothStep(0.25f));
    EXPECT_NEAR(view().transform.row[3].x, 4.0f * s / (0.75f + s), 1e-3f);
}

TEST_F(Controller, ZeroWeightsTakeTheFirstCamera) {
    c.bindPlayer(0, &car);
    SpyCamera* a = plantSpy(c, 3);
    SpyCamera* b = plantSpy(c, 4);
    a->active = b->active = true;
    a->weight = b->weight = 0.0f;
    a->fov = 50.0f;
    a->transform.row[3] = elVec3(1, 2, 3);
    b->transform.row[3] = elVec3(9, 9, 9);
    frame();
    EXPECT_TRUE(finite(view().transform));
    EXPECT_EQ(view().transform.row[3], elVec3(1, 2, 3));
    EXPECT_EQ(view().fov, 50.0f);
}

TEST_F(Controller, MotionRecord) {
    c.bindPlayer(0, &car);
    SpyCamera* s = plantSpy(c, 3);
    s->active = true;
    s->weight = 1.0f;
    frame(0.1f);
    s->transform.row[3] = elVec3(1, 0, 0);
    frame(0.1f);
    expectVecNear(c.viewVelocity, elVec3(10, 0, 0), 1e-3f);
    EXPECT_EQ(view().previousTransform.row[3], elVec3(1, 0, 0));
    // The blur reference is pushed back along the motion by twice the frame.
    expectVecNear(view().blurReferenceTransform.row[3], elVec3(-1, 0, 0), 1e-4f);

    // A turn: the reference turns back by twice the frame's turn.
    s->transform.setRotationY(0.1f);
    s->transform.row[3] = elVec3(1, 0, 0);
    frame(0.1f);
    elMatrix43 back;
    back.setRotationY(-0.1f);
    expectVecNear(view().blurReferenceTransform.row[2], back.row[2], 1e-3f);

    // A jump of more than 5 m is a cut.
    s->transform.row[3] = elVec3(7, 0, 0);
    frame(0.1f);
    EXPECT_EQ(c.viewVelocity, elVec3());
    EXPECT_EQ(view().previousTransform, view().transform);
    EXPECT_EQ(view().blurReferenceTransform, view().transform);
    EXPECT_EQ(view().olderFov, view().fov);

    // So is the first frame after resetState.
    s->transform.row[3] = elVec3(8, 0, 0);
    c.resetState();
    frame(0.1f);
    EXPECT_EQ(c.viewVelocity, elVec3());
    EXPECT_EQ(view().blurReferenceTransform, view().transform);
    EXPECT_FALSE(c.skipMotionRecord);

    // A paused frame records nothing but still clears the cut request.
    c.resetState();
    flow.setFrame(0.0f);
    c.update();
    EXPECT_FALSE(c.skipMotionRecord);
}

TEST_F(Controller, Impacts) {
    // A downward impact pushes nothing down, and a steep one adds no roll.
    c.applyImpact(elVec3(0, -1, 0), 2.0f, 100.0f);
    EXPECT_EQ(c.impactSpring.velocity, elVec3());
    EXPECT_EQ(c.rollSpring.velocity, 0.0f);
    c.applyImpact(elVec3(0, 0.6f, 0), 1.0f, 100.0f);
    expectVecNear(c.impactSpring.velocity, elVec3(0, -0.6f, 0));
    EXPECT_EQ(c.rollSpring.velocity, 0.0f);

    c.resetState();
    // From the right of the current camera (right axis +x): negative roll.
    c.applyImpact(elVec3(1, 0, 0), 10.0f, 4.0f);
    expectVecNear(c.impactSpring.velocity, elVec3(-4, 0, 0));  // capped
    EXPECT_FLOAT_EQ(c.rollSpring.velocity, -3.0f);
    c.applyImpact(elVec3(-1, 0, 0), 10.0f, 100.0f);
    EXPECT_FLOAT_EQ(c.rollSpring.velocity, 0.0f);
    // The springs settle back to rest.
    run(5.0f, 1.0f / 60, [&] { c.update(); });
    EXPECT_LT(c.impactSpring.position.length(), 1e-3f);
}

TEST_F(Controller, ResetCameraModeStoresModeZero) {
    flow.profileInUse[0] = true;
    flow.profileMode[0] = 2;
    c.bindPlayer(0, &car);
    c.resetCameraMode();
    EXPECT_EQ(c.modeIndex, 0);
    EXPECT_EQ(flow.profileMode[0], 0);
    // The camera itself changes only when the mode's camera is requested.
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdBumper});
}

TEST_F(Controller, FixedShots) {
    c.bindPlayer(0, &car);
    // No set-up of that name: no shot and no switch.
    EXPECT_FALSE(c.startFixedShot(elToken("nowhere"), elVec3()));
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdChase});

    gaCameraSet* set = gaCameraSet::create(1);
    set->addSetup(elToken("gantry"), elVec3(0, 10, 0), elVec3(0, 0, 1), 40.0f, true);
    EXPECT_FALSE(c.startFixedShot(elToken("nowhere"), elVec3()));
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdChase});
    EXPECT_TRUE(c.startFixedShot(elToken("GANTRY"), elVec3(5, 5, 5)));
    auto* fixed = static_cast<gaCameraFixed*>(c.cameras[gaCameraIdFixed]);
    EXPECT_EQ(activeIds(), std::vector<int32_t>{gaCameraIdFixed});
    EXPECT_EQ(fixed->eye, elVec3(0, 10, 0));
    EXPECT_EQ(fixed->lookAtPoint, elVec3(0, 10, 1));
    EXPECT_EQ(fixed->fov, 40.0f);  // set after the switch's reset
    frame();
    EXPECT_FLOAT_EQ(view().fov, 40.0f);
    expectVecNear(view().transform.row[2], elVec3(0, 0, 1));
    gaCameraSet::destroy();
}

}  // namespace
