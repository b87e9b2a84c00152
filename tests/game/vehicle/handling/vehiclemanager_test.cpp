/*
 * Checks gaVehicleManager: how stepSimulation splits a frame into fixed steps and flags the first
 * and last, how the car table is read from a Lua config, and how vehicles are created and settled.
 * When loading, names are folded to lower case, the table is bounded in size and SaveTime is kept
 * as text. managerFor writes a script to the fixture's file store and builds a new manager, which
 * has the records loaded as soon as it exists. That replacement destroys the previous manager, so
 * references from one call must not be used after the next.
 */
#include <cmath>
#include <string>
#include <vector>

#include "game/vehicle/vehiclefixture.h"

namespace {

// One stepUpdate call as the vehicle sees it: its first and last flags and the step time in force
// during it.
struct StepRecord {
    bool first;
    bool last;
    float frameTime;
};

// A vehicle that records every step it is given.
class RecordingVehicle : public gaVehiclePhys {
public:
    explicit RecordingVehicle(std::vector<StepRecord>* log) : gaVehiclePhys(nullptr), m_log(log) {}
    void stepUpdate(bool first, bool last) override {
        // Logs before passing the call on, so the recorded step time is the one the manager set
        // for this step.
        m_log->push_back({first, last, stepTimeScaled});
        gaVehiclePhys::stepUpdate(first, last);
    }

private:
    std::vector<StepRecord>* m_log;
};

class VehicleManagerTest : public VehicleWorldTest {
protected:
    gaVehicleManager& managerFor(const std::string& script) {
        files.add("scripts/config/vehicles.luac", script);
        manager = std::make_unique<gaVehicleManager>();
        return *manager;
    }
};

}  // namespace

TEST_F(VehicleManagerTest, FrameTimeSplitsIntoFixedSteps) {
    struct Case {
        float rate;
        float frame;
        int steps;
    } cases[] = {{120, 1.0f / 60, 2}, {120, 0.001f, 1}, {60, 0.1f, 6}, {120, 1.0f / 30, 4}, {90, 1.0f / 60, 2}};
    for (const Case& c : cases) {
        gaVehicleManager& m = managerFor("carParams = {}");
        std::vector<StepRecord> log;
        m.vehicles.push_back(new RecordingVehicle(&log));
        simulationRate = c.rate;
        stepTimeScaled = c.frame;
        m.stepSimulation();
        ASSERT_EQ(int(log.size()), c.steps) << c.rate << " " << c.frame;
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_EQ(log[size_t(i)].first, i == 0);
            EXPECT_EQ(log[size_t(i)].last, i == c.steps - 1);
            // Each step gets an equal share of the frame, and stepTimeScaled holds the whole frame
            // again afterwards.
            EXPECT_FLOAT_EQ(log[size_t(i)].frameTime, c.frame / float(c.steps));
        }
        EXPECT_EQ(stepTimeScaled, c.frame);
        manager.reset();
    }
}

TEST_F(VehicleManagerTest, EmptyListStillStepsTheWorldAndTheStamp) {
    gaVehicleManager& m = managerFor("carParams = {}");
    stepTimeScaled = 1.0f / 60.0f;
    const int32_t stamp = gaPhysicsStepCounter;
    const uint32_t ticks = elPhysWorld::tickCount;
    m.stepSimulation();
    // The step counter and the world's tick count both advance by the two steps of the 1/60 s
    // frame, even with no vehicles.
    EXPECT_EQ(gaPhysicsStepCounter, stamp + 2);
    EXPECT_EQ(elPhysWorld::tickCount, ticks + 2);
}

TEST_F(VehicleManagerTest, UnusableFrameTimesRunOneStep) {
    gaVehicleManager& m = managerFor("carParams = {}");
    std::vector<StepRecord> log;
    m.vehicles.push_back(new RecordingVehicle(&log));
    // Zero, negative and NaN frame times each run exactly one step. The step time is put back
    // afterwards for later tests.
    for (float frame : {0.0f, -1.0f, std::nanf("")}) {
        log.clear();
        stepTimeScaled = frame;
        m.stepSimulation();
        EXPECT_EQ(log.size(), 1u) << frame;
    }
    stepTimeScaled = 1.0f / 120.0f;
}

TEST_F(VehicleManagerTest, FallbackGivesTheFirstNameInByteOrder) {
    gaVehicleManager& m = managerFor("carParams = { zeta = { Mass = 1 }, Alpha = { Mass = 2 }, mid = { Mass = 3 } }");
    EXPECT_EQ(m.carParams.size(), 3u);
    // Without fallback, a missing name gives nullptr. With fallback, it gives the first record in
    // byte order of the folded names: alpha before mid and zeta.
    EXPECT_EQ(m.findCarParams(elName("missing"), false), nullptr);
    gaCarParams* first = m.findCarParams(elName("missing"), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mass, 2.0f);
    EXPECT_STREQ(first->name.c_str(), "alpha");
    // Lookup folds case too, and an empty name with fallback gives the same first record.
    EXPECT_EQ(m.findCarParams(elName("MID"), false)->mass, 3.0f);
    EXPECT_EQ(m.findCarParams(elName(), true), first);

    gaVehicleManager& empty = managerFor("SaveTime = 'x'");
    EXPECT_TRUE(empty.carParams.empty());
    // With no records, the fallback has nothing to give.
    EXPECT_EQ(empty.findCarParams(elName("quontel"), true), nullptr);
}

TEST_F(VehicleManagerTest, KeysDifferingInCaseShareOneRecord) {
    gaVehicleManager& m = managerFor(
        "carParams = {}\n"
        "carParams['Quontel'] = { Mass = 1000, Health = 50 }\n"
        "carParams['quontel'] = { Mass = 1200 }\n");
    // Both keys fold to quontel, so one record remains. Health from the first table survives a
    // second table that leaves it out.
    ASSERT_EQ(m.carParams.size(), 1u);
    const gaCarParams& p = m.carParams.begin()->second;
    EXPECT_EQ(m.carParams.begin()->first, "quontel");
    // One of the two tables loaded over the other: the keys the later one
    // leaves out keep the earlier one's values.
    EXPECT_TRUE(p.mass == 1000.0f || p.mass == 1200.0f);
    EXPECT_EQ(p.health, 50.0f);
    EXPECT_EQ(p.configIndex, 1);
}

TEST_F(VehicleManagerTest, ConfigIndexSaveTimeAndSkippedEntries) {
    gaVehicleManager& m = managerFor(
        "SaveTime = 20261212\n"
        "carParams = { 'not a table', [true] = { Mass = 9 }, solo = { Mass = 5 } }\n");
    // A string value and a boolean key are skipped, so only solo loads. A numeric SaveTime is kept
    // as its decimal text.
    ASSERT_EQ(m.carParams.size(), 1u);
    EXPECT_EQ(m.carParams["solo"].mass, 5.0f);
    EXPECT_GE(m.carParams["solo"].configIndex, 0);
    EXPECT_EQ(m.saveTime, "20261212");

    // A carParams that is not a table loads nothing, and SaveTime stays empty.
    gaVehicleManager& none = managerFor("carParams = 4");
    EXPECT_TRUE(none.carParams.empty());
    EXPECT_EQ(none.saveTime, "");

    gaVehicleManager& longText = managerFor("SaveTime = '" + std::string(5000, 'x') + "'");
    // A 5000-character SaveTime is cut to kMaxSaveTimeLength.
    EXPECT_EQ(longText.saveTime.size(), gaVehicleManager::kMaxSaveTimeLength);
}

TEST_F(VehicleManagerTest, ThousandsOfEntriesAreBounded) {
    gaVehicleManager& m = managerFor(
        "carParams = {}\nfor i = 1, 3000 do carParams['v' .. i] = { Mass = i } end\n");
    // The 3000 entries are capped at kMaxConfigEntries.
    EXPECT_EQ(int(m.carParams.size()), gaVehicleManager::kMaxConfigEntries);
}

TEST_F(VehicleManagerTest, SampleConfigHasBothVehicles) {
    // The fixture's sample config holds a car and a bike record with usable mass, gear count,
    // suspension and rpm range.
    gaVehicleManager& m = sampleManager();
    const gaCarParams* car = m.findCarParams(elName("quontel"), false);
    const gaCarParams* bike = m.findCarParams(elName("trusk"), false);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(bike, nullptr);
    EXPECT_GT(car->mass, 0.0f);
    EXPECT_GT(car->gearCount, 2);
    EXPECT_GT(bike->gearCount, 2);
    EXPECT_GT(car->suspStiffness, 0.0f);
    EXPECT_GT(car->rpmMax, car->rpmMin);
    EXPECT_FALSE(m.saveTime.empty());
}

TEST_F(VehicleManagerTest, CreatedVehiclesAreOwnedAndSettledInPlace) {
    gaVehicleManager& m = managerFor("carParams = { quontel = { Mass = 1000 } }");
    TestOwner owner;
    // createVehiclePhys appends the new record to vehicles and records the owner as player.
    gaVehiclePhys* v = m.createVehiclePhys(&owner);
    ASSERT_EQ(m.vehicles.size(), 1u);
    EXPECT_EQ(m.vehicles[0], v);
    EXPECT_EQ(v->player, &owner);
    gaCar car;
    car.vehicleId = "quontel";
    v->carParams = *m.findCarParams(elName("quontel"), false);
    v->setVehicleModel(elName("quontel"), &car);
    const elMatrix43 spot = placeAt(3, 2, 1);
    v->resetTransform(spot, true);
    v->setLinearVelocity(elVec3(0, -5, 0));
    const int32_t stamp = gaPhysicsStepCounter;
    // Settling puts the car back at the transform reset gave it, with zero velocity and both step
    // flags set, without stepping the world.
    m.settleVehicles();
    EXPECT_EQ(v->m_transform, spot);
    EXPECT_EQ(linearVelocity(*v), elVec3());
    EXPECT_EQ(v->firstStep, 1);
    EXPECT_EQ(v->lastStep, 1);
    EXPECT_EQ(gaPhysicsStepCounter, stamp);  // the world did not step
}
