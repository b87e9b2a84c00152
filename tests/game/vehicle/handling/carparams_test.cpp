/*
 * Checks how gaCarParams reads a vehicle's handling from a Lua table. Each test writes a table
 * into an in-memory script, loads it through a script context, and inspects the result. Together
 * they cover the order, kind and limits of the 171-entry key table, the defaults an empty table
 * keeps, the derive step's unit conversions, and the gear list. They also cover integer
 * truncation, refusal of non-finite or out-of-range values, and reading of non-number values. The
 * last test checks that copy and assignment rebuild the key table for the new object and rerun
 * derive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/vehicle/handling/carparams.h"
#include "support/memoryfiles.h"

namespace {

// The fixture's file manager holds the generated script for the length of one test.
class CarParamsTest : public ::testing::Test {
protected:
    // Loads the Lua table expression as a vehicle's parameters.
    gaCarParams load(const std::string& table, const char* name = "quontel") {
        // The script assigns the table to a global t, which is then read with name as the
        // vehicle's name. The pool is set up again on each call, so one test can load several
        // tables.
        files.add("scripts/config/paramtest.luac", "t = " + table);
        elScriptContext::initPool();
        elSSP<elScriptContext> context = elScriptContext::create(elResource("config/paramtest"));
        gaCarParams p;
        p.loadFromScript(context->getGlobal("t"), name);
        return p;
    }
    memoryFileManager files;
};

}  // namespace

TEST_F(CarParamsTest, KeyTableHoldsEveryKeyInOrderWithItsKind) {
    gaCarParams p = load("{}");
    // The table holds 37 steering keys, then 15 surfaces of four keys each (60 keys, indices 37 to
    // 96), then 74 more from index 97, for 171 in all.
    ASSERT_EQ(p.keyTable.size(), 171u);
    const char* steering[] = {"SteerOnset", "SteerAt20", "SteerAt100", "SteerDriftExtra", "AirSteer",
                              "AirSteerTorque", "AirPitch", "AirPitchTorque", "AirRoll", "AirRollTorque",
                              "ForwardGrip", "ChassisGrip", "LatGripF", "LatGripB", "LatGripDriftF",
                              "LatGripDriftR", "CounterSteerAid", "GripDonut", "GripBrake", "GripLiftOff",
                              "GripSlipCone", "EbrakeOnset", "EbrakeRelease", "AutoDriftAng", "RearDrive",
                              "SkidSpeedup", "LatSmoothing", "LatEqualisation", "DrawDrift", "DriftThreshold",
                              "MobileDriftAng", "AutoSteerActive", "AutoSteerPassive", "AutoSteerPost",
                              "AutoBrakeMph", "BrakeForNodes", "NodeGrow"};
    for (int i = 0; i < 37; ++i) EXPECT_STREQ(p.keyTable[size_t(i)].name, steering[i]) << i;
    const char* surfaces[] = {"Dirt", "DirtRoad", "Metal", "Snow", "SnowRoad", "Ice", "Wet", "Dust",
                              "Sand", "SandRoad", "Gravel", "Mud", "Oil", "Hazard", "Boost"};
    for (int s = 0; s < 15; ++s) {
        const std::string base = surfaces[s];
        // Surface s owns indices 37 + 4s through 40 + 4s. For example, Mud at s = 11 owns 81 to
        // 84.
        EXPECT_EQ(p.keyTable[size_t(37 + s * 4 + 0)].name, base + "Grip");
        EXPECT_EQ(p.keyTable[size_t(37 + s * 4 + 1)].name, base + "Slow");
        EXPECT_EQ(p.keyTable[size_t(37 + s * 4 + 2)].name, base + "Bump");
        // SandRoad's bog key is SandRoadSandBog rather than SandRoadBog.
        EXPECT_EQ(p.keyTable[size_t(37 + s * 4 + 3)].name, base == "SandRoad" ? "SandRoadSandBog" : base + "Bog");
    }
    const char* rest[] = {
        "Gravity", "SuspStiffness", "SuspDamping", "SelfRighting", "EnablePitchSRT", "EnableRollSRT",
        "SelfSteering", "WheelTravelPhys", "YawInertia", "YawInertiaEbrak", "CentreOfMassY", "Draw RI Box",
        "RI_BoxWidth", "RI_BoxHeight", "RI_BoxLength", "BrakeSlow", "EbrakeSlow", "GroundSlow", "GroundSlowInc",
        "SlopeClimb", "MagicGripSpeedFull", "MagicGripSpeedOff", "GearChangeGap", "TimeRev", "TopSpeedRev",
        "Time1", "TopSpeed1", "Time2", "TopSpeed2", "Time3", "TopSpeed3", "Time4", "TopSpeed4", "Time5",
        "TopSpeed5", "Time6", "TopSpeed6", "Time7", "TopSpeed7", "LeanWeightPitchForward",
        "LeanWeightPitchBackward", "LeanWeightRollLeft", "LeanWeightRollRight", "LeanControlPitMultiplier",
        "LeanControlRolMultiplier", "LeanControlLeftYaw", "LeanControlRightYaw", "LeanWeightKickPitchForward",
        "LeanWeightKickPitchBackward", "LeanWeightKickRollLeft", "LeanWeightKickRollRight",
        "NoseTailStandHelpAmount", "SkiiHelpAmount", "TurnLeanBlendCenter", "TurnLeanBlendRange", "Mass",
        "Strength", "RPMMin", "RPMMax", "Health", "WheelTravelTop", "WheelTravelBot", "FakeRollFactor",
        "FakePitchFactor", "DriftAi", "Restitution", "RestitutionDamage", "BodyFriction", "ShowDriver",
        "HopStrength", "AirCollisionSensitivity", "CollisionSensitivity", "BoostPercent", "ExplosionPercent"};
    for (int i = 0; i < 74; ++i) EXPECT_STREQ(p.keyTable[size_t(97 + i)].name, rest[i]) << i;

    // Exactly these six keys are integers (kind 0). Every other key is a float (kind 1), and no
    // key has a high limit or flags.
    const char* integers[] = {"DrawDrift", "BrakeForNodes", "Draw RI Box", "RPMMin", "RPMMax", "ShowDriver"};
    int intCount = 0;
    for (const gaCarParamKey& k : p.keyTable) {
        bool isInt = false;
        for (const char* name : integers) isInt = isInt || std::strcmp(k.name, name) == 0;
        EXPECT_EQ(k.kind, isInt ? 0 : 1) << k.name;
        intCount += k.kind == 0;
        EXPECT_EQ(k.highLimit, 0.0f);
        EXPECT_EQ(k.flags, 0);
    }
    EXPECT_EQ(intCount, 6);
    // Low limits differ per key: -99 for SteerDriftExtra, 0.01 for Mass, 100 for RPMMax.
    EXPECT_EQ(p.findKey("SteerDriftExtra")->lowLimit, -99.0f);
    EXPECT_EQ(p.findKey("Mass")->lowLimit, 0.01f);
    EXPECT_EQ(p.findKey("RPMMax")->lowLimit, 100.0f);
    EXPECT_EQ(p.findKey("TopSpeedRev")->lowLimit, -999.0f);
    EXPECT_EQ(p.findKey("TopSpeed1")->lowLimit, 0.0f);
}

TEST_F(CarParamsTest, EmptyTableLeavesEveryDefault) {
    gaCarParams p = load("{}");
    // The name comes from the load argument, not from the table.
    EXPECT_STREQ(p.name.c_str(), "quontel");
    // With no TimeRev there are no gears.
    EXPECT_EQ(p.gearCount, 0);
    EXPECT_FLOAT_EQ(p.steerOnset, 0.01f);
    EXPECT_EQ(p.riBoxWidth, 2.0f);
    EXPECT_EQ(p.riBoxLength, 4.0f);
    EXPECT_EQ(p.forwardGrip, 12.5f);
    EXPECT_EQ(p.chassisGrip, 1000.0f);
    EXPECT_EQ(p.driftThreshold, 0.33f);
    EXPECT_EQ(p.autoBrakeMph, 999.0f);
    EXPECT_EQ(p.mass, 0.0f);
    EXPECT_EQ(p.surfaceGrip[0], 1.0f);
    EXPECT_EQ(p.surfaceSlow[14], 0.0f);
    EXPECT_EQ(p.magicGripSpeedFullMs, 0.001f);
    EXPECT_EQ(p.steerSpeedSlope, 0.0f);
    EXPECT_EQ(p.latSmoothingRate, 0.0f);
    // A single load runs the derive step exactly once.
    EXPECT_EQ(p.deriveCount, 1);
    // Each entry's value holds its field's bits after the load.
    const gaCarParamKey* grip = p.findKey("ForwardGrip");
    float v;
    // The value is copied out bit for bit because the entry stores the float's bits rather than a
    // converted number.
    std::memcpy(&v, &grip->value, sizeof v);
    EXPECT_EQ(v, 12.5f);
}

TEST_F(CarParamsTest, DeriveStepConvertsUnits) {
    // Each case loads one table and reads one field through a member pointer.
    struct Case {
        const char* table;
        float gaCarParams::*field;
        float expected;
    } cases[] = {
        {"{ LatSmoothing = 0.5 }", &gaCarParams::latSmoothingRate, 1.3862944f},
        {"{ SteerAt20 = 30, SteerAt100 = 10 }", &gaCarParams::steerSpeedSlope, 0.025f},
        {"{ SteerAt20 = 30, SteerAt100 = 0 }", &gaCarParams::steerSpeedSlope, 0.0f},
        {"{ SteerAt20 = 30 }", &gaCarParams::steerAt20Rad, 30 * 0.017453293f},
        {"{ GroundSlow = 10 }", &gaCarParams::groundSlowMs, 4.4704f},
        {"{ AutoBrakeMph = 50 }", &gaCarParams::autoBrakeSpeedMs, 22.352f},
        {"{ FakeRollFactor = 20, FakePitchFactor = 10 }", &gaCarParams::fakeRollScaled, 0.02f},
        {"{ FakeRollFactor = 20, FakePitchFactor = 10 }", &gaCarParams::fakePitchScaled, 0.2f},
        {"{ MagicGripSpeedOff = 20 }", &gaCarParams::magicGripSpeedOffMs, 8.9408f},
        {"{ SteerOnset = 0.3 }", &gaCarParams::steerOnset, 0.3f},
    };
    // Speeds given in mph become m/s at 0.44704 each, so GroundSlow 10 gives 4.4704 and
    // AutoBrakeMph 50 gives 22.352. SteerAt20 of 30 degrees becomes 30 × 0.017453293 radians. A
    // SteerAt100 of 0 leaves the slope at 0 instead of a difference, and SteerOnset passes through
    // unchanged.
    for (const Case& c : cases) {
        gaCarParams p = load(c.table);
        EXPECT_NEAR(p.*(c.field), c.expected, 1e-6f) << c.table;
    }
}

TEST_F(CarParamsTest, GearListEndsAtTheFirstZeroTime) {
    // TimeRev and Time1 are nonzero and Time2 is 0, so the list stops at two gears: reverse at 10
    // mph and first at 20 mph. Time3 and TopSpeed3, which lie past the stop, add no gear and leave
    // entry 3 at 0.
    gaCarParams p = load("{ TimeRev = 1, Time1 = 2, Time2 = 0, Time3 = 3, TopSpeedRev = 10, TopSpeed1 = 20, TopSpeed3 = 50 }");
    EXPECT_EQ(p.gearCount, 2);
    // 10 mph × 0.44704 gives 4.4704 m/s, and 20 mph gives 8.9408 m/s.
    EXPECT_FLOAT_EQ(p.gearTopSpeedMs[0], 4.4704f);
    EXPECT_FLOAT_EQ(p.gearTopSpeedMs[1], 8.9408f);
    EXPECT_EQ(p.gearTopSpeedMs[3], 0.0f);
    // The list starts at TimeRev, so without it the list is empty even though Time1 is set.
    EXPECT_EQ(load("{ Time1 = 2, TopSpeed1 = 20 }").gearCount, 0);
}

TEST_F(CarParamsTest, IntegerKeysTruncateTowardZero) {
    // 6500.9 becomes 6500 and -900.7 becomes -900, and a numeric string is converted before
    // truncation.
    EXPECT_EQ(load("{ RPMMax = 6500.9 }").rpmMax, 6500);
    EXPECT_EQ(load("{ RPMMin = -900.7 }").rpmMin, -900);
    EXPECT_EQ(load("{ RPMMax = '7000' }").rpmMax, 7000);
}

TEST_F(CarParamsTest, SandRoadBoggingHasItsOwnKey) {
    // SandRoadBog matches no key and is ignored, so index 9 takes only the SandRoadSandBog value.
    gaCarParams p = load("{ SandRoadBog = 5, SandRoadSandBog = 0.7, SandBog = 0.2 }");
    EXPECT_FLOAT_EQ(p.surfaceBog[9], 0.7f);   // SandRoad, surface kind 10
    EXPECT_FLOAT_EQ(p.surfaceBog[8], 0.2f);   // Sand, surface kind 9
    gaCarParams q = load("{ SandRoadBog = 5 }");
    EXPECT_EQ(q.surfaceBog[9], 0.0f);
}

TEST_F(CarParamsTest, NonFiniteAndOutOfRangeValuesKeepTheDefault) {
    // NaN, both infinities and 1e300 (beyond float range) leave float keys at their defaults. 1e30
    // and -3e9 lie outside int32 and NaN has no integer, so integer keys stay 0.
    gaCarParams p = load(
        "{ Mass = 0/0, Gravity = math.huge, BodyFriction = -math.huge, ForwardGrip = 1e300,"
        "  RPMMax = 1e30, RPMMin = -3e9, ShowDriver = 0/0, Strength = 7 }");
    EXPECT_EQ(p.mass, 0.0f);
    EXPECT_EQ(p.gravity, 0.0f);
    EXPECT_EQ(p.bodyFriction, 4.0f);
    EXPECT_EQ(p.forwardGrip, 12.5f);
    EXPECT_EQ(p.rpmMax, 0);
    EXPECT_EQ(p.rpmMin, 0);
    EXPECT_EQ(p.showDriver, 0);
    EXPECT_EQ(p.strength, 7.0f);  // the good keys beside them still load
    // Even after a partly refused load, every float entry's stored bits hold a finite number.
    for (const gaCarParamKey& k : p.keyTable) {
        float f;
        std::memcpy(&f, &k.value, sizeof f);
        if (k.kind == 1) EXPECT_TRUE(std::isfinite(f)) << k.name;
    }
}

TEST_F(CarParamsTest, ValuesThatAreNotNumbersReadAsTheirNumberConversion) {
    // A numeric string reads as its number. true, a table and a non-numeric string each read as 0
    // rather than failing the whole load.
    gaCarParams p = load("{ Mass = '1500', Gravity = true, Health = {}, Strength = 'strong' }");
    EXPECT_EQ(p.mass, 1500.0f);
    EXPECT_EQ(p.gravity, 0.0f);
    EXPECT_EQ(p.health, 0.0f);
    EXPECT_EQ(p.strength, 0.0f);
}

TEST_F(CarParamsTest, CopyTakesKeyedFieldsAndBuildsItsOwnTable) {
    gaCarParams source = load("{ Mass = 1000, TimeRev = 2, TopSpeedRev = 20, Time1 = 3, TopSpeed1 = 40, SteerOnset = 0.5 }");
    source.configIndex = 5;
    source.steerAt20Rad = 99.0f;  // derived: recomputed, not copied
    // The copy rebuilds its key table and reruns derive once, so derived fields come from the
    // keyed ones. configIndex is not carried over and ends at 0.
    gaCarParams copy = source;
    EXPECT_EQ(copy.deriveCount, 1);
    EXPECT_EQ(copy.configIndex, 0);
    EXPECT_EQ(copy.mass, 1000.0f);
    EXPECT_EQ(copy.gearCount, 2);
    // SteerAt20 was never set, so the recomputed value is 0 rather than the 99 written into
    // source.
    EXPECT_EQ(copy.steerAt20Rad, 0.0f);
    EXPECT_STREQ(copy.name.c_str(), "quontel");
    ASSERT_EQ(copy.keyTable.size(), 171u);
    for (size_t i = 0; i < copy.keyTable.size(); ++i) {
        // Each entry's field points into its own object, while the stored bits match the source's.
        EXPECT_NE(copy.keyTable[i].field, source.keyTable[i].field);
        EXPECT_EQ(copy.keyTable[i].value, source.keyTable[i].value);
    }
    // Later changes to source do not reach the copy.
    source.mass = 5.0f;
    EXPECT_EQ(copy.mass, 1000.0f);

    gaCarParams assigned;
    assigned.mass = 77.0f;
    // Assignment follows the same rules as the copy: the 77 is replaced and deriveCount stays 1.
    assigned = copy;
    EXPECT_EQ(assigned.mass, 1000.0f);
    EXPECT_EQ(assigned.deriveCount, 1);
    gaCarParams& same = assigned;
    assigned = same;  // self-assignment changes nothing
    EXPECT_EQ(assigned.deriveCount, 1);

    // A record never loaded has no table: a copy of it is all defaults.
    gaCarParams blank;
    gaCarParams fromBlank = blank;
    EXPECT_EQ(fromBlank.forwardGrip, 12.5f);
    EXPECT_EQ(fromBlank.deriveCount, 1);
}
