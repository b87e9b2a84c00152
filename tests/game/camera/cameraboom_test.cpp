// Bumper and boom cameras, and the orbit camera.

#include <cmath>

#include "camerafixture.h"
#include "game/camera/cameraboom.h"
#include "game/camera/cameraorbit.h"

namespace {

using Boom = CameraTest;

TEST_F(Boom, DefaultsByCamera) {
    struct Case {
        int32_t id;
        elVec3 offset, target;
    } cases[] = {
        {10, {0, 0, 2.35f}, {0, 0, 2.5f}}, {12, {-7, 2, 0}, {}},     {13, {7, 2, 0}, {}},
        {14, {0, 2, 7}, {}},                 {15, {0, 2.25f, -7}, {}}, {16, {0, 0, -15}, {}},
    };
    for (const Case& k : cases) {
        gaCameraBoom b(k.id);
        EXPECT_EQ(b.boomOffset, k.offset) << k.id;
        EXPECT_EQ(b.boomTarget, k.target) << k.id;
        EXPECT_FALSE(b.carPushEnabled);
        EXPECT_EQ(b.probes[0].radius, 0.5f);
        EXPECT_EQ(b.probes[3].radius, 0.25f);
    }
}

TEST_F(Boom, WorldBoomIgnoresTheHeading) {
    gaCameraBoom b(gaCameraIdBoomWorld);
    b.boomOffset = elVec3(0, 5, -10);
    b.setActive(true);
    for (float heading : {0.0f, 1.0f, 2.5f, -2.0f}) {
        car.transform.setRotationY(heading);
        car.transform.row[3] = elVec3(1, 0, 1);
        b.update(&car, false);
        expectVecNear(b.transform.row[3], elVec3(1, 5, -9));
        expectVecNear(b.transform.row[2], elVec3(0, -5, 10).normalised());
    }
}

TEST_F(Boom, ShotLagsAndCatchesUp) {
    gaCameraBoom b(gaCameraIdBoomLeft);
    b.setActive(true);
    b.reset();
    flow.setFrame(0.05f);
    b.update(&car, false);
    // First frame after the snap: exactly at the offset.
    expectVecNear(b.transform.row[3], elVec3(-7, 2, 0));
    // The car turns; the eye trails, then settles at the new offset.
    car.transform.setRotationY(3.14159265f / 2);
    b.update(&car, false);
    const elVec3 placed = elVec3(-7, 2, 0).transformedBy(car.transform);
    const float first = elVec3::distance(b.transform.row[3], placed);
    EXPECT_GT(first, 1.0f);
    // k = tightness x dt = 0.25 of the way each frame.
    expectVecNear(b.transform.row[3], elVec3(-7, 2, 0) + (placed - elVec3(-7, 2, 0)) * 0.25f);
    for (int i = 0; i < 60; ++i) b.update(&car, false);
    EXPECT_LT(elVec3::distance(b.transform.row[3], placed), 1e-3f);
}

TEST_F(Boom, BumperUpAndHandOver) {
    plainCameras();
    gaCameraController c;
    c.bindPlayer(0, &car);
    c.requestSwitch(gaCameraIdBumper, true);
    auto* bumper = static_cast<gaCameraBoom*>(c.cameras[gaCameraIdBumper]);
    bumper->boomOffset = elVec3(0, 0, 2.35f);
    bumper->boomTarget = elVec3(0, 0, 2.5f);
    car.transform.setRotationZ(0.3f);  // a car leaning on its side
    flow.setFrame(1.0f / 60);
    c.update();
    // No damping: the view's up is the car's up.
    expectVecNear(bumper->transform.row[1], car.transform.row[1], 1e-4f);
    bumper->upDamp = 1.0f;
    c.update();
    elVec3 damped = car.transform.row[1];
    damped.y += 1.0f;
    EXPECT_GT(bumper->transform.row[1].y, car.transform.row[1].y);
    // While the vehicle hands over, the controller goes to camera 3 with snap.
    car.handOver = 0.5f;
    c.update();
    EXPECT_TRUE(c.cameras[gaCameraIdChase]->active);
    EXPECT_FALSE(bumper->active);
}

TEST_F(Boom, BumperSettingsFromTheConfiguration) {
    setCameras(R"(cameras = { default = { BumperCamPos = {0, 1, 2}, BumperCamTarget = {0, 1, 9},
        BumperCamFOV = 70, BumperCamFOV_SH = 60, BumperCamFOV_SV = 50, BumperCamPos_SH = {0, 2, 2},
        BumperCamPos_SV = {0, 3, 2}, BumperCamUpDamp = 0.5, BumperCamShowVehicle = true,
        BumperCamMinAlpha = 0.3, BumperCamAlphaInnerRadius = 1, BumperCamAlphaOuterRadius = 4 } })");
    gaCameraBoom b(gaCameraIdBumper);
    b.attach(&car);
    EXPECT_EQ(b.boomOffset, elVec3(0, 1, 2));
    EXPECT_EQ(b.boomTarget, elVec3(0, 1, 9));
    EXPECT_EQ(b.baseFov, 70.0f);
    EXPECT_EQ(b.upDamp, 0.5f);
    EXPECT_TRUE(b.showVehicle);
    EXPECT_FLOAT_EQ(b.minAlpha, 0.3f);
    flow.localPlayerCount = 2;
    flow.splitVertical = true;
    gaCameraBoom split(gaCameraIdBumper);
    split.attach(&car);
    EXPECT_EQ(split.boomOffset, elVec3(0, 3, 2));
    EXPECT_EQ(split.fov, 50.0f);
    // Boom shots read nothing.
    gaCameraBoom shot(gaCameraIdBoomFront);
    shot.attach(&car);
    EXPECT_EQ(shot.boomOffset, elVec3(0, 2, 7));
}

using Orbit = CameraTest;

TEST_F(Orbit, CirclesTheCentre) {
    gaCameraOrbit o;
    o.setActive(true);
    flow.setFrame(0.0f);
    o.orbitStep(false);
    expectVecNear(o.transform.row[3], elVec3(0, 2, 10));
    expectVecNear(o.transform.row[2], elVec3(0, -2, -10).normalised());
    // One turn every 4 pi seconds at 0.5 radians per second.
    const float period = 4.0f * 3.14159265f;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        flow.setFrame(period / n);
        o.orbitStep(false);
    }
    expectVecNear(o.transform.row[3], elVec3(0, 2, 10), 1e-2f);
    flow.setFrame(period / 4);
    o.orbitStep(false);
    expectVecNear(o.transform.row[3], elVec3(10, 2, 0), 1e-2f);
}

TEST_F(Orbit, AngleWrapsAtOneHundred) {
    gaCameraOrbit o;
    o.setActive(true);
    o.orbitAngle = 99.9f;
    flow.setFrame(0.5f);
    o.orbitStep(false);
    EXPECT_NEAR(o.orbitAngle, 0.15f, 1e-4f);  // 100.15 - 100: the eye jumps
}

TEST_F(Orbit, OnlyTheOrbitStepMovesIt) {
    plainCameras();
    gaCameraController c;
    c.requestSwitch(gaCameraIdOrbit, true);
    auto* o = static_cast<gaCameraOrbit*>(c.cameras[gaCameraIdOrbit]);
    const elMatrix43 before = o->transform;
    for (int i = 0; i < 10; ++i) {
        flow.setFrame(0.1f);
        c.update();
    }
    EXPECT_EQ(o->transform, before);
    EXPECT_EQ(o->orbitAngle, 0.0f);
    o->orbitStep(true);
    EXPECT_NEAR(o->orbitAngle, 0.5f / 59.94f, 1e-6f);
}

TEST_F(Orbit, ResetKeepsCentreAndAngle) {
    gaCameraOrbit o;
    o.orbitCentre = elVec3(1, 2, 3);
    o.orbitAngle = 2.0f;
    o.setOrbit(2.0f, 4.0f, elVec3(1, 0, 0));
    o.reset();
    EXPECT_EQ(o.orbitCentre, elVec3(1, 2, 3));
    EXPECT_EQ(o.orbitAngle, 2.0f);
    EXPECT_EQ(o.orbitSpeed, 0.5f);
    EXPECT_EQ(o.orbitRadius, 10.0f);
    EXPECT_EQ(o.orbitAxis, elVec3(0, 1, 0));
}

// The results' moments circle the first player's car at the distance the
// moment took: 3 m for a car that stood still (a drag race ends so), 10 m at
// top speed. Whatever the distance, every corner of the car's box stands in
// the view (16:9, the camera's vertical field of view) all the way round,
// looked at as the moment does: from its box height / 1.5 above its middle.
TEST_F(Orbit, TheFramedRadiusKeepsTheWholeCarInView) {
    const struct {
        const char* what;
        elVec3 half;  // the car's half size
        float distance;
        float fov;
    } cases[] = {{"a road car stopped", {1.0f, 0.75f, 2.25f}, 3.0f, 55.0f},
                 {"a road car at speed", {1.0f, 0.75f, 2.25f}, 10.0f, 55.0f},
                 {"a big car stopped", {1.4f, 1.2f, 3.2f}, 8.0f, 55.0f},
                 {"a bike stopped", {0.4f, 0.7f, 1.1f}, 3.0f, 55.0f},
                 {"a narrow view", {1.0f, 0.75f, 2.25f}, 3.0f, 35.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float below = c.half.y * 2.0f / 1.5f;
        const float radius = gaCameraOrbit::framedRadius(c.distance, c.half, below, c.fov);
        EXPECT_GE(radius, c.distance) << "never nearer than the moment asks";
        gaCameraOrbit o;
        o.setActive(true);
        o.fov = c.fov;
        o.orbitCentre = elVec3(0, below, 0);
        o.setOrbit(0.5f, radius, elVec3(0, 1, 0));
        const float tanV = std::tan(c.fov * 0.5f * 3.14159265f / 180.0f);
        const float tanH = tanV * 16.0f / 9.0f;
        for (int step = 0; step < 8; ++step) {
            flow.setFrame(3.14159265f / 4.0f / 0.5f);  // an eighth of a turn
            o.orbitStep(true);
            const elMatrix43& t = o.transform;
            for (int corner = 0; corner < 8; ++corner) {
                const elVec3 p((corner & 1 ? 1.0f : -1.0f) * c.half.x, (corner & 2 ? 1.0f : -1.0f) * c.half.y,
                               (corner & 4 ? 1.0f : -1.0f) * c.half.z);
                const elVec3 d = p - t.row[3];
                const float ahead = elVec3::dot(d, t.row[2]);
                ASSERT_GT(ahead, 0.0f) << "corner " << corner << " behind the eye at step " << step;
                EXPECT_LE(std::fabs(elVec3::dot(d, t.row[1])) / ahead, tanV)
                    << "corner " << corner << " above or below the view at step " << step;
                EXPECT_LE(std::fabs(elVec3::dot(d, t.row[0])) / ahead, tanH)
                    << "corner " << corner << " beside the view at step " << step;
            }
        }
    }
    // Far enough already: the moment's own distance stands.
    EXPECT_FLOAT_EQ(10.0f, gaCameraOrbit::framedRadius(10.0f, elVec3(1.0f, 0.75f, 2.25f), 1.0f, 55.0f));
}

}  // namespace
