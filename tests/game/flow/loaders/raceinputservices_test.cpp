// The race flow's input services reach the graphics device and the HUD: a pause
// freezes the device's time and tells the first HUD's crash overlay.
#include <gtest/gtest.h>

#include "game/flow/loaders/raceflow.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemstub.h"
#include "game/hud/hudmanager.h"
#include "game/input/inputservices.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"

namespace {

// Each test installs the race flow, so gaGetInputServices() returns the race flow's services, and
// uninstalls it afterwards.
class RaceInputServicesTest : public ::testing::Test {
protected:
    void SetUp() override { gaRaceFlow::install(); }
    void TearDown() override { gaRaceFlow::uninstall(); }
    flowWorld world;
};

}  // namespace

TEST_F(RaceInputServicesTest, TimeFrozenIsTheDevicesFlag) {
    // The fake device is what the services reach: freezing sets its timeFrozen to 1 and unfreezing
    // sets it back to 0.
    FakeGraphicsDevice device;
    gaInputServices& services = gaGetInputServices();
    services.setTimeFrozen(true);
    EXPECT_EQ(1, device.timeFrozen);
    services.setTimeFrozen(false);
    EXPECT_EQ(0, device.timeFrozen);
}

TEST_F(RaceInputServicesTest, ThePauseReachesTheCrashOverlayOfTheFirstHud) {
    gaHUDManager huds(2, elVec2(1280.0f, 720.0f), false, gaHUDEventInfo{1, 0, false});
    // The manager singleton is swapped for the local one and restored before huds is released.
    gaHUDManager* before = gaHUDManager::s_instance;
    gaHUDManager::s_instance = &huds;
    // Both HUDs carry a crash overlay item, so the check can tell that only HUD 0's item becomes
    // active.
    elSSP<gaHUDItem> overlay(new gaHUDItemStub(huds.hud(0), 0, kHUDCrashOverlay));
    elSSP<gaHUDItem> other(new gaHUDItemStub(huds.hud(1), 1, kHUDCrashOverlay));
    huds.hud(0)->addItem(overlay);
    huds.hud(1)->addItem(other);
    gaGetInputServices().notifyHudPaused();
    EXPECT_EQ(1, overlay->active);
    EXPECT_EQ(0, other->active) << "only the first HUD is told";
    gaHUDManager::s_instance = before;
    huds.release();
}
