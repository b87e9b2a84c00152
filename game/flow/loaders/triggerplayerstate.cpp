// What the small trigger kinds, the camera triggers, the exit plate, the
// slalom and elimination gates ask of the players, the level and the race:
// the air-trick circle's specials record, the bloom-volume counts, the camera
// block, the player's exiting flag and exit controls, the wall of death's exit,
// the path distances, the elimination position and the ghosts' multiplier.
#include <cmath>

#include "game/base/event/eventsetup.h"
#include "game/flow/loaders/triggerrace.h"
#include "game/ghost/ghost.h"
#include "game/hud/huditempressa.h"
#include "game/hud/hudmanager.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "game/players/playerghost.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"
#include "game/stunts/specialsrecord.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

gaPlayerBase* playerByCar(int32_t car) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || car < 0) return nullptr;
    for (gaPlayerBase* p : list->allPlayers)
        if (p->index == car) return p;
    return nullptr;
}

gaPlayerLocal* localByCar(int32_t car) {
    gaPlayerBase* p = playerByCar(car);
    return p && p->isLocal() ? static_cast<gaPlayerLocal*>(p) : nullptr;
}

gaRaceStats* statsByCar(int32_t car) {
    gaDataTracker* tracker = gaDataTracker::instance();
    return tracker && car >= 0 ? tracker->getPlayerStats(car) : nullptr;
}

// The level's path, when it has nodes to measure along.
gaNodeManager* levelPath() {
    gaNodeManager* nodes = gaNodeManager::instance();
    return nodes && !nodes->nodes().empty() ? nodes : nullptr;
}

}  // namespace

// --- the small kinds ----------------------------------------------------------

void gaRaceTriggerRace::setAirCircle(int32_t, bool inside, float graceSeconds) {
    gaSpecialsRecord::current().setInCircle(inside, graceSeconds);
}

void gaRaceTriggerRace::changeBloomCount(int32_t car, int32_t delta) {
    gaPlayerLocal* p = localByCar(car);
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!p || !env) return;
    const int32_t slot = p->getLocalIndex();
    if (slot < 0 || slot >= gaLevelEnvironment::kMaxLocalPlayers) return;
    int32_t& count = env->bloomVolumeCount[slot];
    count += delta;
    // A lowering without its raise (a volume made while a car sat in it) stops at none.
    if (count < 0) count = 0;
}

bool gaRaceTriggerRace::cameraBlocked(int32_t car) const {
    gaPlayerBase* p = playerByCar(car);
    return p && p->cameraHoldTime > 0.0f;
}

// --- the exit plate -------------------------------------------------------------

bool gaRaceTriggerRace::inForcedStopOrSkidOut(int32_t car) const {
    gaPlayerLocal* p = localByCar(car);
    return p && (p->forcedStop != 0 || p->skidOut != 0);
}

bool gaRaceTriggerRace::isExiting(int32_t car) const {
    gaPlayerBase* p = playerByCar(car);
    return p && p->exiting != 0;
}

void gaRaceTriggerRace::setExiting(int32_t car) {
    if (gaPlayerBase* p = playerByCar(car)) p->exiting = 1;
}

void gaRaceTriggerRace::overrideControls(int32_t car, float brake, float steer) {
    gaPlayerLocal* p = localByCar(car);
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    if (!v || !std::isfinite(brake) || !std::isfinite(steer)) return;
    // Written after the player handed this frame's record over, so the next
    // physics steps drive with it.
    v->controls.actionButton = 1;
    v->controls.brake = brake;
    v->controls.steerAxis = steer;
    v->rawSteer = steer;
}

bool gaRaceTriggerRace::exitTriggersFail() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->event.exitTriggersFail != 0;
}

void gaRaceTriggerRace::markFailed(int32_t car) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setResultInvalid(car, true);
}

bool gaRaceTriggerRace::wallOfDeathWaiting() const {
    gaWallOfDeathManager* wall = gaWallOfDeathManager::instance();
    return wall && wall->isWaiting();
}

void gaRaceTriggerRace::setWallOfDeathExit(bool oneWay, float height) {
    gaWallOfDeathManager* wall = gaWallOfDeathManager::instance();
    if (!wall || !std::isfinite(height)) return;
    wall->exitOneWay = oneWay ? 1 : 0;
    wall->exitHeight = height;
}

// --- the path -----------------------------------------------------------------------

bool gaRaceTriggerRace::trackDistance(const elVec3& position, float& distance) const {
    gaNodeManager* nodes = levelPath();
    if (!nodes) return false;
    distance = nodes->getTrackDistance(position);
    return std::isfinite(distance);
}

float gaRaceTriggerRace::pathLength() const {
    gaNodeManager* nodes = levelPath();
    return nodes ? nodes->pathLength() : 0.0f;
}

// The start line's distance along the path (the level's start position).
float gaRaceTriggerRace::startDistance() const {
    gaNodeManager* nodes = levelPath();
    return nodes ? nodes->finishDistance() : 0.0f;
}

// --- the elimination gate -------------------------------------------------------------

// The HUD manager gives every local player a HUD.
bool gaRaceTriggerRace::hasHud(int32_t car) const { return localByCar(car) != nullptr; }

// Camera triggers hide and show the HUD of the car's local player.
void gaRaceTriggerRace::setHudHidden(int32_t car, int32_t reason, bool hidden) {
    const gaPlayerLocal* p = localByCar(car);
    gaHUDManager* huds = gaHUDManager::instance();
    if (gaHUD* hud = p && huds ? huds->hud(p->localIndex) : nullptr) hud->setVisible(!hidden, reason, false);
}

// The button prompt of the first HUD; "none" (0) without one.
int32_t gaRaceTriggerRace::buttonPromptState() const {
    const gaHUDItemPressA* prompt = gaHUDItemPressA::first();
    return prompt ? prompt->promptState : 0;
}

void gaRaceTriggerRace::setButtonPromptState(int32_t state) {
    if (gaHUDItemPressA* prompt = gaHUDItemPressA::first()) prompt->setState(state);
}

void gaRaceTriggerRace::disableThrottle(int32_t car) {
    if (gaPlayerLocal* p = localByCar(car)) p->channelEnabled[0] = 0;
}

// The elimination position is the record's finishing position (-1: none).
int32_t gaRaceTriggerRace::eliminationPosition(int32_t car) const {
    gaRaceStats* stats = statsByCar(car);
    return stats ? stats->finishPosition : -1;
}

void gaRaceTriggerRace::setEliminationPosition(int32_t car, int32_t position) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setFinishPosition(car, position);
}

void gaRaceTriggerRace::addSpeedCheck(int32_t car, float mph) {
    gaRaceStats* stats = statsByCar(car);
    if (stats && std::isfinite(mph)) stats->speedCheckTotal += mph;
}

int32_t gaRaceTriggerRace::ghostCount() const {
    gaPlayerList* list = gaPlayerList::instance();
    return list ? int32_t(list->ghostPlayers.size()) : 0;
}

// The first of the ghost's playback multipliers: its time scale.
void gaRaceTriggerRace::setGhostMultiplier(int32_t ghost, float value) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || ghost < 0 || size_t(ghost) >= list->ghostPlayers.size() || !std::isfinite(value)) return;
    auto* player = dynamic_cast<gaPlayerGhost*>(list->ghostPlayers[size_t(ghost)]);
    if (gaGhost* recording = player ? player->getGhost() : nullptr) recording->timeScale = value;
}

// The event's per-ghost elimination values: its "opponentRB" row (the other
// three rows are the playback speed set at every restart).
float gaRaceTriggerRace::eliminationMultiplier(int32_t ghost) const {
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup || ghost < 0 || ghost > 3) return 1.0f;
    return setup->event.opponentMultipliers[0][ghost];
}

// --- drift and pickups ------------------------------------------------------------------

bool gaRaceTriggerRace::isDrifting(int32_t car) const {
    gaPlayerBase* p = playerByCar(car);
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    return v && v->isDrifting();
}

void gaRaceTriggerRace::countUniversalPickupPlaced() {
    if (gaDataTracker* tracker = gaDataTracker::instance()) ++tracker->universalPickupTarget;
}

void gaRaceTriggerRace::addUniversalPickup(int32_t car) {
    if (gaRaceStats* stats = statsByCar(car)) ++stats->universalPickups;
}

// The forget-magic plate: the vehicle lets go of the magic surface at once.
void gaRaceTriggerRace::clearMagic(int32_t car) {
    gaPlayerBase* p = playerByCar(car);
    if (gaVehiclePhys* v = p ? p->getVehicle() : nullptr) v->onMagicSurface = 0;
}
