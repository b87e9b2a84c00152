// Control input of the handling model: the player's record shaped into
// steering, lean, throttle with braking and reversing, the e-brake with its
// one-button drift latch and the air inputs; the speed-dependent steering
// lock; the shown body lean.

#include <cmath>

#include "engine/core/math/curve.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

// Turns the player's control record into the smoothed inputs the handling model steps with.
// setControlInput stores the record, keeps the raw steer and lean, and lets an optional assist
// rewrite the steering. shapeControls then eases steer, lean and throttle toward their targets,
// settles braking against reversing, and runs the e-brake with its drift latch. steerLimit gives
// the speed-dependent steering lock, and updateVisualLean springs the shown body pitch and roll.
// setControlInput clears attachment on each call, so shapeControls wipes the record only when
// attachment has been set again between the two calls.
void gaVehiclePhys::setControlInput(const gaVehicleControls& record) {
    controls = record;
    if (assist) assist->update();
    rawSteer = controls.steerAxis;
    rawLean = controls.stickY;
    // Without an assist the steering stays the player's own.
    if (assist) controls.steerAxis = assist->assistSteering(controls.steerAxis);
    attachment = nullptr;
    const int32_t kind = vehicleKind();
    // Kinds 1 to 6 in wheelie mode 3, the stoppie mode trackWheelieTurn sets, get no accelerator.
    if (kind >= 1 && kind <= 6 && wheelieMode == 3) controls.accelerate = 0.0f;
}

void gaVehiclePhys::shapeControls() {
    const float dt = stepTime();
    const int32_t kind = vehicleKind();
    // An attachment wipes the whole record, so every later step reads neutral input.
    if (attachment) controls = gaVehicleControls();
    const bool carKind = kind == 0 || (kind >= 9 && kind <= 12);
    // Non-car kinds lose steering in a stoppie, or in wheelie mode 1 while the pitch input is 0.2
    // or more.
    if (!carKind && (wheelieMode == 3 || (wheelieMode == 1 && pitchInput >= 0.2f))) controls.steerAxis = 0.0f;

    // Steer and lean move toward their targets by at most steerRate*dt per step; with steering
    // disabled the steer eases back to 0.
    approachValue(steer, steerEnabled ? controls.steerAxis : 0.0f, steerRate * dt);
    approachValue(lean, controls.stickY, steerRate * dt);

    float v;
    if (!controls.separateReverse) {
        // The brake counts double against the accelerator: accelerate 1 with brake 0.5 gives 0,
        // and with brake 1 gives -1 after the clamp.
        v = clampFloat(controls.accelerate - 2.0f * controls.brake, -1.0f, 1.0f);
    } else {
        // With a separate reverse input, reverse counts double instead, and the brake is handled
        // below.
        v = clampFloat(controls.accelerate - 2.0f * controls.reverse, -1.0f, 1.0f);
        // The brake pulls toward standstill from either direction.
        if (controls.brake != 0.0f && m_rigidBody && speed() > 0.1f) {
            // Above 0.1 m/s forward the throttle jumps straight to -1, below -0.1 m/s to +1;
            // between the two, the value from the axes stands, so the brake acts at once instead
            // of easing in.
            if (forwardSpeed > 0.1f) {
                throttle = -1.0f;
                v = -1.0f;
            } else if (forwardSpeed < -0.1f) {
                throttle = 1.0f;
                v = 1.0f;
            }
        }
    }
    // Motorbike kinds cannot reverse unless the car allows it, so any target that is not positive
    // becomes 0.
    if (gaVehicleOwner::isMotorbikeKind(kind) && !(car && car->reverseAllowed) && !(v > 0.0f)) v = 0.0f;

    // Throttle eases at 6.67 per second, so a full swing from -1 to 1 takes about 0.3 s.
    approachValue(throttle, v, 6.6666665f * dt);
    if (assist) throttle = assist->assistThrottle(throttle);
    if (throttleCut) throttle = 0.0f;

    rollInput = controls.rollAxis;
    pitchInput = controls.stickY;
    // Kinds outside 1 to 6 take their pitch from the ground axis while touching.
    if (!(kind >= 1 && kind <= 6) && contactFlag()) pitchInput = controls.groundPitchAxis;

    if (ebrakeEnabled) {
        const gaCarParams& p = carParams;
        float t = controls.ebrakeButton ? 1.0f : 0.0f;
        // The rates are reciprocals of the onset and release times, floored at 1 ms and 50 ms so a
        // zero time gives a finite rate; an onset of 0.25 s gives 4 per second.
        const float onsetRate = 1.0f / maxFloat(p.ebrakeOnset, 0.001f);
        const float releaseRate = 1.0f / maxFloat(p.ebrakeRelease, 0.05f);
        approachValue(ebrakeButtonLevel, t, (t > ebrakeButtonLevel ? onsetRate : releaseRate) * dt);
        // A release time of exactly zero turns on the latch.
        if (p.ebrakeRelease == 0.0f) {
            // The latch: a tap picks the drift side, which holds at the
            // throttle level until the car slides the other way.
            if (autoDriftSide == 0.0f && controls.ebrakeButton) autoDriftSide = signFloat(-steer);
            if (lateralAccel * autoDriftSide > 1.0f) autoDriftSide = 0.0f;
            if (autoDriftSide != 0.0f) t = maxFloat(t, maxFloat(throttle, 0.0f));
            // The latch level drops at 20 per second but rises only at the onset rate.
            approachValue(autoDriftLevel, t, (t <= autoDriftLevel ? 20.0f : onsetRate) * dt);
        }
        // The e-brake is whichever is higher, the button level or the latch level.
        ebrake = maxFloat(ebrakeButtonLevel, autoDriftLevel);
    }
}

// The lock runs from steerAt20Rad at 20 mph to steerAt100Rad at 100 mph. Speed is turned into mph
// by 2.2369, minus 20, over an 80 mph span: at 60 mph m is 40, halfway between the two. Beyond 100
// mph the extrapolated lock is floored at a quarter of the 100 mph lock.
float gaVehiclePhys::steerLimit(float speedMs) const {
    const gaCarParams& p = carParams;
    const float m = std::fabs(speedMs) * 2.2369363f - 20.0f;
    if (!(m > 0.0f)) return p.steerAt20Rad;
    float lock = p.steerAt20Rad + (p.steerAt100Rad - p.steerAt20Rad) * m / 80.0f;
    lock = maxFloat(lock, p.steerAt100Rad * 0.25f);
    // While sliding, with the lateral acceleration opposing the lateral speed by more than 1,
    // extra drift lock fades in between 4 and 12 m/s of lateral speed.
    if (wheelsOnGround > 0 && lateralAccel * lateralSpeed < -1.0f) {
        const float c = clampFloat((std::fabs(lateralSpeed) - 4.0f) * 0.125f, 0.0f, 1.0f);
        lock += p.steerDriftExtraRad * c;
    }
    return maxFloat(lock, 0.0f);
}

void gaVehiclePhys::updateVisualLean() {
    const float dt = stepTime();
    if (attachment) moveTo(attachment->m_transform);
    float a = 0.0f;
    float b = 0.0f;
    if (!attachment && wheelsOnGround > 0) {
        if (carParams.fakePitchFactor != 0.0f)
            b = -throttle * carParams.fakePitchScaled / (std::fabs(forwardSpeed) / 22.0f + 5.0f);
        if (!gaVehicleOwner::isMotorbikeKind(vehicleKind())) {
            a = clampFloat(lateralAccel, -20.0f, 20.0f);
        } else {
            const float f = wheelieMode == 0 ? -steer * 20.0f : 0.0f;
            // Motorbike lean grows to full at 26.8224 m/s, which is 60 mph.
            a = clampFloat(std::fabs(forwardSpeed) / 26.8224f, 0.0f, 1.0f) * f;
            // handleImpacts sets these one-second timers on a wall hit; while one runs, lean of
            // its sign is cut to 0.
            if (stopLeftTimer > 0.0f) {
                stopLeftTimer = maxFloat(stopLeftTimer - dt, 0.0f);
                if (a > 0.0f) a = 0.0f;
            }
            if (stopRightTimer > 0.0f) {
                stopRightTimer = maxFloat(stopRightTimer - dt, 0.0f);
                if (a < 0.0f) a = 0.0f;
            }
        }
    }
    // The pitch follows its target as a first-order lag at rate 5 per second.
    visualPitch += dt * 5.0f * (b - visualPitch);
    // The roll is a damped spring toward visualRollOffset plus the target, stepped velocity first
    // and then position with the new velocity.
    leanSpring.velocity += ((visualRollOffset + a - leanSpring.position) * leanSpring.stiffness -
                            leanSpring.damping * leanSpring.velocity) * dt;
    leanSpring.position += leanSpring.velocity * dt;
    visualRoll = carParams.fakeRollScaled * leanSpring.position;
}
