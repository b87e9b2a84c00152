// Obstacle avoidance: the probes, the push out of walls and ceilings, the car
// push, and how many candidates are tried.

#include "camerafixture.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/camera/cameraavoid.h"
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
    // One candidate only: two batches of four probes a frame.
    device.resetQueryCount();
    avoid.computeOffset(&car, elVec3(0, 0, 6), elMatrix43(), 6.0f);
    EXPECT_EQ(device.getQueryCount(), 8);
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
