/*
 * Drives one local human player through each frame. Update runs the respawn fade. It then either
 * holds full throttle for a disabled player, or pushes the car at start speed and filters the
 * controller record in applyControls before handing it to the handling model. After that it tracks
 * rest, drag-race goal distance and driven distance, applies the crash roll force, runs the base
 * update, records the ghost and advances the fail and reset timers. Placement, respawn and race
 * reset clear the crash and fade state that update relies on. Sounds, fades and camera impacts go
 * through an installable Effects sink that falls back to a silent default.
 */
#include "game/players/playerlocal.h"

#include <algorithm>
#include <cmath>

#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/ghost/ghost.h"
#include "game/ghost/ghostcar.h"
#include "game/input/inputmanager.h"
#include "game/players/playerlist.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"
#include "game/stunts/stunttracker.h"
#include "game/trigger/triggerbase.h"
#include "game/trigger/triggermanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclecontrols.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {
// Default sink: every Effects method has an empty body, so with nothing installed the player's
// effects do nothing.
gaPlayerLocal::Effects g_quietEffects;
// The sink in use; it is only ever set to a non-null pointer, because installEffects turns a null
// argument into the silent default.
gaPlayerLocal::Effects* g_effects = &g_quietEffects;

// The view fades out over 0.2 s when a respawn is requested. Update fades it back in over 0.3 s
// once fadeTime, started at kRespawnFadeSeconds (0.4 s), runs out.
constexpr float kRespawnFadeOut = 0.2f;
constexpr int32_t kDragRaceType = 14;
constexpr int32_t kHubStateId = 30;
// Reported when the level has no end line: 777 yards, which dragRaceDistanceFeet turns into 2331
// feet.
constexpr float kNoEndLineYards = 777.0f;
// With these two, 100 m becomes 109.36 yards and then 328.08 feet.
constexpr float kYardsPerMetre = 1.0936133f;
constexpr float kFeetPerYard = 3.0f;
}  // namespace

gaPlayerLocal::Effects& gaPlayerLocal::effects() { return *g_effects; }

// Returns the previous sink so the caller can put it back; passing null reinstalls the silent
// default.
gaPlayerLocal::Effects* gaPlayerLocal::installEffects(Effects* e) {
    Effects* old = g_effects;
    g_effects = e ? e : &g_quietEffects;
    return old;
}

// The vehicle is built only when a vehicle manager exists or can be created; otherwise vehicle
// stays null and every vehicle step below is skipped.
gaPlayerLocal::gaPlayerLocal(int32_t playerIndex) : gaPlayerBase(playerIndex) {
    playerIndexCopy = playerIndex;
    if (gaVehicleManager* manager = gaVehicleManager::createIfAbsent()) vehicle = manager->createVehiclePhys(this);
}

// The handling model goes with the player.
gaPlayerLocal::~gaPlayerLocal() {
    // The ghost is released before the handling model goes.
    ghost.reset();
    if (!vehicle) return;
    // The vehicle is taken out of the manager's list before it is deleted, so the list keeps no
    // pointer to the freed object; remove-erase also drops any duplicate entries.
    if (gaVehicleManager* manager = gaVehicleManager::instance()) {
        auto& list = manager->vehicles;
        list.erase(std::remove(list.begin(), list.end(), vehicle), list.end());
    }
    delete vehicle;
    vehicle = nullptr;
}

// Linear scan of the player list's local players; -1 when there is no list or this player is not
// among them.
int32_t gaPlayerLocal::getLocalIndex() const {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return -1;
    for (size_t i = 0; i < list->localPlayers.size(); ++i)
        if (list->localPlayers[i] == this) return int32_t(i);
    return -1;
}

void gaPlayerLocal::createVehicle() {
    gaPlayerBase::createVehicle();
    // A ghost is taken from the registry only when the player has none, and it is kept across
    // later vehicle creations; its player is pointed back at this one each time.
    if (!ghost) ghost = gaGhostRegistry::instance().nextGhost();
    ghost->player = this;
}

void gaPlayerLocal::releaseVehicle() {
    gaPlayerBase::releaseVehicle();
    // The handling model is detached from the car, and then this player drops its pointer to it.
    if (vehicle) vehicle->car = nullptr;
    vehicle = nullptr;
}

// With no event setup the type is -1, so the grace is 0 and the test is always false. For type 7,
// a timeSinceReset of 1.5 s gives true and 2.0 s gives false.
bool gaPlayerLocal::isWithinGraceTime() const {
    gaEventSetup* s = gaEventSetup::instance();
    const int32_t type = s ? s->eventType() : -1;
    const float grace = (type == 2 || type == 7 || type == 19 || type == 27 || type == 28) ? 2.0f : 0.0f;
    return timeSinceReset < grace;
}

void gaPlayerLocal::onRaceStart() {
    if (!visible) return;
    gaEventSetup* s = gaEventSetup::instance();
    if (ghost) {
        gaRaceManager* race = gaRaceManager::instance();
        // Unless the race has already finished, the ghost's data is discarded. A finished race
        // keeps the recorded data, and start is then skipped below.
        if (!race || !race->finished) ghost->hasData = 0;
        // Outside the hub every run is recorded.
        if (s && s->mode != 0) {
            if (!ghost->hasData) ghost->start(0, s->lapCount, stepTimeScaled);
            ghost->active = 1;
        }
    }
    // Start type 1 disables controls, which makes update hold full throttle. If the vehicle's
    // decaying level is still positive, this is deferred through stopRequested until update sees
    // the level drop. Start type 2 pushes the car at startSpeed for 2 s.
    const int32_t type = s ? s->startType : 0;
    if (type == 1) {
        if (vehicle && vehicle->decayingLevel > 0.0f)
            stopRequested = 1;
        else
            controlsDisabled = 1;
    } else if (type == 2) {
        pushTime = pushTimeStart = 2.0f;
    }
}

// Clears every per-race control, crash, prompt and rest field before the base reset; the bool
// argument is ignored and the base always gets true.
void gaPlayerLocal::resetForRace(bool) {
    controls = gaPlayerControls();
    controlsDisabled = 0;
    controlsEnabled = 1;
    for (uint8_t& c : channelEnabled) c = 1;
    pushTime = pushTimeStart = 0.0f;
    idleTime = 0.0f;
    fadeTime = 0.0f;
    stopRequested = worldContact = 0;
    crashed = wipedOut = skidOut = forcedStop = 0;
    topSpeed = 0.0f;
    carNode = -1;
    promptActive = promptShown = actionHeld = 0;
    failTimer = 0.0f;
    finishCamera = 0;
    restCheckVelocity = elVec3();
    cameToRest = 0;
    gaPlayerBase::resetForRace(true);
    playerIndexCopy = index;
    // A grid slot of 0 means the player has none.
    hasGridSlot = gridSlot != 0 ? 1 : 0;
    if (ghost) {
        gaEventSetup* s = gaEventSetup::instance();
        // The ghost rewinds for the event's lap count, or 1 with no setup.
        ghost->rewind(s ? s->lapCount : 1);
    }
    endCrash();
}

void gaPlayerLocal::placeAt(const elMatrix43& at, const elVec3& velocity) {
    gaPlayerBase::placeAt(at, velocity);
    // Each placement restarts the grace window.
    timeSinceReset = 0.0f;
    inGrace = 1;
    // The vehicle settles on its wheels in place: one step finds the ground
    // under its wheels without moving it.
    if (vehicle && vehicle->car) {
        // The transform is kept across the step and written back. The requested velocity is set
        // last, so it is the one the car starts with.
        const elMatrix43 kept = vehicle->m_transform;
        vehicle->stepUpdate(true, true);
        vehicle->resetTransform(kept, false);
        vehicle->setLinearVelocity(velocity);
    }
    endCrash();
    fadeTime = 0.0f;
}

void gaPlayerLocal::requestRespawn(bool on) {
    if (!on) {
        respawnRequested = 0;
        return;
    }
    // A request is ignored while a fade runs, the respawn timer is nonzero or a respawn is already
    // pending.
    if (fadeTime > 0.0f || respawnTimer != 0.0f || respawnRequested) return;
    effects().viewFade(index, -1.0f, kRespawnFadeOut);
    fadeTime = kRespawnFadeSeconds;
}

void gaPlayerLocal::respawnAtNearestPoint() {
    gaPlayerBase::respawnAtNearestPoint();
    // Stunt scoring starts afresh after a respawn.
    if (gaStuntTracker* stunts = gaStuntTracker::instance()) stunts->reset();
    // A respawn ends any crash or wipe-out and cancels the fade.
    crashed = wipedOut = 0;
    carNode = -1;
    endCrash();
    fadeTime = 0.0f;
}

void gaPlayerLocal::applyControls(float dt) {
    if (!visible) return;
    // Without a level input manager, last frame's record is filtered again.
    if (gaLevelInputManager) controls = gaLevelInputManager->controls(pad);
    forcedStopStep(dt);
    gaPlayerControls& c = controls;
    // Only one of these three filters applies in a frame. The free-fly cameras zero the analog
    // values, the trick and the action button but keep drift; a forced stop clears the step; a
    // skid-out rewrites it.
    if (currentCameraId == 1 || currentCameraId == 2) {
        c.accelerate = c.brake = c.spareValue = c.steer = c.pitch = c.leanPitch = c.roll = 0.0f;
        c.trick1 = 0;
        c.action = 0;
    } else if (forcedStop) {
        c.clearStep();
    } else if (skidOut) {
        skidOutStep(dt);
    }
    // Cleared channel enables zero their channel; steering always passes.
    if (!channelEnabled[0]) c.accelerate = 0.0f;
    if (!channelEnabled[1]) c.spareValue = 0.0f;
    if (!channelEnabled[2]) c.brake = 0.0f;
    if (!channelEnabled[3]) c.drift = 0;
    // With controls off, everything but the action button is zeroed, so the parachute below still
    // answers a press.
    if (!controlsEnabled) {
        c.accelerate = c.brake = c.spareValue = c.steer = c.pitch = c.leanPitch = c.roll = 0.0f;
        c.drift = 0;
        c.trick1 = 0;
    }
    if (vehicle) vehicle->setControlInput(gaVehicleControls::fromPlayer(c, true));
    // The handbrake as the vehicle got it is the car's pushing flag: its tyres
    // mark tarmac and smoke while it is held.
    if (car) car->pushingFlag = c.drift != 0 ? 1 : 0;
    // The action button, on its press: inside the drag race's parachute zone it
    // deploys the car's parachute; once the parachute is out it releases it.
    const bool pressed = c.action != 0 && !actionHeld;
    actionHeld = c.action != 0;
    if (pressed && car) {
        // Deploying uses up the prompt, so the next press can release the parachute.
        if (promptActive) {
            car->deployParachute();
            promptShown = 1;
            promptActive = 0;
        } else if (car->parachuteDeployed && !car->parachuteReleased) {
            car->releaseParachute();
        }
    }
    // Only analog values and the trick button count as input; drift and action do not. At 60 Hz,
    // 120 frames without input give an idleTime of 2 s.
    const bool any = c.steer != 0.0f || c.pitch != 0.0f || c.spareValue != 0.0f || c.brake != 0.0f ||
                     c.accelerate != 0.0f || c.leanPitch != 0.0f || c.roll != 0.0f || c.trick1 != 0;
    idleTime = any ? 0.0f : idleTime + dt;
}

void gaPlayerLocal::update(float dt) {
    gaRaceManager* race = gaRaceManager::instance();
    // 1. Respawn fade.
    if (fadeTime > 0.0f) {
        // When fadeTime crosses zero it is clamped, the view fades back in over 0.3 s and
        // respawnRequested is raised.
        fadeTime -= dt;
        if (fadeTime <= 0.0f) {
            fadeTime = 0.0f;
            effects().viewFade(index, 0.0f, 0.3f);
            respawnRequested = 1;
        }
    }
    // 2.-3.
    if (controlsDisabled) {
        gaVehicleControls hold;
        hold.accelerate = 1.0f;
        if (vehicle) vehicle->setControlInput(hold);
        idleTime = 0.0f;
    } else if (driveMode == 0) {
        if (pushTime > 0.0f && vehicle) {
            // The velocity is forced along the car's forward row each frame while pushTime is
            // positive, so pushTime can end up to one dt below zero.
            vehicle->setLinearVelocity(vehicle->m_transform.row[2] * startSpeed);
            pushTime -= dt;
        }
        applyControls(dt);
        // Top speed counts only while the race runs: not paused, not over, not heading to results,
        // and with the race clock above zero.
        const bool live = race && !race->goToResults && !race->raceOver && !race->paused && raceClock > 0.0f;
        const bool airborne = vehicle && vehicle->wheelsOnGround == 0;
        gaEventSetup* s = gaEventSetup::instance();
        const int32_t type = s ? s->eventType() : -1;
        // No top speed is kept in the free-roam types, nor while airborne.
        if (live && !airborne && type != 25 && type != 31) topSpeed = std::max(topSpeed, speed());
    }
    // Only a car driven by its player's controls holds the handbrake.
    if (car && (controlsDisabled || driveMode != 0)) car->pushingFlag = 0;
    // 5.
    if (!(race && race->paused)) {
        // Runs before updateGoalDistances, which reads the cameToRest it sets. None of these three
        // run while paused; with no race manager they all run.
        trackRest();
        updateGoalDistances();
        countDistance(dt);
    }
    // 6. A crashed car rolls back down.
    if (crashed && vehicle) {
        // Out of contact, a downward force of 170000 is applied each frame and crashRoll marks it;
        // back in contact, crashRoll clears.
        if (!vehicle->contactFlag()) {
            vehicle->applyForce(elVec3(0.0f, -170000.0f, 0.0f), elVec3());
            crashRoll = 1;
        } else {
            crashRoll = 0;
        }
    }
    // 7.
    if (stopRequested && vehicle && !(vehicle->decayingLevel > 0.0f)) {
        controlsDisabled = 1;
        stopRequested = 0;
    }
    // 8.
    gaPlayerBase::update(dt);
    // The car now stands where the handling model put it: record it.
    stepGhost(dt);
    // 10.
    if (failTimer > 0.0f) {
        // When a running fail timer reaches zero, the race goes to results and ends; later frames
        // leave it alone because it is no longer positive.
        failTimer -= dt;
        if (failTimer <= 0.0f && race) {
            race->goToResults = 1;
            race->raceOver = 1;
        }
    }
    // 12.
    timeSinceReset = std::min(kIdleCap, timeSinceReset + dt);
    if (inGrace && !isWithinGraceTime()) inGrace = 0;
    // 13.
    updateCrashTimer(dt);
}

// Nothing happens without an active ghost and a car. In drive mode 1 a frame is always counted and
// applied to the car. Drive modes 0 and 3 record only while the ghost is in mode 0, and count a
// frame only when recordFrame reports one was taken.
void gaPlayerLocal::stepGhost(float dt) {
    if (!ghost || !ghost->active || !car) return;
    if (driveMode == 1) {
        // Driven by its own ghost.
        if (ghost->mode == 1)
            ghost->playFrame(dt);
        else
            ghost->recordFrame(gaGhostSampleOfCar(*car), dt, 1);
        ++ghost->frameCount;
        gaEventSetup* s = gaEventSetup::instance();
        gaGhostApplyToCar(*ghost, car, vehicle, s ? s->eventType() : -1);
        return;
    }
    if ((driveMode != 0 && driveMode != 3) || ghost->mode != 0) return;
    if (ghost->recordFrame(gaGhostSampleOfCar(*car), dt, 1)) ++ghost->frameCount;
}

// Worked case: a car 50 m from the plane (either side, since the distance is taken absolute) with
// a box radius of 2 m gives 48 m, which is 52.49 yards or 157.48 feet. With done set and mode not
// 1, the metres stay 0, giving 0 feet.
float gaPlayerLocal::dragRaceDistanceFeet(const gaTriggerBase* endLine, const elVec3& carPosition, float boxRadius,
                                          bool done, int32_t mode) {
    float yards = kNoEndLineYards;
    if (endLine) {
        float metres = 0.0f;
        if (!(done && mode != 1)) metres = std::fabs(endLine->plane.distanceTo(carPosition)) - boxRadius;
        yards = metres * kYardsPerMetre;
    }
    return yards * kFeetPerYard;
}

void gaPlayerLocal::updateGoalDistances() {
    gaEventSetup* setup = gaEventSetup::instance();
    // Only a drag race outside the hub state, with stats for this player, gets a goal distance.
    if (!setup || setup->eventType() != kDragRaceType) return;
    if (gaStateManager* states = gaStateManager::instance())
        if (states->currentId() == kHubStateId) return;
    gaDataTracker* tracker = gaDataTracker::instance();
    gaRaceStats* stats = tracker ? tracker->getPlayerStats(index) : nullptr;
    if (!stats) return;
    if (cameToRest && forwardSpeed() < -kRestSpeed) return;
    gaTriggerManager* triggers = gaTriggerManager::instance();
    const gaTriggerBase* line = triggers ? triggers->dragRaceEndLine : nullptr;
    // No collision box counts as radius 0.
    const float radius = collisionBox ? collisionBox->radius : 0.0f;
    stats->goalDistance = dragRaceDistanceFeet(line, position(), radius, stats->dragRaceFinished != 0, driveMode);
}

// Projects the origin onto the segment: t = -from·change / |change|², clamped to [0, 1]; equal
// ends give t = 1. From (0,0,10) to (0,0,-10): change is (0,0,-20), t = 200/400 = 0.5 and the
// nearest point is zero, so the velocity passed through rest.
bool gaPlayerLocal::passesThroughRest(const elVec3& from, const elVec3& to) {
    // The point of the segment nearest to rest.
    const elVec3 change = to - from;
    const float lengthSquared = elVec3::dot(change, change);
    const float t = lengthSquared > 0.0f ? std::clamp(-elVec3::dot(from, change) / lengthSquared, 0.0f, 1.0f) : 1.0f;
    return (from + change * t).length() < kRestSpeed;
}

// cameToRest latches when the velocity passes near rest. It clears only when forward speed exceeds
// kRestSpeed, so reversing keeps it set. With no vehicle the velocity is zero.
void gaPlayerLocal::trackRest() {
    const elVec3 velocity = vehicle ? vehicle->linearVelocity() : elVec3();
    if (passesThroughRest(restCheckVelocity, velocity))
        cameToRest = 1;
    else if (forwardSpeed() > kRestSpeed)
        cameToRest = 0;
    restCheckVelocity = velocity;
}

// Either this player's latch or the base test.
bool gaPlayerLocal::hasComeToRest() const { return cameToRest != 0 || gaPlayerBase::hasComeToRest(); }

void gaPlayerLocal::countDistance(float dt) {
    // Only in drive mode 0 with a positive dt; a NaN dt fails the test. A speed of 20 over 0.05 s
    // adds 1.
    if (driveMode != 0 || !(dt > 0.0f)) return;
    gaDataTracker* tracker = gaDataTracker::instance();
    if (!tracker || !tracker->recording) return;
    if (gaRaceStats* stats = tracker->getPlayerStats(index)) stats->distance += speed() * dt;
}

void gaPlayerLocal::updateTimers(float dt) {
    // On any hit, the camera gets a zero-strength impact along the mean normal. A sound needs
    // sounds on, a contact weight above 2, and either no earlier sound (-1) or at least 0.25 s of
    // race clock since the last one: after a sound at 10.0, a hit at 10.2 is silent and one at
    // 10.3 plays.
    if (collisionBox && collisionBox->hitCount > 0) {
        const float s = collisionBox->contactWeight;
        // A car hit moves the camera with no strength but is heard.
        effects().cameraImpact(index, collisionBox->meanContactNormal(), 0.0f, 0.0f);
        if (impactSoundsOn && s > 2.0f && (lastCarSoundTime < 0.0f || raceClock - lastCarSoundTime >= 0.25f)) {
            effects().impactSound(0, collisionBox->meanContactPoint(), s);
            lastCarSoundTime = raceClock;
        }
        lastCarHitTime = raceClock;
    }
    gaPlayerBase::updateTimers(dt);
}
