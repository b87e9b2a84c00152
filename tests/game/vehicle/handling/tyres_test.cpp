/*
 * Checks how gaVehiclePhys turns wheel contacts into tyre forces. It covers the slip-cone grip
 * factor and the per-wheel lateral grip with its surface, e-brake and donut blends. It also covers
 * updateTyres with no ground, with a sideways slide, with tilted wheel normals and under magic
 * grip, plus the drift and donut debug text. Each test builds a car from tyreParams, runs
 * updateWheelRays where the wheels need ground, then forces m_contactFlag and the other inputs
 * before calling the method under test. Sideways force is read back as lateralAccel; divided by
 * 120, it gives one step's velocity change.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collision/surfacekind.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

gaCarParams tyreParams() {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.suspStiffness = 40;
    p.suspDamping = 4;
    p.wheelTravelPhys = 0.4f;
    p.wheelTravelBot = -0.1f;
    p.steerAt20 = 30;
    p.steerAt100 = 10;
    p.gripDonut = 100;
    p.gripBrake = 300;
    p.gripLiftOff = 300;
    p.derive();
    return p;
}

// Collects lines passed to the debug-text hook and is cleared before each case that reads it. The
// hook is a global, so the test that sets it puts it back to nullptr.
std::vector<std::string> g_lines;
void recordLine(const char* line) { g_lines.push_back(line); }

using TyreTest = VehicleWorldTest;

}  // namespace

TEST_F(TyreTest, ConeFactorTable) {
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, 50, 0));
    struct Case {
        float cone;
        float angle;
        float factor;
    } cases[] = {{0, 0, 1}, {0, 45, 1}, {0, 170, 1}, {10, 5, 0.5f}, {10, 20, 1}, {10, 175, 0.5f}, {10, 90, 1}};
    for (const Case& c : cases) {
        v->carParams.gripSlipCone = c.cone;
        EXPECT_FLOAT_EQ(v->coneGripFactor(c.angle), c.factor) << c.cone << " " << c.angle;
    }
}

TEST_F(TyreTest, LateralGripBlends) {
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, 50, 0));
    v->wheels[2]->surfaceKind = SURFACE_ICE;
    v->carParams.surfaceGrip[SURFACE_ICE - 1] = 0.5f;
    // 350 is the base lateral grip these params give, and the ice entry of 0.5 scales wheel 2 down
    // to 175.
    EXPECT_EQ(v->wheelLateralGrip(0), 350.0f);
    EXPECT_EQ(v->wheelLateralGrip(2), 175.0f);
    v->wheels[1]->surfaceKind = 99;  // out of range: no factor, no fault
    EXPECT_EQ(v->wheelLateralGrip(1), 350.0f);
    v->ebrake = 1.0f;  // full e-brake: the drift grip
    // With latGripDriftF at its default, the drift grip still comes out at 350. Once it is set to
    // 200, it replaces the base.
    EXPECT_EQ(v->wheelLateralGrip(0), 350.0f);
    v->carParams.latGripDriftF = 200.0f;
    EXPECT_EQ(v->wheelLateralGrip(0), 200.0f);
    v->ebrake = 0.0f;
    v->donutAmount = 1.0f;  // donut: front 100, rear 40
    EXPECT_EQ(v->wheelLateralGrip(0), 100.0f);
    EXPECT_EQ(v->wheelLateralGrip(3), 40.0f);
}

TEST_F(TyreTest, WheelsOffTheGroundGiveNoDrive) {
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, 50, 0));
    // Placed 50 m up, the rays find no ground. The forced contact flag shows that a car-level
    // contact alone gives no drive, no sideways force and no velocity change.
    v->updateWheelRays();
    v->driveForce = 5000.0f;
    v->m_contactFlag = true;
    const elVec3 before = linearVelocity(*v);
    v->updateTyres();
    EXPECT_EQ(v->lateralAccel, 0.0f);
    EXPECT_EQ(v->rigidBody()->getTotalForce(), btVector3(0, 0, 0));
    EXPECT_EQ(linearVelocity(*v), before);
}

TEST_F(TyreTest, LateralForceNeverReversesTheSlide) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    v->m_contactFlag = true;
    // Slides range from 1 cm/s to 3 m/s. The force opposes each slide, and one step of it removes
    // at most the whole slide, with 0.01% slack for rounding.
    for (float slide : {0.01f, 0.3f, 3.0f}) {
        v->setLinearVelocity(elVec3(slide, 0, 0));
        v->setAngularVelocity(elVec3());
        v->rigidBody()->clearForces();
        v->updateTyres();
        // The velocity change the tyres' sideways force gives in one step.
        const float change = v->lateralAccel / 120.0f;
        EXPECT_LT(change, 0.0f) << slide;
        EXPECT_LE(-change, slide * 1.0001f) << slide;
    }
}

TEST_F(TyreTest, WheelNormalFarFromTheBodyNormalIsReplaced) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    v->m_contactFlag = true;
    // Within 60 degrees the wheel keeps its own normal: the suspension pushes along it.
    struct Case {
        float angle;
        bool kept;
    } cases[] = {{0.9f, true}, {1.2f, false}};
    for (const Case& c : cases) {
        for (gaVehicleWheel* w : v->wheels) {
            // 0.9 rad is about 52 degrees from up and 1.2 rad about 69. Load is zeroed, so an x
            // force above 1 shows that the tilted normal itself was used.
            w->contactNormal = elVec3(std::sin(c.angle), std::cos(c.angle), 0.0f);
            w->load = 0.0f;
        }
        v->setLinearVelocity(elVec3());
        v->setAngularVelocity(elVec3());
        v->rigidBody()->clearForces();
        v->updateTyres();
        const btVector3 f = v->rigidBody()->getTotalForce();
        EXPECT_EQ(std::fabs(float(f.x())) > 1.0f, c.kept) << c.angle;
    }
}

TEST_F(TyreTest, MagicGripEqualisesTheLoad) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    v->m_contactFlag = true;
    v->magicGripTime = 0.001f;
    v->magicPull = 1.0f;
    v->carParams.suspStiffness = 400.0f;  // a load far from 6.25
    v->setLinearVelocity(elVec3(0.2f, 0, 0));
    v->rigidBody()->clearForces();
    v->updateTyres();
    // L = 6.25 x 0.004 x grip 350, shared by four wheels; capped by the slide.
    const float expected = std::fmin(6.25f * 0.004f * 350.0f * 4.0f, 0.2f * 120.0f);
    // Here 6.25 x 0.004 x 350 x 4 = 35, which exceeds the slide cap 0.2 x 120 = 24, so 24 is
    // expected, within 1%.
    EXPECT_NEAR(-v->lateralAccel, expected, expected * 0.01f);
}

TEST_F(TyreTest, DonutTextOnlyAtAFullDonut) {
    gaVehicleDebugText = recordLine;
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(tyreParams(), 0, placeAt(0, -0.05f, 0));
    v->carParams.drawDrift = 1;
    v->updateWheelRays();
    struct Case {
        float amount;
        bool shown;
    } cases[] = {{0.99f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        g_lines.clear();
        v->donutAmount = c.amount;
        // The first debug line shows driftLimitAmount 0.45 as 45.00%, and DONUTING joins it only
        // at an amount of exactly 1.
        v->driftValue = 0.9f;
        v->driftLimitAmount = 0.45f;
        v->limitDrift(0.0f, elVec3());
        bool donut = false;
        for (const std::string& l : g_lines) donut = donut || l == "DONUTING";
        EXPECT_EQ(donut, c.shown);
        ASSERT_FALSE(g_lines.empty());
        EXPECT_EQ(g_lines[0], "DRIFTING LIMIT[45.00%]");
    }
    // A full donut: full lock, e-brake and drive below 30 mph.
    v->steer = 1.0f;
    v->ebrake = 1.0f;
    v->engine->throttle = 1.0f;
    v->setLinearVelocity(elVec3(0, 0, 5));
    // At 5 m/s the donut amount is full. At 30 m/s, well over 30 mph (about 13.4 m/s), it drops to
    // 0.
    v->updateDonutAmount();
    EXPECT_EQ(v->donutAmount, 1.0f);
    v->setLinearVelocity(elVec3(0, 0, 30));
    v->updateDonutAmount();
    EXPECT_EQ(v->donutAmount, 0.0f);
    gaVehicleDebugText = nullptr;
}
