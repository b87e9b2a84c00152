// The chase camera: framing, speed distance, air blends, speed FOV, zoom
// compensation, crash view and time scale, vehicle changes and probe radii.

#include "camerafixture.h"
#include "game/camera/camerachase.h"

namespace {

// Metres per second in one mile per hour, so mph × kMph gives m/s; for example, 140 mph is about
// 62.6 m/s.
constexpr float kMph = 0.44704f;

// Each test drives one chase camera against the fixture's car. step moves the flow's frame time,
// then the car, then the camera, so the camera always reads the car as it is this frame.
class Chase : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // The car sits off the origin, so eyeFromCar checks the offset and not the world position.
        car.transform.row[3] = elVec3(3, 1, 4);
        cam.baseFov = 55.0f;
        cam.reset();
        cam.setActive(true);
    }
    void step(float dt = 1.0f / 60) {
        flow.setFrame(dt);
        car.advance(dt);
        cam.update(&car, false);
    }
    // The eye relative to the car, which is what most framing checks compare.
    elVec3 eyeFromCar() { return cam.transform.row[3] - car.transform.row[3]; }
    gaCameraChase cam{gaCameraIdChase};
};

// With height and distance at zero the eye is on the car. The transform must still be finite,
// because the look direction has zero length here.
TEST_F(Chase, StillCarWithNothingSetSitsOnTheCar) {
    step();
    expectVecNear(cam.transform.row[3], car.transform.row[3]);
    EXPECT_FLOAT_EQ(cam.fov, 55.0f);
    EXPECT_TRUE(finite(cam.transform));
}

TEST_F(Chase, HeightAndDistanceBehindTheCar) {
    cam.height = 2.0f;
    cam.distance = 6.0f;
    for (int i = 0; i < 3; ++i) {
        step();
        expectVecNear(eyeFromCar(), elVec3(0, 2, -6));
    }
    // The view axis points from the eye at (0,2,-6) back at the car, which is (0,-2,6) normalised.
    expectVecNear(cam.transform.row[2], elVec3(0, -2, 6).normalised());
    // The same framing turns with the car.
    car.transform.setRotationY(3.14159265f / 2);  // facing +x
    car.transform.row[3] = elVec3(3, 1, 4);
    // reset drops the state built up under the old heading, so one step shows the framing turned
    // from (0,2,-6) to (-6,2,0).
    cam.reset();
    step();
    expectVecNear(eyeFromCar(), elVec3(-6, 2, 0));
}

TEST_F(Chase, GapGrowsWithSpeed) {
    cam.height = 2.0f;
    cam.distance = 6.0f;
    cam.distanceMaxSpeed = 20.0f;
    cam.distanceGapMaxSpeed = 4.0f;
    // Half of distanceMaxSpeed gives half of distanceGapMaxSpeed: 10/20 × 4 = 2 m. That is reached
    // after about 2 s, so the eye ends 6 + 2 = 8 m behind.
    car.speed = 10.0f;  // half of the full-gap speed
    car.velocity = elVec3(0, 0, 10);
    float elapsed = 0.0f;
    for (int i = 0; i < 60; ++i, elapsed += 1.0f / 60) step();
    EXPECT_NEAR(cam.gapDistance, 1.0f, 0.02f);  // 1 m per second
    for (int i = 0; i < 120; ++i) step();
    EXPECT_FLOAT_EQ(cam.gapDistance, 2.0f);
    expectVecNear(eyeFromCar(), elVec3(0, 2, -8), 1e-3f);
}

TEST_F(Chase, AirBlendsAndExtraHeight) {
    cam.height = 2.0f;
    cam.distance = 6.0f;
    cam.extraHeightInAir = 3.0f;
    cam.extraDistInAir = 1.0f;
    // No wheels on the ground counts as airborne. After 1.15 s in the air airBlend is still under
    // 1, and by 1.25 s it has reached 1.
    car.wheels = 0;
    float t = 0.0f;
    while (t < 1.15f) {
        step(0.05f);
        t += 0.05f;
    }
    EXPECT_LT(cam.airBlend, 1.0f);
    step(0.05f);
    step(0.05f);  // 1.25 s
    EXPECT_FLOAT_EQ(cam.airBlend, 1.0f);
    EXPECT_LT(cam.airBlendSlow, 1.0f);  // the slow blend takes longer
    while (t < 2.0f) {
        step(0.05f);
        t += 0.05f;
    }
    // Full extra height and distance in the air (the chase direction is level).
    EXPECT_NEAR(eyeFromCar().length(), elVec3(0, 5, -7).length(), 0.05f);
}

TEST_F(Chase, SpeedFieldOfView) {
    cam.fovMinSpeed = 10.0f;
    cam.fovMaxSpeed = 30.0f;
    cam.fovTarget = 75.0f;
    struct Case {
        float speed, fov;
    } cases[] = {{0, 55}, {10, 55}, {20, 65}, {30, 75}, {50, 75}};
    for (const Case& k : cases) {
        car.speed = k.speed;
        step();
        EXPECT_NEAR(cam.fov, k.fov, 1e-3f) << k.speed;
    }
    // A target of 0 (a missing key) means no widening rather than a zero FOV.
    cam.fovTarget = 0.0f;
    car.speed = 50.0f;
    step();
    EXPECT_FLOAT_EQ(cam.fov, 55.0f);
    EXPECT_TRUE(finite(cam.transform));
}

TEST_F(Chase, ZoomCompensationKeepsTheCarsSize) {
    cam.height = 0.0f;
    cam.distance = 6.0f;
    cam.fovMinSpeed = 10.0f;
    cam.fovMaxSpeed = 30.0f;
    cam.fovTarget = 75.0f;
    car.speed = 20.0f;
    step();
    // c is tan 27.5° / tan 32.5°, about 0.817: the half-angles of the 55° and 65° views. Moving
    // the eye by (c - 1) × 6 ≈ -1.1 m puts it about 4.9 m behind, so the car keeps its size on
    // screen.
    const float c = std::tan(27.5f * 3.14159265f / 180) / std::tan(32.5f * 3.14159265f / 180);
    // The eye moves along the travel direction by (c - 1) x distance.
    EXPECT_NEAR(eyeFromCar().z, -6.0f - (c - 1.0f) * 6.0f, 1e-3f);
}

TEST_F(Chase, BoostWidensUpToFifteenDegrees) {
    cam.fovBoostRate = 30.0f;
    cam.fovBoostTime = 1.0f;
    // 30 frames is 0.5 s at 30 degrees per second, which gives 15 degrees. The boost time counts
    // down from 1 to 0.5.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_NEAR(cam.fov, 55.0f + 15.0f, 1e-3f);
    EXPECT_NEAR(cam.fovBoostTime, 0.5f, 1e-3f);
}

TEST_F(Chase, CrashSlowMotionAndFov) {
    // The crash phase p runs as crashTime / 1.5. At p = 0.5 the FOV is halfway between 5 and the
    // base 55, which is 30.
    car.crashTime = 0.75f;  // p = 0.5
    step();
    EXPECT_NEAR(flow.timeScale, 0.05f, 1e-5f);
    EXPECT_NEAR(cam.fov, (55.0f + 5.0f) / 2, 1e-4f);
    car.crashTime = 1.5f;  // p = 1
    step();
    EXPECT_NEAR(flow.timeScale, 1.0f, 1e-5f);
    EXPECT_NEAR(cam.fov, 55.0f, 1e-4f);
    // A negative crash time means no crash, and the camera copies it as it is.
    car.crashTime = -1.0f;
    step();
    EXPECT_EQ(cam.crashTime, -1.0f);
}

TEST_F(Chase, CrashEndingEarlyRestoresTheTimeScale) {
    struct Case {
        const char* how;
        std::function<void()> end;
    } cases[] = {
        {"respawn", [&] { car.crashTime = -1.0f; step(); }},
        {"reset", [&] { cam.reset(); }},
        {"switch", [&] { cam.setActive(false); }},
        {"disabled", [&] { cam.enabled = false; step(); }},
        {"new vehicle", [&] { car.identity++; step(); }},
    };
    for (const Case& k : cases) {
        cam.reset();
        cam.setActive(true);
        car.crashTime = 0.6f;  // p = 0.4: slowed to a third
        step();
        ASSERT_LT(flow.timeScale, 0.5f) << k.how;
        k.end();
        EXPECT_EQ(flow.timeScale, 1.0f) << k.how;
        // Clearing the crash keeps the next case's fresh reset from starting mid-crash.
        car.crashTime = -1.0f;
    }
}

TEST_F(Chase, CrashOfARemotePlayerIsIgnored) {
    // A car that is not local changes neither the shared time scale nor the FOV.
    car.local = false;
    car.crashTime = 0.75f;
    step();
    EXPECT_EQ(flow.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(cam.fov, 55.0f);
}

TEST_F(Chase, NewVehicleResetsAtOnce) {
    cam.distanceMaxSpeed = 1.0f;
    cam.distanceGapMaxSpeed = 4.0f;
    car.speed = 10.0f;
    for (int i = 0; i < 60; ++i) step();
    EXPECT_NEAR(cam.gapDistance, 1.0f, 0.02f);
    // A new identity is noticed through vehicleStamp, so the gap rebuilds from zero: one frame at
    // 1 m/s is 1/60 m.
    car.identity = 7;
    step();
    EXPECT_EQ(cam.vehicleStamp, 7);
    // Started afresh this very frame: one step of growth from zero.
    EXPECT_NEAR(cam.gapDistance, 1.0f / 60, 1e-5f);
}

TEST_F(Chase, SideProbesWidenWithSpeed) {
    struct Case {
        float mph, radius;
    } cases[] = {{0, 1}, {140, 1}, {165, 2}, {190, 3}, {250, 3}};
    for (const Case& k : cases) {
        car.speed = k.mph * kMph;
        step();
        EXPECT_NEAR(cam.probes[gaCameraAvoid::ProbeRight].radius, k.radius, 1e-3f) << k.mph;
        EXPECT_NEAR(cam.probes[gaCameraAvoid::ProbeLeft].radius, k.radius, 1e-3f);
        EXPECT_EQ(cam.probes[gaCameraAvoid::ProbeUp].radius, 1.0f);
    }
}

TEST_F(Chase, EyeFollowsAtDirTightness) {
    cam.distance = 6.0f;
    cam.dirTightness = 2.0f;
    step();
    // The car jumps sideways; the eye follows by 2 du of the way each frame
    // and stays 6 m from the car.
    car.transform.row[3] += elVec3(4, 0, 0);
    step(0.1f);
    const elVec3 d = eyeFromCar();
    // The distance stays at 6 while the direction lags, so the eye is still left of the car's new
    // line.
    EXPECT_NEAR(d.length(), 6.0f, 1e-3f);
    EXPECT_LT(d.x, -0.5f);
    for (int i = 0; i < 100; ++i) step(0.1f);
    // After 10 s of following, the eye is straight behind again.
    expectVecNear(eyeFromCar(), elVec3(0, 0, -6), 1e-2f);
}

TEST_F(Chase, InactiveCameraOnlyTracks) {
    cam.setActive(false);
    cam.distance = 6.0f;
    const elMatrix43 before = cam.transform;
    step();
    // An inactive camera leaves its transform untouched but still marks itself initialised.
    EXPECT_EQ(cam.transform, before);
    EXPECT_TRUE(cam.initialised);
}

TEST_F(Chase, SpecialFramings) {
    struct Case {
        int32_t id;
        elVec3 eye;
    } cases[] = {
        {gaCameraIdChaseSide, elVec3(5, 1, -3)},
        {gaCameraIdParachute, elVec3(0, 6, -18)},
        {gaCameraIdParachuteSlow, elVec3(-7, 1, 2)},
    };
    for (const Case& k : cases) {
        gaCameraChase c(k.id);
        c.baseFov = 55.0f;
        c.reset();
        c.setActive(true);
        flow.setFrame(1.0f / 60);
        c.update(&car, false);
        expectVecNear(c.transform.row[3] - car.transform.row[3], k.eye, 1e-3f);
    }
    // With activeState false, the side camera frames from above and behind at (0,7,5) instead of
    // at its usual side offset.
    car.activeState = false;
    gaCameraChase side(gaCameraIdChaseSide);
    side.setActive(true);
    side.update(&car, false);
    expectVecNear(side.transform.row[3] - car.transform.row[3], elVec3(0, 7, 5), 1e-3f);
}

TEST_F(Chase, MissingDistanceMaxSpeedKeepsOneMetrePerSecond) {
    struct Case {
        const char* lua;
        float want;
    } cases[] = {
        {"cameras = { default = { } }", 1.0f},
        {"cameras = { default = { Chase1Distance_MaxSpeed = -5 } }", 1.0f},
        {"cameras = { default = { Chase1Distance_MaxSpeed = 0 } }", 1.0f},
        {"cameras = { default = { Chase1Distance_MaxSpeed = 50 } }", 50.0f * kMph},
    };
    for (const Case& k : cases) {
        // Each case loads fresh settings, which attach reads. A missing, negative or zero value
        // falls back to 1. A positive value is in mph, so 50 becomes about 22.35 m/s.
        setCameras(k.lua);
        gaCameraChase c(gaCameraIdChase);
        c.attach(&car);
        EXPECT_FLOAT_EQ(c.distanceMaxSpeed, k.want) << k.lua;
    }
}

TEST_F(Chase, ShakeOffsetFollowsThePhase) {
    gaCameraController owner;
    cam.owner = &owner;
    owner.startShake(elVec3(0, 1, 0), 10.0f);
    // At phase π/2 the offset equals the full shake vector set on the owner.
    cam.shakePhase = 3.14159265f / 2;
    elVec3 out;
    cam.getShakeOffset(out);
    expectVecNear(out, elVec3(0, 1, 0));
    // The owner is a local object, so the camera must not keep pointing at it after the test.
    cam.owner = nullptr;
}

}  // namespace
