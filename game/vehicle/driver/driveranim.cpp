// The driver animation state machine: once per displayed frame it chooses the
// layer that drives the driver (thrown, impact, landing, tricks, reversing,
// foot plant, air poses, steering, body pitch, idle) and poses it. Most layers
// are pose tables: frame 50 is neutral, 0 and about 100 the extremes.
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/gaphys.h"
#include "engine/visual/animation/animcontroller.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driver/drivercallbacks.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

// Radians per degree. kFootLean is 7 degrees, about 0.1222 radians.
constexpr float kDegree = 0.017453292f;
constexpr float kFootLean = 7.0f * kDegree;

// Maps a value in -1..1 onto a pose frame. 0 gives 50, negative values run down toward 0 and
// positive values run up toward 50 plus span. Assuming smoothStep maps 0 and 1 to themselves, span
// 49 gives frames 0 to 99.
float smoothPose(float v, float span) { return v >= 0.0f ? 50.0f + span * smoothStep(v) : 50.0f * smoothStep(v + 1.0f); }

}  // namespace

elAnimLayer* gaCar::driverAnimLayer(int32_t field) const {
    // Returns null for an out-of-range field, a missing controller or a layer without a blend
    // layer, so callers may use blendLayer without checking it.
    if (!driverAnim || field < 0 || field >= kDriverLayers) return nullptr;
    elAnimLayer* l = driverAnim->layer(driverLayer[field]);
    return (l && l->blendLayer) ? l : nullptr;
}

bool gaCar::isDriverLayerActive(int32_t field) const {
    const elAnimLayer* l = driverAnimLayer(field);
    return l && l->blendLayer->enabled;
}

bool gaCar::isAnyDriverLayerActive() const {
    for (int32_t f = 0; f < kDriverLayers; ++f)
        if (isDriverLayerActive(f)) return true;
    return false;
}

float gaCar::driverLayerTime(int32_t field) const {
    const elAnimLayer* l = driverAnimLayer(field);
    // A missing layer reads as frame 0.
    return l ? l->time : 0.0f;
}

void gaCar::playDriverLayer(int32_t field, float fade, bool restart, int32_t fadeMode) {
    if (driverAnim) driverAnim->playLayer(fadeMode, driverLayer[field], fade, restart);
}

void gaCar::poseDriverLayer(int32_t field, float frame) {
    if (driverAnim) driverAnim->setLayerTime(driverLayer[field], frame);
}

// Steps 30 × dt × layer speed × rate frames toward the target. At 60 frames per second, with speed
// 4 and rate 1, that is 2 frames per call. A layer with speed 0 never moves.
void gaCar::moveDriverLayer(int32_t field, float target, float rate, float dt) {
    elAnimLayer* l = driverAnimLayer(field);
    if (!l) return;
    float t = l->time;
    approachValue(t, target, 30.0f * dt * l->speed * rate);
    l->time = t;
    l->wrapTime();
}

void gaCar::resetGroundLayers() {
    if (!driverAnim) return;
    // Each layer is disabled first and then posed on its rest frame: 0 for most, 50 for the
    // centred lean table.
    for (int32_t f : {kFlail, kIdle, kReverseTransition, kFootPlantReverse, kLeanLeftToRight, kReverseTop,
                      kReverseBottom})
        driverAnim->setLayerWeight(driverLayer[f], false, 0.0f);
    for (int32_t f : {kFlail, kIdle, kReverseTransition, kFootPlantReverse}) poseDriverLayer(f, 0.0f);
    poseDriverLayer(kLeanLeftToRight, 50.0f);
    poseDriverLayer(kReverseTop, 0.0f);
    poseDriverLayer(kReverseBottom, 0.0f);
}

// Only motorbikes start leaning on a planted foot. The 7-degree steer pose target matches what
// updateDriverAnimation derives from kFootLean.
void gaCar::applyStartValues() {
    if (!gaVehicleOwner::isMotorbikeKind(vehicleKind())) return;
    driverAnimState.footPlantLean = kFootLean;
    driverLayerTarget[kFootPlant] = 50.0f;
    if (gaVehiclePhys* phys = player ? player->vehicle() : nullptr) {
        phys->steerPoseTarget = 7.0f;
        phys->steerPoseSpring.position = 7.0f;
    }
}

gaCarDriverInputs gaCar::readDriverInputs() const {
    gaCarDriverInputs in;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // Without a graphics device the frame time falls back to 1/60 s.
    in.frameTime = device ? device->getFrameSeconds() : 1.0f / 60.0f;
    if (gaCarTrickRequests::read && player) gaCarTrickRequests::read(player->playerIndex(), in.trickRequest, in.trickHeldTime);
    in.presentation = gaCarHost::get().showroom();
    in.raceClockLive = gaVehicleGame.raceRunning;
    in.racePending = gaVehicleGame.raceStatus != 0;
    gaVehiclePhys* phys = player ? player->vehicle() : nullptr;
    // With no physics vehicle, every motion field keeps its default.
    if (!phys) return in;
    in.forwardSpeed = phys->forwardSpeed;
    in.linearVelocity = phys->linearVelocity();
    in.angularVelocity = phys->angularVelocity();
    in.speed = in.linearVelocity.length();
    in.steer = phys->steer;
    in.airTurn = phys->rollInput;
    in.throttle = phys->throttle;
    in.pitchStance = phys->wheelieMode;
    // pitchInput and pitchAxis are read from the same physics field.
    in.pitchInput = phys->pitchInput;
    in.pitchAxis = phys->pitchInput;
    in.contactWeight = phys->m_impulseSum;
    phys->getContactCentre(in.contactCentre);
    const gaCarParams& p = phys->carParams;
    in.topSpeed = 1.0f;
    // Takes the highest gear, within the array, that has a positive top speed. With 5 gears where
    // gear 4 is 0 and gear 3 is 40, topSpeed is 40. With no such gear it stays 1.
    for (int32_t g = p.gearCount - 1; g >= 0; --g)
        if (g < static_cast<int32_t>(sizeof p.gearTopSpeedMs / sizeof p.gearTopSpeedMs[0]) && p.gearTopSpeedMs[g] > 0.0f) {
            in.topSpeed = p.gearTopSpeedMs[g];
            break;
        }
    in.blendCentre = p.turnLeanBlendCenter;
    in.blendRange = p.turnLeanBlendRange;
    in.engineEngaged = phys->engineDriveLevel() > 0.0f;
    in.steeringNearFullLock = std::fabs(phys->steer) > 0.9f;
    return in;
}

elVec3 gaCar::riderVelocity() const {
    btRigidBody* rb = riderBody ? riderBody->rigidBody() : nullptr;
    if (!rb) return elVec3();
    const btVector3& v = rb->getLinearVelocity();
    return elVec3(float(v.x()), float(v.y()), float(v.z()));
}

bool gaCar::driverGrounded() const {
    // Wheels 0 and 2 must both touch the ground. Cars with fewer than three wheels are never
    // grounded.
    return wheels.size() > 2 && wheels[0].touching && wheels[2].touching;
}

bool gaCar::driverInAir() const {
    // If only one of wheels 0 and 2 touches, the car is neither grounded nor in the air.
    // updateBodyPitch treats that case separately.
    return wheels.size() > 2 && !wheels[0].touching && !wheels[2].touching;
}

void gaCar::updateDriverAnimation(const gaCarDriverInputs& in) {
    if (!driverAnim) return;
    gaCarDriverAnimState& s = driverAnimState;
    const int32_t kind = vehicleKind();
    const bool bike = gaVehicleOwner::isMotorbikeKind(kind);
    // The layers are tried in priority order, and the first that returns true wins for this frame.
    // The || chains also short-circuit, so a winning flail skips the collision check and a winning
    // air turn skips the later poses. In the showroom the whole chain is skipped.
    if (!in.presentation) {
        bool won = updateFlail(in) || updateCollisionPose(in);
        if (!won && updateLandingCompression(in)) {
            // Any winner other than a trick holds off the idle layer for a second.
            s.idleHold = 1.0f;
            won = true;
        }
        if (!won) won = updateTricks(in);
        if (!won && bike && updateReverseRiding(in)) {
            s.idleHold = 1.0f;
            won = true;
        }
        if (!won && (bike || kind == 7 || kind == 4) && updateFootPlant(in)) {
            s.idleHold = 1.0f;
            won = true;
        }
        if (!won && (updateAirTurn(in) || updateAirPitch(in) || updateAirLean(in) || updateSteerPose(in) ||
                     updateBodyPitch(in))) {
            s.idleHold = 1.0f;
            // Air poses, steering and body pitch also hold off the foot plant for a second.
            s.footPlantHold = 1.0f;
            won = true;
        }
        if (!won) won = updateIdle(in);
        if (!won) {
            // The idle fades in more slowly when it replaces the lean table (0.2) or the reversing
            // pose (0.3).
            float fade = 0.1f;
            if (isDriverLayerActive(kLeanLeftToRight)) fade = 0.2f;
            if (isDriverLayerActive(kReverseTop)) fade = 0.3f;
            playDriverLayer(kIdle, fade, false);
        }
        updateHeadLook(in);
    }
    // A frame with no enabled layer at all snaps straight to idle.
    if (!isAnyDriverLayerActive()) {
        playDriverLayer(kIdle, 0.0f, false);
        s.footPlantHold = 1.0f;
    }
    gaVehiclePhys* phys = player ? player->vehicle() : nullptr;
    // Only a local player's wheels take the compression override.
    if (phys && player->isLocal())
        for (gaVehicleWheel* w : phys->wheels)
            if (w) w->compressionOverride = s.wheelValue;
    // The landing timer counts down only while grounded. When it runs out, the fall peak and the
    // hard-landing flags are cleared.
    if (driverGrounded() && s.landingTimer > 0.0f) {
        s.landingTimer -= in.frameTime;
        if (s.landingTimer <= 0.0f) {
            s.fallPeak = 0.0f;
            s.landingHeld = 0;
            s.hardLanding = 0;
        }
    }
    if (kind != 7 && kind != 4) {
        if (phys) {
            // The lean is stored in radians and the spring works in degrees. kFootLean of 0.1222
            // becomes 7.0. snapLean moves the spring there at once, for one frame only.
            phys->steerPoseTarget = s.footPlantLean * 57.295776f;
            if (snapLean) phys->steerPoseSpring.position = s.footPlantLean * 57.295776f;
        }
        snapLean = 0;
    }
    // Runs last, so every pose set above is shown in this frame.
    driverAnim->update(in.frameTime);
}

bool gaCar::updateFlail(const gaCarDriverInputs&) {
    if (!isDriverLayerActive(kFlail) && riderBody && riderActive) playDriverLayer(kFlail, 0.1f, true);
    elAnimLayer* l = driverAnimLayer(kFlail);
    if (l && l->blendLayer->enabled && l->playing && riderBody && riderBody->rigidBody()) {
        const elVec3 v = riderVelocity();
        // Flail speed grows with the rider's squared speed over 25. At 2.5 m/s it is 0.875, and
        // from 5 m/s up it is 2.0.
        l->speed = 0.5f + 1.5f * clampFloat(v.lengthSquared() / 25.0f, 0.0f, 1.0f);
    }
    return riderBody && riderActive;
}

bool gaCar::updateCollisionPose(const gaCarDriverInputs& in) {
    bool started = false;
    // A new impact starts only when the contact weight is above 10 and no collision or flail layer
    // is already playing.
    if (!isDriverLayerActive(kCollisionFrontToBack) && !isDriverLayerActive(kCollisionLeftToRight) &&
        !isDriverLayerActive(kFlail) && in.contactWeight > 10.0f) {
        const elVec3 d = in.contactCentre - position;
        const float a = std::fabs(elVec3::dot(transform.row[2], d));
        const float b = std::fabs(elVec3::dot(transform.row[0], d));
        int32_t layer;
        float start;
        // Compares the contact offset along the forward row with the offset along the side row. A
        // mostly sideways hit plays the left-right table, and a mostly front or back hit plays the
        // front-back table. The sign picks frame 80 or frame 0 as the starting extreme.
        if (a <= b) {
            start = elVec3::dot(transform.row[0], d) <= 0.0f ? 80.0f : 0.0f;
            layer = kCollisionLeftToRight;
        } else {
            start = elVec3::dot(transform.row[2], d) > 0.0f ? 80.0f : 0.0f;
            layer = kCollisionFrontToBack;
        }
        playDriverLayer(layer, 0.01f, true);
        // Both tables are kept on the same frame, so either one can be read back through the
        // front-back layer.
        poseDriverLayer(kCollisionFrontToBack, start);
        poseDriverLayer(kCollisionLeftToRight, start);
        started = true;
    }
    if (!isDriverLayerActive(kCollisionFrontToBack) && !isDriverLayerActive(kCollisionLeftToRight)) return false;
    float frame = driverLayerTime(kCollisionFrontToBack);
    // The frame settles to 40 at 60 frames per second, so a start at 80 takes about 0.67 s. The
    // pose wins until it reaches exactly 40.
    if (!started) approachValue(frame, 40.0f, 60.0f * in.frameTime);
    poseDriverLayer(kCollisionFrontToBack, frame);
    poseDriverLayer(kCollisionLeftToRight, frame);
    return started || frame != 40.0f;
}

bool gaCar::updateLandingCompression(const gaCarDriverInputs& in) {
    gaCarDriverAnimState& s = driverAnimState;
    // A landing counts only when updateBodyPitch marked the fall as hard and level and both
    // tracked wheels are down.
    const bool landed = s.hardLanding && s.levelLanding && driverGrounded();
    bool result = false;
    if (!isDriverLayerActive(kUpToDown) && landed) {
        playDriverLayer(kUpToDown, 0.01f, false);
        result = true;
    } else if (isDriverLayerActive(kUpToDown) && landed) {
        result = true;
    }
    float rate = 2.5f;
    float& target = driverLayerTarget[kUpToDown];
    // When the frame reaches its target, the first arrival squashes to frame 16 at rate 4. The
    // next arrival, with the hold timer at 0, sends the pose back toward 0 and clears the landing.
    if (isDriverLayerActive(kUpToDown) && std::floor(driverLayerTime(kUpToDown)) == std::floor(target)) {
        if (landed && !s.landingHeld) {
            s.landingHeld = 1;
            rate = 4.0f;
            target = 16.0f;
            s.landingHoldTimer = 0.0f;
        } else if (landed && s.landingHoldTimer <= 0.0f) {
            target = 0.0f;
            s.landingHeld = 0;
            s.landingTimer = 0.0f;
            s.hardLanding = 0;
            s.fallPeak = 0.0f;
        } else if (landed) {
            s.landingHoldTimer -= in.frameTime;
        }
    }
    // Once the landing ends, the pose relaxes back to 0.
    if (!landed) target = 0.0f;
    moveDriverLayer(kUpToDown, target, rate, in.frameTime);
    if (result) s.footPlantHold = 1.0f;
    return isDriverLayerActive(kUpToDown) && s.hardLanding && s.levelLanding && driverGrounded();
}

bool gaCar::updateReverseRiding(const gaCarDriverInputs& in) {
    gaCarDriverAnimState& s = driverAnimState;
    const float fs = in.forwardSpeed;
    const bool local = player && player->isLocal();
    const bool grounded = driverGrounded();
    // Reversing is wanted only by a local player holding throttle below -0.1 while not moving
    // forward. Entry also needs the car grounded and within ±5 of a stop.
    const bool wanted = local && in.throttle < -0.1f && fs <= 0.0f;
    bool result = true;
    // State 0 is not reversing. 1 and 2 are entering through the transition or the
    // foot-plant-reverse clip. 3 is reversing. 4 and 5 are leaving through the matching clip.
    if (s.reverseState == 0) {
        if (!(grounded && wanted && fs >= -5.0f && fs <= 5.0f)) {
            notReversing = 1;
            return false;
        }
        const float foot = driverLayerTime(kFootPlant);
        // A foot already on the ground, near frame 50 or fully planted, enters through
        // foot-plant-reverse. Any other pose uses the full transition.
        if (((s.footPlantState == 1 || s.footPlantState == 2) && foot >= 40.0f && foot < 60.0f) ||
            s.footPlantState == 3) {
            s.reverseState = 2;
            s.footPlantState = 0;
            poseDriverLayer(kFootPlant, 0.0f);
        } else {
            s.reverseState = 1;
        }
    }
    // Plays the entry clip once from frame 0. Within its last frame it stops and moves to state 3.
    // The foot-plant-reverse entry also turns off the ordinary foot plant.
    const auto enter = [&](int32_t field, float fade) {
        if (!isDriverLayerActive(field)) {
            poseDriverLayer(field, 0.0f);
            playDriverLayer(field, fade, true);
            if (field == kFootPlantReverse && driverAnim)
                driverAnim->setLayerWeight(driverLayer[kFootPlant], false, -1.0f);
        } else if (elAnimLayer* l = driverAnimLayer(field); l && !l->playing) {
            l->playing = 1;
            l->blendLayer->weight = 1.0f;
        }
        elAnimLayer* l = driverAnimLayer(field);
        const float length = driverAnim ? static_cast<float>(driverAnim->getLayerLength(driverLayer[field])) : 0.0f;
        if (l && l->time >= length - 1.0f) {
            l->playing = 0;
            s.reverseState = 3;
        }
    };
    // Runs the clip back to frame 0, starting from 30 if it is not already playing. The transition
    // exit ends with the foot lifted, while the foot-plant-reverse exit ends with the foot planted
    // at 50 and no hold.
    const auto leave = [&](int32_t field, float fade) {
        if (!isDriverLayerActive(field)) {
            poseDriverLayer(field, 30.0f);
            playDriverLayer(field, fade, false);
        }
        moveDriverLayer(field, 0.0f, 1.0f, in.frameTime);
        s.footPlantHold = 1.0f;
        if (driverLayerTime(field) <= 0.0f) {
            if (field == kReverseTransition) {
                s.footPlantState = 0;
                poseDriverLayer(kFootPlant, 0.0f);
            } else {
                s.footPlantHold = 0.0f;
                s.footPlantState = 3;
                poseDriverLayer(kFootPlant, 50.0f);
            }
            s.reverseState = 0;
        }
        if (field == kReverseTransition) approachValue(s.footPlantLean, 0.0f, 5.25f * in.frameTime);
    };
    switch (s.reverseState) {
        case 1: enter(kReverseTransition, 0.2f); break;
        case 2: enter(kFootPlantReverse, 0.1f); break;
        case 3: {
            s.steerPoseValue = local ? clampFloat(in.airTurn / 0.5f, -1.0f, 1.0f) : 0.0f;
            if (!isDriverLayerActive(kReverseTop)) {
                if (grounded && wanted && in.speed <= 5.0f) {
                    playDriverLayer(kReverseTop, 0.2f, true, 0);
                    playDriverLayer(kReverseBottom, 0.2f, true, 0);
                } else if (!(grounded && wanted && fs >= -5.0f && fs < 0.0f)) {
                    // A nearly stopped car (below 0.5) leaves with its foot down. A faster one
                    // leaves through the transition.
                    s.reverseState = in.speed < 0.5f ? 5 : 4;
                }
            }
            if (isDriverLayerActive(kReverseTop)) {
                // The wheel-side clip plays at the car's speed, with a floor of 0.5.
                if (elAnimLayer* b = driverAnimLayer(kReverseBottom)) b->speed = std::max(in.speed, 0.5f);
                const float v = s.steerPoseValue;
                // Steering in 0..1 gives frames 30 to 59, and steering in -1..0 gives frames 0 to
                // 30.
                const float target = v >= 0.0f ? smoothStep(v) * 29.0f + 30.0f : smoothStep(v + 1.0f) * 30.0f;
                reverseWobblePhase = std::fmod(reverseWobblePhase + 5.25f * in.frameTime, 6.2831855f);
                // The rider sways at 5.25 rad/s with an amplitude of 0.0777778 rad.
                s.footPlantLean = std::sin(reverseWobblePhase) * 0.0777778f;
                const elAnimLayer* turn = driverAnimLayer(kTurnLeftToRight);
                const elAnimLayer* top = driverAnimLayer(kReverseTop);
                // Dividing by the top layer's own speed cancels the speed factor in
                // moveDriverLayer, so the top pose moves at the turn table's pace. With the turn
                // speed of 4, that is 120 frames per second.
                const float rate = (turn && top && top->speed != 0.0f) ? turn->speed / top->speed : 1.0f;
                moveDriverLayer(kReverseTop, target, rate, in.frameTime);
                s.footPlantHold = 1.0f;
            }
            break;
        }
        case 4: leave(kReverseTransition, 0.2f); break;
        case 5: leave(kFootPlantReverse, 0.1f); break;
        default: result = false; break;
    }
    // Only the entry states clear notReversing.
    notReversing = (s.reverseState == 1 || s.reverseState == 2) ? 0 : 1;
    return result;
}

bool gaCar::updateFootPlant(const gaCarDriverInputs& in) {
    gaCarDriverAnimState& s = driverAnimState;
    // While the hold runs, the foot plant is cut at once. It still wins the frame until the
    // controller reports the layer off.
    if (s.footPlantHold > 0.0f) {
        s.footPlantHold -= in.frameTime;
        if (isDriverLayerActive(kFootPlant) && driverAnim) driverAnim->fadeOutLayer(driverLayer[kFootPlant], 0.0f);
        return isDriverLayerActive(kFootPlant);
    }
    float frame = driverLayerTime(kFootPlant);
    float target = driverLayerTarget[kFootPlant];
    const bool busy = in.engineEngaged && in.speed > 0.2f;
    const auto progress = [&]() {
        // Gives how far the frame has gone toward the target. Frame 25 with target 50 gives 0.5.
        // With a target of 0 it is 0.
        if (target > 0.0f || frame == 0.0f) return target > 0.0f ? frame / target : 0.0f;
        return frame != 0.0f ? target / frame : 0.0f;
    };
    const float progressNow = progress();
    const bool grounded = driverGrounded();
    // The foot goes down when the car is nearly still, grounded and not driving above 0.2 speed.
    // It lifts when driving or airborne, unless it was already lifting.
    if (std::fabs(in.forwardSpeed) <= 0.5f && grounded && !busy && s.footPlantState != 2) {
        s.footPlantState = 2;
        if (!isDriverLayerActive(kFootPlant)) {
            s.reverseState = 0;
            poseDriverLayer(kReverseTransition, 0.0f);
            poseDriverLayer(kFootPlantReverse, 0.0f);
            poseDriverLayer(kFootPlant, 0.0f);
            frame = 0.0f;
            playDriverLayer(kFootPlant, 0.2f, false);
        }
        // Before the race is live, the foot snaps to fully planted at full lean.
        if (!in.raceClockLive || in.racePending) {
            s.footPlantLean = kFootLean;
            frame = 50.0f;
        }
    } else if ((busy || !grounded) && s.footPlantPrevState != 1) {
        s.footPlantState = 1;
    }
    // State 1 lifts the foot: frames at 50 or above run to 99, frames below 50 run to 0, and the
    // lean fades with progress. Arriving turns the layer off, and in a live race the foot cannot
    // replant for 0.5 s.
    if (s.footPlantState == 1) {
        float t;
        if (frame >= 50.0f) {
            target = 99.0f;
            t = 1.0f - progressNow;
        } else {
            target = 0.0f;
            t = progressNow;
        }
        s.footPlantPrevState = 1;
        s.footPlantLean = kFootLean * t;
        if (std::floor(frame) == std::floor(target)) {
            s.footPlantState = 0;
            if (isDriverLayerActive(kFootPlant) && driverAnim) driverAnim->fadeOutLayer(driverLayer[kFootPlant], 0.0f);
            if (in.raceClockLive && !in.racePending) s.footPlantHold = 0.5f;
        } else {
            elAnimLayer* l = driverAnimLayer(kFootPlant);
            if (l) approachValue(frame, target, 30.0f * in.frameTime * l->speed);
        }
    } else if (s.footPlantState == 2) {
        target = 50.0f;
        s.footPlantPrevState = 2;
        if (std::floor(frame) == 50.0f) {
            s.footPlantState = 3;
        } else {
            elAnimLayer* l = driverAnimLayer(kFootPlant);
            if (l) approachValue(frame, target, 30.0f * in.frameTime * l->speed);
            s.footPlantLean = kFootLean * progressNow;
        }
        // For kind 7, IK slot 1 is turned off while the foot plants.
        if (vehicleKind() == 7 && driverIKCallback) driverIKCallback->enabled[1] = 0;
    }
    driverLayerTarget[kFootPlant] = target;
    poseDriverLayer(kFootPlant, frame);
    return isDriverLayerActive(kFootPlant);
}

bool gaCar::updateAirPose(int32_t field, float v, bool lean, float span, bool slowAtRest, const gaCarDriverInputs& in) {
    const bool inAir = driverInAir();
    // Lean reacts to any nonzero value. Turn and pitch ignore values up to 0.2.
    const bool moving = lean ? v != 0.0f : std::fabs(v) > 0.2f;
    // A new air pose starts at neutral 50 and wins its first frame.
    if (moving && inAir && !isDriverLayerActive(field)) {
        playDriverLayer(field, 0.15f, false);
        poseDriverLayer(field, 50.0f);
        return true;
    }
    const float time = std::floor(driverLayerTime(field));
    // The pose gives up the frame on touching the ground, or when its input is released and it
    // already sits at 50.
    if (lean ? ((v == 0.0f && time == 50.0f) || !inAir) : ((std::fabs(v) < 0.2f && time == 50.0f) || !inAir)) return false;
    float target = 50.0f;
    // Lean and the span-48 pitch map linearly, so pitch 0.5 gives frame 74 and -0.5 gives 25. Turn
    // uses the smoothed mapping.
    if (isDriverLayerActive(field)) target = lean || span == 48.0f ? (v >= 0.0f ? 50.0f + span * v : 50.0f * (v + 1.0f))
                                                                   : smoothPose(v, span);
    // Returning to neutral moves at 0.75 of the normal rate.
    const float rate = (slowAtRest && std::floor(target) == 50.0f) ? 0.75f : 1.0f;
    moveDriverLayer(field, target, rate, in.frameTime);
    return true;
}

bool gaCar::updateAirTurn(const gaCarDriverInputs& in) {
    const bool local = player && player->isLocal();
    // Kind 4 needs only a quarter of the roll input for a full turn: 0.25 gives 1. The value is
    // shared with the reversing pose.
    const float scale = vehicleKind() == 4 ? 0.25f : 0.5f;
    driverAnimState.steerPoseValue = local ? clampFloat(in.airTurn / scale, -1.0f, 1.0f) : 0.0f;
    return updateAirPose(kInAirTurn, driverAnimState.steerPoseValue, false, 49.0f, true, in);
}

bool gaCar::updateAirPitch(const gaCarDriverInputs& in) {
    const float v = (player && player->isLocal()) ? -in.pitchAxis : 0.0f;
    return updateAirPose(kInAirPitch, v, false, 48.0f, true, in);
}

bool gaCar::updateAirLean(const gaCarDriverInputs& in) {
    float v = 0.0f;
    const float vy = in.linearVelocity.y;
    // Applies only when the car lies on its side with the side row pointing steeply up or down.
    // The value is the vertical speed over 12, so -6 gives 0.5.
    if (std::fabs(transform.row[1].y) < 0.1f) {
        if (transform.row[0].y >= 0.7f)
            v = std::fabs(vy / 12.0f);
        else if (transform.row[0].y <= -0.7f)
            v = -std::fabs(vy / 12.0f);
    }
    return updateAirPose(kInAirLean, v, true, 49.0f, false, in);
}

bool gaCar::updateSteerPose(const gaCarDriverInputs& in) {
    const float s = in.steer;
    if (std::fabs(s) <= 1e-6f) {
        poseDriverLayer(kTurnLeftToRight, 50.0f);
        poseDriverLayer(kLeanLeftToRight, 50.0f);
        return false;
    }
    // Full right steer (1) gives frame 0, full left (-1) gives 100, and 0.3 gives 35. Both tables
    // take the same frame.
    const float frame = std::floor(100.0f - 50.0f * (s + 1.0f) + 0.5f);
    poseDriverLayer(kTurnLeftToRight, frame);
    poseDriverLayer(kLeanLeftToRight, frame);
    // The share of the lean table grows with speed as a fraction of top speed, ramped around the
    // blend centre. The turn table gets the rest.
    const float w = linearRamp(in.speed / (in.topSpeed != 0.0f ? in.topSpeed : 1.0f), in.blendCentre, in.blendRange);
    if (driverAnim) {
        driverAnim->fadeLayerTo(driverLayer[kLeanLeftToRight], w, 0.0001f);
        driverAnim->fadeLayerTo(driverLayer[kTurnLeftToRight], 1.0f - w, 0.0001f);
    }
    return true;
}

bool gaCar::updateBodyPitch(const gaCarDriverInputs& in) {
    gaCarDriverAnimState& s = driverAnimState;
    const bool local = player && player->isLocal();
    bool forced = false;
    float forcedTarget = 0.0f;
    float rate = 1.0f;
    bool result = true;
    float& value = s.pitchPoseValue;
    const elVec3& up = transform.row[1];
    const elVec3& fwd = transform.row[2];
    // Wheelie stance 2, or stance 1 pushed to -0.2 or below, forces frame 0. Stance 3, or stance 1
    // at 0.2 or above, forces frame 90.
    if (local && (in.pitchStance == 2 || (in.pitchStance == 1 && in.pitchInput <= -0.2f))) {
        forced = true;
        forcedTarget = 0.0f;
    } else if (local && (in.pitchStance == 3 || (in.pitchStance == 1 && in.pitchInput >= 0.2f))) {
        forced = true;
        forcedTarget = 90.0f;
    } else if (driverGrounded()) {
        // On the ground the pitch follows the nose's slope, with 0.6 or more counting as full.
        // Below speed 15, small or downhill values are ignored.
        value = clampFloat(fwd.y / 0.6f, -1.0f, 1.0f);
        if (in.speed < 15.0f && value <= 0.25f) value = 0.0f;
    } else if (!driverInAir()) {
        // With only one tracked wheel down, the pitch comes from the rider pose instead.
        value = riderPose.value[0] / -0.21f;
    } else {
        const float vy = in.linearVelocity.y;
        const float h = transform.row[3].y;
        // -9999 marks that no fall is being tracked. While descending, coming within the fall peak
        // over 120 of the start height marks a hard landing. A peak of 240 gives 2. The landing
        // counts as level only if the up row is at least 0.95 high.
        if (h - s.fallStartHeight <= s.fallPeak / 120.0f && vy < 0.0f) {
            s.fallStartHeight = -9999.0f;
            s.hardLanding = 1;
            s.levelLanding = up.y >= 0.95f ? 1 : 0;
            value = 0.0f;
        }
        if (s.fallStartHeight == -9999.0f) {
            // A new fall starts tracking only beyond a vertical speed of 5. Until then the body
            // pitch gives up the frame.
            if (std::fabs(vy) <= 5.0f)
                result = false;
            else
                s.fallStartHeight = h;
        }
        if (result) {
            // Rising fast (above 12) tips the pitch back at twice the rate. A level fall tips it
            // forward, and a sideways fall follows which way the nose points.
            if (vy >= 0.0f && vy <= 12.0f) {
                value = 0.0f;
            } else if (vy > 12.0f) {
                value = -std::fabs(vy / 18.0f);
                rate = 2.0f;
            } else if (up.y >= 0.9f && std::fabs(fwd.y) <= 0.1f) {
                value = std::fabs(vy / 2.0f) * 0.5102041f;
            } else if (std::fabs(up.y) <= 0.1f) {
                value = fwd.y >= 0.5f ? std::fabs(vy / 12.0f) : (fwd.y <= -0.5f ? -std::fabs(vy / 12.0f) : 0.0f);
            }
            value = clampFloat(value, -1.0f, 1.0f);
            const float v2 = in.linearVelocity.lengthSquared();
            // Keeps the largest squared speed seen while falling. On a level fall each new peak
            // rearms the 1.25 s landing timer.
            if (vy < 0.0f && v2 > s.fallPeak) {
                s.fallPeak = v2;
                if (s.levelLanding) s.landingTimer = 1.25f;
            }
        }
    }
    if (!result) return false;
    // Values from -0.5 up to below 0.5 round to 0. Such a value starts no layer, and once the
    // layer rests at 50 the pitch gives up the frame.
    const float rounded = std::floor(value + 0.5f);
    if ((rounded != 0.0f || forced) && !isDriverLayerActive(kBackToFront))
        playDriverLayer(kBackToFront, 0.2f, false);
    else if (rounded == 0.0f && std::floor(driverLayerTime(kBackToFront)) == 50.0f)
        result = false;
    float target = forcedTarget;
    if (!forced) target = isDriverLayerActive(kBackToFront) ? smoothPose(value, 49.0f) : 50.0f;
    moveDriverLayer(kBackToFront, target, rate, in.frameTime);
    return result;
}

int32_t gaCar::idleStartFrame(int32_t n) {
    // Splits the draw into four buckets of idle start frames: below 26, 26 to 50, 51 to 75, and
    // the rest.
    if (n < 26) return 0;
    if (n < 51) return 76;
    if (n < 76) return 151;
    return 226;
}

bool gaCar::updateIdle(const gaCarDriverInputs& in) {
    gaCarDriverAnimState& s = driverAnimState;
    if (s.idleHold > 0.0f) s.idleHold -= in.frameTime;
    const bool grounded = driverGrounded();
    const float yawRate = std::fabs(in.angularVelocity.y);
    bool result;
    // The idle starts only when cruising: faster than 5, grounded and barely yawing. Its fade is
    // the remaining hold, clamped to 0.3..0.8 s.
    if (!isDriverLayerActive(kIdle) && in.speed > 5.0f && grounded && yawRate <= 0.05f) {
        const int32_t n = elRandom::nextIntRange(gaVehicleGame.randomState, 0, 100);
        playDriverLayer(kIdle, clampFloat(s.idleHold, 0.3f, 0.8f), false);
        poseDriverLayer(kIdle, static_cast<float>(idleStartFrame(n)));
        result = true;
    } else {
        result = !(in.speed <= 5.0f || !grounded || yawRate > 0.05f);
    }
    if (isDriverLayerActive(kIdle)) {
        // The idle clip is advanced by hand, only after the hold has expired.
        if (s.idleHold <= 0.0f)
            if (elAnimLayer* l = driverAnimLayer(kIdle)) {
                l->time += 30.0f * in.frameTime * l->speed;
                l->wrapTime();
            }
    } else {
        poseDriverLayer(kIdle, 0.0f);
    }
    // The foot lean decays toward 0 at 5.25 per second, and the reversing sway restarts from phase
    // 0 next time.
    approachValue(s.footPlantLean, 0.0f, 5.25f * in.frameTime);
    reverseWobblePhase = 0.0f;
    return result;
}
