// The race's snapshot scene: a capture takes the visuals of view 0, and showing the
// moment puts them back as they stood while everything added since stays hidden.
#include <gtest/gtest.h>

#include "engine/visual/visual3d.h"
#include "game/base/gameview.h"
#include "game/results/snapshot.h"
#include "game/results/snapshotscene.h"
#include "support/flowworld.h"

namespace {

TEST(snapshotRaceScene, ShowingAMomentPutsViewZeroBackAsItWasCaptured) {
    flowWorld world;
    gaGame* game = world.initGame();
    game->createViews(1, false, false, false);
    elSSP<gaView> view = game->getView(0);
    ASSERT_TRUE(view);
    elSSP<elVisual3d> car(new elVisual3d());
    car->transform.row[3] = elVec3(1.0f, 2.0f, 3.0f);
    car->alpha = 180;
    view->addVisual(car.get());

    ga3dSnapShot snap;
    gaInstallSnapshotScene(&snap);
    snap.start(true, "quontel", true);
    snap.capture(ga3dSnapShot::kButtonReason);
    ASSERT_EQ(1u, snap.captured.size());
    EXPECT_EQ(1u, snap.newestEntry()->visualCopies.size());

    // The race goes on: the car moves and fades, and a new visual appears.
    car->transform.row[3] = elVec3(50.0f, 0.0f, 0.0f);
    car->alpha = 20;
    elSSP<elVisual3d> later(new elVisual3d());
    later->shown = 1;
    view->addVisual(later.get());

    snap.showNextSnapshot();
    EXPECT_EQ(0, snap.viewIndex);
    EXPECT_FLOAT_EQ(1.0f, car->transform.row[3].x);
    EXPECT_FLOAT_EQ(3.0f, car->transform.row[3].z);
    EXPECT_EQ(180, car->alpha);
    EXPECT_EQ(1, car->shown);
    EXPECT_EQ(0, later->shown) << "not part of the moment";
    view->removeVisual(later.get());
    view->removeVisual(car.get());
    snap.unload();
}

TEST(snapshotRaceScene, WithoutPlayersOrCamerasACaptureKeepsItsDefaults) {
    flowWorld world;
    ga3dSnapShot snap;
    gaInstallSnapshotScene(&snap);
    snap.start(true, "quontel", false);
    snap.capture(ga3dSnapShot::kButtonReason);
    const gaSnapshotEntry* entry = snap.newestEntry();
    ASSERT_NE(nullptr, entry);
    EXPECT_FLOAT_EQ(10.0f, entry->cameraDistance);
    EXPECT_TRUE(entry->visualCopies.empty());
    snap.showNextSnapshot();
    EXPECT_EQ(0, snap.viewIndex);
}

}  // namespace
