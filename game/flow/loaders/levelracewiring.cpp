// What the level environment and its start rig ask of the race around them: whether
// the race is under way, the first player's car for the launcher and its wing-trail
// livery. The race intro drives the launcher through the level the race steps.
#include "game/flow/loaders/levelracewiring.h"

#include "game/level/entitylauncher.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/racemanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// The value of a player's race state that a "vrolt" vehicle gives: the jet with
// wing trails.
constexpr int32_t kJetRaceState = 8;

gaPlayerBase* firstPlayer() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
}

gaPlayerLocal* firstLocalPlayer() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->localPlayers.empty() ? list->localPlayers.front() : nullptr;
}

gaVehiclePhys* firstVehicle() {
    gaPlayerBase* player = firstPlayer();
    return player ? player->getVehicle() : nullptr;
}

bool raceUnderWay() {
    const gaRaceManager* race = gaRaceManager::instance();
    return race && race->raceStarted();
}

int32_t wingTrailLivery() {
    gaPlayerBase* first = firstPlayer();
    if (!first || first->raceState != kJetRaceState) return -1;
    gaPlayerLocal* local = firstLocalPlayer();
    return local && local->car ? local->car->getLiveryKind() : -1;
}

// The launcher pulls the first player's vehicle back; the car's length is the
// length of its body box.
float carLength() {
    gaPlayerBase* player = firstPlayer();
    return player && player->car ? player->car->bodyExtent.z : 0.0f;
}

elMatrix43 vehicleTransform() {
    gaVehiclePhys* vehicle = firstVehicle();
    return vehicle ? *vehicle->transformPointer() : elMatrix43();
}

void placeVehicle(const elMatrix43& transform) {
    if (gaVehiclePhys* vehicle = firstVehicle()) vehicle->resetTransform(transform);
}

}  // namespace

void gaInstallLevelRaceHooks() {
    gaLevelEnvironment::raceUnderWay = &raceUnderWay;
    gaLevelEnvironment::wingTrailLivery = &wingTrailLivery;
    gaEntityLauncher::carHooks.length = &carLength;
    gaEntityLauncher::carHooks.transform = &vehicleTransform;
    gaEntityLauncher::carHooks.place = &placeVehicle;
}

void gaRemoveLevelRaceHooks() {
    gaLevelEnvironment::raceUnderWay = nullptr;
    gaLevelEnvironment::wingTrailLivery = nullptr;
    gaEntityLauncher::carHooks = {};
}

void gaLauncherArm() {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    if (!environment || !environment->launcher) return;
    environment->launcher->active = 1;
    environment->launcher->barHeld = 0;
    environment->launcher->setSteamLeaks(true);
}

void gaLauncherBurn(float seconds, bool last) {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    if (!environment || !environment->launcher) return;
    gaEntityLauncher& launcher = *environment->launcher;
    launcher.startExhaust(seconds);
    if (!last) return;
    launcher.playFire();
    launcher.setSteamLeaks(false);
}

void gaLauncherClear() {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    if (!environment || !environment->launcher) return;
    environment->launcher->active = 0;
    environment->launcher->barHeld = 0;
}
