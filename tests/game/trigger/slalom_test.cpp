// The slalom course and its stand-alone gates.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/gates/slalomgates.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// The gate plate at path distance z, with rows that scale it 6 across and 4 up. Gates are placed
// at z on a straight road, and the tests also use z as the car's path distance.
elMatrix43 plateAt(float z) { return elMatrix43(elVec3(6, 0, 0), elVec3(0, 4, 0), elVec3(0, 0, 1), elVec3(0, 0, z)); }

class Slalom : public ::testing::Test {
protected:
    // Each update advances time by 1/60 s on both clocks. The race path is 1000 long, so a gate
    // that is missed before the start line moves one path length further on.
    void SetUp() override {
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
        race.hasPath = true;
        race.path = 1000.0f;
    }
    // Both managers are singletons. Tests call TearDown partway through to drop one course before
    // course() builds the next.
    void TearDown() override {
        gaTriggerManager::destroy();
        gaSlalomManager::destroy();
    }
    // A course of gates at the given distances (created out of order on purpose).
    void course(std::vector<float> at) {
        manager = gaTriggerManager::create();
        slalom = gaSlalomManager::create();
        for (size_t i = 0; i < at.size(); ++i)
            manager->addTrigger(new gaTriggerSlalom("gate", plateAt(at[i]), kTriggerRectangle, 0));
        manager->onScenesLoaded();
        slalom->sortGates();
    }
    // The reset clears trigger state for a new race, then makes gate 0 the current gate, which
    // shows the first gates.
    void raceReset() {
        manager->resetForRace();
        slalom->setCurrentGate(0, false);
    }
    // Places car 0 at z and gives it path distance z. Then the trigger manager reports any entry
    // before the slalom manager updates.
    void driveTo(float z) {
        race.place(0, elVec3(0, 0, z));
        race.cars[0].distance = z;
        manager->update();
        slalom->update();
    }
    TriggerRaceDouble race;
    gaTriggerManager* manager = nullptr;
    gaSlalomManager* slalom = nullptr;
};

// The course {300, 100, 200, 400} is sorted into gates at 100, 200, 300 and 400, with indices 0 to
// 3. After a reset only three gates are shown, and the current one uses its active model.
TEST_F(Slalom, GatesAreOrderedAlongThePathAndTheFirstThreeShown) {
    course({300, 100, 200, 400});
    ASSERT_EQ(slalom->gates.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(slalom->gates[i]->position().z, 100.0f * (i + 1));
        EXPECT_EQ(slalom->gates[i]->gateIndex, i);
    }
    race.addCar(elVec3(0, 0, 0), true).hasDistance = true;
    race.cars[0].lap = 0;
    raceReset();
    EXPECT_TRUE(slalom->gates[0]->look.shown && slalom->gates[1]->look.shown && slalom->gates[2]->look.shown);
    EXPECT_FALSE(slalom->gates[3]->look.shown);
    EXPECT_EQ(slalom->gates[0]->look.model, slalom->gates[0]->activeModel);
}

// Passing gate 0 scores once and advances to gate 1. Entering a gate that was already passed
// scores nothing more.
TEST_F(Slalom, PassingScoresAndEnteringAheadMissesSilently) {
    race.laps = 100;  // no wrapping
    course({100, 200, 300, 400, 500});
    auto& car = race.addCar(elVec3(), true);
    car.hasDistance = true;
    car.lap = 0;
    raceReset();
    driveTo(99);
    driveTo(100);
    EXPECT_EQ(race.count("score 60 0"), 1);
    EXPECT_EQ(slalom->currentGate, 1u);
    // Re-entering the passed gate does nothing.
    driveTo(99);
    driveTo(100);
    EXPECT_EQ(race.count("score 60 0"), 1);
    // Entering the third shown gate (index 3) misses gates 1 to 3 silently.
    race.place(0, elVec3(0, 0, 399));
    manager->update();
    race.place(0, elVec3(0, 0, 400));
    manager->update();
    EXPECT_EQ(race.count("score 60 0"), 1);
    EXPECT_EQ(slalom->currentGate, 4u);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(slalom->gates[i]->isEnabled()) << i;
}

// In drift slalom (type 2), passing without a drift plays the timer-low sound instead of scoring,
// but the gate still counts as passed. In type 3 with a zero reward, the pass shows a score
// message and adds no time bonus.
TEST_F(Slalom, DriftSlalomWithoutDriftAndTimeRewardZero) {
    race.type = 2;
    race.laps = 100;
    course({100, 200});
    auto& car = race.addCar(elVec3(), true);
    car.hasDistance = true;
    raceReset();
    driveTo(99);
    driveTo(100);
    EXPECT_TRUE(race.logged("sound UI/MenuNav/TimerLow"));
    EXPECT_FALSE(race.logged("score 60 0"));
    EXPECT_TRUE(slalom->gates[0]->passed);

    TearDown();
    race.log.clear();
    race.type = 3;
    race.reward = 0.0f;
    race.messagesAllowed = true;
    course({100, 200});
    raceReset();
    driveTo(99);
    driveTo(100);
    EXPECT_TRUE(race.logged("messageScore 62 0"));
    // rfind with position 0 can only match at the start, so this counts log lines that begin with
    // "timeBonus".
    EXPECT_EQ(std::count_if(race.log.begin(), race.log.end(),
                            [](const std::string& l) { return l.rfind("timeBonus", 0) == 0; }),
              0);
}

TEST_F(Slalom, LapsDecideWrapping) {
    struct Case {
        uint32_t laps;
        int32_t lap;
        bool finishedAfterLast;
    };
    // With 3 laps, passing the last gate on lap 0 or 1 wraps back to gate 0, while on lap 2 it
    // finishes. With 99 laps, lap 5 wraps. With 100 laps, the course finishes on lap 0.
    const Case cases[] = {{3, 0, false}, {3, 1, false}, {3, 2, true}, {99, 5, false}, {100, 0, true}};
    for (const Case& c : cases) {
        race.laps = c.laps;
        race.cars.clear();
        auto& car = race.addCar(elVec3(), true);
        car.hasDistance = true;
        car.lap = c.lap;
        course({100, 200});
        raceReset();
        // Both gates are passed directly in order, which skips the need for driving.
        slalom->onGatePassed(0, true);
        slalom->onGatePassed(1, true);
        EXPECT_EQ(slalom->finished, c.finishedAfterLast) << c.laps << " " << c.lap;
        if (!c.finishedAfterLast) EXPECT_EQ(slalom->currentGate, 0u);
        TearDown();
    }
}

// With lap -1, the car is before the start line. Being at distance 150, past gate 0, misses
// nothing until lap 0 begins. Then gate 0 is missed and moves to 100 + 1000 = 1100.
TEST_F(Slalom, DrivingPastMissesOnlyAfterTheStartLine) {
    course({100, 200, 300});
    auto& car = race.addCar(elVec3(), true);
    car.hasDistance = true;
    car.lap = -1;
    raceReset();
    race.cars[0].distance = 150;
    slalom->update();
    EXPECT_EQ(slalom->currentGate, 0u);
    race.cars[0].lap = 0;
    slalom->update();
    EXPECT_EQ(slalom->currentGate, 1u);
    EXPECT_FLOAT_EQ(slalom->gates[0]->trackDistance, 1100.0f);
}

// An empty course is finished as soon as it is built, and updating it does nothing.
TEST_F(Slalom, NoGatesOneGateAndTheFadeStep) {
    course({});
    EXPECT_TRUE(slalom->finished);
    slalom->update();
    TearDown();

    race.laps = 3;
    auto& car = race.addCar(elVec3(), true);
    car.lap = 0;
    course({100});
    // With a single gate, asking for gate 1 wraps back to gate 0.
    slalom->setCurrentGate(1, true);
    EXPECT_EQ(slalom->currentGate, 0u);
    EXPECT_EQ(slalom->gates[0]->look.model, slalom->gates[0]->activeModel);

    // At a 0.1 s unscaled step the fade step is 102. Alpha therefore goes 0, 102, 204 over two
    // updates, then stops at 255 rather than 306, and the gate leaves fadingIn.
    stepTimeUnscaled = 0.1f;
    EXPECT_EQ(slalomFadeStep(), 102);
    race.live = true;
    slalom->gates[0]->look.shown = false;
    slalom->setCurrentGate(0, false);
    EXPECT_EQ(slalom->gates[0]->look.alpha, 0);
    for (int i = 0; i < 2; ++i) slalom->update();
    EXPECT_EQ(slalom->gates[0]->look.alpha, 204);
    slalom->update();
    EXPECT_EQ(slalom->gates[0]->look.alpha, 255);
    EXPECT_TRUE(slalom->fadingIn.empty());
}

// With a 0.5 s step, three updates (1.5 s) keep the random gate shown, and the fourth ends its
// visible phase. A gate entered at fader 0.2 still scores, while one at exactly 0.1 logs nothing.
TEST_F(Slalom, RandomGatePhases) {
    manager = gaTriggerManager::create();
    auto* g = new gaTriggerSlalomRand("r", plateAt(0), 2.0f, 2.0f, 1.0f, 1.0f);
    manager->addTrigger(g);
    g->reset();
    g->setShown(true);
    stepTimeScaled = 0.5f;
    for (int i = 0; i < 3; ++i) g->update();
    EXPECT_TRUE(g->shown);
    g->update();  // 2 s of the visible phase have run out
    EXPECT_FALSE(g->shown);
    // Still passable while the fader is above 0.1.
    race.addCar(elVec3(0, 0, 0), true);
    g->fader = 0.2f;
    g->onEnter(0, elVec3());
    EXPECT_TRUE(race.logged("score 60 0"));
    EXPECT_TRUE(g->passed);
    race.log.clear();
    g->fader = 0.1f;
    g->passed = false;
    g->onEnter(0, elVec3());
    EXPECT_TRUE(race.log.empty());
}

// A blue random gate (colour 1) in drift slalom, entered without a drift, hides itself silently.
TEST_F(Slalom, RandomBlueGateWithoutDriftAndSkidPanAndSpeedGates) {
    manager = gaTriggerManager::create();
    race.colour = 1;
    race.type = 2;
    race.addCar(elVec3(), true);
    race.addCar(elVec3(), false);
    gaTriggerSlalomRand blue("b", plateAt(0), 1, 1, 1, 1);
    blue.shown = true;
    blue.onEnter(0, elVec3());
    EXPECT_FALSE(blue.shown);
    EXPECT_TRUE(race.log.empty());

    gaTriggerSlalomSkidPan pan("p", plateAt(0));
    pan.reset();
    // Each non-drifting entry into the skid pan plays the timer-low sound and leaves the gate
    // unpassed. The first entry while drifting passes it.
    pan.onEnter(0, elVec3());
    pan.onEnter(0, elVec3());
    EXPECT_EQ(race.count("sound UI/MenuNav/TimerLow"), 2);
    EXPECT_FALSE(pan.passed);
    race.cars[0].drifting = true;
    pan.onEnter(0, elVec3());
    EXPECT_TRUE(pan.passed);

    gaTriggerSlalomSpeed speed("s", plateAt(0));
    speed.reset();
    race.log.clear();
    // Car 1 is not local, yet its entry scores. Car 0's entry afterwards scores nothing.
    speed.onEnter(1, elVec3());
    speed.onEnter(0, elVec3());
    EXPECT_EQ(race.count("score 60 1"), 1);
    EXPECT_EQ(race.count("score 60 0"), 0);
}

// The skid-pan fader starts at 0. Four steps of 0.25 s bring it to exactly 1, which faderByte maps
// to 255.
TEST_F(Slalom, SkidPanFaderRisesDuringTheFirstSecond) {
    gaTriggerSlalomSkidPan pan("p", plateAt(0));
    EXPECT_EQ(pan.fader, 0.0f);
    stepTimeScaled = 0.25f;
    for (int i = 0; i < 4; ++i) pan.update();
    EXPECT_EQ(pan.fader, 1.0f);
    EXPECT_EQ(faderByte(pan.fader), 255);
}

}  // namespace
