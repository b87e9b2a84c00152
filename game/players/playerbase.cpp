/*
 * Keeps the race state shared by every player kind. This covers the visible car and its collision
 * box, placement at the grid or a respawn point, the fall and respawn rules, lap and result
 * tracking, and the per-step timers. gaPlayerCameraView reads the player for the cameras and falls
 * back to neutral values when there is no vehicle. update runs in a fixed order: collision-box
 * growth, the transform copied from physics, path tracking, the fall test, lap completion, then
 * the ghost, immunity and respawn timers. resetForRace clears the race fields and then places the
 * player at the grid through placeAt, which also resets the respawn and control state.
 */
#include "game/players/playerbase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/math/matrix43.h"
#include "game/audio/soundmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/raceachievementflags.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/level/path/pathnode.h"
#include "game/players/playerlist.h"
#include "game/players/playertracking.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Speeds between which the collision box grows with speed (120 and 220 mph in metres per second).
constexpr float kMph120 = 53.6448f;
constexpr float kMph220 = 98.3488f;
constexpr float kGhostRespawnSeconds = 2.0f;
// A downward speed beyond this, in metres per second, counts a local player as fallen.
constexpr float kFallSpeed = -200.0f;

gaEventSetup* setup() { return gaEventSetup::instance(); }

}  // namespace

// --- the cameras' view ---

bool gaPlayerCameraView::isLocal() { return player.isLocal(); }
elMatrix43 gaPlayerCameraView::getTransform() { return player.transform; }
const char* gaPlayerCameraView::getVehicleId() { return player.vehicleId.c_str(); }
float gaPlayerCameraView::getSpeed() { return player.speed(); }
elVec3 gaPlayerCameraView::getVelocity() {
    gaVehiclePhys* v = player.getVehicle();
    return v ? v->linearVelocity() : elVec3();
}
// Without a car the cameras get a fixed box of 2 by 1.5 by 4.5.
elVec3 gaPlayerCameraView::getBoxSize() { return player.car ? player.car->bodyExtent : elVec3(2.0f, 1.5f, 4.5f); }
bool gaPlayerCameraView::hasGroundContact() {
    gaVehiclePhys* v = player.getVehicle();
    return v && v->wheelsOnGround > 0;
}
int32_t gaPlayerCameraView::getWheelsOnGround() {
    gaVehiclePhys* v = player.getVehicle();
    return v ? v->wheelsOnGround : 0;
}
bool gaPlayerCameraView::isReversing() {
    gaVehiclePhys* v = player.getVehicle();
    return v && v->isReversing();
}
bool gaPlayerCameraView::isAcceleratorHeld() {
    gaVehiclePhys* v = player.getVehicle();
    return v && v->isAccelerating();
}
bool gaPlayerCameraView::isBrakeHeld() {
    gaVehiclePhys* v = player.getVehicle();
    return v && v->isBraking();
}
// No elapsed crash time is given: 0 while crashed, -1 otherwise.
float gaPlayerCameraView::getCrashTime() { return player.isCrashed() ? 0.0f : -1.0f; }
bool gaPlayerCameraView::isInActiveState() { return player.isInActiveState(); }
// The generation changes when the vehicle id changes or a car is created, which lets a camera
// notice a new vehicle.
int32_t gaPlayerCameraView::getVehicleIdentity() { return player.vehicleGeneration; }
bool gaPlayerCameraView::isWrecked() {
    gaVehiclePhys* v = player.getVehicle();
    return v && v->wrecked != 0;
}

// --- the player ---

gaPlayerBase::gaPlayerBase(int32_t playerIndex)
    : index(playerIndex), pathTracking(std::make_unique<gaPlayerPathTracking>(*this)) {}

gaPlayerBase::~gaPlayerBase() {
    // The box leaves the collision manager before it is freed, so the manager keeps no pointer to
    // it.
    if (collisionBox)
        if (gaCollManager* coll = gaCollManager::instance()) coll->forget(collisionBox.get());
    collisionBox.reset();
    gaCarList::instance().destroyCar(car);
}

// healthMax has to be set before this call; resetForRace sets it first.
void gaPlayerBase::setHealth(float v) { healthValue = std::clamp(v, 0.0f, healthMax); }

void gaPlayerBase::setVehicleInfo(const elName& id, int32_t newLivery, int32_t newVariant) {
    // The generation only changes when the id really changes; setting the same id again keeps it.
    if (!(vehicleId == id)) ++vehicleGeneration;
    vehicleId = id;
    livery = newLivery;
    variant = newVariant;
    if (!vehicleId.isValid()) return;
    gaVehicleManager* manager = gaVehicleManager::instance();
    if (!manager) return;
    // The car parameters are looked up only for a valid id and copied into the physics vehicle
    // when both exist; the model is set only when a car exists too.
    vehicleParams = manager->findCarParams(vehicleId, true);
    gaVehiclePhys* v = getVehicle();
    if (v && vehicleParams) v->carParams = *vehicleParams;
    if (v && car) v->setVehicleModel(vehicleId, car);
}

void gaPlayerBase::createVehicle() {
    // The visible car from the car list, shown in the views while the player is.
    if (!car) {
        gaVehicleInfo info;
        info.vehicleId = vehicleId;
        car = gaCarList::instance().createCar(this, info);
        car->setGhosted(visible != 0);
        ++vehicleGeneration;
    }
    // The car-parameter record holds no start speed yet: start type 2 pushes with 0.
    startSpeed = 0.0f;
    gaVehiclePhys* v = getVehicle();
    if (v) {
        // The box takes half the car's body extent as its half-extents and is registered with the
        // manager, created if there is none.
        collisionBox = std::make_unique<gaCollCar>(this, v, car->bodyExtent * 0.5f);
        if (gaCollManager* coll = gaCollManager::createIfAbsent()) coll->add(collisionBox.get());
    }
    respawnFade = 0;
    if (v) {
        if (vehicleParams) v->carParams = *vehicleParams;
        v->setVehicleModel(vehicleId, car);
    }
}

void gaPlayerBase::releaseVehicle() {
    if (collisionBox)
        if (gaCollManager* coll = gaCollManager::instance()) coll->forget(collisionBox.get());
    collisionBox.reset();
    // Nulling the car afterwards makes the next createVehicle build a new one.
    gaCarList::instance().destroyCar(car);
    car = nullptr;
}

gaColl* gaPlayerBase::carCollisionBox() const { return collisionBox.get(); }

void gaPlayerBase::setVisible(bool on) {
    visible = on ? 1 : 0;
    if (car) car->setGhosted(on);
    // Level sounds: the first player's car audio follows its car being shown.
    if (index == 0) {
        gaSoundManager* sounds = gaSoundManager::instance();
        if (sounds && sounds->carAudio && sounds->carAudio->enabled != on) {
            sounds->carAudio->enabled = on;
            if (!on) sounds->carAudio->fadeLevel = 1.0f;
        }
    }
    if (collisionBox) {
        // The collision box takes part in collisions only while the player is visible.
        collisionBox->active = visible;
        if (gaCollManager* coll = gaCollManager::instance()) coll->setActive(collisionBox.get(), on);
    }
}

bool gaPlayerBase::isInActiveState() const {
    // Race state 4 and states outside 1-6 are not active.
    return raceState == 1 || raceState == 2 || raceState == 3 || raceState == 5 || raceState == 6;
}

void gaPlayerBase::startGhostTime(float seconds) {
    // A shorter time never cuts a running one short. The box stays off until update's ghost
    // countdown reaches zero, and it comes back only if the player is visible.
    ghostTime = std::max(ghostTime, seconds);
    if (collisionBox) {
        collisionBox->active = 0;
        if (gaCollManager* coll = gaCollManager::instance()) coll->setActive(collisionBox.get(), false);
    }
}

void gaPlayerBase::startImmunity(float seconds) { immuneTime = std::max(immuneTime, seconds); }

float gaPlayerBase::getRespawnDelay() const {
    // Respawn delay: 1 second in race states 1-6, otherwise 2 seconds with fastRespawn and 3.5
    // without.
    if (raceState >= 1 && raceState <= 6) return 1.0f;
    return fastRespawn ? 2.0f : 3.5f;
}

float gaPlayerBase::speed() const {
    gaVehiclePhys* v = getVehicle();
    return v ? v->linearVelocity().length() : 0.0f;
}

float gaPlayerBase::forwardSpeed() const {
    gaVehiclePhys* v = getVehicle();
    // Velocity projected on the car's forward axis; negative when the car moves backwards.
    return v ? elVec3::dot(v->linearVelocity(), v->m_transform.row[2]) : 0.0f;
}

elVec3 gaPlayerBase::position() const { return transform.row[3]; }

void gaPlayerBase::updateSpeedEffects() {
    if (!collisionBox || !car) return;
    // f runs from 0 at 120 mph to 1 at 220 mph; at 170 mph it is 0.5, which widens the x and z
    // half-extents by 0.15.
    const float f = std::clamp((speed() - kMph120) / (kMph220 - kMph120), 0.0f, 1.0f);
    const elVec3 half = car->bodyExtent * 0.5f;
    const float grow = std::fabs(0.3f * f);
    collisionBox->halfExtents = elVec3(half.x + grow, half.y, half.z + grow);
    // The radius is the half-extents' length, so the sphere encloses the grown box.
    collisionBox->radius = collisionBox->halfExtents.length();
}

void gaPlayerBase::resetForRace(bool clearResult) {
    bestLapTime = 0.0f;
    lastLap = 0;
    trackerLap = 0;
    if (gaNodeTrackerState* tracker = pathTracking->getTracker()) tracker->init();
    rank = 0;
    gaEventSetup* s = setup();
    lapCount = s ? s->lapCount : 1;
    gaRaceManager* race = gaRaceManager::instance();
    // A result survives only when clearResult is false and the race manager reports a finished
    // race.
    if (clearResult || !race || race->finished == 0) result = -1.0f;
    respawnTimer = 0.0f;
    respawnRequested = respawnPending = 0;
    burnoutMeter = 0.0f;
    lastHitBy = -1;
    timeSinceHit = 0.0f;
    ghostTime = immuneTime = 0.0f;
    speedMultiplier = 1.0f;
    speedMultiplierTime = 0.0f;
    allowRespawnRequest = 1;
    // The maximum comes from the vehicle class before the health is filled to it.
    healthMax = healthMaxForClass(vehicleClass);
    setHealth(healthMax);
    respawnNodeLocked = 0;
    respawnNode = nullptr;
    status = 0;
    contactRate = hitRate = 0.0f;
    if (collisionBox) {
        collisionBox->active = visible;
        if (gaCollManager* coll = gaCollManager::instance()) coll->setActive(collisionBox.get(), visible != 0);
    }
    // Placing comes after the clears; placeAt then resets the respawn timer, hit attribution and
    // camera hold once more.
    placeAtStart();
    respawnByReset = deathPlaneHit = respawnDisabled = 0;
    exiting = 0;
    allowRespawnRequest = 1;
    if (car) car->resetDriverAnimation();
}

void gaPlayerBase::onWrecked() {
    gaVehiclePhys* v = getVehicle();
    if (car && v) car->onVehicleWrecked(v->wreckImpulse);
}

elMatrix43 gaPlayerBase::gridTransform() const { return gaRaceLevel::current().gridTransform(gridSlot, index); }

// The start speed depends on the start type: type 1 with path nodes starts at kStartType1Speed
// along the grid's forward axis, type 2 at startSpeed (0), and any other type at rest.
void gaPlayerBase::placeAtStart() {
    const elMatrix43 start = gridTransform();
    elVec3 velocity;
    gaEventSetup* s = setup();
    const int32_t type = s ? s->startType : 0;
    const elVec3 forward = start.row[2];
    if (type == 1 && gaRaceLevel::current().hasPathNodes()) velocity = forward * kStartType1Speed;
    if (type == 2) velocity = forward * startSpeed;
    placeAt(start, velocity);
    // startDistance takes pathDistance as it stands; pathDistance itself is only recomputed in
    // update.
    startDistance = pathDistance;
    previousTransform = transform;
}

void gaPlayerBase::placeAt(const elMatrix43& at, const elVec3& velocity) {
    gaVehiclePhys* v = getVehicle();
    if (v) {
        // The physics body gets the model-to-body form of the transform and loses its contact
        // state, so old contacts don't carry over.
        v->resetTransform(v->modelToBodyTransform(at), true);
        v->resetContactState();
        v->setLinearVelocity(velocity);
    }
    // The player's transform is set right away so it is correct before the next update copies it
    // from physics.
    transform = at;
    pathTracking->placed();
    gaRaceLevel::current().carMoved(index, at);
    if (lastHitBy >= 0) lastHitBy = -1;
    if (restoreHealthOnRespawn) {
        setHealth(healthMax);
        restoreHealthOnRespawn = 0;
    }
    respawnTimer = 0.0f;
    cameraHoldTime = -1.0f;
    respawnPending = 0;
    shakeCooldown = 0.0f;
    colourFade = 1.0f;
    // A local player without a positive result gets controls back, but only when savedControlMask
    // is set.
    if (isLocal() && !(result > 0.0f) && savedControlMask) updateControlBit(true);
}

void gaPlayerBase::updateControlBit(bool on) {
    gaRaceManager* race = gaRaceManager::instance();
    if (!race) return;
    // Players 0-6 each own one bit (player 2 is bit 4); any other index switches all controls.
    const int32_t bits = (index < 0 || index > 6) ? gaRaceManager::kAllControls : (1 << index);
    if (on)
        race->controlMask |= bits;
    else
        race->controlMask &= ~bits;
}

void gaPlayerBase::setResult(float v, bool lock) {
    // Kept as is: -1 never locks, so a cleared result can always be written again.
    if (v == -1.0f) lock = false;
    // A write goes through when it locks, or when it doesn't lock and the stored result is
    // unlocked; a locked 95.2 therefore ignores setResult(80, false).
    const bool had = result >= 0.0f;
    if (lock || (lock ? 1 : 0) == resultLocked) {
        result = v;
        resultLocked = lock ? 1 : 0;
    }
    (void)had;
}

void gaPlayerBase::recordFinish() {
    gaEventSetup* s = setup();
    const int32_t laps = s ? s->lapCount : 0;
    // The race clock is recorded once, when the tracker's lap count equals the event's lap count
    // and no result is set yet.
    if (result == -1.0f && laps != 0 && trackerLap == laps) setResult(raceClock, false);
}

namespace {
// The first node from `node` on, following each node's next link, that respawning
// may pick. The walk ends at a node without a next link or once it has taken as
// many steps as the graph has nodes (a loop of marked nodes): null then.
const gaPathNode* firstSpawnableNode(const gaPathNode* node) {
    const gaNodeManager* graph = gaNodeManager::instance();
    // Taking up to as many steps as there are nodes checks at most that count plus one node; with
    // no graph only the first node is checked.
    const size_t bound = graph ? graph->nodes().size() : 0;
    for (size_t steps = 0; node && steps <= bound; ++steps) {
        if (!node->disableSpawn) return node;
        node = node->links[0];
    }
    return nullptr;
}

// A transform at the node facing along the track: toward its next node, or
// along its own link direction where it has no next one.
elMatrix43 nodeTransform(const gaPathNode& node) {
    // A flat forward vector keeps the car level; a vanishing one falls back to +z.
    elVec3 forward = node.links[0] ? node.links[0]->position - node.position : node.linkDirections[0];
    forward.y = 0.0f;
    if (forward.lengthSquared() < 1e-8f) forward = elVec3(0.0f, 0.0f, 1.0f);
    elMatrix43 at;
    matrix43LookAt(node.position + forward, node.position, at, elVec3(0.0f, 1.0f, 0.0f));
    return at;
}
}  // namespace

void gaPlayerBase::setRespawnNode(gaPathNode* node) {
    respawnNode = node;
    // A locked node stops fallTest from replacing it with the tracker's node; a null node unlocks
    // it. The respawn then happens at once.
    respawnNodeLocked = node ? 1 : 0;
    respawnAtNearestPoint();
}

elMatrix43 gaPlayerBase::respawnTransform() const {
    // A node marked against respawning is passed over for the next one along
    // the track; when none can be found the nearest respawn point stands in.
    if (respawnNode && respawnNode->disableSpawn) {
        if (const gaPathNode* node = firstSpawnableNode(respawnNode)) return nodeTransform(*node);
    }
    elMatrix43 at;
    // An unmarked respawn node plays no part here: the level's respawn point nearest the current
    // position is used, and the grid slot when the level offers none.
    if (!gaRaceLevel::current().respawnTransform(position(), at)) at = gridTransform();
    return at;
}

void gaPlayerBase::respawnAtNearestPoint() {
    respawnRequested = 0;
    const elMatrix43 at = respawnTransform();
    elVec3 velocity;
    // Players that are not local come back moving at the start-type-1 speed along their facing;
    // local players come back at rest.
    if (!isLocal()) velocity = at.row[2] * kStartType1Speed;
    placeAt(at, velocity);
    // A ghost keeps its own ghost time; every other player gets 2 seconds of ghosting and
    // immunity.
    if (!isGhost()) {
        startGhostTime(kGhostRespawnSeconds);
        startImmunity(kGhostRespawnSeconds);
    }
    allowRespawnRequest = 1;
    gaEventSetup* s = setup();
    // Health is refilled only in mode 0.
    if (s && s->mode == 0) setHealth(healthMax);
}

void gaPlayerBase::rightCar() {
    // Only the recovery of a car stuck on its side or roof counts, not a fall,
    // a crash or a reset asked for, and only the players' own cars.
    if (isLocal())
        if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance()) flags->recoveryUsed = 1;
    // The respawn is requested; it happens through fallTest on a later step.
    requestRespawn(true);
}

bool gaPlayerBase::fallTest() {
    // Unless locked, the respawn node follows the tracker, which is first snapped to the nearest
    // node when it has none.
    if (!respawnNodeLocked) {
        gaNodeTrackerState* tracker = pathTracking->getTracker();
        gaNodeManager* graph = gaNodeManager::instance();
        if (tracker && graph && !graph->nodes().empty()) {
            if (!tracker->currentNode) tracker->snapToNearestNode();
            respawnNode = tracker->currentNode;
        }
    }
    if (respawnDisabled) return false;
    if (!isLocal()) {
        // Players that are not local only respawn on request, and only once the respawn timer is
        // at zero.
        if (respawnRequested && respawnTimer <= 0.0f) {
            respawnAtNearestPoint();
            return true;
        }
        return false;
    }
    gaVehiclePhys* v = getVehicle();
    const float vy = v ? v->linearVelocity().y : 0.0f;
    // A local player is caught on request, when falling faster than kFallSpeed, below the level's
    // kill height, or after hitting the death plane.
    const bool caught = respawnRequested || vy < kFallSpeed || position().y < gaRaceLevel::current().killHeight() ||
                        deathPlaneHit;
    if (!caught) return false;
    gaRaceManager* race = gaRaceManager::instance();
    // While paused a caught player is left for a later step; the flags that caught it stay set.
    if (race && race->paused) return false;
    gaEventSetup* s = setup();
    // In a respawn-as-restart event the whole race restarts, and the call reports that no respawn
    // happened.
    if (s && s->event.respawnAsRestart) {
        gaRaceLevel::current().requestRaceRestart();
        return false;
    }
    if (s && s->event.respawnAllowed) {
        respawnByReset = 1;
        deathPlaneHit = 0;
        gaRaceLevel::current().resetPlayerControls();
        const elVec3 from = position();
        respawnAtNearestPoint();
        // Where the fall was caught and where the car was put back (the frame trace).
        if (gaStateManager::traceChanges) {
            const elVec3 to = position();
            std::fprintf(stderr, "pelmar: respawn race %.3f from %.3f %.3f %.3f to %.3f %.3f %.3f\n", raceClock, from.x,
                         from.y, from.z, to.x, to.y, to.z);
        }
        return true;
    }
    // The race fails; a plain fall out of a race with a result to lose is
    // marked in the statistics (not in the free-roam and wall-of-death types).
    const int32_t type = s ? s->eventType() : -1;
    if (type != 0 && type != 25) gaRaceLevel::current().markFellOut(index);
    if (race) {
        // No respawn is allowed, so the race ends and goes to results; the call returns false with
        // the respawn and death-plane flags cleared.
        race->goToResults = 1;
        race->raceOver = 1;
    }
    gaRaceLevel::current().clearRestartFlags();
    respawnRequested = 0;
    deathPlaneHit = 0;
    return false;
}

void gaPlayerBase::update(float dt) {
    updateSpeedEffects();
    if (!car) return;
    gaVehiclePhys* v = getVehicle();
    if (v) {
        // The physics vehicle's description is the source of the player's transform each step, and
        // the car takes the vehicle's state.
        transform = *v->getDescription();
        car->takeVehicleState(*v);
    }
    if (pathTracking->track(getTrackLookAhead())) {
        const gaNodeTrackerState* tracker = pathTracking->getTracker();
        pathDistance = tracker->totalDistance;
        // Laps completed since the level's start position: the finish offset puts
        // the count's zero there, so a lap ends where the race began.
        trackerLap = tracker->laps;
    } else {
        // Without path nodes the distance along the start direction stands in.
        const elMatrix43 start = gridTransform();
        // The distance is signed: behind the grid slot it is negative.
        pathDistance = elVec3::dot(transform.row[3] - start.row[3], start.row[2]);
    }
    // The fall test runs before the lap check, so a respawn this step happens before the finish
    // can be recorded.
    fallTest();
    // A lap counts once per increase of the tracker's lap count, and then the finish is checked.
    if (trackerLap > lastLap) {
        lastLap = trackerLap;
        onLapCompleted();
        recordFinish();
    }
    updateTimers(dt);
    if (holdTime > 0.0f) holdTime = std::max(0.0f, holdTime - dt);
    // waitForGround is cleared only once the hold time is over and at least one wheel is on the
    // ground.
    if (holdTime == 0.0f && waitForGround && v && v->wheelsOnGround > 0) waitForGround = 0;
    if (ghostTime > 0.0f) {
        ghostTime -= dt;
        if (ghostTime <= 0.0f) {
            ghostTime = 0.0f;
            // Ghosting ends with the box active again only if the player is visible; a hidden
            // player's box stays off.
            if (collisionBox && visible) {
                collisionBox->active = 1;
                if (gaCollManager* coll = gaCollManager::instance()) coll->setActive(collisionBox.get(), true);
            }
        }
    }
    if (immuneTime > 0.0f) immuneTime = std::max(0.0f, immuneTime - dt);
    // The respawn timer only runs while nonzero, and placeAt sets it back to zero.
    if (respawnTimer != 0.0f) {
        respawnTimer += dt;
        if (respawnTimer >= getRespawnDelay()) {
            respawnTimer = 0.0f;
            // When the delay is over the timer stops, and a respawn is requested only if allowed.
            if (allowRespawnRequest) requestRespawn(true);
        }
    }
    if (cameraHoldTime > 0.0f) cameraHoldTime = std::max(0.0f, cameraHoldTime - dt);
    // Saved for the next step's comparison after every other update step.
    previousTransform = transform;
}

void gaPlayerBase::updateTimers(float dt) {
    if (shakeCooldown > 0.0f) shakeCooldown = std::max(0.0f, shakeCooldown - dt);
    const int32_t hits = collisionBox ? collisionBox->hitCount : 0;
    // Any hit this step resets the time since the last hit.
    if (hits > 0) {
        timeSinceHit = 0.0f;
    } else {
        timeSinceHit += dt;
    }
    // A zero step is skipped, which keeps hits/dt from dividing by zero.
    if (dt > 0.0f) {
        gaVehiclePhys* v = getVehicle();
        const float contact = v && v->contactFlag() ? 1.0f : 0.0f;
        // Both rates ease toward their targets at 3 per second: at 60 steps a second each step
        // closes 5% of the gap. One hit in a 1/60 s step aims the hit rate at 60.
        contactRate += dt * 3.0f * (contact - contactRate);
        hitRate += dt * 3.0f * (float(hits) / dt - hitRate);
    }
}
