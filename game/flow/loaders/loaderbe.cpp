#include "game/flow/loaders/loaderbe.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/ui/uispritetable.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/audiomanager.h"
#include "engine/core/clock.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/script.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/files/physfile.h"
#include "engine/physics/physworld.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/destructibles/damagemanager.h"
#include "game/effects/effectsservices.h"
#include "game/effects/firetreadmanager.h"
#include "game/effects/fxmanager.h"
#include "game/effects/vfxinstance.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/flow/loaders/levelhuds.h"
#include "game/hud/huditemcompassmanager.h"
#include "game/stats/msggroupmanager.h"
#include "game/flow/loaders/levelsounds.h"
#include "game/flow/loaders/raceflow.h"
#include "game/flow/loaders/trackground.h"
#include "game/base/startinggrid.h"
#include "game/base/statemanager.h"
#include "game/input/inputmanager.h"
#include "game/level/entitymanager.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/bulletobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/online/loaderhooks.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/players/playertracking.h"
#include "game/props/pickup.h"
#include "game/props/propmanager.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/race/sceneswapper.h"
#include "game/results/snapshot.h"
#include "game/results/snapshotscene.h"
#include "game/stats/datatracker.h"
#include "game/stunts/stuntwiring.h"
#include "game/trigger/drift/hotspotpads.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/phys/physpropmanager.h"
#include "game/trigger/triggermanager.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"
#include <memory>

namespace {
// The snapshot system of the level, made with it and gone with it.
std::unique_ptr<ga3dSnapShot> g_snapshot;
}  // namespace

namespace {

constexpr float kGravity = 25.0f;
constexpr int32_t kEventMode = 1;
constexpr int32_t kHubMode = 0;

gaTrackGround* g_ground = nullptr;

void setStatesActive(int32_t bit, bool on) {
    gaStateManager* states = gaStateManager::instance();
    if (!states) return;
    for (int32_t id = 0; id < gaStateManager::kSlots - 1; ++id) {
        gaState* state = states->getState(id);
        if (!state || !(state->loaderMask & bit)) continue;
        if (on)
            state->activate(bit);
        else
            state->deactivate(bit);
    }
}

void trace(const char* line) {
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: %s\n", line);
}

// The path graph and the wall of death reach the players and the race through these.
void installLevelObjectHooks() {
    gaNodeManager::forEachTrackerHook = [](void (*visit)(gaNodeTrackerState&, void*), void* context) {
        if (gaPlayerList* list = gaPlayerList::instance())
            for (gaPlayerBase* player : list->allPlayers)
                if (gaNodeTrackerState* tracker = player->pathTracking->getTracker()) visit(*tracker, context);
    };
    gaNodeManager::raceClockHook = [] { return raceClock; };
    gaWallOfDeathManager::services.raceFinished = [] {
        gaRaceManager* race = gaRaceManager::instance();
        return race && race->finished != 0;
    };
    gaWallOfDeathManager::services.firstPlayer = [](gaWallOfDeathRunner& runner) {
        gaPlayerList* list = gaPlayerList::instance();
        if (!list || list->allPlayers.empty() || !list->allPlayers.front()) return false;
        gaPlayerBase* player = list->allPlayers.front();
        runner.transform = player->transform;
        gaVehiclePhys* vehicle = player->getVehicle();
        runner.velocity = vehicle ? vehicle->linearVelocity() : elVec3();
        return true;
    };
}

// The level effects manager's view of the race's players.
int32_t fxPlayers(gaFxPlayerRef* out, int32_t max) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return 0;
    gaCameraSet* cameras = gaCameraSet::instance();
    int32_t n = 0;
    for (gaPlayerBase* player : list->allPlayers) {
        if (!player || n >= max) continue;
        gaFxPlayerRef& ref = out[n++];
        ref.index = player->index;
        ref.carTransform = player->transform;
        ref.controller = nullptr;
        if (cameras)
            for (gaCameraController* controller : cameras->controllers)
                if (controller && controller->playerIndex == player->index) ref.controller = controller;
    }
    return n;
}

}  // namespace

gaLoaderBE::~gaLoaderBE() {
    if (stage != kIdle) unload();
}

float gaLoaderBE::simulationRateFor(int32_t mode, int32_t eventType) {
    if (mode == kEventMode && eventType == 7) return 90.0f;
    if (mode == kEventMode && eventType == 28) return 60.0f;
    return 120.0f;
}

void gaLoaderBE::begin() {
    gaGame* game = gaGame::instance();
    if (game) game->releaseViews();
    gaPlayerSetup* players = gaPlayerSetup::instance();
    gaEventSetup* setup = gaEventSetup::instance();
    // Kept as is: several players get MainView1 and the "_pip" view, so hot-seat
    // play shows one player view at a time.
    if (players && players->playerCount > 1) {
        const int32_t n = setup ? setup->countLocalPlayers() : 1;
        if (game) game->createViews(std::max(n, 1), true, false, false);
        inputMask = n >= 32 ? 0xFFFFFFFFu : (1u << std::max(n, 0)) - 1u;
    } else {
        if (game) game->createViews(1, true, false, false);
        inputMask = 1;
    }
    gaGameHost::current().setClearColour(0, elColour(0.0f, 0.0f, 0.0f, 1.0f));
    // Graphics wiring: the renderer's level set-up (shadow maps, tyre tracks, depth-pass targets).
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->setUpLevelRendering(renderSettings(game ? game->activeViewCount : 1));
    stage = kBegun;
}

elLevelRenderSettings gaLoaderBE::renderSettings(int32_t viewCount) {
    // One view-target wish: the picture-in-picture view 1 draws into 512 x 512 targets.
    return elLevelRenderSettings::fromFields({viewCount, 20, 4, 0, 0}, 75.0f, 75.0f, {1, 1, 1, 1, 0, 1, 1, 0},
                                             {{1, 512, 512, 1}});
}

void gaLoaderBE::shareEventWithVehicles(const gaEventSetup* setup) {
    gaVehicleGame.eventType = setup ? setup->eventType() : -1;
    gaVehicleGame.eventInfoFlag = setup && setup->event.enableStunts != 0;
    gaVehicleGame.eventKindWord = setup ? setup->event.game : -1;
    gaVehicleGame.inHub = setup && setup->mode == kHubMode;
}

void gaLoaderBE::load() {
    const int64_t started = elReadCounter();
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t mode = setup ? setup->mode : -1;
    const int32_t type = setup ? setup->eventType() : -1;
    beginSteps(kLoadSteps);

    // 3. The physics world.
    simulationRate = simulationRateFor(mode, type);
    delete elPhysWorld::instance();
    elPhysWorld* world = new elPhysWorld(1.0f / simulationRate);
    world->setGravity(kGravity);
    stepDone();
    // 5. The common and level texts, in the current language.
    gaGameHost::current().loadStringGroups(kStringGroupsLevel, kLanguageKeep);
    setMenuNavigationSounds(false);

    stepDone();
    // 6. The per-level managers, in their order; those whose parts are not in
    // the game yet are left out.
    gaStartingGrid::create();
    if (!gaLevelInputManager) gaLevelInputManager = new gaInputManager();
    const int32_t locals = setup ? setup->countLocalPlayers() : 1;
    gaCameraSet::create(std::max(1, locals));
    // The compass markers fill while the scenes load; the HUD reads them.
    gaHUDItemCompassManager::create();
    gaPlayerList::create();
    // The HUD manager: one HUD per local player, built once the players drive.
    gaLevelHudsCreate();
    // The props manager comes before the entity manager: every prop creator looks
    // its record up in the table.
    gaPropManager::create();
    gaEntityManager::create();
    // The HUD's place: the token limits it shows.
    readTokenLimits();
    gaLevelEnvironment::create();
    // The level's effect map and effects manager.
    gaVFXInstanceMap::createLevel();
    gaFxManager::players = &fxPlayers;
    gaFxManager::create();
    gaCollManager::createIfAbsent();
    gaVehicleManager::createIfAbsent();
    gaPickupCounts::create();
    // The trigger managers come after the entity manager so that they join its
    // listeners; the respawn points fill from the scene files.
    gaTriggerManager::create();
    gaGateManager::create();
    gaLevelSoundsCreate();
    gaHpadManager::create();
    gaSlalomManager::create();
    gaTriggerPhysManager::create();
    gaDamageManager::create();
    gaRespawnPointList::create();
    installLevelObjectHooks();
    gaNodeManager::create();
    gaSteamVentManager::create();
    if (!gaProximityMineTargetManager::instance()) new gaProximityMineTargetManager();
    if (!gaEntityAnimObjManager::instance()) new gaEntityAnimObjManager();
    if (!gaGauntletManager::instance()) new gaGauntletManager();
    gaBulletObjectManager::create();
    gaWallOfDeathManager::create();
    // The HUD message groups: which messages the event scores and shows.
    gaMsgGroupManager::create();
    // Stunt scoring: the precision bonus (base points in event mode).
    gaCreateStuntManagers(mode == 1);
    // 8.
    gaRaceManager::create();
    gaSceneSwapper::create();
    gaTutorialManager::instance();
    if (!g_snapshot) g_snapshot = std::make_unique<ga3dSnapShot>();
    gaInstallSnapshotScene(g_snapshot.get());
    // The snapshots reach the level's props.
    ga3dSnapShot::propsBeforeCapture = [] {
        if (gaPropManager* props = gaPropManager::instance()) props->setTreeLod(5);
    };
    ga3dSnapShot::propsShowAll = [] {
        if (gaPropManager* props = gaPropManager::instance()) props->showAll();
    };
    gaAnimObject::snapshotShown = [] { return ga3dSnapShot::current && ga3dSnapShot::current->showing(); };
    ga3dSnapShot::propsClearTrees = [] {
        if (gaPropManager* props = gaPropManager::instance()) props->clearTrees();
    };
    // The snapshots keep the particle systems of the cars, the scripted
    // effects and the level's sets.
    gaEffectsServices::registerWithSnapshots = [](const elParticleSystem* s) {
        if (ga3dSnapShot::current) ga3dSnapShot::current->registerEmitter(s);
    };
    gaEffectsServices::unregisterFromSnapshots = [](const elParticleSystem* s) {
        if (ga3dSnapShot::current) ga3dSnapShot::current->unregisterEmitter(s);
    };
    // Started before the cars are made, so that their particle systems are
    // kept in event mode.
    if (ga3dSnapShot* snap = ga3dSnapShot::current)
        snap->start(setup && setup->mode == 1, setup ? setup->event.vehicle.c_str() : "", true);
    stepDone();
    // 7. The sound front is in a level.
    if (gaAudioManager* audio = gaAudioManager::instance()) {
        audio->inLevel = 1;
        audio->levelMusic.reset();
    }

    stepDone();
    // 10. The track. A level without landscape triangles stands on a slab, so
    // that its race still starts and ends.
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    if (environment) environment->loadTrack();
    bool hasGround = false;
    if (environment)
        for (const auto& primitive : environment->collisionPrimitives)
            if (primitive && static_cast<elTrimeshPrimitive*>(primitive.get())->triangleCount() > 0) hasGround = true;
    if (!hasGround) {
        if (!g_ground) g_ground = new gaTrackGround();
        g_ground->load();
    }

    stepDone();
    // 11. The players and their vehicles; the cameras follow them. The
    // vehicles build for the event (a drag racer's parachute, a crash course's
    // bouncier body, the hub's dirt kick-up) and drive by its rules.
    shareEventWithVehicles(setup);
    gaPlayerList* list = gaPlayerList::instance();
    if (list) {
        list->buildPlayers();
        list->createVehicles();
    }
    // The level sound manager once the vehicles exist: car audio, pools, listeners.
    gaLevelSoundsStart();
    gaRaceFlow::bindCameras();

    stepDone();
    // 12. The level's scene files; the universal pickups placed by them are counted anew.
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->universalPickupTarget = 0;
    if (gaEntityManager* entities = gaEntityManager::instance()) entities->loadLevelScenes();
    if (gaSlalomManager* slalom = gaSlalomManager::instance()) slalom->sortGates();
    if (gaTriggerPhysManager* pieces = gaTriggerPhysManager::instance()) pieces->sortByIndex();
    if (gaSteamVentManager* vents = gaSteamVentManager::instance()) vents->onScenesLoading();
    if (gaWallOfDeathManager* wall = gaWallOfDeathManager::instance()) wall->start();
    // The HUD message groups load and are enabled for the event.
    if (gaMsgGroupManager* groups = gaMsgGroupManager::instance()) {
        groups->load();
        groups->enableForEvent();
    }
    // The level's shared particle systems, then the fire treads outside the hub.
    if (environment) {
        environment->loadParticleSets();
        environment->applyGlobalParticleColour();
    }
    if (!setup || setup->mode != 0) gaFireTreadManager::create()->init(8);
    if (gaFxManager* fx = gaFxManager::instance()) fx->createPooledVfx();

    stepDone();
    // 14. The driver's voice-over events (and the hub's announcements).
    if (gaVoEventManager* vo = gaVoEventManager::instance()) {
        vo->inLevel = true;
        vo->load();
    }

    stepDone();
    // 17. The in-level states.
    if (gaStateManager* states = gaStateManager::instance()) ++states->inGameLoads;
    setStatesActive(gaState::kInLevel, true);

    // 18. The HUDs, once the scene files have made the hub's zones their
    // locator marks.
    gaLevelHudsBuild();

    // 20.
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->prepareLines();

    // 21.
    if (gaRaceManager* race = gaRaceManager::instance()) race->reset();

    gaOnline::levelLoaded(mode == 0, setup ? setup->driverColour : -1, locals);

    stepDone();
    // 23. Kept cached until the next unload.
    for (const char* name : {"config/props", "config/materials"})
        if (elScript::exists(name)) elScriptRegistry::instance().acquire(elResource(name), false);

    // The listeners wait far away until the first update places them at the cameras.
    if (elAudioManager* engine = elAudioManager::instance()) {
        elMatrix43 away;
        away.row[3] = elVec3(9999.0f, 99999.0f, 99999.0f);
        for (uint32_t i = 0; i < engine->getListenerCount(); ++i) engine->setListener(i, away);
    }

    // The controller-lost pop-up's screen for this level.
    if (gaStateManager* states = gaStateManager::instance())
        if (gaControllerPopup* popup = states->popup()) popup->createUI();

    finishSteps();
    stage = kLoaded;
    const double perMicro = elTicksPerMicrosecond();
    loadSeconds = perMicro > 0.0 ? double(elReadCounter() - started) / perMicro / 1e6 : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "level %s loaded: %d player(s), ground %s",
                  setup && setup->levelName.isValid() ? setup->levelName.c_str() : "(none)",
                  list ? int(list->allPlayers.size()) : 0, hasGround || (g_ground && g_ground->fromModel) ? "model" : "slab");
    trace(line);
    // The vehicle each local player was given: the event's own or the one the
    // driver chose.
    if (list)
        for (gaPlayerBase* player : list->localPlayers)
            if (player) {
                std::snprintf(line, sizeof line, "level player %d drives %s", player->playerIndex(),
                              player->vehicleId.isValid() ? player->vehicleId.c_str() : "(none)");
                trace(line);
            }
}

void gaLoaderBE::unload() {
    if (gaStateManager* states = gaStateManager::instance())
        if (gaControllerPopup* popup = states->popup()) popup->destroyUI();
    setMenuNavigationSounds(true);
    if (elUIManager* ui = elUIManager::instance()) ui->releaseCursors();
    if (stage == kLoaded) {
        gaOnline::levelUnloaded();
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->releaseLevelAudio();
        if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->reset();
        gaRaceManager::destroy();
        // The HUDs hold the players: they go first.
        gaLevelHudsDestroy();
        gaLevelSoundsDestroy();
        g_snapshot.reset();
        gaDestroyStuntManagers();
        gaFireTreadManager::destroy();
        gaFxManager::destroy();
        gaVFXInstanceMap::destroyLevel();
        if (gaStateManager* states = gaStateManager::instance()) ++states->inGameUnloads;
        setStatesActive(gaState::kInLevel, false);
        gaRaceFlow::unbindCameras();
        gaPlayerList::destroy();
        delete gaLevelInputManager;
        gaLevelInputManager = nullptr;
        // The vehicles go with their manager, after the players that drove them.
        delete gaVehicleManager::instance();
        gaSlalomManager::destroy();
        gaGateManager::destroy();
        gaHpadManager::destroy();
        gaTriggerManager::destroy();
        gaPickupCounts::destroy();
        gaRespawnPointList::destroy();
        gaTriggerPhysManager::destroy();
        delete gaWallOfDeathManager::instance();
        delete gaBulletObjectManager::instance();
        delete gaGauntletManager::instance();
        delete gaEntityAnimObjManager::instance();
        delete gaProximityMineTargetManager::instance();
        gaTutorialManager::destroy();
        delete gaSteamVentManager::instance();
        delete gaNodeManager::instance();
        gaCollManager::destroy();
        gaCarList::instance().clear();
        gaCameraSet::destroy();
        if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->unloadTrack();
        gaLevelEnvironment::destroy();
        if (g_ground) g_ground->unload();
        gaStartingGrid::destroy();
        gaSceneSwapper::destroy();
        gaPropManager::destroy();
        gaDamageManager::destroy();
        gaEntityManager::destroy();
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->stopMusic();
        if (gaGame* game = gaGame::instance()) game->releaseViews();
        elScriptRegistry::instance().releaseUnused();
    }
    // 3. In every stage.
    delete g_ground;
    g_ground = nullptr;
    // The message groups and compass markers of a level never reach the next,
    // even when its load stopped half-way.
    if (gaMsgGroupManager* groups = gaMsgGroupManager::instance()) groups->clear();
    gaMsgGroupManager::destroy();
    gaHUDItemCompassManager::destroy();
    delete elPhysWorld::instance();
    // Graphics wiring: the renderer lets go of what the level set-up made.
    if (stage != kIdle)
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->unloadLevelRendering(true, true, true, true);
    if (stage == kLoaded) {
        if (elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance()) device->releaseUnusedModels();
        if (elResourceRegistry<elPhysFile>::exists()) elResourceRegistry<elPhysFile>::instance().releaseUnused();
        // The level's sounds are gone: their idle voices and the wave batches
        // nobody holds go too, so that the next level does not add to them.
        if (elAudioManager* engine = elAudioManager::instance()) engine->flush();
        elTokenResetLevelKinds();
        gaGameHost::current().unloadStringGroups(kStringGroupsAll);
    }
    // 5.
    if (gaGame* game = gaGame::instance()) {
        game->releaseViews();
        game->unloadValue = -1.0f;
    }
    stage = kIdle;
}
