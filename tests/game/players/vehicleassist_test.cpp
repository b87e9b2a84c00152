// The driving assist on a real vehicle: who it helps, how far its steering
// correction may go, the drift level, braking off the path and the wall probes.
#include <cmath>
#include <memory>

#include "game/level/path/nodetrackerstate.h"
#include "game/level/path/pathnode.h"
#include "game/players/playerbase.h"
#include "game/players/vehicleassist.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

constexpr float kDeg = 0.017453293f;

class AssistTest : public VehicleWorldTest {
protected:
    void SetUp() override {
        VehicleWorldTest::SetUp();
        flatGround(0.0f, 0, 200.0f);
        player = std::make_unique<gaPlayerBase>(0);
    }
    void TearDown() override {
        assist.reset();
        player.reset();
        VehicleWorldTest::TearDown();
    }
    // A vehicle with the given gains and an assist that helps the player.
    gaVehicleAssist& assisted(float active, float passive, float post) {
        gaCarParams p = *sampleManager().findCarParams(elName("quontel"), false);
        p.autoSteerActive = active;
        p.autoSteerPassive = passive;
        p.autoSteerPost = post;
        p.brakeForNodes = 0;
        car = vehicle(p);
        assist = std::make_unique<gaVehicleAssist>(*car);
        assist->targetPlayer = player.get();
        return *assist;
    }
    // The assist's predicted heading along +z and the heading it wants turned by degrees.
    static void aim(gaVehicleAssist& a, float degrees) {
        a.predictedPose = elMatrix43();
        a.desiredDir = gaVehicleAssist::rotateAboutY(elVec3(0, 0, 1), degrees * kDeg);
    }
    std::unique_ptr<gaPlayerBase> player;
    std::unique_ptr<gaVehicleAssist> assist;
    gaVehiclePhys* car = nullptr;
};

TEST(AssistMaths, RotationAboutTheVerticalAndSignedAngles) {
    const elVec3 z(0, 0, 1), up(0, 1, 0);
    const elVec3 r = gaVehicleAssist::rotateAboutY(z, 90.0f * kDeg);
    EXPECT_NEAR(1.0f, r.x, 1e-6f);
    EXPECT_NEAR(0.0f, r.z, 1e-6f);
    struct Case {
        float degrees;
        float angle;
    } cases[] = {{0, 0}, {30, 30}, {-45, -45}, {120, 120}, {-150, -150}};
    for (const Case& c : cases) {
        const elVec3 b = gaVehicleAssist::rotateAboutY(z, c.degrees * kDeg);
        EXPECT_NEAR(c.angle * kDeg, gaVehicleAssist::signedAngle(z, b, up), 1e-4f) << c.degrees;
    }
    EXPECT_FLOAT_EQ(0.0f, gaVehicleAssist::signedAngle(elVec3(), z, up));
}

TEST_F(AssistTest, APlayerWhoNeverAsksKeepsSteeringAndThrottle) {
    gaVehicleAssist& a = assisted(100.0f, 100.0f, 100.0f);
    a.targetPlayer = nullptr;
    gaVehicleOwner* owner = car->owner;
    car->owner = player.get();
    aim(a, 30.0f);
    for (int i = 0; i < 3; ++i) a.update();
    EXPECT_EQ(nullptr, a.targetPlayer);
    for (float x : {-1.0f, -0.3f, 0.0f, 0.7f}) {
        EXPECT_FLOAT_EQ(x, a.assistSteering(x));
        EXPECT_FLOAT_EQ(x, a.assistThrottle(x));
    }
    // Asking once makes it the assist's player for good.
    player->assistRequested = 1;
    a.update();
    EXPECT_EQ(player.get(), a.targetPlayer);
    player->assistRequested = 0;
    a.update();
    EXPECT_EQ(player.get(), a.targetPlayer);
    car->owner = owner;
}

TEST_F(AssistTest, WithEveryGainZeroAndNoWallHitTheCorrectionIsNothing) {
    gaVehicleAssist& a = assisted(0.0f, 0.0f, 0.0f);
    aim(a, 40.0f);
    a.steerInputLevel = 1.0f;
    a.driftLevel = 0.5f;
    for (float x : {-1.0f, -0.4f, 0.0f, 0.6f, 1.0f}) EXPECT_FLOAT_EQ(x, a.assistSteering(x)) << x;
    // A wall hit alone allows a correction (120 per unit of hold).
    a.holdLevel = 1.0f;
    EXPECT_NEAR(40.0f / 50.0f, std::fabs(a.assistSteering(0.0f)), 1e-4f);
}

TEST_F(AssistTest, FullLockGetsNoPostCorrection) {
    gaVehicleAssist& a = assisted(0.0f, 0.0f, 100.0f);
    aim(a, 30.0f);
    a.steerInputLevel = 1.0f;
    // Free steering: the correction of 30 / 50 comes through.
    const float free = a.assistSteering(0.0f);
    EXPECT_NEAR(0.6f, std::fabs(free), 1e-4f);
    // Held at full lock against it: nothing.
    const float lock = free > 0.0f ? -1.0f : 1.0f;
    EXPECT_FLOAT_EQ(lock, a.assistSteering(lock));
    // The player's assist-off flag turns the steering help off.
    player->assistOff = 1;
    EXPECT_FLOAT_EQ(0.0f, a.assistSteering(0.0f));
}

TEST_F(AssistTest, DriftLevelIsZeroBelowSevenDegreesAndOneFromSeventeen) {
    struct Case {
        float degrees;
        float level;
    } cases[] = {{0, 0}, {5, 0}, {7, 0}, {12, 0.5f}, {17, 1}, {40, 1}, {-17, 1}};
    for (const Case& c : cases) {
        gaVehicleAssist& a = assisted(0.0f, 0.0f, 0.0f);
        a.allowedDriftAngle(0.1f, c.degrees * kDeg);
        a.update();
        EXPECT_NEAR(c.level, a.driftLevel, 1e-3f) << c.degrees;
    }
}

TEST_F(AssistTest, OffThePathAboveTheBrakingSpeedTheThrottleBecomesFullBrake) {
    gaVehicleAssist& a = assisted(0.0f, 0.0f, 0.0f);
    gaCarParams& p = car->carParams;
    p.brakeForNodes = 1;
    p.nodeGrow = 0.5f;
    p.autoBrakeSpeedMs = 10.0f;
    gaPathNode node;
    node.radius = 4.0f;
    a.getTracker()->currentNode = &node;
    // Side offset, forward speed -> throttle for a player's 0.8.
    struct Case {
        float offset;
        float speed;
        float throttle;
    } cases[] = {{5.5f, 20.0f, -1.0f}, {-5.5f, 20.0f, -1.0f}, {4.4f, 20.0f, 0.8f}, {5.5f, 9.0f, 0.8f}};
    for (const Case& c : cases) {
        a.sideOffset = c.offset;
        car->forwardSpeed = c.speed;
        EXPECT_FLOAT_EQ(c.throttle, a.assistThrottle(0.8f)) << c.offset << " " << c.speed;
    }
    // Drifting at 17 degrees and more the player's own throttle stays.
    a.sideOffset = 5.5f;
    car->forwardSpeed = 20.0f;
    a.allowedDriftAngle(0.1f, 20.0f * kDeg);
    EXPECT_FLOAT_EQ(0.8f, a.assistThrottle(0.8f));
    // Without the player's permission it never brakes.
    a.allowedDriftAngle(0.1f, 0.0f);
    player->assistAllowed = 0;
    EXPECT_FLOAT_EQ(0.8f, a.assistThrottle(0.8f));
    a.getTracker()->currentNode = nullptr;
}

TEST_F(AssistTest, AWallAheadWithinTheProbesSetsTheObstacleFlag) {
    // Wall distance, steering held -> obstacle: the near probe reaches 7 m at
    // 20 m/s, the far one 14 m and only counts while the player is not steering.
    struct Case {
        float wall;
        float steering;
        bool obstacle;
    } cases[] = {{5.0f, 0.0f, true}, {10.0f, 0.0f, true}, {5.0f, 1.0f, true}, {10.0f, 1.0f, false}, {20.0f, 0.0f, false}};
    for (const Case& c : cases) {
        gaVehicleAssist& a = assisted(0.0f, 0.0f, 0.0f);
        elSSP<elCollisionPrimitive3d> wall = device.createPlane(elVec3(0, 0, -1), -c.wall, 1, 0);
        device.addPrimitive(wall.get());
        car->controls.steerAxis = c.steering;
        a.steerInputLevel = c.steering;
        for (int i = 0; i < 2; ++i) {
            car->setLinearVelocity(elVec3(0, 0, 20.0f));
            a.update();
        }
        EXPECT_EQ(c.obstacle, a.obstacleAhead) << c.wall << " " << c.steering;
        device.removePrimitive(wall.get());
    }
}

}  // namespace
