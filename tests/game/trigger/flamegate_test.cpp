// The flame gate: nozzle rows, the stage cycle that runs only while a local
// camera looks toward the gate, and burning cars in the full-flame stage.
#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/base/steptime.h"
#include "game/trigger/kinds/flamegate.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

class FlameRace : public TriggerRaceDouble {
public:
    gaCameraController* cameraController(int32_t car) const override {
        return car == 0 && looking ? const_cast<gaCameraController*>(&controller) : nullptr;
    }
    void addHeat(int32_t car, int32_t h) override { heat += h; }
    void setOnFire(int32_t car, float s) override { log.push_back("onFire " + std::to_string(car)); }
    gaCameraController controller;
    bool looking = true;
    int32_t heat = 0;
};

// A gate across the road at z 20, half width r.
elMatrix43 gateAt(float r) {
    // The x row is 2r long and the y row almost zero, so the gate is a thin plate across x; the
    // last row puts it at z 20, ahead of the camera that SetUp places at z -10.
    return elMatrix43(elVec3(2 * r, 0, 0), elVec3(0, 0.0001f, 0), elVec3(0, 0, 1), elVec3(0, 0, 20));
}

// Each stage's min and max are set equal, so every stage lasts exactly the given seconds and the
// cycle is repeatable; heat 25 is what one burn adds to race.heat.
gaFlameGateSetup stages(float s1, float s2, float s3) {
    gaFlameGateSetup s;
    s.model = "misc/flamegate";
    s.heat = 25;
    const float d[3] = {s1, s2, s3};
    for (int i = 0; i < 3; ++i) s.stageMin[i] = s.stageMax[i] = d[i];
    return s;
}

class FlameGate : public ::testing::Test {
protected:
    void SetUp() override {
        // A 0.01 s step makes 101 updates 1.01 s, just past the one-second gap the burn test waits
        // between burns.
        stepTimeScaled = stepTimeUnscaled = 0.01f;
        // The true argument makes car 0 local, and car 0 is the only car FlameRace gives a camera
        // controller.
        race.addCar(elVec3(), true);
        // The camera behind the start, looking up the road at the gate.
        gaCamera* cam = race.controller.getCurrentCamera();
        cam->eye = elVec3(0, 2, -10);
        cam->lookDirection = elVec3(0, 0, 1);
    }
    FlameRace race;
};

TEST_F(FlameGate, NozzlesStandTwoUnitsApart) {
    struct Case {
        float radius;
        std::vector<float> at;
    } cases[] = {{3.0f, {-2, 0, 2}}, {2.4f, {-1.4f, 0.6f}}, {0.4f, {}}};
    for (const Case& c : cases) {
        gaTriggerFlameGate gate("g", gateAt(c.radius), stages(1, 1, 1));
        ASSERT_EQ(gate.segments.size(), c.at.size()) << c.radius;
        // row[3] is the nozzle's position, so its x is the nozzle's place along the gate.
        for (size_t i = 0; i < c.at.size(); ++i) EXPECT_NEAR(gate.segments[i].row[3].x, c.at[i], 1e-4f);
    }
}

TEST_F(FlameGate, BurnsOnlyInFullFlamesAndOncePerSecond) {
    // Two 0.1 s stages reach full flames in about 20 updates; the 5 s third stage outlasts the 202
    // updates below, so the gate stays in stage 2.
    gaTriggerFlameGate gate("g", gateAt(3), stages(0.1f, 0.1f, 5.0f));
    gate.reset();
    gate.onEnter(0, elVec3());
    EXPECT_EQ(race.heat, 0) << "stage 0";
    while (gate.stage == 0) gate.update();
    gate.onEnter(0, elVec3());
    EXPECT_EQ(race.heat, 0) << "stage 1";
    while (gate.stage == 1) gate.update();
    gate.onEnter(0, elVec3());
    // The second entry right after the first adds no heat: heat stays 25 and onFire is logged
    // once.
    gate.onEnter(0, elVec3());
    EXPECT_EQ(race.heat, 25) << "stage 2: once";
    EXPECT_EQ(race.count("onFire 0"), 1);
    EXPECT_TRUE(gate.boosted);
    // 101 steps of 0.01 s clear burnt, so the next entry burns again and heat reaches 50.
    for (int i = 0; i < 101; ++i) gate.update();
    EXPECT_FALSE(gate.burnt);
    gate.onEnter(0, elVec3());
    EXPECT_EQ(race.heat, 50);
    // Car 1 is a copy of car 0 made remote; a second later, past the burn gap, its entry still
    // adds nothing.
    race.cars.push_back(race.cars[0]);
    race.cars[1].local = false;
    for (int i = 0; i < 101; ++i) gate.update();
    gate.onEnter(1, elVec3());
    EXPECT_EQ(race.heat, 50) << "a remote car is not burnt";
}

TEST_F(FlameGate, UnseenGateFreezesItsStageButStillBurns) {
    gaTriggerFlameGate gate("g", gateAt(3), stages(0.05f, 0.05f, 0.5f));
    gate.reset();
    while (gate.stage != 2) gate.update();
    // With looking false, cameraController returns nullptr, so for 100 updates neither stageTime
    // nor the flame count moves.
    race.looking = false;
    const float left = gate.stageTime;
    const uint32_t flames = gate.flames;
    for (int i = 0; i < 100; ++i) gate.update();
    EXPECT_EQ(gate.stageTime, left);
    EXPECT_EQ(gate.flames, flames) << "nothing emitted";
    // Burning does not depend on the camera: the frozen stage 2 still adds 25 heat.
    gate.onEnter(0, elVec3());
    EXPECT_EQ(race.heat, 25);
    // Looking away: the camera turned round.
    race.looking = true;
    // Facing -z, the camera points away from the gate at z 20, so the stage time stays frozen even
    // with a controller present.
    race.controller.getCurrentCamera()->lookDirection = elVec3(0, 0, -1);
    for (int i = 0; i < 10; ++i) gate.update();
    EXPECT_EQ(gate.stageTime, left);
}

TEST_F(FlameGate, FirstSmokeChoiceAndPuffComeRightAfterTheReset) {
    gaTriggerFlameGate gate("g", gateAt(3), stages(0, 0, 0));
    gate.reset();
    // After reset, the pick is one 0.01 s step away and the puff two, so the first update picks
    // jets and the second emits the smokes.
    EXPECT_FLOAT_EQ(gate.pickTime, 0.01f);
    EXPECT_FLOAT_EQ(gate.puffTime, 0.02f);
    gate.update();
    // Radius 3 gives three nozzles, so two picks each make six jets, each with a segment in 0..2
    // and a jet below 8.
    EXPECT_EQ(gate.smokingJets.size(), 6u) << "two picks per nozzle";
    for (const auto& j : gate.smokingJets) {
        EXPECT_GE(j.segment, 0);
        EXPECT_LT(j.segment, 3);
        EXPECT_LT(j.jet, 8);
    }
    EXPECT_EQ(gate.smokes, 0u);
    gate.update();
    EXPECT_EQ(gate.smokes, 6u);
    // Stage-1 durations 0: it smokes for good and never burns.
    for (int i = 0; i < 1000; ++i) gate.update();
    EXPECT_EQ(gate.stage, 0);
    gate.onEnter(0, elVec3());
    EXPECT_EQ(race.heat, 0);
}

TEST_F(FlameGate, TinyGateCyclesWithoutPicksOrEmissions) {
    // Radius 0.3 leaves no nozzles, like 0.4 above, so across 4 s of 0.02 s stages nothing is
    // picked and no flame or smoke is emitted.
    gaTriggerFlameGate gate("g", gateAt(0.3f), stages(0.02f, 0.02f, 0.02f));
    gate.reset();
    for (int i = 0; i < 200; ++i) gate.update();
    EXPECT_TRUE(gate.smokingJets.empty());
    EXPECT_EQ(gate.flames + gate.smokes, 0u);
}

}  // namespace
