// The car's specials: the air-resistance effect and its node, the slow-motion
// jump and the driver-colour fire mode.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/vehicle/carfixture.h"
#include "game/vehicle/damage/airresist.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/vehiclefixture.h"

TEST(AirResistNode, FadesShowHideAndKeepsItsRate) {
    elSSP<elVisual3d> visual = new elVisual3d();
    gaAirResistNode node(visual.get());
    // Constructing the node registers it as the visual's node callback.
    EXPECT_EQ(visual->nodeCb, &node);
    uint8_t mask[3] = {7, 7, 7};
    // The mask starts at 7 so the check shows setNodeMask overwrites every entry, not only set
    // bits.
    node.setNodeMask(mask, 3);
    EXPECT_EQ(mask[0], 0);  // value 0: all hidden
    // A target of 1 over 0.5 s gives a rate of 2 per second, so one 0.1 s update reaches 0.2.
    node.fadeTo(1.0f, 0.5f);
    node.update(0.1f);
    // Leaving zero marks the mask dirty, so the next setNodeMask shows the nodes.
    EXPECT_EQ(node.maskDirty, 1);
    node.setNodeMask(mask, 3);
    EXPECT_EQ(mask[2], 1);  // shown from the first update on
    uint8_t alpha[2] = {0, 0};
    node.updateNodes(0, nullptr, alpha, 2);
    EXPECT_EQ(alpha[0], 51);  // 0.2 x 255
    node.update(0.1f);
    // A second 0.1 s step brings the value to 0.4, and the alternate node set gets 0.4 × 255 = 102
    // in every slot.
    node.updateAltNodes(0, nullptr, alpha, 2);
    EXPECT_EQ(alpha[1], 102);
    // The same target with a new duration keeps the rate.
    node.fadeTo(1.0f, 10.0f);
    EXPECT_FLOAT_EQ(node.rate, 2.0f);
    // Fading out hides the nodes only when the value reaches exactly 0.
    node.fadeTo(0.0f, 0.25f);
    node.update(0.05f);
    EXPECT_EQ(node.maskDirty, 0);
    // The one-second step overshoots zero, and the value is clamped to exactly 0, which is what
    // hides the nodes again.
    node.update(1.0f);
    EXPECT_EQ(node.value, 0.0f);
    EXPECT_EQ(node.maskDirty, 1);
    node.setNodeMask(mask, 3);
    EXPECT_EQ(mask[1], 0);
}

namespace {

// Host whose event answers each test sets. Overlay starts are logged as the view and stops as -1 -
// view, so a stop on view 0 shows up as -1.
class SpecialsHost : public TestCarHost {
public:
    bool eventAirResistance() const override { return airResist; }
    bool eventSlowMotion(float& value) const override {
        value = slowValue;
        return slowMotion;
    }
    int32_t comboMultiplier(int32_t) const override { return combo; }
    int32_t eventMode() const override { return mode; }
    void onFireOverlay(int32_t view, bool start) override { overlays.push_back(start ? view : -1 - view); }
    void awardAchievement(int32_t id) override { awards.push_back(id); }
    bool airResist = false, slowMotion = false;
    float slowValue = 1.5f;
    int32_t combo = 1, mode = 0;
    std::vector<int32_t> overlays, awards;
};

using SpecialsWorld = VehicleWorldTest;

}  // namespace

TEST(SlowMotionJump, FactorFromTheEventValue) {
    struct Case {
        float x, k;
    };
    // Event values 1.5 and 4 map to factors 5 and 60. Value 1.2, NaN and negative infinity all
    // give a factor of 1.
    const Case cases[] = {{1.5f, 5.0f}, {4.0f, 60.0f}, {1.2f, 1.0f}, {NAN, 1.0f}, {-INFINITY, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(gaCar::slowMotionFactorOf(c.x), c.k) << c.x;
}

TEST_F(SpecialsWorld, SlowMotionSlowsTheFirstJumpOnly) {
    SpecialsHost host;
    host.slowMotion = true;
    gaVehiclePhys* v = sampleVehicle("quontel", 0, placeAt(0, 50, 0));
    TestCarOwner owner;
    owner.phys = v;
    gaCar car;
    car.player = &owner;
    car.resetSlowMotionJump();
    // The default event value of 1.5 gives a factor of 5.
    EXPECT_FLOAT_EQ(car.slowMotionFactor, 5.0f);
    v->setLinearVelocity(elVec3(0, 0, 20));
    car.velocity = elVec3(0, 0, 20);
    v->airTime = 0.9f;
    car.updateSlowMotionJump();
    EXPECT_FLOAT_EQ(v->gravityScale, 1.0f);  // not a second in the air yet
    v->airTime = 1.0f;
    car.updateSlowMotionJump();
    // At one second in the air, vertical speed is divided by √5 (20 / 2.236 ≈ 8.944) and gravity
    // is scaled by 1/5.
    EXPECT_NEAR(linearVelocity(*v).z, 20.0f / std::sqrt(5.0f), 1e-3f);
    EXPECT_FLOAT_EQ(v->gravityScale, 0.2f);
    // Landing ends it; the next jump of the run gets none.
    v->m_contactFlag = true;
    car.updateSlowMotionJump();
    EXPECT_FLOAT_EQ(v->gravityScale, 1.0f);
    v->m_contactFlag = false;
    // Back in the air after landing, the effect does not return until resetSlowMotionJump is
    // called.
    car.updateSlowMotionJump();
    EXPECT_FLOAT_EQ(v->gravityScale, 1.0f);
    car.resetSlowMotionJump();
    car.updateSlowMotionJump();
    EXPECT_FLOAT_EQ(v->gravityScale, 0.2f);
}

// Each updateAirResist is one frame at 60 per second. Here 42 frames is 0.7 s and 46 frames is
// about 0.77 s, either side of the 0.75 s threshold.
TEST_F(SpecialsWorld, AirResistanceNeedsThreeQuartersOfASecondInTheAir) {
    SpecialsHost host;
    host.airResist = true;
    gaVehiclePhys* v = sampleVehicle("quontel", 0, placeAt(0, 50, 0));
    TestCarOwner owner;
    owner.phys = v;
    gaCar car;
    car.player = &owner;
    car.setupAirResist();
    ASSERT_TRUE(car.airResistNode);
    v->setLinearVelocity(elVec3(20, 0, 0));
    car.velocity = elVec3(20, 0, 0);
    // The forward row (row 2) points along the +x velocity, which the code treats as straight,
    // level flight.
    car.transform.row[0] = elVec3(0, 0, -1);
    car.transform.row[2] = elVec3(1, 0, 0);
    // 0.7 s in the air, then a landing: never shown.
    for (int i = 0; i < 42; ++i) car.updateAirResist();
    EXPECT_EQ(car.airResistState, 0);
    v->m_contactFlag = true;
    car.updateAirResist();
    EXPECT_EQ(car.airResistState, 0);
    // Landing before the effect shows resets both the target and the current fade to zero.
    EXPECT_EQ(car.airResistNode->target, 0.0f);
    EXPECT_EQ(car.airResistNode->value, 0.0f);
    // Airborne again: charged, then judged straight and level (good flight).
    v->m_contactFlag = false;
    for (int i = 0; i < 46; ++i) car.updateAirResist();
    EXPECT_EQ(car.airResistState, 2);
    EXPECT_EQ(car.airResistNode->target, 1.0f);
    EXPECT_LT(car.airResistTime, 120.0f);
    // Good flight leaves the velocity untouched.
    EXPECT_EQ(linearVelocity(*v).x, 20.0f);
    // Turned across the flight path: 0.2 s of grace, then drag every frame.
    car.transform.row[0] = elVec3(1, 0, 0);
    car.transform.row[2] = elVec3(0, 0, 1);
    int graceFrames = 0;
    while (car.airResistState != 3 && graceFrames < 30) {
        car.updateAirResist();
        ++graceFrames;
    }
    EXPECT_GE(graceFrames, 12);
    EXPECT_LE(graceFrames, 14);
    EXPECT_LT(linearVelocity(*v).x, 20.0f);
    car.releaseAirResist();
    // Releasing the effect drops the visual as well as the node.
    EXPECT_FALSE(car.airResistVisual);
}

namespace {

// The constructor sets the colour and the player link after all three members are built in
// declaration order: host, owner, car.
struct FireRig {
    explicit FireRig(int32_t colour) {
        host.colour = colour;
        car.player = &owner;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) car.updateFireMode();
    }
    SpecialsHost host;
    TestCarOwner owner;
    gaCar car;
};

}  // namespace

TEST(FireMode, ComboBitsGraceAndTreads) {
    struct Case {
        int32_t colour;
        uint8_t bit;
        float grace;
    };
    // Each case gives a colour, the fire bit it sets and the grace time in seconds that the bit
    // outlasts a cold combo. Colour 0 gives bit 1 for 1 s, colour 1 gives bit 4 for 3 s, and
    // colours 2 and 3 give bit 2 for 3 s.
    const Case cases[] = {{0, 1, 1.0f}, {1, 4, 3.0f}, {2, 2, 3.0f}, {3, 2, 3.0f}};
    for (const Case& c : cases) {
        FireRig rig(c.colour);
        rig.host.combo = 5;
        rig.frames(1);
        EXPECT_EQ(rig.car.fireFlags, 0) << c.colour;  // 5 is not hot
        // While fire is off, each frame sets the tread time to 0.01. Once the treads start it
        // becomes -1.
        EXPECT_EQ(rig.car.fireTreadTime, 0.01f);
        rig.host.combo = 6;
        rig.frames(1);
        EXPECT_EQ(rig.car.fireFlags, c.bit) << c.colour;
        EXPECT_TRUE(rig.car.canUsePower(c.bit));
        EXPECT_EQ(rig.car.fireTreadsOn, 1);
        EXPECT_EQ(rig.car.fireTreadTime, -1.0f);
        ASSERT_EQ(rig.host.overlays.size(), 1u);
        rig.host.combo = 1;
        // Grace in frames is rounded at 60 per second: 60 for a 1 s grace and 180 for 3 s. The bit
        // holds for one frame less than that and is gone two frames later.
        const int graceFrames = static_cast<int>(std::lround(c.grace * 60.0f));
        rig.frames(graceFrames - 1);
        EXPECT_EQ(rig.car.fireFlags, c.bit) << c.colour;
        rig.frames(2);
        EXPECT_EQ(rig.car.fireFlags, 0) << c.colour;
        EXPECT_EQ(rig.host.overlays.back(), -1);
    }
}

TEST(FireMode, YellowPowerWindowHubModeRemoteAndAchievement) {
    FireRig yellow(2);
    yellow.host.combo = 6;
    // While colour 2 stays hot, canUsePower(2) is true on three of the first five frames.
    int answers = 0;
    for (int i = 0; i < 5; ++i) {
        yellow.frames(1);
        answers += yellow.car.canUsePower(2) ? 1 : 0;
    }
    EXPECT_EQ(answers, 3);
    FireRig green(0);
    green.host.combo = 6;
    green.frames(1);
    EXPECT_TRUE(green.car.canUsePower(1));
    // The green power answers true on the first hot frame only.
    green.frames(1);
    EXPECT_FALSE(green.car.canUsePower(1));
    // Hub and mode 2: nothing changes.
    for (int which = 0; which < 2; ++which) {
        FireRig rig(0);
        rig.host.combo = 6;
        // The hub flag is global, so it is cleared at the end of each pass to keep the mode-2 pass
        // and later tests unaffected.
        if (which == 0) gaVehicleGame.inHub = true;
        else rig.host.mode = 2;
        rig.frames(3);
        EXPECT_EQ(rig.car.fireFlags, 0);
        EXPECT_EQ(rig.car.fireTreadsOn, 0);
        gaVehicleGame.inHub = false;
    }
    // A remote car keeps its bits and treads but starts no overlay.
    FireRig remote(3);
    remote.owner.local = false;
    remote.host.combo = 6;
    remote.frames(1);
    EXPECT_EQ(remote.car.fireFlags, 2);
    EXPECT_EQ(remote.car.fireTreadsOn, 1);
    EXPECT_TRUE(remote.host.overlays.empty());
    // Sixty seconds on fire without a break earn the achievement.
    FireRig long_(3);
    long_.host.combo = 6;
    // 3599 frames is just under 60 s, and two more cross it, so the award goes out exactly once
    // the full minute has passed.
    long_.frames(60 * 60 - 1);
    EXPECT_TRUE(long_.host.awards.empty());
    long_.frames(2);
    EXPECT_FALSE(long_.host.awards.empty());
    EXPECT_EQ(long_.host.awards.back(), 23);
    // Tyre burnout: treads neither started nor stopped.
    gaVehicleGame.eventType = 13;
    FireRig burnout(0);
    burnout.car.fireTreadTime = 5.0f;
    burnout.frames(1);
    EXPECT_EQ(burnout.car.fireTreadTime, 5.0f);
    gaVehicleGame.eventType = -1;
}

namespace {

class WingHost : public SpecialsHost {
public:
    // Gives the car-parameter set name for each wing state, indexed by state.
    const char* wingParamsName(int32_t state) const override { return names[state]; }
    // Records which side each lost wing was on, in the order they were lost.
    void wingLost(bool left) override { lost.push_back(left); }
    const char* names[5] = {"quontel", "quontel", "", "quontel", "quontel"};
    std::vector<bool> lost;
};

}  // namespace

TEST_F(SpecialsWorld, JetWingsOpenWithSpeedAndBreakOnHits) {
    WingHost host;
    // Kind 8 is given to both the sampled vehicle and the owner, because the wing logic runs only
    // for that kind.
    gaVehiclePhys* v = sampleVehicle("quontel", 8, placeAt(0, 50, 0));
    TestCarOwner owner;
    owner.kind = 8;
    owner.phys = v;
    gaCar car;
    car.player = &owner;
    car.wingVisual[0] = new elVisual3d();
    car.wingVisual[1] = new elVisual3d();
    const float top = v->getTopGearSpeed();
    ASSERT_GT(top, 0.0f);
    // Exactly half the top gear speed keeps them folding.
    v->setLinearVelocity(elVec3(0, 0, top * 0.5f));
    car.wingOpen = 0.5f;
    car.updateWings();
    EXPECT_LT(car.wingOpen, 0.5f);
    EXPECT_EQ(car.wingState, 0);
    v->setLinearVelocity(elVec3(0, 0, top));
    car.updateWings();
    EXPECT_EQ(car.wingState, 1);
    // Hits in the first second of the game clock break nothing.
    gaVehicleGame.raceClock = 0.5f;
    car.wingHits[0].push_back(elPhysRayHit());
    car.updateWings();
    EXPECT_EQ(car.wingState, 1);
    EXPECT_TRUE(car.wingVisual[0]->shown);
    // Later, folded: the left wing goes (0 -> 2), then the right (2 -> 4).
    gaVehicleGame.raceClock = 2.0f;
    // Stopping the car folds the wings back to state 0 before the hits that break them.
    v->setLinearVelocity(elVec3());
    car.updateWings();
    EXPECT_EQ(car.wingState, 0);
    car.wingHits[0].push_back(elPhysRayHit());
    v->carParams.mass = 1234.0f;
    // The lost wing throws white debris (ten parts at up to 5 m/s) along its last ray.
    struct debrisCall {
        elVec3 from, to;
        float count, speed, colour[4];
    };
    // The vector is static so the capture-free callback can reach it. It is cleared before use
    // because it outlives the test.
    static std::vector<debrisCall> debris;
    debris.clear();
    gaCarDamageServices::debris = [](const elVec3& from, const elVec3& to, float count, float speed,
                                     const float colour[4]) {
        debris.push_back({from, to, count, speed, {colour[0], colour[1], colour[2], colour[3]}});
    };
    // The ray ends are copied before the update so the debris can be checked against the ray the
    // wing had before it broke.
    const elVec3 rayFrom = car.wingRayFrom[0], rayTo = car.wingRayTo[0];
    car.updateWings();
    gaCarDamageServices::debris = nullptr;
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(debris[0].from, rayFrom);
    EXPECT_EQ(debris[0].to, rayTo);
    EXPECT_FLOAT_EQ(debris[0].count, 10.0f);
    EXPECT_FLOAT_EQ(debris[0].speed, 5.0f);
    for (float c : debris[0].colour) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(car.wingState, 2);
    EXPECT_FALSE(car.wingVisual[0]->shown);
    EXPECT_EQ(v->carParams.mass, 1234.0f);  // state 2 has no set: the parameters stay
    car.wingHits[1].push_back(elPhysRayHit());
    car.updateWings();
    EXPECT_EQ(car.wingState, 4);
    EXPECT_NE(v->carParams.mass, 1234.0f);  // state 4 names a set
    ASSERT_EQ(host.lost.size(), 2u);
    // The left wing goes first, so the first recorded loss is true.
    EXPECT_TRUE(host.lost[0]);
    car.resetWings();
    EXPECT_EQ(car.wingState, 0);
    EXPECT_TRUE(car.wingVisual[0]->shown);
    // A remote jet car has no wing logic.
    owner.local = false;
    v->setLinearVelocity(elVec3(0, 0, top));
    car.updateWings();
    EXPECT_EQ(car.wingState, 0);
    gaVehicleGame.raceClock = 0.0f;
}
