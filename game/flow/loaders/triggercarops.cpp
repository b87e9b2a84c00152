// What the flame and drift gates, the boost and aligner pads, the token
// pickups and the scene triggers do to the running game: the player's heat,
// the car's fire and gate timers, the vehicle body the aligner steers, the
// boost with its screen effect and chase-camera kick, the profile's token
// register and the scene swapper's pending path.
#include <cmath>
#include <cstdio>

#include "game/camera/camerachase.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/camerafixed.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/flow/loaders/triggerrace.h"
#include "game/base/raceachievementflags.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/props/pickup.h"
#include "game/race/sceneswapper.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/trigger/kinds/pickups.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

gaPlayerBase* playerOf(int32_t car) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || car < 0) return nullptr;
    for (gaPlayerBase* p : list->allPlayers)
        if (p->index == car) return p;
    return nullptr;
}

gaPlayerLocal* localOf(int32_t car) {
    gaPlayerBase* p = playerOf(car);
    return p && p->isLocal() ? static_cast<gaPlayerLocal*>(p) : nullptr;
}

gaVehiclePhys* vehicleOf(int32_t car) {
    gaPlayerBase* p = playerOf(car);
    return p ? p->getVehicle() : nullptr;
}

gaSaveGameChunkProgression* progression() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? save->progression.get() : nullptr;
}

// The boost of a local player's car: the vehicle's boost timer, the player's
// screen effect (unless it burns) and the chase camera's boost kick.
void boostCar(int32_t car) {
    gaPlayerLocal* p = localOf(car);
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    if (!v) return;
    v->boostTime = 0.5f;
    gaFxManager* fx = gaFxManager::instance();
    if (fx && p->index >= 0 && p->index < gaFxManager::kPlayers) {
        gaFxPlayerState& state = fx->playerStates[p->index];
        if (state.state != gaFxPlayerState::onFire) {
            state.state = gaFxPlayerState::boost;
            state.delay = 0.0f;
            state.time = 0.0f;
            state.value = v->speed();
        }
        // The first and third shared blur parameters; the boost state writes
        // them again every frame it runs.
        gaFxManager::boostBlur[0] = 1.0f;
        gaFxManager::boostBlur[2] = 0.0f;
    }
    gaTriggerRace* race = gaTriggerRace::instance();
    gaCameraController* controller = race ? race->cameraController(car) : nullptr;
    gaCamera* current = controller ? controller->getCurrentCamera() : nullptr;
    if (current && current->id == gaCameraIdChase) {
        auto* chase = static_cast<gaCameraChase*>(current);
        chase->fovBoostTime = 0.3f;
        chase->fovBoostRate = 49.999996f;
    }
}

// 0 registered, 1 collected already (counted as seen), 2 the colour's
// records are full. A colour outside 0..3 uses the first list.
int32_t registerToken(int32_t kind, int32_t colour, const char* name) {
    gaSaveGameChunkProgression* p = progression();
    if (!p || !name) return 0;
    if (colour < 0 || colour >= gaSaveGameChunkProgression::kPickupLists) colour = 0;
    // The register lower-cases the name in place: work on copies.
    char copy[64];
    if (std::snprintf(copy, sizeof copy, "%s", name) >= int(sizeof copy)) return 2;
    gaSaveGameChunkProgression::PickupRecord* record = p->findTokenPickup(copy, colour, kind);
    if (!record) {
        std::fprintf(stderr, "token \"%s\" not placed: the pickup register of colour %d is full\n", name, colour);
        return 2;
    }
    if (!record->collected) return 0;
    std::snprintf(copy, sizeof copy, "%s", name);
    p->isTokenPickupCollected(kind, colour, copy);
    return 1;
}

}  // namespace

std::string gaRaceTriggerRace::pendingScenePath() const {
    gaSceneSwapper* swapper = gaSceneSwapper::instance();
    return swapper ? swapper->queuedName : std::string();
}

void gaRaceTriggerRace::setPendingScenePath(const std::string& path) {
    if (gaSceneSwapper* swapper = gaSceneSwapper::instance()) swapper->queuedName = path;
}

void gaRaceTriggerRace::addHeat(int32_t car, int32_t heat) {
    if (gaPlayerLocal* p = localOf(car)) p->addBurnout(float(heat));
}

void gaRaceTriggerRace::setOnFire(int32_t car, float seconds) {
    gaPlayerBase* p = playerOf(car);
    if (!p || !p->car || !std::isfinite(seconds)) return;
    p->car->onFire = 1;
    p->car->onFireTime = seconds;
}

void gaRaceTriggerRace::setGateTimer(int32_t car, float seconds) {
    gaPlayerBase* p = playerOf(car);
    if (!p || !p->car || !std::isfinite(seconds)) return;
    p->car->inDriftGate = 1;
    p->car->driftGateTime = seconds;
}

void gaRaceTriggerRace::setCarMotion(int32_t car, const elMatrix43& transform, const elVec3& velocity, bool zeroSpin) {
    gaVehiclePhys* v = vehicleOf(car);
    if (!v) return;
    // The triggers see the car's model transform; the body sits at its centre of mass.
    v->setTransform(v->modelToBodyTransform(transform));
    v->setLinearVelocity(velocity);
    if (zeroSpin) v->setAngularVelocity(elVec3());
}

void gaRaceTriggerRace::setRayExcluded(int32_t car, bool excluded) {
    if (gaVehiclePhys* v = vehicleOf(car)) v->m_rayExcluded = excluded;
}

void gaRaceTriggerRace::zeroSpin(int32_t car) {
    if (gaVehiclePhys* v = vehicleOf(car)) v->setAngularVelocity(elVec3());
}

void gaRaceTriggerRace::holdSteering(int32_t car) {
    if (gaVehiclePhys* v = vehicleOf(car)) v->steerRotationHold = 1;
}

bool gaRaceTriggerRace::airResistance() const {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->event.airResistance != 0;
}

bool gaRaceTriggerRace::showFinishCamera(int32_t car) {
    gaCameraController* controller = cameraController(car);
    gaPlayerBase* p = playerOf(car);
    if (!controller || !p) return false;
    // Once the fixed shot shows or is asked for, it stays as it is.
    auto* fixed = static_cast<gaCameraFixed*>(controller->getCamera(gaCameraIdFixed));
    if (!fixed || fixed->active || controller->currentId == gaCameraIdFixed || controller->pendingId == gaCameraIdFixed)
        return false;
    const gaCamera* current = controller->getCurrentCamera();
    // It stands where the current camera is, with its field of view, and looks at the car.
    fixed->eye = current ? current->eye : p->transform.row[3];
    fixed->lookAtOffset = elVec3();
    fixed->lookFlag = false;
    fixed->lookAtPoint = p->transform.row[3];
    const float fov = current ? current->fov : fixed->fov;
    controller->requestSwitch(gaCameraIdFixed, true);
    fixed->setFov(fov);
    if (gaPlayerLocal* local = localOf(car)) local->finishCamera = 1;
    return true;
}

void gaInstallPickupServices() {
    gaTriggerPickupServices::applyBoost = &boostCar;
    gaTriggerPickupServices::registerToken = &registerToken;
    gaTriggerPickupServices::hotSeat = [] {
        gaHotSeatMultiplayerManager* seats = gaHotSeatMultiplayerManager::instance();
        return seats && seats->active != 0;
    };
    // The level's token count: collecting all of them awards the level's token achievement.
    gaTriggerPickupServices::addLevelToken = [] {
        if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance()) ++flags->levelTokenCount;
    };
    gaPickupServices::triggerTokensPlaced = [] {
        gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance();
        return flags ? flags->levelTokenCount : 0u;
    };
    gaTriggerPickupServices::isLocked = [](const char* item) {
        gaUnlockManager* unlocks = gaUnlockManager::instance();
        return unlocks && item && unlocks->isLocked(elName(item));
    };
}
