/*
 * Checks gaVehicleEngine on its own, with no car or world. It covers the gear table built from
 * per-gear times and top speeds, upshifts with a drive cut, downshifts spaced by the race clock,
 * changes into and out of reverse, throttle and brake from the stick axis, the torque curve, the
 * silence after reset and gearboxes that cannot drive. update takes the forward speed in m/s and
 * the stick axis, and each call advances one step of stepTimeScaled, which SetUp sets to 1/120 s.
 * The fixture resets the global gaVehicleGame before and after each test, since downshift timing
 * reads raceClock from it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physworld.h"
#include "game/vehicle/handling/carparams.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// The worked example: RPM 1000..7000, reverse 20 mph in 2 s, gear 1 40 mph
// in 3 s, gear 2 80 mph in 4 s.
gaCarParams example(float gap = 0.2f) {
    gaCarParams p;
    p.buildKeyTable();
    p.rpmMin = 1000;
    p.rpmMax = 7000;
    // Index 0 is reverse and 1 and 2 are the forward gears. gearChangeGap is the drive cut after
    // an upshift, in seconds.
    p.gearTime[0] = 2;
    p.gearTopSpeedMph[0] = 20;
    p.gearTime[1] = 3;
    p.gearTopSpeedMph[1] = 40;
    p.gearTime[2] = 4;
    p.gearTopSpeedMph[2] = 80;
    p.gearChangeGap = gap;
    p.derive();
    return p;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        stepTimeScaled = 1.0f / 120.0f;
        gaVehicleGame = gaVehicleGameState();
    }
    void TearDown() override { gaVehicleGame = gaVehicleGameState(); }
};

}  // namespace

TEST_F(EngineTest, WorkedGearExample) {
    gaVehicleEngine e(example(), nullptr);
    ASSERT_EQ(e.gearCount(), 3);
    // The upshift point 6900 sits 100 below rpmMax. Gear 1 reaches its 40 mph (17.8816 m/s) there,
    // so its speedPerRpm is 17.8816 / 6900.
    EXPECT_EQ(e.shiftUpRpm, 6900.0f);
    EXPECT_EQ(e.gear, 1);
    const gaVehicleGear& g1 = e.gears[1];
    EXPECT_FLOAT_EQ(g1.speedPerRpm, 17.8816f / 6900.0f);
    EXPECT_EQ(g1.startRpm, 0.0f);
    EXPECT_EQ(g1.downshiftRpm, 0.0f);
    EXPECT_NEAR(g1.driveFactor / g1.speedPerRpm, 17.8816f / 3.0f, 1e-4f);
    const gaVehicleGear& g2 = e.gears[2];
    // Gear 2 uses the full 7000, and 80 mph is 35.7632 m/s. It starts at the rpm that gear 1's top
    // speed gives in it: 17.8816 / (35.7632 / 7000) = 3500.
    EXPECT_FLOAT_EQ(g2.speedPerRpm, 35.7632f / 7000.0f);
    EXPECT_NEAR(g2.startRpm, 3500.0f, 0.01f);
    EXPECT_NEAR(g2.downshiftRpm, 3000.0f, 0.01f);
    // driveFactor / speedPerRpm is the gear's acceleration, the speed it adds over its time:
    // (35.7632 - 17.8816) / 4 = 4.47 m/s².
    EXPECT_NEAR(g2.driveFactor / g2.speedPerRpm, (35.7632f - 17.8816f) / 4.0f, 1e-4f);
    const gaVehicleGear& r = e.gears[0];
    // Reverse covers 20 mph (8.9408 m/s) over 2 s and starts from 0 rpm.
    EXPECT_FLOAT_EQ(r.speedPerRpm, 8.9408f / 7000.0f);
    EXPECT_EQ(r.startRpm, 0.0f);
    EXPECT_NEAR(r.driveFactor / r.speedPerRpm, 8.9408f / 2.0f, 1e-4f);

    // Full throttle in gear 1 at 5 m/s drives with the gear's acceleration.
    e.update(5.0f, 1.0f, 0);
    EXPECT_NEAR(e.driveForce, 17.8816f / 3.0f, 1e-3f);
    EXPECT_NEAR(e.rpm, 5.0f / g1.speedPerRpm, 0.1f);
}

TEST_F(EngineTest, ShiftsUpPastTheChangePointAndCutsDrive) {
    gaVehicleEngine e(example(0.2f), nullptr);
    // This is the speed of 6950 rpm in gear 1, past the 6900 change point.
    const float fast = 6950.0f * e.gears[1].speedPerRpm;
    e.update(fast, 1.0f, 0);
    EXPECT_EQ(e.gear, 2);
    // The first update shifts and already spends one step of the 0.2 s cut. The remaining 0.2 -
    // 1/120 s lasts about 23 more steps with no drive.
    EXPECT_NEAR(e.powerCutTimer, 0.2f - 1.0f / 120.0f, 1e-5f);
    int cutSteps = 0;
    while (e.powerCutTimer > 0.0f && cutSteps < 100) {
        e.update(fast, 1.0f, 0);
        EXPECT_EQ(e.driveForce, 0.0f);
        ++cutSteps;
    }
    EXPECT_NEAR(cutSteps, 23, 1);
    // The jitter stays between 1/1.05 and 1.05.
    EXPECT_GE(e.rpmJitter, 0.952381f);
    EXPECT_LE(e.rpmJitter, 1.05f);
    e.update(fast, 1.0f, 0);
    EXPECT_GT(e.driveForce, 0.0f);
}

TEST_F(EngineTest, ShiftsDownOnceASecond) {
    gaVehicleEngine e(example(0.0f), nullptr);
    e.setGear(2);
    gaVehicleGame.raceClock = 10.0f;
    e.update(10.0f, 0.5f, 0);  // 1957 rpm in gear 2, below 3000
    EXPECT_EQ(e.gear, 1);
    // A downshift sets the next allowed one a second later on the race clock. At 10.5 the gear
    // holds, and at 11.5 it drops again.
    EXPECT_EQ(e.nextDownshiftTime, 11.0f);
    e.setGear(2);
    gaVehicleGame.raceClock = 10.5f;
    e.update(10.0f, 0.5f, 0);
    EXPECT_EQ(e.gear, 2);
    gaVehicleGame.raceClock = 11.5f;
    e.update(10.0f, 0.5f, 0);
    EXPECT_EQ(e.gear, 1);
}

TEST_F(EngineTest, PullingBackAtRestSelectsReverseAfterAQuarterSecond) {
    gaVehicleEngine e(example(), nullptr);
    int steps = 0;
    // Pulling back at standstill counts time, and the loop stops at the first step that changes
    // gear, capped at 200 steps.
    while (e.gear == 1 && steps < 200) {
        e.update(0.0f, -0.5f, 0);
        ++steps;
    }
    EXPECT_EQ(e.gear, -1);
    EXPECT_NEAR(steps, 30, 1);  // the first step past 0.25 s
    e.update(0.0f, -0.5f, 0);
    // In reverse, a pulled-back axis is throttle, not brake.
    EXPECT_EQ(e.throttle, 0.5f);
    EXPECT_EQ(e.brake, 0.0f);
    EXPECT_GT(e.driveForce, 0.0f);
    // Backwards in reverse: the revs stay at the minimum, the drive is the full reverse value.
    e.update(-3.0f, -1.0f, 0);
    EXPECT_EQ(e.rpm, 1000.0f);
    EXPECT_NEAR(e.driveForce, 8.9408f / 2.0f, 1e-3f);
    // Pushing forward again selects first after the same wait.
    for (int i = 0; i < 31; ++i) e.update(0.0f, 0.5f, 0);
    EXPECT_EQ(e.gear, 1);
    // A locked gearbox never reverses by itself.
    e.reverseLocked = true;
    for (int i = 0; i < 100; ++i) e.update(0.0f, -1.0f, 0);
    EXPECT_EQ(e.gear, 1);
}

TEST_F(EngineTest, ThrottleAndBrakeFromTheAxis) {
    struct Case {
        int gear;
        float speed;
        float axis;
        float throttle;
        float brake;
    } cases[] = {
        {1, 10.0f, -1.0f, 0.0f, 1.0f},   // pulling back while rolling forward brakes
        {1, 10.0f, 0.6f, 0.6f, 0.0f},
        {1, -3.0f, 0.5f, 0.5f, 0.5f},    // pushing forward while rolling backward brakes too
        {1, -0.1f, 0.5f, 0.5f, 0.0f},    // within 0.2 m/s of standstill it does not
        {-1, 3.0f, -1.0f, 1.0f, 1.0f},
        {-1, -3.0f, 0.7f, 0.0f, 0.7f},
        {-1, 0.1f, -1.0f, 1.0f, 0.0f},
    };
    // Each case gets a fresh engine, so no gear-change timer carries over between cases.
    for (const Case& c : cases) {
        gaVehicleEngine e(example(), nullptr);
        e.setGear(c.gear);
        e.update(c.speed, c.axis, 0);
        EXPECT_EQ(e.throttle, c.throttle) << c.gear << " " << c.speed << " " << c.axis;
        EXPECT_EQ(e.brake, c.brake) << c.gear << " " << c.speed << " " << c.axis;
    }
}

TEST_F(EngineTest, TorqueFallsToZeroAtTheTopOfTheLastGear) {
    gaVehicleEngine e(example(), nullptr);
    e.setGear(2);
    const float d = e.gears[2].driveFactor;
    // In the last gear there is full drive below the top, half at 6950 and none at or past 7000.
    // Gear 0 gives none.
    EXPECT_EQ(e.torqueAt(5000.0f), d);
    EXPECT_NEAR(e.torqueAt(6950.0f), d * 0.5f, d * 1e-4f);
    EXPECT_EQ(e.torqueAt(7000.0f), 0.0f);
    EXPECT_EQ(e.torqueAt(7100.0f), 0.0f);
    // Below its start point a gear's torque rises softly.
    EXPECT_NEAR(e.torqueAt(1750.0f), d * (1.0f - 0.125f), d * 1e-5f);
    e.setGear(0);
    EXPECT_EQ(e.torqueAt(5000.0f), 0.0f);
}

TEST_F(EngineTest, OutputStaysSilentForAQuarterSecondAfterReset) {
    gaVehicleEngine e(example(), nullptr);
    e.reset();
    // reset puts the revs at rpmMin. The next 29 steps, just under 0.25 s, give no output, and by
    // step 40 there is some.
    EXPECT_EQ(e.getRpm(), 1000.0f);
    for (int i = 0; i < 29; ++i) {
        e.update(5.0f, 1.0f, 0);
        EXPECT_EQ(e.getEngineOutput(), 0.0f) << i;
    }
    for (int i = 0; i < 11; ++i) e.update(5.0f, 1.0f, 0);
    EXPECT_GT(e.getEngineOutput(), 0.0f);
    EXPECT_TRUE(e.isAccelerating());
    EXPECT_FALSE(e.isBraking());
}

TEST_F(EngineTest, GearboxesThatCannotDriveStayInNeutral) {
    struct Case {
        const char* what;
        float timeRev;
        float topSpeed1;
        int rpmMax;
    } cases[] = {
        {"no gears", 0.0f, 40.0f, 7000},
        {"gear 1 without top speed", 2.0f, 0.0f, 7000},
        {"no engine range", 2.0f, 40.0f, 0},
    };
    for (const Case& c : cases) {
        gaCarParams p = example();
        // Each case zeroes the input its label names, and derive() runs again so the gear table
        // follows.
        p.gearTime[0] = c.timeRev;
        p.gearTopSpeedMph[1] = c.topSpeed1;
        p.gearTopSpeedMph[2] = c.topSpeed1 == 0.0f ? 0.0f : 80.0f;
        p.rpmMax = c.rpmMax;
        p.derive();
        gaVehicleEngine e(p, nullptr);
        // The change point stays at least 1 rpm, even with no rpm range.
        EXPECT_GE(e.shiftUpRpm, 1.0f) << c.what;
        // The axis goes forward, back, then forward for 60 steps each. Neither drive nor revs
        // become NaN or infinite, and gear 2 is never reached.
        for (float axis : {1.0f, -1.0f, 1.0f}) {
            for (int i = 0; i < 60; ++i) {
                e.update(0.0f, axis, 1);
                EXPECT_TRUE(std::isfinite(e.driveForce)) << c.what;
                EXPECT_TRUE(std::isfinite(e.rpm)) << c.what;
            }
        }
        EXPECT_NE(e.gear, 2) << c.what;
        if (c.rpmMax == 0) continue;  // gear 1 still drives: its change point is 1 rpm
        EXPECT_EQ(e.rpm, 1000.0f) << c.what;
        EXPECT_NE(e.gear, 1) << c.what;
        if (e.gear == 0) EXPECT_EQ(e.driveForce, 0.0f) << c.what;
    }
}

TEST_F(EngineTest, NeutralRevsFollowTheReverseRatio) {
    gaCarParams p = example();
    p.gearTime[1] = 0;  // reverse only
    p.derive();
    gaVehicleEngine e(p, nullptr);
    EXPECT_EQ(e.gear, 0);
    e.update(5.0f, 0.0f, 0);
    EXPECT_EQ(e.driveForce, 0.0f);
    // With no forward gear the engine sits in gear 0 without drive, and the revs follow speed
    // through the reverse ratio: 5 / (8.9408 / 7000) ≈ 3915.
    EXPECT_NEAR(e.rpm, 5.0f / (8.9408f / 7000.0f), 0.5f);
}
