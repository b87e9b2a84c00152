// The car's per-frame update, its visual placement, the impact flash and
// the reset for a race start or restart.
#include <algorithm>
#include <cmath>

#include "engine/core/math/mathfn.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "engine/visual/visualshader.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/airresist.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Rounds to the nearest integer and clamps to 0..255, e.g. 127.6 gives 128 and -3 gives 0.
uint8_t roundByte(float v) { return static_cast<uint8_t>(clampFloat(std::floor(v + 0.5f), 0.0f, 255.0f)); }

}  // namespace

// Returns true when the car must be hidden for the bumper camera: with showVehicle off, only the
// camera player's own car hides. With it on, a shown car fades instead, and false is returned
// after opacityTarget is set from its distance to the camera player.
bool gaCar::bumperFade() {
    gaCarHost& host = gaCarHost::get();
    gaCarHost::BumperCamera camera;
    if (!host.bumperCamera(camera)) return false;
    const int32_t me = player ? player->playerIndex() : -1;
    if (!camera.showVehicle) return camera.player == me;
    if (!shown) return false;
    const float d = host.playerDistance(camera.player, me);
    float alpha;
    // An unknown distance gives alpha 0.
    if (d < 0.0f)
        alpha = 0.0f;
    else if (d >= camera.outerRadius)
        alpha = 1.0f;
    else if (camera.outerRadius <= camera.innerRadius)
        // No fade band: opaque beyond the outer radius (above), faded inside it.
        alpha = camera.minAlpha;
    else {
        // Linear fade across the band: minAlpha 0.2, inner 5, outer 15 and d 10 give t 0.5 and
        // alpha 0.6; distances inside the inner radius clamp to minAlpha.
        const float t = std::max((d - camera.innerRadius) / (camera.outerRadius - camera.innerRadius), 0.0f);
        alpha = camera.minAlpha + (1.0f - camera.minAlpha) * t;
    }
    opacityTarget = alpha;
    opacityFading = 1;
    return false;
}

// Writes wheel blur, tread scroll and lamp colours into the body shader each frame; without a
// shader nothing, not even the lamp levels, is updated.
void gaCar::applyBodyMaterial(float dt) {
    elVisualShader* m = bodyVisual ? bodyVisual->getShader().get() : nullptr;
    if (!m) return;
    const float front = std::fabs(wheels.size() > 0 ? wheels[0].contactWeight : 0.0f);
    const float rear = std::fabs(wheels.size() > 2 ? wheels[2].contactWeight : 0.0f);
    // Blur grows with the absolute contact weight above 6 and saturates at 11, e.g. front weight
    // 8.5 gives 2.5 / 5 × 255 = 127.5, stored as 128.
    m->wheelBlur[0] = roundByte(clampFloat(front - 6.0f, 0.0f, 5.0f) / 5.0f * 255.0f);
    const float u0 = clampFloat((rear - 6.0f) / 5.0f, 0.0f, 1.0f);
    m->wheelBlur[1] = roundByte(u0 * 255.0f);
    float u = u0;
    // In the showroom both blurs follow showroomBlur instead, which falls at 1000 per second while
    // showroomFrom equals showroomTo and otherwise climbs at 125 per second up to 255; the scroll
    // then runs at full rate.
    if (gaCarHost::get().showroom()) {
        if (showroomFrom == showroomTo)
            showroomBlur = std::max(showroomBlur - 1000.0f * dt, 0.0f);
        else
            showroomBlur = std::min(showroomBlur + 125.0f * dt, 255.0f);
        m->wheelBlur[0] = m->wheelBlur[1] = static_cast<uint8_t>(std::ceil(showroomBlur));
        u = 1.0f;
    }
    // Kind 4 scrolls its texture at half a unit per second times the rear blur share, the other
    // way while reversing, wrapped by fmod at 32, which keeps a negative sign.
    if (vehicleKind() == 4) {
        const float step = dt * 0.5f * u;
        textureScroll = std::fmod(textureScroll - (reversing ? -step : step), 32.0f);
        m->textureScroll = textureScroll;
    }
    // The brake light rises at 3.85 per second while braking and falls at 2.5, held within
    // brakeLightMin..brakeLightMax; the reverse light stays within 0..0.45.
    brakeLight += braking ? 3.85f * dt : -2.5f * dt;
    if (brakeLight < brakeLightMin) brakeLight = brakeLightMin;
    if (brakeLight > brakeLightMax) brakeLight = brakeLightMax;
    reverseLight = clampFloat(reverseLight + (reversing ? 2.65f * dt : -1.45f * dt), 0.0f, 0.45f);
    // Each light level goes into the low byte of a colour whose upper bytes are fixed.
    m->brakeLampColour = 0xFF000000u | (roundByte(brakeLight * 255.0f) & 0xFFu);
    m->lampColours[0] = 0xFFFFFF00u | (roundByte(reverseLight * 255.0f) & 0xFFu);
}

// Acts once per gear change. Leaving a gear other than 0 backfires when the host generator's
// number is odd, so the quiet host, which always gives 0, never backfires.
void gaCar::gearChange() {
    if (gear == gearPrev) return;
    if (gearPrev != 0 && (gaCarHost::get().nextMT() & 1u)) {
        const size_t exhausts = bodyNodes ? bodyNodes->exhaustFrames.size() : 0;
        // Up to four exhausts, capped by the node tree's exhaust frames, start their flame slot if
        // idle and show their light.
        for (size_t i = 0; i < 4; ++i) {
            if (i >= exhausts) continue;
            gaCarPartSlot& slot = partSlot[kFirstExhaustSlot + i];
            if (!slot.running() && slot.start()) slot.framesPerSecond = 30.0f;
            if (nodeLight[i]) {
                nodeLight[i]->shown = 1;
                nodeLight[i]->setVisible(true);
            }
        }
        gaCarHost::get().playBackfire(player ? player->playerIndex() : 0, position);
    }
    // downshifted latches on the first shift down and clears on the next shift up.
    if (!downshifted && gear < gearPrev)
        downshifted = 1;
    else if (downshifted && gear > gearPrev)
        downshifted = 0;
    gearPrev = gear;
}

// Copies the handling model's state for this frame; the transform stays as it was when the model
// gives no description.
void gaCar::takeVehicleState(const gaVehiclePhys& phys) {
    if (const elMatrix43* m = phys.getDescription()) transform = *m;
    forwardSpeed = phys.forwardSpeed;
    lateralSpeed = phys.lateralSpeed;
    velocity = phys.linearVelocity();
    engineRpm = phys.getRpm();
    gear = phys.getGear();
    braking = phys.isBraking() ? 1 : 0;
    reversing = phys.isReversing() ? 1 : 0;
    notReversing = reversing ? 0 : 1;
    throttleOn = phys.isAccelerating() ? 1 : 0;
    skidAmount = phys.getSlideAmount();
    vehicleResetCount = phys.m_resetCount;
}

// The order matters: visibility and shader first, then opacity, visual placement, the fallback
// pose when physics gave none, the node matrices, the gear change and the effects.
void gaCar::update() {
    const float dt = frameSeconds();
    screenHitHold += dt;
    if (sparks) sparks->update(position, dt);
    // The driver animation pauses while a snapshot moment is shown.
    if (driverAnim && !gaCarSnapshots::showing()) updateDriverAnimation(readDriverInputs());
    const bool hideForCamera = bumperFade();
    // A ghost's visibility is left as it is.
    if (!(player && player->isGhost())) setVisible(shown && !hideForCamera);
    applyBodyMaterial(dt);
    // countdown -1 means off; it runs down and returns to -1 at zero.
    if (countdown != -1.0f) {
        countdown -= dt;
        if (countdown <= 0.0f) countdown = -1.0f;
    }
    if (onFire && (onFireTime -= dt) <= 0.0f) onFire = 0;
    if (inDriftGate && (driftGateTime -= dt) <= 0.0f) inDriftGate = 0;
    // The impact flash light loses alpha at 2 per second, so from 1 it hides after half a second.
    if (bodyLight && bodyLight->shown) {
        bodyLight->colour[3] -= 2.0f * dt;
        if (bodyLight->colour[3] < 0.0f) {
            bodyLight->shown = 0;
            bodyLight->setVisible(false);
        }
    }
    if (opacityFading) {
        const float before = opacity;
        // Opacity moves at 0.5 per second toward the target and snaps to it once it crosses, e.g.
        // 0.6 to 1 takes 0.8 s.
        opacity += (opacityTarget > opacity ? 0.5f : -0.5f) * dt;
        if ((before <= opacityTarget && opacity >= opacityTarget) ||
            (before >= opacityTarget && opacity <= opacityTarget)) {
            opacity = opacityTarget;
            opacityFading = 0;
            // Fully shown again: the player's collision box takes part in collisions.
            gaColl* box = player ? player->carCollisionBox() : nullptr;
            if (opacityTarget == 1.0f && box && !box->active) {
                box->active = 1;
                if (gaCollManager* coll = gaCollManager::instance()) coll->setActive(box, true);
            }
        }
    }
    if (bodyVisual && bodyVisual->getShader()) bodyVisual->getShader()->floats5[4] = opacity;
    if (driverVisual && driverVisual->getShader()) driverVisual->getShader()->floats5[4] = opacity;
    syncVisualTransforms();
    // The flag is cleared again further down, so each frame builds the fallback pose unless
    // setWheelContact supplied a world matrix since the last update.
    if (!wheelPoseFromPhysics) {
        computeFallbackPose();
        wheelPoseFromPhysics = 1;
    }
    if (bodyNodes) {
        // Hands the wheel and rider poses to the node tree, with value[0] and value[1] for parts 1
        // and 2.
        for (size_t i = 0; i < 4 && i < wheels.size(); ++i) {
            gaCarNode::Wheel& w = bodyNodes->wheels[i];
            w.matrix = wheels[i].worldMatrix;
            w.caliperMatrix = wheels[i].localMatrix;
            w.travel = wheels[i].wheelValue;
        }
        for (int32_t k = 0; k < 9; ++k)
            bodyNodes->setPartMatrix(k, riderPose.matrix[k], k == 1 ? riderPose.value[0] : (k == 2 ? riderPose.value[1] : 0.0f));
    }
    gearChange();
    if (driverVisual) driverVisual->alpha = roundByte(opacity * 255.0f);
    updateTyreEffects(bodyVisual && bodyVisual->shown);
    updateKickupEffects(bodyVisual && bodyVisual->shown);
    // fastFrames counts consecutive frames whose lateral speed is beyond 1.8 either way.
    fastFrames = (lateralSpeed > 1.8f || lateralSpeed < -1.8f) ? fastFrames + 1 : 0;
    wheelPoseFromPhysics = 0;
    updatePartEffects(dt);
    // lodRequest 0 or 1 is passed as true.
    if (bodyNodes) bodyNodes->update(lodRequest == 0 || lodRequest == 1, throttleOn != 0, buildUp);
    updateFireMode();
    updateAirResist();
    updateSlowMotionJump();
    updateWheelDamageVisuals();
    updateParachute();
    updateWings();
}

// Returns the number of sparks emitted; a local player looking through their own bumper camera
// gets none.
int32_t gaCar::showImpactFlash(const elVec3& v, const elVec3& normal, const elVec3& point) {
    gaCarHost::BumperCamera camera;
    if (player && player->isLocal() && gaCarHost::get().bumperCamera(camera) &&
        camera.player == player->playerIndex())
        return 0;
    // Sparks fly along the impact velocity with its part along the normal removed, reversed; the
    // speed is capped at 30.
    elVec3 d = (v - normal * elVec3::dot(v, normal)) * -1.0f;
    float s = d.length();
    if (s >= 30.0f) {
        s = 30.0f;
        d = d * (1.0f / 30.0f);
    } else if (s > 0.001f) {
        d = d * (1.0f / s);
    }
    const float ratio = s / 30.0f;
    // The count grows with the square of speed / 30: 15 gives 0.25 × 16 = 4 sparks and 30 gives
    // 16; below about 5.3 it rounds to 0 and nothing is shown.
    const int32_t count = static_cast<int32_t>(ratio * ratio * 16.0f + 0.5f);
    if (count <= 0) return 0;
    if (bodyLight) {
        bodyLight->shown = 1;
        bodyLight->setVisible(true);
        bodyLight->position = point;
        const float colour[4] = {1.0f, 0.8f, 0.0f, 1.0f};
        std::copy(colour, colour + 4, bodyLight->colour);
    }
    emitSparks(point - position, d, s * 0.7f, count, false);
    return count;
}

// The body visual takes the raw transform while the driver and badge take the node tree's body
// transform; with followPosition set, position tracks that body transform.
void gaCar::syncVisualTransforms() {
    elMatrix43 m = transform;
    if (bodyNodes) bodyNodes->getBodyTransform(m);
    if (followPosition) position = m.row[3];
    if (bodyVisual) {
        bodyVisual->transform = transform;
        bodyVisual->markDirty();
    }
    placeDriver(m);
    if (badgeVisual && badgeVisual->shown) {
        badgeVisual->transform = m;
        badgeVisual->markDirty();
    }
}

// Broken wheels swap in their damage model: the first frame shows it and hides the node wheel,
// later frames place it at the rest offset along the car's normalised axes. A mended wheel hides
// it and shows the node wheel again.
void gaCar::updateWheelDamageVisuals() {
    for (size_t i = 0; i < wheelDamageVisuals.size(); ++i) {
        WheelDamage& d = wheelDamageVisuals[i];
        if (!d.visual) continue;
        if (d.broken && d.visual->shown) {
            elMatrix43 m = bodyNodes && i < 4 ? bodyNodes->wheels[i].matrix : elMatrix43();
            elVec3 axes[3];
            // A zero axis row falls back to (0, 0, 1).
            for (int r = 0; r < 3; ++r)
                axes[r] = transform.row[r].lengthSquared() > 0.0f ? transform.row[r].normalisedUnchecked()
                                                                 : elVec3(0, 0, 1);
            const elVec3 p = i < wheels.size() ? wheels[i].restPosition : elVec3();
            m.row[3] = position + axes[0] * p.x + axes[1] * p.y + axes[2] * p.z;
            d.visual->transform = m;
            d.visual->markDirty();
        } else if (d.broken) {
            d.visual->shown = 1;
            d.visual->setVisible(true);
            if (bodyNodes && i < 4) bodyNodes->wheels[i].visible = 0;
        } else if (d.visual->shown) {
            d.visual->shown = 0;
            d.visual->setVisible(false);
            if (bodyNodes && i < 4) bodyNodes->wheels[i].visible = 1;
        }
    }
}

void gaCar::getNodeMatrix(elMatrix43& out, int32_t nodeIndex) const {
    // Without a node tree, or for an index outside its wheels, the result is identity.
    if (!bodyNodes || nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= bodyNodes->wheels.size()) {
        out.setIdentity();
        return;
    }
    out = bodyNodes->wheels[static_cast<size_t>(nodeIndex)].matrix;
}

void gaCar::resetEffects() {
    resetFireMode();
    // The player's level effects reset here once they exist.
    if (bodyNodes) bodyNodes->impactStrength = 0.0f;
}

// Values and wheels are reset first, then the node tree, the fallback pose and the visual
// placement, so the node tree holds a fresh pose before the first update.
void gaCar::reset() {
    if (sparks) sparks->clear();
    onFire = inDriftGate = 0;
    onFireTime = driftGateTime = 0.0f;
    resetValues[0] = 0.0f;
    resetValues[1] = 1.0f;
    resetValues[2] = resetValues[3] = 0.0f;
    lateralSpeed = forwardSpeed = 0.0f;
    wheelPoseFromPhysics = 0;
    engineRpm = rpmMin;
    inductionShare = 1.0f;
    skidAmount = 0.0f;
    gear = gearPrev = 1;
    steerPose = 0.0f;
    fastFrames = 0;
    velocity = elVec3();
    showroomFrom = 0.0f;
    braking = reversing = 0;
    notReversing = 1;
    countdown = -1.0f;
    throttleOn = 0;
    reverseWobblePhase = 0.0f;
    for (size_t i = 0; i < wheels.size(); ++i) {
        wheels[i].reset();
        // Wheels 0 and 1 take the front offset and 2 and 3 the rear; odd wheels mirror x, so wheel
        // 1 sits at the negated x of wheel 0.
        wheels[i].restPosition = i < 2 ? frontWheelOffset : rearWheelOffset;
        if (i & 1) wheels[i].restPosition.x = -wheels[i].restPosition.x;
    }
    opacityFading = 0;
    opacity = opacityTarget = 1.0f;
    surfaceMarksEnabled = 1;
    for (int i = 0; i < 4; ++i) {
        skidLevel[i] = 0.0f;
        skidHold[i] = 0;
    }
    if (bodyNodes) bodyNodes->reset();
    computeFallbackPose();
    syncVisualTransforms();
    if (bodyNodes) {
        for (size_t i = 0; i < 4 && i < wheels.size(); ++i) {
            bodyNodes->wheels[i].matrix = wheels[i].worldMatrix;
            bodyNodes->wheels[i].caliperMatrix = wheels[i].localMatrix;
            bodyNodes->wheels[i].travel = wheels[i].wheelValue;
        }
        for (int32_t k = 0; k < 9; ++k)
            bodyNodes->setPartMatrix(k, riderPose.matrix[k], k == 1 ? riderPose.value[0] : (k == 2 ? riderPose.value[1] : 0.0f));
    }
    screenHitHold = 2.0f;
    for (gaCarPartSlot& slot : partSlot) slot.stop();
    resetKickupEmitters();
    spawnSmokeTime = spawnSmokeWait = 0.0f;
    resetParachute();
    snapLean = 1;
    resetDriver();
    followPosition = 1;
    followStartTime = gaVehicleGame.raceClock;
    downshifted = 0;
    resetSlowMotionJump();
    resetWings();
    if (airResistNode) airResistNode->reset();
    resetEffects();
    // The handling model's warm start is cleared as well.
    if (gaVehiclePhys* phys = player ? player->vehicle() : nullptr) phys->warmStart = 0;
}
