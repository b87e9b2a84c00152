#include "platform/win/main/gamecomposition.h"

#include "engine/graphics/graphicsdevice.h"
#include "game/destructibles/damagefactory.h"
#include "game/effects/particles/levelparticlemakers.h"
#include "game/effects/fxmanager.h"
#include "game/flow/game.h"
#include "game/flow/hotseatmultiplayermanager.h"
#include "game/flow/loaders/raceflow.h"
#include "game/hub/hubtriggerhub.h"
#include "game/level/factories/entityfactories.h"
#include "game/menus/frontend/menustates.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/levelenvironment.h"
#include "game/props/pickup.h"
#include "game/props/propbase.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/race/racemanager.h"
#include "game/results/snapshot.h"
#include "game/save/unlockmanager.h"
#include "game/stats/datatracker.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerscenefactories.h"
#include "platform/win/main/engineservices.h"

namespace {

// The services one area asks of another that it may not call directly.
void installCrossAreaHooks() {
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
    // A 3DFacilityMenu entity of the hub level places its menu.
    gaLevelFactoryServices::setHubAnchor = &gaHubSetMenuAnchor;
    gaRaceManager::hotSeatActive = [] {
        gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
        return hotSeat && hotSeat->active != 0;
    };
}

}  // namespace

void wsInstallGameWiring() {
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
}
