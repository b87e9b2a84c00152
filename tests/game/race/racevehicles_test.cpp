// The race steps the vehicles on its clock: the sample car, driven through the
// race's vehicle steps while the race clock runs, shifts down as it slows, so
// that it pulls away in first gear again instead of labouring in the gear it
// had at speed.
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

constexpr float kRaceFrame = 1.0f / 60.0f;

class RaceVehicles : public VehicleWorldTest {
protected:
    void SetUp() override {
        VehicleWorldTest::SetUp();
        raceClock = 0.0f;
        flatGround(0.0f, 0, 1000.0f);
        car = sampleVehicle("quontel", 0, placeAt(0, 0.3f, -800.0f));
        sampleManager().vehicles.push_back(car);  // stepped by the manager, owned here
        for (int i = 0; i < 60; ++i) frame();
    }
    void TearDown() override {
        if (manager) manager->vehicles.clear();  // the fixture owns them
        raceClock = 0.0f;
        VehicleWorldTest::TearDown();
    }
    // One game frame as the race runs it: the vehicles' steps, then the clock.
    void frame() {
        stepTimeScaled = kRaceFrame;
        gaRaceLevel::current().run(gaRaceStep::prepareVehicles);
        gaRaceLevel::current().run(gaRaceStep::stepVehicles);
        raceClock += kRaceFrame;
        stepTimeScaled = 1.0f / 120.0f;
    }
    void hold(const gaVehicleControls& c, int frames) {
        car->setControlInput(c);
        for (int i = 0; i < frames; ++i) frame();
    }

    gaVehiclePhys* car = nullptr;
};

}  // namespace

TEST_F(RaceVehicles, SlowedFromSecondGearTheCarPullsAwayInFirst) {
    gaVehicleControls full;
    full.accelerate = 1.0f;
    car->setControlInput(full);
    for (int i = 0; i < 600 && car->getGear() < 2; ++i) frame();
    ASSERT_EQ(car->getGear(), 2);
    // Braked to a crawl (not to a stop: the gearbox takes reverse at a standstill).
    gaVehicleControls brake;
    brake.brake = 1.0f;
    car->setControlInput(brake);
    for (int i = 0; i < 600 && car->forwardSpeed > 4.0f; ++i) frame();
    ASSERT_LE(car->forwardSpeed, 4.0f);
    ASSERT_GT(car->forwardSpeed, 1.0f);
    hold(full, 30);
    EXPECT_EQ(car->getGear(), 1);
    // First gear's pull, as from the grid: second gear's at a crawl is a
    // fraction of it, too little to push a crash course's crates.
    const float pull = car->driveForce;
    car->resetTransform(car->modelToBodyTransform(placeAt(0, 0.3f, -800.0f)), true);
    car->resetContactState();
    hold(gaVehicleControls(), 60);
    hold(full, 30);
    EXPECT_EQ(car->getGear(), 1);
    EXPECT_NEAR(pull, car->driveForce, 0.01f * car->driveForce);
}
