#include "platform/win/main/gamecomposition.h"

#include <chrono>
#include <thread>

#include "engine/graphics/graphicsdevice.h"
#include "game/destructibles/damagefactory.h"
#include "game/effects/particles/levelparticlemakers.h"
#include "game/effects/fxmanager.h"
#include "game/flow/audiolink.h"
#include "game/flow/flowservices.h"
#include "game/base/game.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/flow/loaders/raceflow.h"
#include "game/hub/hubtriggerhub.h"
#include "game/hub/unlockscreen.h"
#include "game/hub/racefacility.h"
#include "game/hud/hud.h"
#include "game/hud/hudgamelink.h"
#include "game/input/inputmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/level/factories/entityfactories.h"
#include "game/base/statemanager.h"
#include "game/menus/pause/pausemenu.h"
#include "game/menus/pause/pauseoptionsmenu.h"
#include "game/menus/pause/pauseoptionsredefinekeys.h"
#include "game/menus/popup/controllerlostpopup.h"
#include "game/menus/frontend/frontendstates.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/menus/frontend/menustates.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/levelenvironment.h"
#include "game/props/pickup.h"
#include "game/props/propbase.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/race/racelevel.h"
#include "game/race/race.h"
#include "game/race/racemanager.h"
#include "game/results/snapshot.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/stats/datatracker.h"
#include "game/stunts/stunttracker.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerscenefactories.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicleselect/vehicleselect.h"
#include "platform/win/core/window.h"
#include "platform/win/main/engineservices.h"

namespace {

gaPlayerLocal* localPlayer(int32_t localIndex) {
    gaPlayerList* players = gaPlayerList::instance();
    if (!players || localIndex < 0 || localIndex >= int32_t(players->localPlayers.size())) return nullptr;
    return players->localPlayers[size_t(localIndex)];
}

// What the HUD reads of the race: local players' vehicles and states, the
// profile's touch byte, the input manager's restart and the race manager's
// flag for the car-control pad.
void installHudLinks() {
    gaHUDGameLink::vehicleState = [](int32_t localIndex, gaHUDVehicleState& out) {
        gaPlayerLocal* player = localPlayer(localIndex);
        gaVehiclePhys* body = player ? player->getVehicle() : nullptr;
        if (!body) return false;
        out.transform = body->m_transform;
        out.velocity = body->linearVelocity();
        out.airborne = !body->contactFlag() && body->airTime >= 0.0f;
        out.playerTransform = body->modelTransform;
        return true;
    };
    gaHUDGameLink::playerState = [](int32_t localIndex) {
        gaPlayerLocal* player = localPlayer(localIndex);
        return player ? player->raceState : 0;
    };
    gaHUDGameLink::profileTouchByte = [] {
        gaSaveGame* save = gaSaveGame::instance();
        return save ? int32_t(save->settings.mobileHudSetting) : 0;
    };
    // The touch overlay's restart asks as the reset key does: the race retries
    // through the pause menu's retry on its next update (never in hot seat).
    gaHUDGameLink::restartEvent = [](bool) {
        if (gaLevelInputManager) gaLevelInputManager->restartEvent(false);
    };
    // In the hub the hub state hands its zones to the HUD's locator.
    gaHUD::registerHubTargets = [] {
        if (gaRaceFacility* hub = gaHubTriggerHub::facility()) hub->addLocatorTargets();
    };
    gaHUDGameLink::carControlPadFollows = [] {
        gaRaceManager* race = gaRaceManager::instance();
        return race && race->raceOver != 0;
    };
}

}  // namespace

namespace {
// How long the pause's quit waits for the window to take its close message.
constexpr int kCloseWaitMilliseconds = 2000;

// The services one area asks of another that it may not call directly.
void installCrossAreaHooks() {
    // Subtitles are wanted while a lesson is due.
    gaFlowAudioLink::lessonDue = [] {
        gaTutorialManager* tutorials = gaTutorialManager::existing();
        return tutorials && tutorials->chooseTutorial();
    };
    // Subtitles are wanted while the hub's open menu is its archives.
    gaFlowAudioLink::archivesOpen = [] {
        gaStateManager* states = gaStateManager::instance();
        auto* hub = states ? dynamic_cast<gaRaceFacility*>(states->getState(kStateHub)) : nullptr;
        return hub && hub->openMenu == &hub->archiveMenu;
    };
    // A drift gate placed by a level is worth its points plus the points table's drift-gate message.
    gaLevelFactoryServices::messagePoints = [](int32_t message, float value) {
        return float(gaDataTracker::getMessagePoints(message, value));
    };
    // A boom barrel blown up in a drag race ends it as the end of the strip does:
    // the first player's drag run is over, and the race is over and goes to results.
    gaPropBase::markBoomBarrel = [] {
        if (gaDataTracker* tracker = gaDataTracker::instance())
            if (gaRaceStats* stats = tracker->getPlayerStats(0)) stats->dragRaceFinished = 1;
        if (gaRaceManager* race = gaRaceManager::instance()) {
            race->goToResults = 1;
            race->raceOver = 1;
        }
    };
    // A secret token's item is unlocked in the profile.
    gaPickupServices::unlockItem = [](const char* name) {
        if (gaUnlockManager* unlocks = gaUnlockManager::instance(); unlocks && name) unlocks->unlock(elName(name));
    };
    gaFxManager::hasWarpView = [] {
        gaGame* game = gaGame::instance();
        return game && game->warpWanted && game->getView(2);
    };
    // The level environment advances no time while the graphics device's time is frozen.
    gaLevelEnvironment::renderingSuspended = [] {
        elGraphicsDevice* device = elGraphicsDevice::instance();
        return device && device->timeFrozen != 0;
    };
    // The trigger manager's race begin links the culled props into their volumes.
    gaTriggerManager::propCullingPass = [] {
        if (gaPropManager* props = gaPropManager::instance())
            props->relinkCulled([](gaPropBase* prop) {
                gaTriggerManager* triggers = gaTriggerManager::instance();
                return triggers && triggers->linkPropToCullingVolume(prop);
            });
    };
    // A shown race moment ranks the props' visuals against its camera.
    ga3dSnapShot::propsClassify = [] {
        if (gaPropManager* props = gaPropManager::instance()) props->updateVisualPriorities();
    };
    // The state machine's controller-lost pop-up is the menus' one.
    gaControllerPopup::make = []() -> gaControllerPopup* { return new gaControllerLostPopup(); };
    // The reset key's restart request retries the race through the pause menu.
    gaRace::retryFromRequest = [](int32_t stateId) {
        if (gaPauseMenu* pause = gaPauseMenu::find()) {
            pause->returnStateId = stateId;
            pause->retryEvent();
        }
    };
    // The pause's travel goes to a zone of the hub state.
    gaPauseMenu::hubZoneTarget = [](int32_t zone, elVec3& location) {
        gaStateManager* states = gaStateManager::instance();
        auto* hub = states ? dynamic_cast<gaRaceFacility*>(states->getState(kStateHub)) : nullptr;
        if (!hub) return false;
        location = hub->getZoneLocation(zone);
        hub->setTargetZone(zone);
        return true;
    };
    // The pause's quit to the desktop: a close message to the main window, posted
    // from the game thread (only the primary thread may send it), then a wait until
    // the window has taken it as its close request.
    gaPauseMenu::closeMainWindow = [] {
        wsWindow* window = wsWindow::instancePointer;
        if (!window || !window->window) return;
        if (!host::postMessage(window->window, host::msg::Close, 0, 0)) return;
        for (int waited = 0; waited < kCloseWaitMilliseconds && !window->closeRequested.load(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // A 3DFacilityMenu entity of the hub level places its menu.
    gaLevelFactoryServices::setHubAnchor = &gaHubSetMenuAnchor;
    // An expired combo ends through the owner's points log, which banks it; and
    // the first HUD's log can be told to end its chain.
    gaDataTracker::comboDisplayEnds = [](int32_t player) {
        gaHUDItemPointsLog* log = gaHUDItemPointsLog::of(player);
        if (!log) return false;
        log->endChain(true);
        return true;
    };
    gaDataTracker::comboDisplayStop = [] {
        if (gaHUDItemPointsLog* log = gaHUDItemPointsLog::of(-1)) log->endChain(false);
    };
    // An ended points-log chain clears the driver specials' chain state.
    gaHUDItemPointsLog::driverSpecialsChainEnded = [] {
        if (gaStuntTracker* stunts = gaStuntTracker::instance()) stunts->resetColourState();
    };
    // The load/save state frees the credits' lines once they have left.
    gaLoadSaveScreen::releaseCreditsLines = gaReleaseCreditsLines;
    gaRaceManager::hotSeatActive = [] {
        gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
        return hotSeat && hotSeat->active != 0;
    };
    installHudLinks();
}

}  // namespace

void wsInstallGameWiring() {
    // The game object's managers, its state table and what it asks of the flow.
    gaInstallFlowServices();
    // The level's entity factories take the place of the stand-ins, and its objects
    // reach the game's views, generator and step time.
    gaInstallLevelFactories();
    installTriggerFactories();
    gaInstallLevelGameHooks();
    gaInstallPropWiring();
    gaInstallDestructiblesWiring();
    wsInstallCarDamageWiring();
    wsInstallCameraPathWiring();
    wsInstallStringWiring();
    // The particle systems, their makers and the cars' sparks.
    gaInstallEffects();
    installCrossAreaHooks();
}

void wsInstallRaceWiring() {
    gaRaceFlow::install();
    // The logos, the title, the driver select and the confirm pop-up.
    gaInstallMenuStates();
    // The hub state over its stand-in, and its zones' view of the hub.
    gaInstallHub();
    // The vehicle select over its stand-in.
    gaInstallVehicleSelect();
    // The unlock screen over its stand-in.
    gaInstallUnlockScreen();
    // The pause screens take the place of their stand-ins.
    if (gaStateManager* states = gaStateManager::instance()) {
        states->replaceState(new gaPauseMenu());
        states->replaceState(new gaPauseOptionsMenu());
        states->replaceState(new gaPauseOptionsRedefineKeys());
    }
    // The options, credits, message box and the other front-end screens.
    gaInstallFrontEndStates();
}
