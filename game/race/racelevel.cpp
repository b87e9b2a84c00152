/*
 * Connects the race to the game's level managers. run maps each gaRaceStep to one update or reset
 * call on the matching singleton, and gaRaceStepName gives each step's name. The other helpers
 * answer the race's level queries: the starting-grid transform, the nearest respawn, the finish
 * direction, the kill height and whether path nodes exist. They also pass its requests on to the
 * state manager, the trigger manager, the level input manager and the data tracker. The level in
 * use is a replaceable global: install swaps in another and returns the old one, and current never
 * yields null.
 */
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"

#include "game/audio/soundmanager.h"
#include "game/camera/cameraset.h"
#include "game/destructibles/damagemanager.h"
#include "game/effects/firetreadmanager.h"
#include "game/effects/fxmanager.h"
#include "game/effects/vfxinstance.h"
#include "game/base/event/eventsetup.h"
#include "game/base/gamehost.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/raceachievementflags.h"
#include "game/base/raceclocks.h"
#include "game/base/startinggrid.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/input/inputmanager.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/bulletobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/props/pickup.h"
#include "game/props/propmanager.h"
#include "game/stats/datatracker.h"
#include "game/stunts/precisionbonus.h"
#include "game/stunts/stunttracker.h"
#include "game/trigger/drift/hotspotpads.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/phys/physpropmanager.h"
#include "game/trigger/triggermanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {
// The fallback level, which current() returns whenever nothing else is installed.
gaRaceLevel g_defaultLevel;
gaRaceLevel* g_level = &g_defaultLevel;
}  // namespace

const char* gaRaceStepName(gaRaceStep step) {
    static const char* const kNames[] = {
        "prepareVehicles", "stepVehicles", "updatePlayers", "updateWallOfDeath", "updateVfxInstances",
        "updateCameras", "updateTriggers", "updateGates", "updatePrecisionBonus", "updateFireTrails",
        "updateEnvironment", "updateCars", "updateHuds", "updateLevelEffects", "updateSlalom", "updatePads",
        "updateProps", "updateDestructibles", "updateStats", "updatePropTriggers", "updateGauntlets",
        "updateAnimObjects", "updateSnapshots", "updatePlayerControls", "updateGoalDistances", "clearDevicePerRaceList",
        "resetFireTrails", "resetCameraModes", "resetEnvironment", "resetPlayers", "resetCars",
        "resetPickupCounters", "resetTriggers", "resetSoundManager", "resetHandlingTable", "resetLevelEffects",
        "resetPrecisionBonus", "resetPads", "resetStats", "resetHuds", "resetSlalom", "resetSnapshots",
        "resetProps", "resetDriftGrace", "resetDestructibles", "resetPhysicsObjects", "resetPlayerControls",
        "resetPropTriggers", "resetWallOfDeath", "clearAchievementFlags", "killVfxParticles",
    };
    // The table is indexed by the step's numeric value; a value past its end gives "?" instead of
    // reading out of bounds.
    const auto i = static_cast<size_t>(step);
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

gaRaceLevel& gaRaceLevel::current() { return *g_level; }

gaRaceLevel* gaRaceLevel::install(gaRaceLevel* level) {
    gaRaceLevel* old = g_level;
    // Installing null restores the default level; the returned old level lets a caller put it
    // back.
    g_level = level ? level : &g_defaultLevel;
    return old;
}

bool gaRaceLevel::isFading() { return gaGameHost::current().isFading(); }

void gaRaceLevel::requestState(int32_t id) {
    // Without a state manager the request is dropped.
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(id);
}

// The steps whose managers exist in the game; the rest wait for theirs.
void gaRaceLevel::run(gaRaceStep step) {
    // Each case checks for its singleton and does nothing without one. Steps with no case fall to
    // the default and do nothing, so a new step takes effect only once a case is added here.
    switch (step) {
    case gaRaceStep::prepareVehicles:
        if (gaVehicleManager* vehicles = gaVehicleManager::instance())
            for (gaVehiclePhys* v : vehicles->vehicles) v->postStep();
        break;
    case gaRaceStep::stepVehicles:
        // The vehicles step on the race clock: the gearbox times its
        // downshifts by it. While it runs they count the race's ground
        // distance, and the driver moves live.
        gaVehicleGame.raceClock = ::raceClock;
        // Without a race manager, raceRunning keeps its previous value.
        if (const gaRaceManager* race = gaRaceManager::instance()) gaVehicleGame.raceRunning = race->clocksRun();
        if (gaVehicleManager* vehicles = gaVehicleManager::instance()) vehicles->stepSimulation();
        break;
    case gaRaceStep::updatePlayers:
        // Players advance by the scaled step time, as the fire trails do below.
        if (gaPlayerList* players = gaPlayerList::instance()) players->update(stepTimeScaled);
        break;
    case gaRaceStep::updateGoalDistances:
        if (gaPlayerList* players = gaPlayerList::instance())
            for (gaPlayerLocal* p : players->localPlayers)
                if (p) p->updateGoalDistances();
        break;
    case gaRaceStep::updateCameras:
        if (gaCameraSet* cameras = gaCameraSet::instance()) cameras->update();
        break;
    case gaRaceStep::resetCameraModes:
        if (gaCameraSet* cameras = gaCameraSet::instance()) cameras->resetForRace();
        break;
    case gaRaceStep::updateCars:
        // The car list comes back by reference and is used without a check, so this step always
        // runs.
        gaCarList::instance().updateAll();
        break;
    case gaRaceStep::resetCars:
        // Every car's level of detail is refreshed before any car resets; entries without a car
        // are skipped.
        gaCarList::instance().refreshAllLods();
        for (const gaCarList::Entry& entry : gaCarList::instance().cars())
            if (entry.car) entry.car->reset();
        break;
    case gaRaceStep::updateTriggers:
        if (gaTriggerManager* triggers = gaTriggerManager::instance()) triggers->update();
        break;
    case gaRaceStep::updateGates:
        if (gaGateManager* gates = gaGateManager::instance()) gates->update();
        break;
    case gaRaceStep::updateProps:
        if (gaPropManager* props = gaPropManager::instance()) props->update();
        break;
    case gaRaceStep::resetProps:
        if (gaPropManager* props = gaPropManager::instance()) props->resetForRace();
        break;
    case gaRaceStep::updateDestructibles:
        if (gaDamageManager* damage = gaDamageManager::instance()) damage->update();
        break;
    case gaRaceStep::resetDestructibles:
        if (gaDamageManager* damage = gaDamageManager::instance()) damage->reset();
        break;
    case gaRaceStep::resetPickupCounters:
        if (gaPickupCounts* counts = gaPickupCounts::instance()) counts->clearCollected();
        break;
    case gaRaceStep::updatePads:
        if (gaHpadManager* pads = gaHpadManager::instance()) pads->update();
        break;
    case gaRaceStep::resetPads:
        if (gaHpadManager* pads = gaHpadManager::instance()) pads->resetForRace();
        break;
    case gaRaceStep::updatePropTriggers:
        if (gaTriggerPhysManager* pieces = gaTriggerPhysManager::instance()) pieces->updateAll();
        break;
    case gaRaceStep::resetPropTriggers:
        if (gaTriggerPhysManager* pieces = gaTriggerPhysManager::instance()) pieces->resetAll();
        break;
    case gaRaceStep::updateSlalom:
        if (gaSlalomManager* slalom = gaSlalomManager::instance()) slalom->update();
        break;
    case gaRaceStep::resetSoundManager:
        if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->reset();
        break;
    case gaRaceStep::resetTriggers:
        if (gaTriggerManager* triggers = gaTriggerManager::instance()) triggers->resetForRace();
        break;
    case gaRaceStep::resetSlalom:
        // After the triggers' reset: the course starts again at its first gate.
        if (gaSlalomManager* slalom = gaSlalomManager::instance()) slalom->setCurrentGate(0, false);
        break;
    case gaRaceStep::resetEnvironment:
        if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) {
            environment->resetForRace();
            // One environment update right after its reset, so the reset state is applied in this
            // step without waiting for an updateEnvironment step.
            environment->update();
        }
        break;
    case gaRaceStep::updateFireTrails:
        if (gaFireTreadManager* treads = gaFireTreadManager::instance()) treads->update(stepTimeScaled);
        break;
    case gaRaceStep::resetFireTrails:
        if (gaFireTreadManager* treads = gaFireTreadManager::instance()) treads->reset();
        break;
    case gaRaceStep::updateVfxInstances:
        if (gaVFXInstanceMap* effects = gaVFXInstanceMap::level()) effects->updateAll();
        break;
    case gaRaceStep::killVfxParticles:
        if (gaVFXInstanceMap* effects = gaVFXInstanceMap::level()) effects->killAllParticles();
        break;
    case gaRaceStep::updateLevelEffects:
        if (gaFxManager* fx = gaFxManager::instance()) fx->update();
        break;
    case gaRaceStep::resetLevelEffects:
        if (gaFxManager* fx = gaFxManager::instance()) fx->reset();
        break;
    case gaRaceStep::updateEnvironment:
        if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->update();
        break;
    case gaRaceStep::updatePlayerControls:
        // gaLevelInputManager is a global pointer and is checked just as the singletons are.
        if (gaLevelInputManager) gaLevelInputManager->update();
        break;
    case gaRaceStep::resetPlayers:
        if (gaPlayerList* players = gaPlayerList::instance()) players->resetForRace();
        break;
    case gaRaceStep::updateStats:
        // The combo timer counts down and a combo whose time is up is banked.
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->update();
        break;
    case gaRaceStep::resetStats:
        // Only the tracker's stats are reset; the combo timer is left to the tracker's own update.
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->stats.reset();
        break;
    case gaRaceStep::resetPlayerControls:
        if (gaLevelInputManager) gaLevelInputManager->resetControls();
        break;
    case gaRaceStep::clearAchievementFlags:
        if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance()) flags->clear();
        break;
    case gaRaceStep::updateWallOfDeath:
        if (gaWallOfDeathManager* wall = gaWallOfDeathManager::instance()) wall->update();
        break;
    case gaRaceStep::resetWallOfDeath:
        if (gaWallOfDeathManager* wall = gaWallOfDeathManager::instance()) wall->reset();
        break;
    case gaRaceStep::resetPhysicsObjects:
        // Bodies back to rest; the pair cache is cleaned with them.
        if (gaBulletObjectManager* objects = gaBulletObjectManager::instance()) objects->resetAll();
        break;
    // Stunt scoring: the precision bonus.
    case gaRaceStep::updatePrecisionBonus:
        if (gaPrecisionBonusManager* bonus = gaPrecisionBonusManager::instance()) bonus->update();
        break;
    case gaRaceStep::resetPrecisionBonus:
        if (gaPrecisionBonusManager* bonus = gaPrecisionBonusManager::instance()) bonus->reset();
        break;
    // Stunt scoring: the stunt tracker and its drift grace start each race afresh.
    case gaRaceStep::resetDriftGrace:
        if (gaStuntTracker* stunts = gaStuntTracker::instance()) stunts->reset();
        break;
    case gaRaceStep::updateGauntlets:
        if (gaGauntletManager* gauntlets = gaGauntletManager::instance()) gauntlets->update();
        break;
    case gaRaceStep::updateAnimObjects:
        if (gaEntityAnimObjManager* animated = gaEntityAnimObjManager::instance()) animated->update();
        break;
    default:
        break;
    }
}

// The second argument is unused. With a level environment, the slot's grid position is used as it
// is, looking along the start transform's third row with +y up.
elMatrix43 gaRaceLevel::gridTransform(int32_t slot, int32_t) {
    elMatrix43 start;
    // The level environment's grid position, turned to the start's direction.
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) {
        start.setPositionAndLookDirection(environment->getGridPosition(slot), environment->startTransform.row[2],
                                          elVec3(0.0f, 1.0f, 0.0f));
        return start;
    }
    // Without one the start is the origin looking along +z, and the grid is
    // the level's own.
    gaStartingGrid* grid = gaStartingGrid::create();
    gaEventSetup* setup = gaEventSetup::instance();
    const char* name = setup && setup->levelName.isValid() ? setup->levelName.c_str() : "default";
    // The grid is reloaded only when its name differs from the level's, so later calls reuse it. A
    // level with no name asks for "default", and an empty grid falls back to "default" too.
    if (grid && !(grid->gridName == elName(name))) grid->load(name);
    if (grid && grid->positions.empty()) grid->load("default");
    // Example: offset (2, 0.5, -6) on the origin start moves the car 2 along row 0 and -6 along
    // row 2, giving (2, 0, -6). A slot outside the grid leaves the car at the origin.
    if (grid && slot >= 0 && size_t(slot) < grid->positions.size()) {
        const elVec3 offset = grid->positions[size_t(slot)];
        // The slot's height is not used: the car stands at the start's height.
        start.row[3] = start.row[3] + start.row[0] * offset.x + start.row[2] * offset.z;
    }
    return start;
}

void gaRaceLevel::carMoved(int32_t playerIndex, const elMatrix43& at) {
    // The player's new transform goes to the trigger manager's respawn notice; nothing happens
    // without one.
    if (gaTriggerManager* triggers = gaTriggerManager::instance()) triggers->notifyCarRespawn(playerIndex, at);
}

bool gaRaceLevel::respawnTransform(const elVec3& at, elMatrix43& out) {
    gaRespawnPointList* points = gaRespawnPointList::instance();
    const gaRespawnPoint* nearest = points ? points->findNearest(at) : nullptr;
    // With no list or no nearby point, false is returned and out is left untouched.
    if (!nearest) return false;
    // The car stands at the point, looking along its direction (+z when the
    // point has none).
    const float length = nearest->direction.length();
    // Example: direction (0, 0, 3) has length 3 and becomes (0, 0, 1). A length of 1e-6 or less
    // falls back to +z.
    const elVec3 forward = length > 1e-6f ? nearest->direction * (1.0f / length) : elVec3(0.0f, 0.0f, 1.0f);
    out.setPositionAndLookDirection(nearest->position, forward, elVec3(0.0f, 1.0f, 0.0f));
    return true;
}

// Reads the finish line's static direction, whatever value it holds at the moment of the call.
elVec3 gaRaceLevel::finishDirection() { return gaTriggerFinishLine::sDirection; }

bool gaRaceLevel::hasPathNodes() {
    gaNodeManager* graph = gaNodeManager::instance();
    return graph && !graph->nodes().empty();
}

float gaRaceLevel::killHeight() {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    // Without a level environment the kill height is -1e9.
    return environment ? environment->killHeight : -1.0e9f;
}

void gaRaceLevel::requestRaceRestart() {
    // Not in hot-seat play, and only while a restart is allowed.
    if (gaLevelInputManager) gaLevelInputManager->restartEvent(false);
}

void gaRaceLevel::resetPlayerControls() {
    if (gaLevelInputManager) gaLevelInputManager->resetControls();
}

void gaRaceLevel::clearRestartFlags() {
    if (!gaLevelInputManager) return;
    // Both flags go to 0, so an earlier restart request is dropped, and none is allowed until
    // restartAllowed is set again.
    gaLevelInputManager->restartAllowed = 0;
    gaLevelInputManager->restartRequested = 0;
}

void gaRaceLevel::markFellOut(int32_t playerIndex) {
    // The statistics mark the race failed.
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setResultInvalid(playerIndex, true);
}
