// The game's fly camera around the engine's free-fly camera.

#include "camerafixture.h"
#include "game/camera/camerafly.h"
#include "game/camera/camerachase.h"
#include "support/fakeinput.h"

namespace {

using Fly = CameraTest;

// copyStateFrom puts the chase camera's transform on the inner fly camera, flyCam, and its FOV on
// the fly camera itself; setTransform below writes flyCam's transform and takes the eye from row
// 3, the translation.
TEST_F(Fly, StartsWhereTheOtherCameraWas) {
    gaCameraFly fly;
    EXPECT_EQ(fly.id, gaCameraIdFly);
    EXPECT_TRUE(fly.isCarCamera());
    gaCameraChase chase(gaCameraIdChase);
    chase.transform.setRotationY(0.5f);
    chase.transform.row[3] = elVec3(4, 5, 6);
    chase.fov = 42.0f;
    fly.copyStateFrom(chase);
    EXPECT_EQ(fly.flyCam.transform, chase.transform);
    EXPECT_EQ(fly.fov, 42.0f);

    elMatrix43 m;
    m.row[3] = elVec3(1, 1, 1);
    fly.setTransform(m);
    EXPECT_EQ(fly.flyCam.transform, m);
    EXPECT_EQ(fly.eye, elVec3(1, 1, 1));
}

TEST_F(Fly, ActiveFlagReachesTheFlyCamera) {
    FakeInputManager input;
    gaCameraFly fly;
    fly.setActive(false);
    EXPECT_FALSE(fly.flyCam.active);
    // Deactivating does more than clear the inner flag: it also drops the blend weight to zero.
    EXPECT_EQ(fly.weight, 0.0f);
    fly.setActive(true);
    EXPECT_TRUE(fly.flyCam.active);
    // It flies on the unscaled frame time, level.
    input.devices[0].sticks[0] = elVec2(0, 1);
    // At a 0.05 time scale, anything on the scaled clock would move twenty times slower, yet the
    // forward speed is still expected to reach 25 after one second of 0.1 s steps.
    flow.timeScale = 0.05f;
    run(1.0f, 0.1f, [&] { fly.update(nullptr, false); });
    EXPECT_NEAR(fly.flyCam.speed[elFlyCam::Forward], 25.0f, 1e-3f);
    EXPECT_EQ(fly.transform, fly.flyCam.transform);
    // A stick y of 1 moves the camera toward +z, and the fly camera's transform is copied onto the
    // outer camera.
    EXPECT_GT(fly.transform.row[3].z, 0.0f);
    // Disabled: the base blend only.
    fly.enabled = false;
    // While enabled is false, a further second of updates must leave the transform exactly as it
    // was.
    const elMatrix43 before = fly.transform;
    run(1.0f, 0.1f, [&] { fly.update(nullptr, false); });
    EXPECT_EQ(fly.transform, before);
}

}  // namespace
