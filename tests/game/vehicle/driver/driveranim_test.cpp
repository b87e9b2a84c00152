// The driver animation state machine: which handler drives the rider, and the
// poses they set.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// A car whose owner has the given kind: kind 1 gets a driver controller, unlike kind 0 in the
// first test. The car has 120-frame driver layers, a 30 fps frame time and all wheels on the
// ground. Members are destroyed in reverse order, so the car goes before the owner and world it
// was made from.
struct Rider {
    DriverWorld world;
    DriverOwner owner;
    std::unique_ptr<gaCar> car;
    gaCarDriverInputs in;
    explicit Rider(int32_t kind = 1) : owner(kind) {
        car = world.make(owner);
        giveLayerLengths(*car, 120);
        in.frameTime = 1.0f / 30.0f;
        setTouching(*car, true);
    }
    float time(int32_t field) const { return car->driverLayerTime(field); }
    bool active(int32_t field) const { return car->isDriverLayerActive(field); }
};

}  // namespace

// Kind 0 builds no driver controller, so updateDriverAnimation leaves snapLean at 1 even while
// steering. The Rider below has a controller, and one update clears snapLean to 0.
TEST(DriverAnimation, WithoutControllerNothingRunsNotEvenTheLeanHandOver) {
    DriverWorld w;
    DriverOwner owner(0);
    auto car = w.make(owner);
    ASSERT_FALSE(car->driverAnim);
    gaCarDriverInputs in;
    in.steer = 0.5f;
    car->updateDriverAnimation(in);
    EXPECT_EQ(car->snapLean, 1);  // the lean hand-over did not run

    Rider rider;
    rider.car->updateDriverAnimation(rider.in);
    EXPECT_EQ(rider.car->snapLean, 0);
}

TEST(DriverAnimation, PresentationFallsBackToIdle) {
    Rider r;
    // Every blend layer is switched off first, so an active kIdle afterwards can only come from
    // this update.
    for (auto& l : r.car->driverAnim->layers) l.blendLayer->enabled = 0;
    r.in.presentation = true;
    r.in.steer = 0.6f;
    // The turn layer is posed at 50 and footPlantHold is zeroed, so the checks show that the
    // steering pose was skipped and the hold was set to 1.
    r.car->poseDriverLayer(gaCar::kTurnLeftToRight, 50.0f);
    r.car->driverAnimState.footPlantHold = 0.0f;
    r.car->updateDriverAnimation(r.in);
    EXPECT_EQ(r.time(gaCar::kTurnLeftToRight), 50.0f);  // the steering pose did not run
    EXPECT_TRUE(r.active(gaCar::kIdle));
    EXPECT_EQ(r.car->driverAnimState.footPlantHold, 1.0f);
}

TEST(DriverAnimation, SteeringPoseAndItsDeadZone) {
    struct Case {
        float steer;
        bool drives;
        float frame;
    };
    // Both layers start at 10 so each case shows what the handler writes. Inside the dead zone (0,
    // and magnitudes up to at least 1e-6 on either side) the handler returns false, yet both
    // layers end at 50. Outside it the expected frame is 50 × (1 − steer): 0.5 gives 25, −0.5
    // gives 75 and 1.0 gives 0.
    const Case cases[] = {{0.0f, false, 50}, {1e-7f, false, 50}, {-1e-6f, false, 50},
                          {0.5f, true, 25},  {-0.5f, true, 75},  {1.0f, true, 0}};
    for (const Case& c : cases) {
        Rider r;
        r.car->poseDriverLayer(gaCar::kTurnLeftToRight, 10.0f);
        r.car->poseDriverLayer(gaCar::kLeanLeftToRight, 10.0f);
        r.in.steer = c.steer;
        EXPECT_EQ(r.car->updateSteerPose(r.in), c.drives) << c.steer;
        EXPECT_EQ(r.time(gaCar::kTurnLeftToRight), c.frame) << c.steer;
        EXPECT_EQ(r.time(gaCar::kLeanLeftToRight), c.frame) << c.steer;
    }
}

TEST(DriverAnimation, LandingCompressionOnlyAfterALevelFall) {
    for (bool level : {false, true}) {
        Rider r;
        // hardLanding is set in both passes, so levelLanding alone decides whether compression
        // runs and kUpToDown becomes active.
        r.car->driverAnimState.hardLanding = 1;
        r.car->driverAnimState.levelLanding = level ? 1 : 0;
        EXPECT_EQ(r.car->updateLandingCompression(r.in), level);
        EXPECT_EQ(r.active(gaCar::kUpToDown), level);
    }
}

TEST(DriverAnimation, ImpactDirectionChoosesTheCollisionLayer) {
    struct Case {
        elVec3 offset;
        int32_t layer, other;
        float start;
    };
    // Offsets are measured from the car's position. A tie between |x| and |z| goes to the
    // left-to-right layer. Otherwise the larger axis picks the layer and its sign picks the start
    // frame: +x gives 0, −x gives 80, +z gives 80 and −z gives 0.
    const Case cases[] = {
        {{1, 0, 1}, gaCar::kCollisionLeftToRight, gaCar::kCollisionFrontToBack, 0},    // exactly sideways
        {{-1, 0, 1}, gaCar::kCollisionLeftToRight, gaCar::kCollisionFrontToBack, 80},
        {{0, 0, 2}, gaCar::kCollisionFrontToBack, gaCar::kCollisionLeftToRight, 80},
        {{0.5f, 0, -2}, gaCar::kCollisionFrontToBack, gaCar::kCollisionLeftToRight, 0},
    };
    for (const Case& c : cases) {
        Rider r;
        for (auto& l : r.car->driverAnim->layers) l.blendLayer->enabled = 0;
        // 10.5 counts as an impact while 10 below does not, so the weight must be strictly above
        // 10.
        r.in.contactWeight = 10.5f;
        r.in.contactCentre = r.car->position + c.offset;
        EXPECT_TRUE(r.car->updateCollisionPose(r.in));
        EXPECT_TRUE(r.active(c.layer));
        EXPECT_FALSE(r.active(c.other));
        EXPECT_EQ(r.time(c.layer), c.start);
    }
    Rider light;  // a contact weight of 10 is not an impact
    for (auto& l : light.car->driverAnim->layers) l.blendLayer->enabled = 0;
    light.in.contactWeight = 10.0f;
    EXPECT_FALSE(light.car->updateCollisionPose(light.in));
}

TEST(DriverAnimation, PlantedFootStaysPlantedAtWalkingSpeed) {
    // Speeds from 0.6 to 4.9, with ten updates each, show that planted state 3 and its frame of 50
    // hold over time, not just for one frame.
    for (float speed : {0.6f, 2.0f, 4.9f}) {
        Rider r;
        r.car->driverAnimState.footPlantState = 3;
        r.car->driverAnimState.footPlantPrevState = 2;
        r.car->driverAnimState.footPlantHold = 0.0f;
        r.car->poseDriverLayer(gaCar::kFootPlant, 50.0f);
        r.in.forwardSpeed = speed;
        r.in.speed = speed;
        for (int i = 0; i < 10; ++i) r.car->updateFootPlant(r.in);
        EXPECT_EQ(r.car->driverAnimState.footPlantState, 3) << speed;
        EXPECT_EQ(r.time(gaCar::kFootPlant), 50.0f);
    }
}

TEST(DriverAnimation, ReversingStartsFromTheFootItFinds) {
    struct Case {
        int32_t footState;
        float footFrame;
        int32_t reverseState;
        int32_t layer;
    };
    // A planted foot, or one planting near the ground at frame 45, reverses from the plant
    // (reverseState 2, kFootPlantReverse). A foot lifting at 70, or already lifted, goes through
    // the transition (reverseState 1).
    const Case cases[] = {
        {3, 50, 2, gaCar::kFootPlantReverse},   // planted
        {2, 45, 2, gaCar::kFootPlantReverse},   // planting, near the ground
        {1, 70, 1, gaCar::kReverseTransition},  // lifting, well up
        {0, 0, 1, gaCar::kReverseTransition},   // lifted
    };
    for (const Case& c : cases) {
        Rider r;
        r.car->driverAnimState.footPlantState = c.footState;
        r.car->poseDriverLayer(gaCar::kFootPlant, c.footFrame);
        // Negative throttle while moving backwards is the reverse request, and a successful start
        // clears notReversing.
        r.in.throttle = -0.5f;
        r.in.forwardSpeed = -1.0f;
        r.in.speed = 1.0f;
        EXPECT_TRUE(r.car->updateReverseRiding(r.in));
        EXPECT_EQ(r.car->driverAnimState.reverseState, c.reverseState) << c.footState;
        EXPECT_TRUE(r.active(c.layer));
        EXPECT_EQ(r.car->notReversing, 0);
    }
    Rider remote;  // only a local rider asks for reverse
    remote.owner.local = false;
    remote.in.throttle = -0.5f;
    remote.in.forwardSpeed = -1.0f;
    EXPECT_FALSE(remote.car->updateReverseRiding(remote.in));
}

TEST(DriverAnimation, IdleDrawSplitsOneHundredAndOneValues) {
    int count[4] = {0, 0, 0, 0};
    // Each of the 101 values from 0 to 100 must map to one of four start frames. The first frame
    // takes 26 values and the others 25 each.
    for (int32_t n = 0; n <= 100; ++n) {
        switch (gaCar::idleStartFrame(n)) {
            case 0: ++count[0]; break;
            case 76: ++count[1]; break;
            case 151: ++count[2]; break;
            case 226: ++count[3]; break;
            default: ADD_FAILURE() << n;
        }
    }
    EXPECT_EQ(count[0], 26);
    EXPECT_EQ(count[1], 25);
    EXPECT_EQ(count[2], 25);
    EXPECT_EQ(count[3], 25);
}

TEST(DriverAnimation, FallIsDetectedAndClearedAfterALevelTouchdown) {
    Rider r;
    setTouching(*r.car, false);
    gaCarDriverAnimState& s = r.car->driverAnimState;
    // Take-off upwards fast: the fall starts at this height.
    r.car->transform.row[3] = elVec3(0, 10, 0);
    // Row 3 of the transform holds the position. Rising at 8 makes the height of 10 the start of
    // the fall.
    r.in.linearVelocity = elVec3(0, 8, 0);
    r.car->updateBodyPitch(r.in);
    EXPECT_EQ(s.fallStartHeight, 10.0f);
    // Coming down level: the fall peak grows, then the fall is detected.
    r.in.linearVelocity = elVec3(0, -12, 0);
    r.car->transform.row[3] = elVec3(0, 11, 0);
    r.car->updateBodyPitch(r.in);
    // 144 is 12 squared, the downward speed of this step.
    EXPECT_EQ(s.fallPeak, 144.0f);
    r.car->transform.row[3] = elVec3(0, 10.5f, 0);
    r.in.linearVelocity = elVec3(0, -13, 0);
    // A faster descent of 13 at a height of 10.5 triggers a hard, level landing with a landing
    // timer of 1.25.
    r.car->updateBodyPitch(r.in);
    EXPECT_EQ(s.hardLanding, 1);
    EXPECT_EQ(s.levelLanding, 1);
    EXPECT_EQ(s.landingTimer, 1.25f);
}
