// A ghost records the driver's animation layers of the car it follows and puts them
// back onto the car it drives; a car without a driver records none.
#include <gtest/gtest.h>

#include "game/ghost/ghostcar.h"
#include "game/vehicle/driverfixture.h"

namespace {

TEST(ghostLayers, RecordedLayersReachTheGhostsCar) {
    DriverWorld w;
    DriverOwner recordedOwner(1), ghostOwner(1);
    auto recorded = w.make(recordedOwner);
    auto ghostCar = w.make(ghostOwner);
    ASSERT_TRUE(recorded->driverAnim && ghostCar->driverAnim);
    recorded->setAnimLayer(gaCar::kSuperMan, 7.0f, 0.6f);
    recorded->setAnimLayer(gaCar::kLazyBoy, 3.0f, -1.0f);  // not running
    const gaGhostSample sample = gaGhostSampleOfCar(*recorded);
    EXPECT_TRUE(sample.layersActive);
    EXPECT_FLOAT_EQ(sample.state.layerWeight[gaCar::kSuperMan], 0.6f);
    EXPECT_FLOAT_EQ(sample.state.layerTime[gaCar::kSuperMan], 7.0f);
    EXPECT_EQ(sample.state.layerWeight[gaCar::kLazyBoy], -1.0f);
    EXPECT_EQ(sample.state.layerTime[gaCar::kLazyBoy], -1.0f);

    // The ghost's car had the lazy boy running; the recording switches it off and
    // the superman on.
    ghostCar->setAnimLayer(gaCar::kLazyBoy, 2.0f, 1.0f);
    gaGhost ghost;
    ghost.frameC = sample.state;
    gaGhostApplyToCar(ghost, ghostCar.get(), nullptr, 0);
    float time = 0.0f, weight = 0.0f;
    ASSERT_TRUE(ghostCar->getAnimLayer(gaCar::kSuperMan, time, weight));
    EXPECT_FLOAT_EQ(time, 7.0f);
    EXPECT_FLOAT_EQ(weight, 0.6f);
    EXPECT_FALSE(ghostCar->getAnimLayer(gaCar::kLazyBoy, time, weight));
}

TEST(ghostLayers, ACarWithoutADriverRecordsNoLayers) {
    DriverWorld w;
    DriverOwner owner(0);
    auto car = w.make(owner);
    ASSERT_FALSE(car->driverAnim);
    const gaGhostSample sample = gaGhostSampleOfCar(*car);
    EXPECT_FALSE(sample.layersActive);
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) EXPECT_EQ(sample.state.layerWeight[i], -1.0f) << i;
    gaGhost ghost;
    ghost.frameC = sample.state;
    gaGhostApplyToCar(ghost, car.get(), nullptr, 0);  // nothing to set, nothing breaks
}

}  // namespace
