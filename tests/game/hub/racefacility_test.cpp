// The hub state: the 16:9 frame, the zone list's queries and travel with null
// zones, closing a menu only once the fade is over, a back press while a close
// is already asked for, the briefing's pop-up request, and the archives' and the
// career department's cameras left playing their paths.
#include <gtest/gtest.h>

#include <memory>

#include "engine/visual/viewports/screenfade.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"
#include "game/hub/hubtriggerhub.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/menus/loading/videoplayer.h"
#include "game/players/playerlist.h"
#include "game/hub/racefacility.h"
#include "game/trigger/hub/interactzone.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemlocator.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"

namespace {

TEST(RaceFacility, SixteenByNineFrame) {
    const struct {
        float w, h, outW, outH;
    } cases[] = {
        {2560.0f, 1080.0f, 1920.0f, 1080.0f},  // wide: the width is cut
        {1024.0f, 768.0f, 1024.0f, 576.0f},    // tall: the height is cut
        {1280.0f, 720.0f, 1280.0f, 720.0f},
        {1366.0f, 768.0f, 1366.0f, 768.0f},
    };
    for (const auto& c : cases) {
        float w = 0.0f, h = 0.0f;
        gaRaceFacility::frameSize(c.w, c.h, w, h);
        EXPECT_FLOAT_EQ(c.outW, w) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(c.outH, h) << c.w << "x" << c.h;
    }
}

TEST(RaceFacility, NullZonesAreSkippedAndMissingTypesChangeNothing) {
    gaRaceFacility hub;
    hub.registerZone(elVec3(0.0f, 2.0f, 0.0f), "a label longer than thirty-one characters", nullptr);
    hub.registerZone(elVec3(0.0f, 2.0f, 0.0f), "second", nullptr);
    ASSERT_EQ(2u, hub.zones.size());
    EXPECT_EQ(31u, std::strlen(hub.zones[0].label));
    const elVec3 none = hub.getZoneLocation(gaRaceFacility::kEventSelectZone);
    EXPECT_FLOAT_EQ(0.0f, none.x);
    EXPECT_FLOAT_EQ(0.0f, none.y);
    EXPECT_FLOAT_EQ(0.0f, none.z);
    hub.travelTargetZone = -1;
    hub.setTargetZone(gaRaceFacility::kArchivesZone);
    EXPECT_EQ(-1, hub.travelTargetZone);
    hub.addLocatorTargets();
    // A travel request onto a null zone is dropped.
    flowWorld world;
    gaStateManager::create();
    hub.travelTargetZone = 1;
    hub.update();
    EXPECT_EQ(-1, hub.travelTargetZone);
}

TEST(RaceFacility, BackClosesOnlyAfterTheFadeAndTwiceIsOnce) {
    flowWorld world;
    gaStateManager::create();
    elScreenFade fade;
    gaRaceFacility hub;
    hub.openEventSelect(elVec3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(&hub.environmentSelect, hub.openMenu);
    EXPECT_EQ(1, gaRaceFacility::sEventSelectOpen);
    EXPECT_EQ(0, hub.playerInControl);
    // Opening again while open changes nothing.
    hub.openEventSelect(elVec3(9.0f, 9.0f, 9.0f));
    EXPECT_FLOAT_EQ(1.0f, hub.returnPosition.x);
    for (int i = 0; i < 60 && fade.isFading(); ++i) fade.update(1, 1.0f / 60.0f);
    gaEnvironmentSelect::lastStartedPage = 2;
    hub.environmentSelect.closing = 1;
    hub.handleMenuInput();
    EXPECT_EQ(1, hub.closeRequested);
    EXPECT_EQ(-1, gaEnvironmentSelect::lastStartedPage);
    EXPECT_TRUE(fade.isFading());
    // A second close while one is asked for starts nothing new.
    fade.update(1, 0.1f);
    const float level = fade.level(0, 0);
    hub.environmentSelect.closing = 1;
    hub.handleMenuInput();
    EXPECT_FLOAT_EQ(level, fade.level(0, 0));
    // The menu stays open while the screen fades, and closes after.
    hub.update();
    EXPECT_EQ(&hub.environmentSelect, hub.openMenu);
    for (int i = 0; i < 60 && fade.isFading(); ++i) fade.update(1, 1.0f / 60.0f);
    hub.update();
    EXPECT_EQ(nullptr, hub.openMenu);
    EXPECT_EQ(0, hub.closeRequested);
    EXPECT_EQ(1, hub.playerInControl);
    EXPECT_EQ(0, gaRaceFacility::sEventSelectOpen);
    EXPECT_EQ(gaRaceFacility::kFadeIn, hub.pendingAction);
}

// Opening the archives or the career department switches to the menus'
// splined camera, a snap that rests it, and then starts the menu's path: the
// camera is left playing it.
TEST(RaceFacility, TheArchivesAndTheCareerDepartmentsCamerasPlayTheirPaths) {
    flowWorld world;
    gaStateManager::create();
    gaCameraSet* cameras = gaCameraSet::create(1);
    ASSERT_NE(cameras, nullptr);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "archives" : "career department");
        gaRaceFacility hub;
        ga3DMenu& menu = which == 0 ? static_cast<ga3DMenu&>(hub.archiveMenu) : static_cast<ga3DMenu&>(hub.careerDept);
        menu.init(false);
        ASSERT_NE(menu.camera, nullptr);
        if (which == 0)
            hub.openArchives(elVec3(1.0f, 2.0f, 3.0f));
        else
            hub.openCareerDept(elVec3(1.0f, 2.0f, 3.0f));
        ASSERT_EQ(&menu, hub.openMenu);
        EXPECT_FALSE(menu.camera->finished);
        menu.shutdown();
    }
    gaCameraSet::destroy();
}

// Laying the menus out runs the event select's frame, which takes the camera
// button away while that menu has control; the layout pass on entering the
// hub leaves the button as it was, so that the camera key changes the view
// while the player drives, and the button stays off while a menu is open.
TEST(RaceFacility, LayingTheMenusOutLeavesTheCameraButtonAsItWas) {
    flowWorld world;
    gaStateManager::create();
    gaCameraSet* cameras = gaCameraSet::create(1);
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(cameras->controllers[0], nullptr);
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "driving" : "a menu has control");
        gaRaceFacility hub;
        hub.environmentSelect.init(false);
        cameras->controllers[0]->buttonEnabled = enabled;
        hub.layoutMenus();
        EXPECT_EQ(cameras->controllers[0]->buttonEnabled, enabled);
        hub.environmentSelect.shutdown();
    }
    gaCameraSet::destroy();
}

TEST(RaceFacility, TheBriefingAsksForTheConfirmPopup) {
    flowWorld world;
    gaStateManager* states = gaStateManager::create();
    gaRaceFacility hub;
    hub.showEventBriefing("tst_dragrace");
    EXPECT_EQ(1, hub.changeRequested);
    EXPECT_EQ(0, hub.changeViaLoadSave);
    EXPECT_EQ(kStateConfirm, hub.changeTarget);
    hub.update();
    EXPECT_EQ(0, hub.changeRequested);
    EXPECT_EQ(states->getState(kStateConfirm), states->requested());
}

TEST(RaceFacility, TheHubsLessonPlaysFirstOnceAndTheHubIsEnteredAfterIt) {
    flowWorld world;
    memorySaveDevice device;
    gaStateManager* states = gaStateManager::create();
    states->replaceState(new gaVideoPlayer());
    gaSaveGame* save = gaSaveGame::create();
    ASSERT_TRUE(save && save->progression);
    gaEventSetup::create()->mode = 0;
    gaPlayerList::create();
    gaRaceFacility hub;

    // Lesson 0 unseen: the enter hands over to the video state and does nothing more.
    hub.enter(kStateLoadSave);
    EXPECT_EQ(states->getState(kStateVideo), states->requested());
    EXPECT_EQ(gaRaceFacility::kNoAction, hub.pendingAction);
    EXPECT_EQ(1, save->progression->tutorialSeen[kTutorialHub]);

    // Entered again with the lesson seen: the enter runs as usual and asks for no lesson.
    gaRaceFacility again;
    again.enter(kStatePause);
    EXPECT_EQ(gaRaceFacility::kAllowRestart, again.pendingAction);
    EXPECT_EQ(kTutorialNone, gaTutorialManager::instance()->tutorialIndex);
    gaTutorialManager::destroy();
    gaPlayerList::destroy();
}

// Back from the pause, the hub fades in again, except when the pause's travel
// goes to the vehicle select: that road leaves the hub for the driver select,
// so the screen stays black at once instead of showing the hub lit first.
TEST(RaceFacility, ThePausesWayToTheVehicleSelectStaysBlack) {
    const struct {
        const char* zone;
        int32_t type;
        bool black;
    } cases[] = {{"VehicleSelect", gaRaceFacility::kVehicleSelectZone, true},
                 {"Archives", gaRaceFacility::kArchivesZone, false},
                 {nullptr, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone ? c.zone : "no travel");
        flowWorld world;
        memorySaveDevice device;
        gaStateManager* states = gaStateManager::create();
        gaSaveGame* save = gaSaveGame::create();
        ASSERT_TRUE(save && save->progression);
        save->progression->tutorialSeen[kTutorialHub] = 1;
        gaEventSetup::create()->mode = 0;
        gaPlayerList::create();
        auto* hub = new gaRaceFacility();
        states->replaceState(hub);
        gaHubTriggerHub triggers;
        gaTriggerHub::setInstance(&triggers);
        elScreenFade fade;
        elMatrix43 at;
        std::unique_ptr<gaTriggerInteractZone> zone;
        if (c.zone) {
            zone = std::make_unique<gaTriggerInteractZone>("zone", at, c.zone, "", "");
            hub->setTargetZone(c.type);
            ASSERT_EQ(hub->travelTargetZone, 0);
        }
        hub->enter(kStatePause);
        EXPECT_EQ(fade.isFading(), !c.black);
        EXPECT_FLOAT_EQ(fade.level(0, 0), c.black ? -1.0f : 0.0f);
        gaTriggerHub::setInstance(nullptr);
        gaTutorialManager::destroy();
        gaPlayerList::destroy();
    }
}

TEST(RaceFacility, ZonesRegisterOnlyInTheHub) {
    flowWorld world;
    gaStateManager* states = gaStateManager::create();
    gaEventSetup* setup = gaEventSetup::create();
    auto* hub = new gaRaceFacility();
    states->replaceState(hub);
    gaHubTriggerHub triggers;
    setup->mode = 1;
    EXPECT_FALSE(triggers.hubExists());
    setup->mode = 0;
    EXPECT_TRUE(triggers.hubExists());
    triggers.registerWithHub(elVec3(0.0f, 2.0f, 0.0f), "label", nullptr);
    EXPECT_EQ(1u, hub->zones.size());
    gaHubSetMenuAnchor(0, elVec3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(4.0f, hub->environmentSelect.worldPosition.x);
}

TEST(RaceFacility, TheHubsHudMarksEveryZoneWithTheLocator) {
    flowWorld world;
    gaStateManager* states = gaStateManager::create();
    gaEventSetup* setup = gaEventSetup::create();
    setup->mode = 0;
    auto* hub = new gaRaceFacility();
    states->replaceState(hub);
    gaHubTriggerHub triggers;
    gaTriggerHub::setInstance(&triggers);
    elMatrix43 at;
    at.row[3] = elVec3(300.0f, 0.0f, 400.0f);
    gaTriggerInteractZone select("side_env_select", at, "EnvironmentSelect", "EnvSelectLabel", "");
    at.row[3] = elVec3(300.0f, 0.0f, 480.0f);
    gaTriggerInteractZone archives("side_archives", at, "Archives", "ArchivesLabel", "");
    ASSERT_EQ(2u, hub->zones.size());

    gaHUD::registerHubTargets = [] {
        if (gaRaceFacility* facility = gaHubTriggerHub::facility()) facility->addLocatorTargets();
    };
    gaHUD hud(0);
    hud.event = gaHUDEventInfo{0, 0, false};
    int token = 0;
    hud.build(reinterpret_cast<gaPlayerBase*>(&token));
    auto* locator = static_cast<gaHUDItemLocator*>(hud.findItem(kHUDLocator));
    ASSERT_NE(locator, nullptr);
    ASSERT_EQ(2u, locator->targets.size());
    EXPECT_FLOAT_EQ(locator->targets[0].position.y, 2.0f);
    EXPECT_FLOAT_EQ(locator->targets[1].position.z, 480.0f);
    EXPECT_EQ(locator->targets[0].labelKey, "EnvSelectLabel");
    EXPECT_EQ(locator->targets[0].iconFrame, 1);  // kind 0
    EXPECT_EQ(locator->targets[1].iconFrame, 0);  // kind 4
    // Built with the HUD: each target has its sprites.
    EXPECT_TRUE(locator->targets[1].marker[0]);
    hud.release();
    gaHUD::registerHubTargets = nullptr;
    gaTriggerHub::setInstance(nullptr);
}

}  // namespace
