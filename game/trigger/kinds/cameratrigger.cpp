/*
 * Steers the camera of a car entering the rectangle. onEnter first cancels any field-of-view
 * change on the car's controller. It then either starts an action cut or, for actions up to kFov,
 * switches, places or zooms a camera. An action cut slows time, clears the control mask, hides the
 * HUD and may play a fixed shot. It stores a hold timer, the car and the previous camera for the
 * car's view, then joins the manager's always-tested set. update counts those timers down and, at
 * zero, restores camera, time scale, controls and HUD. reset clears all per-view state.
 */
#include "game/trigger/kinds/cameratrigger.h"

#include <cmath>
#include <cstring>

#include "game/camera/camera.h"
#include "game/camera/cameraboom.h"
#include "game/camera/cameracontroller.h"
#include "game/base/steptime.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

// Views outside 0 to kTriggerMaxViews - 1 have no slot in the per-view arrays, so their cut state
// is skipped.
bool validView(int32_t v) { return v >= 0 && v < kTriggerMaxViews; }

}  // namespace

gaTriggerCameraTrigger::gaTriggerCameraTrigger(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerRectangle, name_, t) {
    flags |= gaTriggerFlags::kReplay;
    // -1 marks both "no saved camera" and "no car holding the view".
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) savedCameras[v] = holdCars[v] = -1;
}

uint32_t gaTriggerCameraTrigger::actionOfCamMode(const char* word) {
    if (!word) return kBoomLeft;
    if (std::strcmp(word, "follow") == 0) return kChase;
    if (std::strcmp(word, "bonnet") == 0) return kBonnet;
    if (std::strcmp(word, "bumper") == 0) return kBumper;
    if (std::strcmp(word, "right") == 0) return kBoomRight;
    if (std::strcmp(word, "back") == 0) return kBoomBack;
    if (std::strcmp(word, "front") == 0) return kBoomFront;
    return kBoomLeft;
}

void gaTriggerCameraTrigger::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    gaCameraController* c = r ? r->cameraController(car) : nullptr;
    if (!c) return;
    // Done before any action test, so every entry cancels a running field-of-view change even when
    // the action then does nothing.
    c->fovOverride = -1.0f;
    c->fovTime = -1.0f;
    const int32_t view = r->cameraView(car);
    if (action == kActionCut) {
        startActionCut(car, view);
        return;
    }
    // Any action value past kFov, or a car whose camera is blocked, gets no camera change.
    if (action > kFov || r->cameraBlocked(car)) return;
    elMatrix43 carT;
    elVec3 boxOffset, boxSize, velocity;
    const bool body = r->carBody(car, carT, boxOffset, boxSize, velocity);
    // Without a car body the shot targets the origin.
    const elVec3 carPosition = body ? carT.row[3] : elVec3();
    switch (action) {
        case kFixedShot:
            c->startFixedShot(setup, carPosition);
            break;
        case kChase: c->requestSwitch(gaCameraIdChase, true); break;
        case kChaseFar: c->requestSwitch(gaCameraIdChaseFar, true); break;
        // Bonnet and bumper both end on the bumper camera.
        case kBonnet:
        case kBumper: c->requestSwitch(gaCameraIdBumper, true); break;
        case kBoomLeft: c->requestSwitch(gaCameraIdBoomLeft, true); break;
        case kBoomRight: c->requestSwitch(gaCameraIdBoomRight, true); break;
        case kBoomBack: c->requestSwitch(gaCameraIdBoomBack, true); break;
        case kBoomFront: c->requestSwitch(gaCameraIdBoomFront, true); break;
        case kHelicopter: {
            // The offset in the frame of the trigger's Z axis and the up vector.
            elVec3 forward = transform.row[2];
            forward = forward.length() > 0.0f ? forward.normalised() : elVec3(0, 0, 1);
            elVec3 side = elVec3::cross(elVec3(0, 1, 0), forward);
            side = side.length() > 0.0f ? side.normalised() : elVec3(1, 0, 0);
            const elVec3 up = elVec3::cross(forward, side);
            const elVec3 turned = side * offset.x + up * offset.y + forward * offset.z;
            if (auto* boom = dynamic_cast<gaCameraBoom*>(c->getCamera(gaCameraIdBoomWorld))) {
                boom->boomTarget = carPosition;
                boom->boomOffset = turned;
            }
            c->requestSwitch(gaCameraIdBoomWorld, false);
            break;
        }
        case kFov:
            // The zoom only applies while the fixed camera is current. It runs from the camera's
            // present fov (0 with no camera) to newFov over duration, and fovTime 0 starts it.
            if (c->currentId == gaCameraIdFixed) {
                elCamera* cam = c->view ? c->view->camera.get() : nullptr;
                c->fovStart = cam ? cam->fov : 0.0f;
                c->fovTarget = newFov;
                c->fovDuration = duration;
                c->fovTime = 0.0f;
            }
            break;
        default: break;
    }
}

void gaTriggerCameraTrigger::startActionCut(int32_t car, int32_t view) {
    gaTriggerRace* r = race();
    elMatrix43 carT;
    elVec3 boxOffset, boxSize, velocity;
    // No body, or a speed below minSpeed, means no cut; the negated compare also rejects a NaN
    // speed.
    if (!r->carBody(car, carT, boxOffset, boxSize, velocity)) return;
    const float speed = velocity.length();
    if (!(speed >= minSpeed)) return;
    // The airborne and direction tests apply to local cars only.
    if (r->isLocal(car)) {
        if (airOnly && r->isInContact(car)) return;
        if (velocityThreshold > -1.0f) {
            const float zl = transform.row[2].length();
            // A zero-length axis or zero speed would divide by zero, so these cars get no cut.
            if (!(zl > 0.0f) || !(speed > 0.0f)) return;
            // The absolute cosine between the travel direction and the trigger's Z axis, so either
            // crossing direction counts. With the default 0.8, paths within about 37 degrees of Z
            // qualify.
            const float d = std::fabs(elVec3::dot(velocity * (1.0f / speed), transform.row[2] * (1.0f / zl)));
            if (!(d >= velocityThreshold)) return;
        }
    }
    gaCameraController* c = r->cameraController(car);
    r->setControlMask(0);
    c->buttonEnabled = false;
    r->setHudHidden(car, kHudReason, true);
    gaTriggerManager* m = gaTriggerManager::instance();
    // The fixed shot plays only while replay cameras are off, and the camera it replaces is saved
    // for update to restore.
    if (validView(view) && !(m && m->replayCamerasOn)) {
        savedCameras[view] = c->currentId;
        c->startFixedShot(setup, carT.row[3]);
    }
    r->setTimeScale(kCutTimeScale);
    if (validView(view)) {
        // Stored already multiplied by kCutTimeScale: a duration of 2 gives a timer of 0.6.
        holdTimers[view] = duration * kCutTimeScale;
        holdCars[view] = car;
    }
    // Keeps update running after the car leaves the rectangle.
    if (m) m->addAlwaysTested(this);
}

void gaTriggerCameraTrigger::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    gaTriggerRace* r = race();
    bool running = false;
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) {
        // A timer at zero or below marks an idle view.
        if (!(holdTimers[v] > 0.0f)) continue;
        holdTimers[v] -= stepTimeScaled;
        if (holdTimers[v] > 0.0f) {
            running = true;
            continue;
        }
        // The timer ran out this frame: the cut ends and everything it changed is put back.
        holdTimers[v] = 0.0f;
        gaCameraController* c = r ? r->cameraController(holdCars[v]) : nullptr;
        if (savedCameras[v] != -1) {
            if (c) c->requestSwitch(savedCameras[v], true);
            savedCameras[v] = -1;
        }
        if (r) {
            r->setTimeScale(1.0f);
            r->setControlMask(127);
            // The HUD is shown again for the first local car.
            if (action == kActionCut) r->setHudHidden(r->firstLocalCar(), kHudReason, false);
        }
        if (c) c->buttonEnabled = true;
        holdCars[v] = -1;
    }
    // Once no view is still counting, the trigger leaves the always-tested set.
    if (!running) flags &= static_cast<uint8_t>(~gaTriggerFlags::kAlwaysTested);
}

void gaTriggerCameraTrigger::reset() {
    // Time scale and control mask are restored even when no cut ran.
    gaTriggerBase::reset();
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) {
        holdTimers[v] = 0.0f;
        savedCameras[v] = holdCars[v] = -1;
    }
    if (gaTriggerRace* r = race()) {
        r->setTimeScale(1.0f);
        r->setControlMask(127);
    }
}
