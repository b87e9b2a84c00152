/*
 * Answers the cars' queries by reading the current level environment, camera set, player list,
 * race manager, snapshot and effects manager. Each query looks up its singleton and, when it is
 * missing, falls back to the base host's answer or a neutral value such as false, -1, an empty
 * model or a zero vector. Only the snapshot and on-fire calls write state.
 */
#include "game/flow/loaders/racecarhost.h"

#include "game/camera/cameraboom.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerbase.h"
#include "game/effects/fxmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/results/snapshot.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/race/racemanager.h"

float gaRaceCarHost::levelDirtDefault() const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    // With no level environment, the answer comes from gaGameCarHost.
    return level ? level->dirtDefault : gaGameCarHost::levelDirtDefault();
}

void gaRaceCarHost::levelMudColour(float out[4]) const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    if (!level) {
        gaGameCarHost::levelMudColour(out);
        return;
    }
    // The level's colour is copied component by component, in x, y, z, w order.
    out[0] = level->mudColour.x;
    out[1] = level->mudColour.y;
    out[2] = level->mudColour.z;
    out[3] = level->mudColour.w;
}

bool gaRaceCarHost::levelShadowColours(elVec4& first, elVec4& second) const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    // Without a level, both outputs are left unchanged; the false return tells the caller to
    // ignore them.
    if (!level) return false;
    first = level->shadowColour;
    second = level->shadowAmbientColour;
    return true;
}

elModelResource gaRaceCarHost::levelShadowMapModel() const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    return level ? level->shadowMapModel : elModelResource();
}

bool gaRaceCarHost::bumperCamera(BumperCamera& out) const {
    // Only the first camera controller counts, and only while it looks through the
    // bumper camera.
    const gaCameraSet* set = gaCameraSet::instance();
    const gaCameraController* controller = set ? set->controllers[0] : nullptr;
    if (!controller || controller->currentId != gaCameraIdBumper) return false;
    // The bumper camera must be a boom; any other camera type gives false.
    const auto* boom = dynamic_cast<const gaCameraBoom*>(controller->getCamera(gaCameraIdBumper));
    if (!boom) return false;
    const auto* view = dynamic_cast<const gaPlayerCameraView*>(controller->player);
    // When the controller's player is a player camera view, that view's player index wins;
    // otherwise the controller's own index is used.
    out.player = view ? view->player.playerIndex() : controller->playerIndex;
    out.showVehicle = boom->showVehicle;
    out.minAlpha = boom->minAlpha;
    out.innerRadius = boom->alphaInnerRadius;
    out.outerRadius = boom->alphaOuterRadius;
    return true;
}

float gaRaceCarHost::playerDistance(int32_t a, int32_t b) const {
    const gaPlayerList* players = gaPlayerList::instance();
    // An index outside 0..kMaxPlayers-1, or a missing list, gives -1 rather than reading past the
    // table.
    if (!players || a < 0 || b < 0 || a >= gaPlayerBase::kMaxPlayers || b >= gaPlayerBase::kMaxPlayers) return -1.0f;
    return players->distance[a][b];
}

bool gaRaceCarHost::showroom() const {
    const gaRaceManager* race = gaRaceManager::instance();
    return race && race->presentation;
}

// The snapshot's delayed requests: reason 5 + n is timer n (the fire mode asks for
// reason 6, the parachute for 8); a capture follows a second after the last call.
void gaRaceCarHost::armSnapshotMoment(int32_t reason) {
    const int32_t timer = reason - 5;
    // Reason 6 gives timer 1; reasons below 5 or above 8 fall outside 0..3 and are ignored.
    // Writing 0 restarts that timer's count.
    if (ga3dSnapShot* snap = ga3dSnapShot::current; snap && timer >= 0 && timer < 4) snap->delayedRequest[timer] = 0.0f;
}

// The on-fire overlay of a local view: a start cycles it (repeat 1), an end lets
// the running cycle finish (repeat 0; the cycle time keeps running).
void gaRaceCarHost::onFireOverlay(int32_t view, bool start) {
    gaFxManager* fx = gaFxManager::instance();
    if (!fx || view < 0 || view >= gaFxManager::kPlayers) return;
    gaFxPlayerState& s = fx->playerStates[view];
    // A start and an end both set the on-fire state with no delay; only a start rewinds the time
    // and raises the global intensity.
    s.state = gaFxPlayerState::onFire;
    s.delay = 0.0f;
    if (start) {
        s.time = 0.0f;
        s.value = 1.0f;
        fx->fireIntensity = 1.0f;
    } else {
        s.value = 0.0f;
    }
    fx->fireCycles = 0;
}

elVec3 gaRaceCarHost::referenceVelocity() const {
    const gaPlayerList* players = gaPlayerList::instance();
    // Only the first local player counts. No list, no local player, no vehicle or no rigid body
    // all give the zero vector.
    const gaPlayerLocal* local = players && !players->localPlayers.empty() ? players->localPlayers.front() : nullptr;
    const gaVehiclePhys* v = local ? local->getVehicle() : nullptr;
    return v && v->hasRigidBody() ? v->linearVelocity() : elVec3();
}

gaRaceCarHost& gaRaceCarHost::instance() {
    // A function-local static, built on the first call and kept until exit.
    static gaRaceCarHost host;
    return host;
}
