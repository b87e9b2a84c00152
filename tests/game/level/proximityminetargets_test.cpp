// Proximity-mine targets kept by event and target id.
#include <gtest/gtest.h>

#include "game/level/obstacles/proximityminetargets.h"

namespace {

// A second add under an existing id keeps the first position. Ids joined from different events
// stay separate, the empty id is stored once, and find() is case-sensitive, returning null on a
// case mismatch.
TEST(ProximityMineTargets, FirstPositionOfAnIdStaysAndEventsKeepTheirOwnIds) {
    gaProximityMineTargetManager targets;
    // Constructing the manager registers it as the global instance.
    EXPECT_EQ(gaProximityMineTargetManager::instance(), &targets);
    const std::string a = gaProximityMineTargetManager::makeId("heli01", "t1");
    EXPECT_EQ(a, "heli01_t1");
    targets.addTarget(a, elVec3(1, 2, 3));
    targets.addTarget(a, elVec3(9, 9, 9));
    targets.addTarget(gaProximityMineTargetManager::makeId("heli02", "t1"), elVec3(4, 5, 6));
    // Entities without a target id store "" at the origin, once.
    targets.addTarget("", elVec3());
    targets.addTarget("", elVec3(7, 7, 7));
    // Five adds leave three entries: heli01_t1, heli02_t1 and "".
    ASSERT_EQ(targets.targets().size(), 3u);
    EXPECT_EQ(*targets.find(a), elVec3(1, 2, 3));
    EXPECT_EQ(*targets.find("heli02_t1"), elVec3(4, 5, 6));
    EXPECT_EQ(*targets.find(""), elVec3());
    EXPECT_EQ(targets.find("heli01_T1"), nullptr);
}

TEST(ProximityMineTargets, TheGlobalGoesWithTheManager) {
    {
        gaProximityMineTargetManager targets;
        EXPECT_EQ(gaProximityMineTargetManager::instance(), &targets);
    }
    // Leaving the scope destroys the manager, and the global goes back to null.
    EXPECT_EQ(gaProximityMineTargetManager::instance(), nullptr);
}

}  // namespace
