// The finish line, gate chains and respawn points as a race meets them.
#include <string>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// A 10 × 10 plate, one unit thick along Z, at p.
elMatrix43 racePlate(const elVec3& p) { return elMatrix43(elVec3(10, 0, 0), elVec3(0, 10, 0), elVec3(0, 0, 1), p); }

class Race : public ::testing::Test {
protected:
    // Each gate update advances 0.5 s, so six updates make 3.0 s.
    void SetUp() override {
        manager = gaTriggerManager::create();
        gates = gaGateManager::create();
        stepTimeScaled = 0.5f;
    }
    void TearDown() override {
        gaTriggerManager::destroy();
        gaGateManager::destroy();
    }
    // Places a finish line at z 50, which a car crosses when moved there from z 45.
    gaTriggerFinishLine* line(const char* style) {
        auto* l = new gaTriggerFinishLine("finish", racePlate(elVec3(0, 0, 50)), finishStyleFromText(style));
        manager->addTrigger(l);
        return l;
    }
    TriggerRaceDouble race;
    gaTriggerManager* manager = nullptr;
    gaGateManager* gates = nullptr;
};

TEST_F(Race, FinishDecidedByLapsOrByThePlate) {
    struct Case {
        uint32_t laps;
        bool local;
        int32_t completed;
        bool finished;
        const char* what;
    };
    const Case cases[] = {
        {1, true, 0, false, "laps 1: the plate does nothing"},
        {1, true, 1, true, "laps 1: reaching one lap finishes"},
        {100, true, -1, true, "100 laps: the local car's plate finishes"},
        {100, false, -1, false, "100 laps: a ghost's plate does nothing"},
    };
    // Each case builds its own race. A ghost case also adds a local car far behind at z -500. With
    // 1 lap, the completed lap count decides; with 100 laps, only the local car's touch on the
    // plate ends the race.
    for (const Case& c : cases) {
        TriggerRaceDouble r;
        r.laps = c.laps;
        auto& car = r.addCar(elVec3(0, 0, 45), c.local);
        car.laps = c.completed;
        if (!c.local) r.addCar(elVec3(0, 0, -500), true);
        auto* l = line("Immediate");
        manager->resetForRace();
        r.place(0, elVec3(0, 0, 50));
        manager->update();
        EXPECT_EQ(r.raceEnded, c.finished) << c.what;
        EXPECT_EQ(r.restartCleared, c.finished) << c.what;
        // The line is taken out of the manager's list before it is deleted, so no freed trigger
        // stays in it.
        manager->general.erase(std::find(manager->general.begin(), manager->general.end(), l));
        delete l;
    }
}

TEST_F(Race, StylesAndTheG8Event) {
    // Style names are matched with case, so "forceToStop" falls back to Immediate.
    EXPECT_EQ(finishStyleFromText("forceToStop"), kFinishImmediate);
    EXPECT_EQ(finishStyleFromText("ForceToStop"), kFinishForceToStop);
    EXPECT_EQ(finishStyleFromText("SkidOut"), kFinishSkidOut);
    race.laps = 100;
    race.event = "g8_event";
    race.addCar(elVec3(0, 0, 45), true);
    auto* l = line("ForceToStop");
    manager->resetForRace();
    race.place(0, elVec3(0, 0, 50));
    manager->update();
    EXPECT_TRUE(race.logged("forceToStop 0"));
    EXPECT_TRUE(race.finished);
    // Once the car has stopped, the next update clears crossed without ending the race.
    race.cars[0].stopDone = true;
    manager->update();
    EXPECT_FALSE(l->crossed);
    EXPECT_FALSE(race.raceEnded);
}

// Crossing in the air does nothing over two updates. The first update with ground contact ends the
// race.
TEST_F(Race, DelayUntilOnGroundFinishesOnTheFirstContact) {
    race.laps = 100;
    race.addCar(elVec3(0, 0, 45), true);
    auto* l = line("Immediate");
    l->delayUntilOnGround = true;
    manager->resetForRace();
    race.place(0, elVec3(0, 0, 50));
    manager->update();
    manager->update();
    EXPECT_FALSE(race.raceEnded);
    race.cars[0].contact = true;
    manager->update();
    EXPECT_TRUE(race.raceEnded);
}

TEST_F(Race, DestroyedLineAndReset) {
    auto* l = line("Immediate");
    // A new line publishes its position in the static sPosition.
    EXPECT_EQ(gaTriggerFinishLine::sPosition, elVec3(0, 0, 50));
    l->flags &= ~gaTriggerFlags::kEnabled;
    l->insideMask = 1;
    l->crossed = l->finished = true;
    // reset clears crossed and finished but leaves the enabled flag and insideMask as they were.
    l->reset();
    EXPECT_FALSE(l->crossed || l->finished);
    EXPECT_FALSE(l->isEnabled());
    EXPECT_EQ(l->insideMask, 1u);
    gaTriggerFinishLine other("other", elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 0), elVec3()),
                              kFinishImmediate);
    EXPECT_EQ(gaTriggerFinishLine::sDirection, elVec3(0, 0, 1));
    manager->general.clear();
    delete l;
    // Deleting the line moves sPosition to (0,-10000,0).
    EXPECT_EQ(gaTriggerFinishLine::sPosition, elVec3(0, -10000, 0));
}

// Builds a gate 10 × 10 and 2 deep at z, registered with both the trigger manager and the gate
// manager.
gaTriggerGate* gate(gaTriggerManager* m, gaGateManager* g, int32_t id, std::vector<int32_t> links, float z,
                    bool startActive) {
    auto* t = new gaTriggerGate("gate", elMatrix43(elVec3(10, 0, 0), elVec3(0, 10, 0), elVec3(0, 0, 2), elVec3(0, 0, z)));
    m->addTrigger(t);
    t->gateId = id;
    t->startActive = startActive;
    t->linkIds = links;
    g->addGate(t);
    return t;
}

TEST_F(Race, GateChainOpensLinksAndTimesOut) {
    auto* g1 = gate(manager, gates, 1, {2}, 10, true);
    auto* g2 = gate(manager, gates, 2, {3, 99}, 20, false);
    gate(manager, gates, 3, {}, 30, false);
    gates->onScenesLoaded();
    // Link 99 names no gate and is dropped, leaving one linked gate.
    EXPECT_EQ(g2->linkedGates.size(), 1u);
    race.addCar(elVec3(0, 0, 0), true);
    race.addCar(elVec3(0, 0, -100), false);
    manager->resetForRace();
    EXPECT_TRUE(g1->active);

    // A ghost passing through changes nothing.
    race.place(1, elVec3(0, 0, 10));
    manager->update();
    gates->update();
    EXPECT_FALSE(gates->gateEntered);

    // The local car entering gate 1 opens gate 2.
    race.place(0, elVec3(0, 0, 10));
    manager->update();
    EXPECT_TRUE(g2->active);
    // Leaving backwards still disables the gate.
    race.place(0, elVec3(0, 0, 0));
    manager->update();
    EXPECT_FALSE(g1->isEnabled());
    // Six updates make exactly 3.0 s outside, which triggers no reset. The seventh passes that
    // time, requests the car's reset and restarts the chain from gate 1.
    for (int i = 0; i < 6; ++i) gates->update();  // exactly 3.0 s
    EXPECT_FALSE(race.logged("requestReset 0"));
    gates->update();
    EXPECT_TRUE(race.logged("requestReset 0"));
    EXPECT_TRUE(g1->isEnabled());
    EXPECT_TRUE(g1->active);
    EXPECT_FALSE(g2->active);
    EXPECT_FLOAT_EQ(gates->outsideTime, 0.0f);
}

// The car starts inside gate 1, so gate 2 is already open after resetForRace. A respawn closes
// gate 2, reopens gate 1, and zeroes both the cars inside and the time outside.
TEST_F(Race, RespawnRestartsTheChain) {
    auto* g1 = gate(manager, gates, 1, {2}, 10, true);
    auto* g2 = gate(manager, gates, 2, {}, 20, false);
    gates->onScenesLoaded();
    race.addCar(elVec3(0, 0, 10), true);
    manager->resetForRace();
    EXPECT_TRUE(g2->active);
    gates->update();
    manager->notifyCarRespawn(0, elMatrix43());
    EXPECT_FALSE(g2->active);
    EXPECT_TRUE(g1->active);
    EXPECT_EQ(gates->carsInside, 0);
    EXPECT_FLOAT_EQ(gates->outsideTime, 0.0f);
}

TEST(RespawnPoints, NearestPoint) {
    gaRespawnPointList list;
    EXPECT_EQ(list.findNearest(elVec3()), nullptr);
    list.add(elVec3(0, 0, 1), elVec3(10, 0, 0));
    list.add(elVec3(0, 0, 2), elVec3(-10, 0, 0));
    // Both points are 10 away from the origin, and the tie goes to the first one added.
    EXPECT_EQ(list.findNearest(elVec3())->direction, elVec3(0, 0, 1));
    // A point 3990 away is too far and gives null.
    EXPECT_EQ(list.findNearest(elVec3(4000, 0, 0)), nullptr);
    for (int i = 2; i < 17; ++i) list.add(elVec3(0, 0, float(i)), elVec3(100.0f * i, 0, 0));
    ASSERT_EQ(list.points.size(), 17u);
    // Points are kept in the order added, 17 in all.
    for (int i = 2; i < 17; ++i) EXPECT_EQ(list.points[i].position.x, 100.0f * i);
    EXPECT_EQ(list.points[1].position.x, -10.0f);
}

}  // namespace
