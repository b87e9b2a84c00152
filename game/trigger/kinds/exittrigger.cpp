/*
 * Ends the run of a car that enters the plate. onEnter ignores cars that are already counting
 * down, are exiting, or are local cars in a forced stop or skid-out. A one-way plate also ignores
 * cars moving against its Z axis. Otherwise onEnter stores a per-car countdown, may take a fixed
 * shot, turns off restarts and the first controller's camera button, and marks the race finished.
 * update counts each record down with the scaled step. Meanwhile a skid-out plate steers the car
 * and may crash it. At zero update ends the race and erases the record. Joining the always-tested
 * set keeps update running after the car leaves.
 */
#include "game/trigger/kinds/exittrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/random.h"
#include "game/camera/camera.h"
#include "game/camera/camerachase.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/camerafixed.h"
#include "game/camera/cameraset.h"
#include "game/base/steptime.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

// The car's velocity along its own side and forward axes.
bool carVelocity(int32_t car, float& side, float& forward, float& speed, elVec3& velocity) {
    gaTriggerRace* r = race();
    elMatrix43 t;
    elVec3 offset, size;
    if (!r || !r->carBody(car, t, offset, size, velocity)) return false;
    // Side is the velocity along the car's row 0 and forward along its row 2. The outputs are left
    // untouched when there is no race or body.
    side = elVec3::dot(velocity, t.row[0]);
    forward = elVec3::dot(velocity, t.row[2]);
    speed = velocity.length();
    return true;
}

}  // namespace

gaTriggerExitTrigger::gaTriggerExitTrigger(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerRectangle, name_, t) {}

gaTriggerExitTrigger::~gaTriggerExitTrigger() { exitingCars.clear(); }

void gaTriggerExitTrigger::reset() {
    gaTriggerBase::reset();
    exitingCars.clear();
}

void gaTriggerExitTrigger::takeFixedShot(int32_t car) {
    gaTriggerRace* r = race();
    // A player without a camera controller gets no shot.
    gaCameraController* c = r->cameraController(car);
    if (!c) return;
    gaCamera* current = c->getCurrentCamera();
    auto* fixed = dynamic_cast<gaCameraFixed*>(c->getCamera(gaCameraIdFixed));
    if (!current || !fixed) return;
    // Only a chase camera gives a look-at height; any other camera looks straight at the car's
    // position.
    auto* chase = current->id == gaCameraIdChase ? dynamic_cast<gaCameraChase*>(current) : nullptr;
    fixed->lookAtOffset = chase ? elVec3(0, chase->height, 0) : elVec3();
    fixed->eye = current->eye;
    fixed->fov = current->fov;
    // Zeroing the fov change makes the fixed shot hold the current camera's fov.
    fixed->fovRate = fixed->fovTimeLeft = fixed->fovGoal = 0.0f;
    elMatrix43 t;
    elVec3 offset, size, velocity;
    if (r->carBody(car, t, offset, size, velocity)) fixed->lookAtPoint = t.row[3];
    previousCamera = c->currentId;
    c->requestSwitch(gaCameraIdFixed, true);
    r->setExiting(car);
}

// Kept: any car counts, so a ghost driving out ends the race too.
void gaTriggerExitTrigger::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    if (!r) return;
    auto found = exitingCars.find(car);
    // A second entry while this car's countdown runs is ignored.
    if (found != exitingCars.end() && found->second.timeLeft > 0.0f) return;
    if (r->isLocal(car) && r->inForcedStopOrSkidOut(car)) return;
    if (r->isExiting(car)) return;
    float side = 0.0f, forward = 0.0f, speed = 0.0f;
    elVec3 velocity;
    const bool body = carVelocity(car, side, forward, speed, velocity);
    if (isOneWay) {
        // On a one-way plate, event type 25 with the wall of death still waiting ignores the
        // entry.
        if (r->eventType() == 25 && r->wallOfDeathWaiting()) return;
        if (elVec3::dot(velocity, transform.row[2]) < 0.0f) return;
    }
    bool spinSide = false;
    if (allowSkidOuts) {
        if (r->hasControls(car)) r->disableControls(car);
        // The spin side follows the sign of the sideways velocity. A car with exactly zero
        // sideways speed gets a random side: a draw of 0 to 100 above 50 means true.
        if (side != 0.0f)
            spinSide = side < 0.0f;
        else
            spinSide = elRandom::nextIntRange(r->randomWord(), 0, 100) > 50;
    }
    // The shot is taken when skid-outs are off, or when the car is slower than reqSkidOutSpeed.
    // With skid-outs on and no body, no shot is taken.
    if (!allowSkidOuts || (body && speed < reqSkidOutSpeed)) takeFixedShot(car);
    if (r->eventName() == "g12_event") r->scaleVelocity(car, 0.8f);
    // Raising delay to kMinDelay keeps every new record positive, so update counts it down and
    // erases it.
    delay = std::max(delay, kMinDelay);
    Record record;
    record.timeLeft = delay;
    record.spinSide = spinSide;
    record.car = car;
    exitingCars.emplace(car, record);
    if (gaTriggerManager* m = gaTriggerManager::instance()) m->addAlwaysTested(this);
    r->clearRestart();
    if (gaCameraSet* set = gaCameraSet::instance())
        if (set->controllers[0]) set->controllers[0]->buttonEnabled = false;
    r->setRaceFinished();
}

void gaTriggerExitTrigger::skidOut(Record& record) {
    gaTriggerRace* r = race();
    float side = 0.0f, forward = 0.0f, speed = 0.0f;
    elVec3 velocity;
    carVelocity(record.car, side, forward, speed, velocity);
    if (r->hasControls(record.car))
        r->overrideControls(record.car, forward > kBrakeSpeed ? 1.0f : 0.0f, record.spinSide ? 1.0f : -1.0f);
    if (r->isExiting(record.car)) return;
    // A crash happens when alwaysCrash is set or the sideways speed exceeds the forward speed. The
    // crashed flag limits it to once per record, and only local cars crash.
    if (!alwaysCrash && !(side > forward)) return;
    if (record.crashed) return;
    record.crashed = true;
    if (r->isLocal(record.car)) r->crash(record.car);
}

void gaTriggerExitTrigger::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    gaTriggerRace* r = race();
    for (auto it = exitingCars.begin(); it != exitingCars.end();) {
        Record& record = it->second;
        if (!(record.timeLeft > 0.0f)) {
            ++it;
            continue;
        }
        record.timeLeft -= stepTimeScaled;
        if (record.timeLeft <= 0.0f) {
            if (r) {
                if (r->exitTriggersFail()) r->markFailed(record.car);
                r->setRaceEnded();
                r->setRaceFinished();
            }
            // erase returns the next record, so the loop must not also advance.
            it = exitingCars.erase(it);
            continue;
        }
        if (allowSkidOuts && r) skidOut(record);
        ++it;
    }
}
