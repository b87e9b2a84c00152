/*
 * Drives an opponent that replays a ghost recording instead of simulating physics. Each ghost gets
 * a handling model with simulation switched off, which only carries the transform the recording
 * puts on it. createVehicle takes the next ghost from the registry, loads its recording (scripted
 * ghosts from the event's ghost file, own ghosts from the save game), starts playback and keeps
 * the model out of the physics world with collision off. resetForRace rewinds the recording, puts
 * the car back at the first frame and pauses it until onRaceStart. Each update then plays or
 * records a frame and applies it to the car and model before the base update.
 */
#include "game/players/playerghost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/ghost/ghost.h"
#include "game/ghost/ghostcar.h"
#include "game/ghost/ghostfile.h"
#include "game/base/raceclocks.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Gives the event type that gaGhostApplyToCar receives, or -1 when there is no event set-up.
int32_t eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

// Gives the lap count the ghost is started and rewound with, or 1 when there is no event set-up.
int32_t eventLaps() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->lapCount : 1;
}

}  // namespace

// Both kind and number start as the ghost number; gaPlayerList::buildPlayers overwrites kind right
// after construction.
gaPlayerGhost::gaPlayerGhost(int32_t playerIndex, int32_t ghostNumber)
    : gaPlayerBase(playerIndex), kind(ghostNumber), number(ghostNumber) {
    // A handling model for no player: it only carries the recorded transform.
    if (gaVehicleManager* manager = gaVehicleManager::createIfAbsent()) {
        // Without a vehicle manager, vehicle stays null, and every later use checks for that.
        vehicle = manager->createVehiclePhys(nullptr);
        vehicle->setSimulationEnabled(false);
    }
}

// The ghost owns and deletes its handling model, so the model is first removed from the manager's
// vehicle list.
gaPlayerGhost::~gaPlayerGhost() {
    ghost.reset();
    if (!vehicle) return;
    if (gaVehicleManager* manager = gaVehicleManager::instance()) {
        auto& list = manager->vehicles;
        list.erase(std::remove(list.begin(), list.end(), vehicle), list.end());
    }
    delete vehicle;
    vehicle = nullptr;
}

void gaPlayerGhost::collisionOff() {
    if (!collisionBox) return;
    // Both the box's own flag and the collision manager's switch are cleared.
    collisionBox->active = 0;
    if (gaCollManager* coll = gaCollManager::instance()) coll->setActive(collisionBox.get(), false);
}

void gaPlayerGhost::drawTranslucent() {
    if (!car) return;
    car->opacity = car->opacityTarget = kAlpha;
    car->opacityFading = 0;
    // kAlpha 0.25 gives 0.25 × 255 = 63.75, which rounds to 64 for every LOD visual; fading is
    // switched off so the opacity stays fixed.
    const uint8_t alpha = uint8_t(std::lround(kAlpha * 255.0f));
    for (auto& visual : car->lodVisual)
        if (visual) visual->alpha = alpha;
}

void gaPlayerGhost::createVehicle() {
    gaPlayerBase::createVehicle();
    // A test ghost loads nothing here and leaves loaded at 0; its data arrives later through
    // gaPlayerList::handRecordingToTestGhosts.
    ghost = gaGhostRegistry::instance().nextGhost();
    if (kind == kScriptedGhost) {
        gaEventSetup* setup = gaEventSetup::instance();
        const char* event = setup ? setup->event.eventName.c_str() : "";
        std::string path;
        // An event name that cannot stand in a path loads nothing.
        loaded = ghostFilePath(event, number, path) && ghost->loadFile(path.c_str()) ? 1 : 0;
    } else if (kind == kOwnGhost) {
        loaded = ghost->loadFromSaveGame() ? 1 : 0;
    }
    ghost->player = this;
    ghost->start(1, eventLaps(), stepTimeScaled);
    if (vehicle) {
        vehicle->setVehicleModel(vehicleId, car);
        // Never in the physics world: it neither collides nor pushes anything.
        if (vehicle->isInWorld())
            if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(vehicle);
        vehicle->setSimulationEnabled(false);
    }
    collisionOff();
}

void gaPlayerGhost::releaseVehicle() {
    gaPlayerBase::releaseVehicle();
    // The model keeps no pointer to the car the base class has just released.
    if (vehicle) vehicle->car = nullptr;
}

void gaPlayerGhost::setVisible(bool on) {
    // Without its recording a ghost never shows.
    gaPlayerBase::setVisible(on && loaded);
    // Collision is switched off again after every visibility change, whether the car is shown or
    // hidden.
    collisionOff();
    if (on && loaded) drawTranslucent();
}

void gaPlayerGhost::placeAtStart() {
    elMatrix43 at;
    if (ghost) {
        // The first recorded frame's three rotation rows and position become the start transform;
        // with no ghost, the grid slot's transform is used.
        const gaGhostCarState& first = ghost->peekFirstFrame();
        at.row[0] = first.rows[0];
        at.row[1] = first.rows[1];
        at.row[2] = first.rows[2];
        at.row[3] = first.position;
    } else {
        at = gridTransform();
    }
    respawnAt(at);
    previousTransform = transform;
}

void gaPlayerGhost::onRaceStart() {
    paused = 0;
    if (!ghost) return;
    ghost->active = 1;
    // A ghost with no data starts its clock from 0.
    if (!ghost->hasData) ghost->elapsed = 0.0f;
}

void gaPlayerGhost::resetForRace(bool clearResult) {
    // The model's contact state is cleared before the base reset runs.
    if (vehicle) vehicle->resetContactState();
    gaPlayerBase::resetForRace(clearResult);
    collisionOff();
    if (ghost) {
        ghost->rewind(eventLaps());
        ghost->start(1, eventLaps(), stepTimeScaled);
        // Back at the first frame: rewinding cleared the state the start was placed from.
        placeAtStart();
    }
    // Held at the start until the race goes live.
    paused = 1;
    tracedSecond = -1;
    if (car) {
        car->reset();
        drawTranslucent();
    }
    // Taken after placeAtStart, so it is the recording's first position when a ghost exists.
    startPosition = transform.row[3];
}

void gaPlayerGhost::setPlaybackSpeed(float timeScale, float rampTime, float rampTarget) {
    if (!ghost) return;
    ghost->timeScale = timeScale;
    ghost->rampTime = rampTime;
    ghost->rampTarget = rampTarget;
}

void gaPlayerGhost::update(float dt) {
    // A paused ghost skips everything, including the base update and the trace.
    if (paused) return;
    if (ghost && visible) {
        if (ghost->active) {
            // Mode 1 plays the recording back; any other mode records the car's current state.
            // frameCount advances in both cases, and the ghost's state is applied to the car even
            // while it is inactive.
            if (ghost->mode == 1)
                ghost->playFrame(dt);
            else if (car)
                ghost->recordFrame(gaGhostSampleOfCar(*car), dt, 1);
            ++ghost->frameCount;
        }
        gaGhostApplyToCar(*ghost, car, vehicle, eventType());
    }
    gaPlayerBase::update(dt);
    // Once a race second: where the ghost is (the frame trace).
    const int32_t second = int32_t(std::floor(raceClock));
    if (gaStateManager::traceChanges && second != tracedSecond) {
        tracedSecond = second;
        const elVec3 at = position();
        std::fprintf(stderr, "pelmar: ghost %d loaded %d at %.3f %.3f %.3f\n", int(number), int(loaded), at.x, at.y,
                     at.z);
    }
}
