// Obstacle avoidance: the probes, the push out of walls and ceilings, the car
// push, and how many candidates are tried.

#include <algorithm>

#include "camerafixture.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/camera/cameraavoid.h"
#include "game/camera/cameraflow.h"
#include "tools/hzcwriter.h"

namespace {

class Avoid : public CameraTest {
protected:
    void TearDown() override { device.removeAll(); }

    // A wall x = at, facing -x (hit by lines heading +x).
    void addWall(float at) {
        wall = device.createPlane(elVec3(-1, 0, 0), -at, 1, 0);
        device.addPrimitive(wall.get());
    }
    // A ceiling of two triangles at height y, facing down, from a collision model.
    void addCeiling(float y) {
        const float s = 20.0f;
        const std::vector<float> v = {-s, y, -s, s, y, -s, s, y, s, -s, y, s, -s, y - 0.01f, -s};
        const std::vector<uint16_t> t = {0, 1, 2, 0, 2, 3};
        files.add("graphics/ceiling.hzc", writeHzc(makeHzcModel(v, t, {1, 1}, 2, 1, 2)));
        ceiling = device.createTrimesh(elModelResource("ceiling"), 1);
        device.addPrimitive(ceiling.get());
    }
    // Runs computeOffset until the spring settles.
    elVec3 settle(gaCameraAvoid& a, gaCameraPlayer* c, const elVec3& target, const elMatrix43& m, float reach) {
        elVec3 o;
        run(3.0f, 1.0f / 60, [&] { o = a.computeOffset(c, target, m, reach); });
        return o;
    }

    wsCollisionDevice3d device;
    elSSP<elCollisionPrimitive3d> wall, ceiling, left;
    gaCameraAvoid avoid;
};

TEST_F(Avoid, OpenSpaceRelaxesToZero) {
    avoid.avoidSpring.position = elVec3(1, 2, 3);
    const elVec3 o = settle(avoid, &car, elVec3(0, 0, 6), elMatrix43(), 6.0f);
    EXPECT_LT(o.length(), 1e-3f);
    // One candidate only, and it is zero: the camera stays put, so the one
    // batch of four probes answers for the re-check too.
    device.resetQueryCount();
    avoid.computeOffset(&car, elVec3(0, 0, 6), elMatrix43(), 6.0f);
    EXPECT_EQ(device.getQueryCount(), 4);
}

// The avoidance step by step as written: every candidate is probed, moved
// and probed again, then blended and smoothed.
elVec3 referenceOffset(gaCameraAvoid& a, gaCameraPlayer* car, const elVec3& target, const elMatrix43& m, float reach) {
    elVec3 o[3];
    float e[3] = {0, 0, 0};
    const int tries = car ? 3 : 2;
    for (int i = 0; i < tries; ++i) {
        if (i < 2) {
            float unused = 0.0f;
            a.castProbes(target, m, reach);
            a.gatherPenetration(car, m, float(i), o[i], unused);
        } else {
            o[2] = car->getCentreOfMass() + elVec3(0, 0.9f * car->getBoxSize().y, 0) - m.row[3];
        }
        elMatrix43 moved = m;
        moved.row[3] += o[i];
        a.castProbes(target, moved, reach);
        elVec3 scratch;
        a.gatherPenetration(car, moved, 0.0f, scratch, e[i]);
        if (!(e[i] > 0.0f)) break;
    }
    const float t1 = std::clamp(e[0] - e[1], 0.0f, 1.0f);
    elVec3 out = o[0] + (o[1] - o[0]) * t1;
    const float t2 = std::clamp(std::min(e[0], e[1]) - e[2], 0.0f, 1.0f);
    out = out + (o[2] - out) * t2;
    return a.avoidSpring.step(out, gaCameraFlow::get().scaledFrameTime);
}

TEST_F(Avoid, SkippingTheRecheckOfAZeroCandidateChangesNoOffset) {
    // Open space, a wall near the right probe, a wall and a ceiling, a
    // camera inside the car's push region: frame by frame the offsets are
    // the same to the bit as those of the step-by-step form.
    struct Scene {
        const char* what;
        float wallAt;
        float ceilingAt;
        elVec3 eye;
        bool withCar;
    } scenes[] = {
        {"open space", 0.0f, 0.0f, elVec3(0, 0, 0), true},
        {"wall at the right probe", 0.7f, 0.0f, elVec3(0, 0, 0), true},
        {"wall and ceiling", 0.7f, 1.5f, elVec3(0, 1, 0), false},
        {"inside the car's push region", 0.0f, 0.0f, elVec3(0, 0.5f, -3), true},
    };
    for (const Scene& sc : scenes) {
        device.removeAll();
        if (sc.wallAt > 0.0f) addWall(sc.wallAt);
        if (sc.ceilingAt > 0.0f) addCeiling(sc.ceilingAt);
        car.transform = elMatrix43();
        elMatrix43 m;
        m.row[3] = sc.eye;
        const elVec3 target = sc.withCar && sc.eye.z < 0.0f ? elVec3() : elVec3(sc.eye.x, sc.eye.y, 6);
        gaCameraAvoid fast, reference;
        gaCameraPlayer* c = sc.withCar ? &car : nullptr;
        for (int frame = 0; frame < 30; ++frame) {
            // The eye drifts a little so that both zero and non-zero candidates occur.
            m.row[3] = sc.eye + elVec3(0.01f * float(frame), 0.0f, 0.0f);
            const elVec3 a = fast.computeOffset(c, target, m, 6.0f);
            const elVec3 b = referenceOffset(reference, c, target, m, 6.0f);
            ASSERT_EQ(a.x, b.x) << sc.what << " frame " << frame;
            ASSERT_EQ(a.y, b.y) << sc.what << " frame " << frame;
            ASSERT_EQ(a.z, b.z) << sc.what << " frame " << frame;
        }
    }
}

TEST_F(Avoid, ProbesReachPastTheCameraFromTheTarget) {
    elMatrix43 m;
    m.row[3] = elVec3(0, 0, 0);
    avoid.castProbes(elVec3(0, 0, 6), m, 10.0f);
    const auto& right = avoid.probes[gaCameraAvoid::ProbeRight];
    // From the target toward the probe end (1, 0, 0), lengthened by the
    // radius times the sine of the angle between line and axis.
    const elVec3 d = elVec3(1, 0, -6).normalised();
    expectVecNear(right.direction, d);
    const float len = std::sqrt(37.0f) + std::sqrt(1.0f - d.x * d.x);
    EXPECT_NEAR(right.length, len, 1e-4f);
    expectVecNear(right.start, elVec3(0, 0, 6));
    // A short reach moves the start forward and caps the length at radius + reach.
    avoid.castProbes(elVec3(0, 0, 6), m, 2.0f);
    EXPECT_NEAR(right.length, 3.0f, 1e-5f);
    expectVecNear(right.start, elVec3(0, 0, 6) + d * (len - 3.0f));
}

TEST_F(Avoid, WallPushesAlongItsNormal) {
    addWall(0.7f);
    elMatrix43 m;
    avoid.castProbes(elVec3(0, 0, 6), m, 6.0f);
    ASSERT_EQ(avoid.probes[gaCameraAvoid::ProbeRight].hits.size(), 1u);
    EXPECT_TRUE(avoid.probes[gaCameraAvoid::ProbeLeft].hits.empty());
    elVec3 push;
    float largest = 0.0f;
    avoid.carPushEnabled = false;
    avoid.gatherPenetration(nullptr, m, 0.0f, push, largest);
    EXPECT_GT(largest, 0.0f);
    EXPECT_LT(push.x, 0.0f);
    EXPECT_NEAR(push.y, 0.0f, 1e-6f);
    EXPECT_NEAR(push.z, 0.0f, 1e-6f);

    const elVec3 o = settle(avoid, nullptr, elVec3(0, 0, 6), m, 6.0f);
    EXPECT_LT(o.x, 0.0f);
    EXPECT_NEAR(o.y, 0.0f, 1e-4f);
    EXPECT_TRUE(finite(o));
}

TEST_F(Avoid, CeilingPushesDown) {
    addCeiling(1.5f);
    elMatrix43 m;
    m.row[3] = elVec3(0, 1, 0);
    avoid.carPushEnabled = false;
    const elVec3 o = settle(avoid, nullptr, elVec3(0, 1, 6), m, 6.0f);
    EXPECT_LT(o.y, 0.0f);
    EXPECT_NEAR(o.x, 0.0f, 1e-4f);
}

TEST_F(Avoid, WithoutACarTwoCandidates) {
    // A corridor narrower than the probes: no candidate gets clear.
    addWall(0.2f);
    left = device.createPlane(elVec3(1, 0, 0), -0.2f, 1, 0);
    device.addPrimitive(left.get());
    elMatrix43 m;
    device.resetQueryCount();
    avoid.computeOffset(nullptr, elVec3(0, 0, 6), m, 6.0f);
    EXPECT_EQ(device.getQueryCount(), 16);
    device.resetQueryCount();
    car.transform.row[3] = elVec3(0, 0, 30);  // far away: no car push, but a third candidate
    avoid.computeOffset(&car, elVec3(0, 0, 6), m, 6.0f);
    // The third candidate is placed above the car, then probed once.
    EXPECT_EQ(device.getQueryCount(), 20);
}

TEST_F(Avoid, CarPushLiftsAndMovesAway) {
    car.transform.row[3] = elVec3(0, 0, 0);
    const elVec3 behind = gaCameraAvoid::pushFromCar(elVec3(0, 0.5f, -3), &car);
    EXPECT_GT(behind.y, 0.0f);
    EXPECT_LT(behind.z, 0.0f);
    struct Case {
        elVec3 point;
        const char* why;
    } none[] = {
        {elVec3(0, 0, -7), "beyond 6 m"},
        {elVec3(0, 0, 0), "on the car's position"},
        {elVec3(0, 0, -4), "outside 1.5 times the box surface"},
    };
    for (const Case& k : none) EXPECT_EQ(gaCameraAvoid::pushFromCar(k.point, &car), elVec3()) << k.why;
    EXPECT_EQ(gaCameraAvoid::pushFromCar(elVec3(0, 0, -3), nullptr), elVec3());

    // Through computeOffset, a camera tucked behind the car is lifted clear.
    elMatrix43 m;
    m.row[3] = elVec3(0, 0.5f, -3);
    const elVec3 o = settle(avoid, &car, car.transform.row[3], m, 3.0f);
    EXPECT_GT(o.y, 0.0f);
    // A boom camera does without the car push.
    avoid.carPushEnabled = false;
    avoid.reset();
    EXPECT_LT(settle(avoid, &car, car.transform.row[3], m, 3.0f).length(), 1e-3f);
}

}  // namespace
