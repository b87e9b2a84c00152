/*
 * Owns one camera object per id and turns the active ones into the view camera's transform and
 * field of view each frame. update() handles the camera button, updates every active camera,
 * blends them into the view, applies any switch requested meanwhile, steps the impact and roll
 * springs, and records motion for blur. Switches go through requestSwitch, which is deferred while
 * inUpdate is set. Blends go through blendTo, which holds one queued target until blendIntoView
 * sees a single active camera. Shake is a rate times a remaining time that counts down with
 * unscaled frame time.
 */
#include "game/camera/cameracontroller.h"

#include <algorithm>
#include <cmath>

#include "game/camera/cameraboom.h"
#include "game/camera/camerachase.h"
#include "game/camera/cameracountdown.h"
#include "game/camera/cameraflow.h"
#include "game/camera/camerafixed.h"
#include "game/camera/cameraorbit.h"
#include "game/camera/cameraplayer.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"

namespace {

// Pre-roll of a switch: fixed-step updates, then frame-time updates.
constexpr int kPreRollFixed = 50;
constexpr int kPreRollFrames = 10;
// An eye that moved further than this between frames is a cut.
constexpr float kCutDistance = 5.0f;

}  // namespace

gaCameraController::gaCameraController() {
    impactSpring.setUp(8.0f);
    rollSpring.setUp(60.0f);
    // Each camera is stored at the index of its own id, so getCamera is a direct array lookup.
    auto add = [this](gaCamera* camera) {
        camera->owner = this;
        cameras[camera->id] = camera;
    };
    add(new gaCameraChase(gaCameraIdChase));
    add(new gaCameraChase(gaCameraIdChaseFar));
    add(new gaCameraChase(gaCameraIdChaseSide));
    for (int32_t id : {gaCameraIdBumper, gaCameraIdBoomLeft, gaCameraIdBoomRight, gaCameraIdBoomFront,
                       gaCameraIdBoomBack, gaCameraIdBoomWorld})
        add(new gaCameraBoom(id));
    add(new gaCameraFixed());
    for (int32_t id : {gaCameraIdIntro, gaCameraIdCountdown, gaCameraIdPreIntro, gaCameraIdPostIntro})
        add(new gaCameraCountdown(id));
    add(new gaCameraSplined());
    add(new gaCameraChase(gaCameraIdParachute));
    add(new gaCameraChase(gaCameraIdParachuteSlow));
    add(new gaCameraOrbit());
    // inUpdate is false here, so the first mode's camera becomes active at once.
    requestSwitch(gaCameraModeTable[0], true);
}

gaCameraController::~gaCameraController() {
    // The player is unhooked only if it still points at this controller; a player since bound
    // elsewhere is left alone.
    if (player && player->cameraController == this) player->setCameraController(nullptr);
    for (gaCamera*& camera : cameras) {
        delete camera;
        camera = nullptr;
    }
}

gaCamera* gaCameraController::getCamera(int32_t id) const {
    return (id >= 0 && id < gaCameraIdCount) ? cameras[id] : nullptr;
}

int32_t gaCameraController::activeCount() const {
    int32_t n = 0;
    for (gaCamera* camera : cameras)
        if (camera && camera->active) ++n;
    return n;
}

void gaCameraController::bindPlayer(int32_t index, gaCameraPlayer* newPlayer) {
    if (player && player->cameraController == this) player->setCameraController(nullptr);
    player = newPlayer;
    playerIndex = index;
    if (player) player->setCameraController(this);
    gaCameraFlow& flow = gaCameraFlow::get();
    view = flow.getGameView(index);
    for (gaCamera* camera : cameras)
        if (camera) camera->attach(player);
    if (flow.isProfileInUse(index)) {
        // The saved mode indexes the three-entry mode table: anything else is mode 0.
        const int32_t saved = flow.getProfileCameraMode(index);
        modeIndex = (saved >= 0 && saved < 3) ? saved : 0;
    }
    // A snapped switch, so the newly bound player's view starts without carrying over old camera
    // state.
    requestSwitch(gaCameraModeTable[modeIndex], true);
}

void gaCameraController::requestSwitch(int32_t cameraId, bool snap) {
    pendingId = cameraId;
    snapOnSwitch = snap;
    if (!inUpdate) applyPendingSwitch();
}

void gaCameraController::applyPendingSwitch() {
    // A pending id of 0 means no switch; an id with no camera drops the request.
    if (pendingId == 0) return;
    gaCamera* next = getCamera(pendingId);
    if (!next) {
        pendingId = 0;
        return;
    }
    gaCameraFlow& flow = gaCameraFlow::get();
    // Bumper and orbit cameras are shown without pre-roll. Any other camera gets 50 fixed-step
    // updates and then 10 frame-time updates before it is seen.
    if (flow.hasPlayerList && pendingId != gaCameraIdBumper && pendingId != gaCameraIdOrbit) {
        // Settle the new camera before it is seen; the bound player when there
        // is one, else the race's first player.
        gaCameraPlayer* target = player ? player : flow.firstPlayer();
        if (target) {
            for (int i = 0; i < kPreRollFixed; ++i) next->update(target, true);
            for (int i = 0; i < kPreRollFrames; ++i) next->update(target, false);
        }
    }
    for (gaCamera* camera : cameras) {
        if (!camera) continue;
        // setActive is called only on the new camera and on cameras that are currently active.
        if (camera == next)
            camera->setActive(true);
        else if (camera->active)
            camera->setActive(false);
    }
    // The reset comes after activation, so the snapped state is what is seen first.
    if (snapOnSwitch) next->reset();
    pendingId = 0;
}

void gaCameraController::blendTo(int32_t cameraId, float rate, bool smooth) {
    // A blend is refused while a switch is pending, or when it asks for the current camera and no
    // blend is running.
    if (pendingId != 0) return;
    if (cameraId == currentId && blendTargetId == 0) return;
    gaCamera* target = getCamera(cameraId);
    if (!target) return;
    // Only one blend is queued; a later request replaces an earlier one still waiting.
    if (blendTargetId != 0) {
        queuedBlendId = cameraId;
        queuedBlendRate = rate;
        queuedBlendSmooth = smooth;
        return;
    }
    blendTargetId = cameraId;
    // The target gets the rate and every other active camera gets its negation, so their weights
    // move in opposite directions.
    target->beginBlend(rate, smooth);
    for (gaCamera* camera : cameras)
        if (camera && camera != target && camera->active) camera->beginBlend(-rate, smooth);
}

bool gaCameraController::startFixedShot(const elToken& setupName, const elVec3& lookAt) {
    gaCameraSet* set = gaCameraSet::instance();
    const gaCameraSetup* setup = set ? set->findSetup(setupName) : nullptr;
    auto* fixed = static_cast<gaCameraFixed*>(getCamera(gaCameraIdFixed));
    if (!setup || !fixed) return false;
    fixed->eye = setup->position;
    fixed->lookAtOffset = elVec3();
    fixed->lookFlag = setup->lookFlag;
    fixed->lookAtPoint = setup->lookFlag ? setup->position + setup->look : lookAt;
    requestSwitch(gaCameraIdFixed, true);
    // After the switch and its reset, so the set-up's FOV stays.
    fixed->setFov(setup->fov);
    return true;
}

void gaCameraController::startShake(const elVec3& amplitude, float duration) {
    // A shake of no length does nothing (a zero duration would divide by zero).
    if (!(duration > 0.0f)) {
        shakeRate = elVec3();
        shakeTime = 0.0f;
        return;
    }
    // An amplitude of (1,0,0) over 0.5 s gives a rate of (2,0,0). The offset starts at shakeBase
    // plus the amplitude and falls linearly to shakeBase.
    shakeRate = amplitude / duration;
    shakeTime = duration;
}

elVec3 gaCameraController::getShakeOffset() const { return shakeBase + shakeRate * shakeTime; }

void gaCameraController::applyImpact(const elVec3& impact, float strength, float maxSpeed) {
    elVec3 v = impact;
    // A downward part of the impact is dropped before it is applied to the spring.
    if (v.y < 0.0f) v.y = 0.0f;
    impactSpring.velocity -= v * strength;
    // The speed is capped at maxSpeed and the direction is kept.
    if (impactSpring.velocity.length() > maxSpeed) impactSpring.velocity = impactSpring.velocity.normalised() * maxSpeed;
    // Only impacts that are mostly horizontal roll the view. A strength of 10 kicks by 3, negated
    // when the impact lies along the current camera's first row.
    if (std::fabs(impact.y) < 0.5f) {
        float kick = strength * 30.0f / 100.0f;
        gaCamera* current = getCurrentCamera();
        if (current && elVec3::dot(current->transform.row[0], impact) > 0.0f) kick = -kick;
        rollSpring.velocity += kick;
    }
}

void gaCameraController::resetState() {
    fovOverride = -1.0f;
    fovTime = -1.0f;
    impactSpring.velocity = impactSpring.position = elVec3();
    rollSpring.velocity = rollSpring.position = 0.0f;
    shakeRate = shakeBase = viewVelocity = elVec3();
    shakeTime = 0.0f;
    pendingId = blendTargetId = queuedBlendId = 0;
    queuedBlendRate = 0.0f;
    queuedBlendSmooth = false;
    // Makes the next recordMotion treat its frame as a cut.
    skipMotionRecord = true;
}

void gaCameraController::resetCameraMode() {
    modeIndex = 0;
    storeCameraMode();
}

void gaCameraController::storeCameraMode() {
    gaCameraFlow& flow = gaCameraFlow::get();
    if (flow.isProfileInUse(playerIndex)) flow.setProfileCameraMode(playerIndex, modeIndex);
}

void gaCameraController::handleCameraButton() {
    if (!buttonEnabled || !gaCameraFlow::get().isCameraButtonPressed(playerIndex)) return;
    // The mode changes only when exactly one camera is active, never during a blend. It cycles 0,
    // 1, 2, 0.
    if (activeCount() != 1) return;
    modeIndex = (modeIndex + 1) % 3;
    storeCameraMode();
    requestSwitch(gaCameraModeTable[modeIndex], false);
}

void gaCameraController::applyFov(float blendedFov) {
    // A negative fovTime means no timed change is running. The fraction is taken before the time
    // advances, so the first frame gives fovStart.
    if (fovTime >= 0.0f && fovTime < fovDuration) {
        // The fraction is taken before the time moves on.
        const float fraction = fovTime / fovDuration;
        fovTime += gaCameraFlow::get().scaledFrameTime;
        fovOverride = fovStart + (fovTarget - fovStart) * fraction;
    }
    const float fov = fovOverride >= 0.0f ? fovOverride : blendedFov;
    if (elCamera* camera = viewCamera()) camera->setFov(fov);
}

void gaCameraController::blendIntoView() {
    float sumFov = 0.0f, sumWeight = 0.0f;
    gaCamera* first = nullptr;
    gaCamera* second = nullptr;
    float w1 = 0.0f, w2 = 0.0f;
    int32_t count = 0, best = -1;
    float bestWeight = 0.0f;
    for (gaCamera* camera : cameras) {
        if (!camera || !camera->active) continue;
        float w = camera->weight;
        // Smooth blends pass the weight through smoothstep twice, which eases both ends.
        if (camera->smoothBlend) w = gaSmoothStep(gaSmoothStep(w));
        sumFov += w * camera->fov;
        sumWeight += w;
        // The heaviest camera becomes current; on a tie the earlier id stays.
        if (best < 0 || w > bestWeight) {
            best = camera->id;
            bestWeight = w;
        }
        // Only the first two active cameras shape the transform, while the FOV is averaged over
        // all active cameras.
        if (!first) {
            first = camera;
            w1 = w;
        } else if (!second) {
            second = camera;
            w2 = w;
        }
        ++count;
    }
    currentId = best >= 0 ? best : gaCameraIdChase;

    elMatrix43 transform;
    float blendedFov = 65.0f;
    // With no active camera the view gets the default-constructed transform and a FOV of 65.
    if (count == 0) {
        sumFov = 65.0f;
        sumWeight = 1.0f;
    } else if (count == 1) {
        transform = first->transform;
        // One active camera means any blend has ended, so a queued blend starts now.
        blendTargetId = 0;
        if (queuedBlendId != 0) {
            const int32_t id = queuedBlendId;
            const float rate = queuedBlendRate;
            const bool smooth = queuedBlendSmooth;
            queuedBlendId = 0;
            queuedBlendRate = 0.0f;
            queuedBlendSmooth = false;
            blendTo(id, rate, smooth);
        }
    } else {
        // Weights that sum to zero would divide by zero: the first camera stands alone.
        const float total = w1 + w2;
        // Weights of 0.25 and 0.75 give a transform 75% of the way from the first camera to the
        // second.
        transform = total > 0.0f ? elMatrix43::interpolate(first->transform, second->transform, w2 / total)
                                 : first->transform;
    }
    // The FOV is the weight-averaged value: 60 at weight 1 and 80 at weight 0 give 60.
    if (count > 0) blendedFov = sumWeight > 0.0f ? sumFov / sumWeight : first->fov;
    if (elCamera* camera = viewCamera()) camera->transform = transform;
    applyFov(blendedFov);
}

void gaCameraController::recordMotion() {
    const gaCameraFlow& flow = gaCameraFlow::get();
    elCamera* camera = viewCamera();
    // Both frame times must be positive, because the previous one divides the motion.
    if (!camera || !(flow.scaledFrameTime > 0.0f) || !(flow.previousScaledFrameTime > 0.0f)) {
        skipMotionRecord = false;
        return;
    }
    elCamera& c = *camera;
    auto shift = [&c]() {
        c.blurReferenceTransform = c.previousTransform;
        c.previousTransform = c.transform;
        c.olderFov = c.previousFov;
        c.previousFov = c.fov;
    };
    // Moves the history back one step: blur reference takes the previous transform, previous takes
    // the current.
    shift();
    const elMatrix43& last = c.blurReferenceTransform;
    const elMatrix43 now = c.previousTransform;
    const float step = flow.previousScaledFrameTime;
    viewVelocity = (now.row[3] - last.row[3]) / step;

    elMatrix43 inverse = last;
    inverse.invertRigid();
    const elMatrix43 r = now * inverse;  // the inverse of the last frame, then this frame
    const float angle =
        std::acos(std::clamp((r.row[0].x + r.row[1].y + r.row[2].z - 1.0f) * 0.5f, -1.0f, 1.0f));
    const elVec3 axis =
        elVec3(r.row[1].z - r.row[2].y, r.row[2].x - r.row[0].z, r.row[0].y - r.row[1].x).normalised();
    const float angularSpeed = angle / step;

    // The reference is extrapolated backwards by two update frames at the measured speeds. At 10
    // m/s and 1/60 s it sits 1/3 m behind.
    const float k = -2.0f * flow.updateFrameTime;
    elMatrix43 candidate = now;
    candidate.rotateAboutAxis(axis, angularSpeed * k);
    candidate.row[3] += viewVelocity * k;

    // A jump of more than 5 m, or a flagged frame, zeroes the velocity and shifts again. The
    // reference then matches the current view, so no blur streak is drawn.
    if (elVec3::distance(now.row[3], last.row[3]) > kCutDistance || skipMotionRecord) {
        viewVelocity = elVec3();
        shift();
    } else {
        c.blurReferenceTransform = candidate;
    }
    skipMotionRecord = false;
}

void gaCameraController::update() {
    inUpdate = true;
    handleCameraButton();
    for (gaCamera* camera : cameras)
        if (camera && camera->active) camera->update(player, false);
    blendIntoView();
    inUpdate = false;
    // Switches requested while the cameras updated are applied only after the blend, so they reach
    // the view on the next frame.
    applyPendingSwitch();
    const float du = gaCameraFlow::get().unscaledFrameTime;
    impactSpring.step(elVec3(), du);
    rollSpring.step(0.0f, du);
    recordMotion();
    // Clamped at zero, so the shake offset settles at shakeBase.
    shakeTime = std::max(0.0f, shakeTime - du);
}
