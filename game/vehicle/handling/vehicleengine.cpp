/*
 * Builds a per-gear table from the car parameters and runs the engine and automatic gearbox each
 * physics step. Gear 0 is neutral, -1 is reverse using table entry 0, and positive gears use their
 * own entries. update stores the speed and maps the axis to throttle, brake and manual shifts. It
 * then takes the revs from speed over the gear ratio and the drive from the torque curve, and runs
 * the standstill and automatic shifting. A power cut after each gear change zeroes the drive until
 * its timer runs out. Sound revs and load are smoothed separately.
 */
#include "game/vehicle/handling/vehicleengine.h"

#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/random.h"
#include "game/vehicle/handling/carparams.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// m/s per rpm, or 0 for a gear that cannot drive (no top speed, no engine range).
float ratioOf(float topSpeed, float rpmTop) {
    if (!(rpmTop > 0.0f)) return 0.0f;
    const float r = topSpeed / rpmTop;
    return std::isfinite(r) ? r : 0.0f;
}

}  // namespace

gaVehicleEngine::gaVehicleEngine(const gaCarParams& params, gaVehiclePhys* engineOwner) : owner(engineOwner) {
    initFromParams(params);
}

void gaVehicleEngine::initFromParams(const gaCarParams& p) {
    rpmMin = static_cast<float>(p.rpmMin);
    rpmMax = static_cast<float>(p.rpmMax);
    // At least 1, so the last gear's ratio and the change points stay finite.
    shiftUpRpm = maxFloat(rpmMax - 100.0f, 1.0f);
    gearChangeGap = p.gearChangeGap;
    const int32_t n = p.gearCount;
    gears.resize(static_cast<size_t>(n));

    float prev = 0.0f;
    // Each forward gear's range ends at shiftUpRpm, except the top gear, which runs to rpmMax.
    for (int32_t g = 1; g <= n - 1; ++g) {
        const float rpmTop = g < n - 1 ? shiftUpRpm : rpmMax;
        const float top = p.gearTopSpeedMs[g];
        gaVehicleGear& e = gears[static_cast<size_t>(g)];
        e = gaVehicleGear();
        e.speedPerRpm = ratioOf(top, rpmTop);
        if (e.speedPerRpm != 0.0f) {
            e.startRpm = prev > 0.0f ? prev / e.speedPerRpm : 0.0f;
            // driveForce becomes driveFactor / ratio = top × (rpmTop − startRpm) / rpmTop /
            // gearTime. Gear 2 with top 40, previous 20 and rpmTop 6900 starts at 3450 rpm, so it
            // gives 40 × 0.5 / gearTime. A 4 s gear time yields 5 m/s², covering 20 to 40 m/s in 4
            // s.
            e.driveFactor = top * e.speedPerRpm * ((rpmTop - e.startRpm) / rpmTop) / p.gearTime[g];
            // Gear 1 keeps downshiftRpm 0, so it never triggers a downshift.
            if (g > 1) e.downshiftRpm = e.startRpm - 500.0f;
        }
        prev = top;
    }
    if (n >= 1) {
        gaVehicleGear& r = gears[0];
        r = gaVehicleGear();
        // Reverse uses the full rev range and has no start rev.
        r.speedPerRpm = ratioOf(p.gearTopSpeedMs[0], rpmMax);
        if (r.speedPerRpm != 0.0f) r.driveFactor = p.gearTopSpeedMs[0] * r.speedPerRpm / p.gearTime[0];
    }
    if (gear > n - 1) gear = n - 1;
    // Without gears, or in a gear that cannot drive, the box stays in neutral.
    if (!usable(gear)) gear = 0;
}

void gaVehicleEngine::reset() {
    gear = 1;
    if (!usable(gear)) gear = 0;
    reverseLocked = false;
    speed = driveForce = rpm = throttle = input = brake = stopTimer = powerCutTimer = 0.0f;
    load = smoothedRpm = nextDownshiftTime = 0.0f;
    soundRpm = rpmMin;
    rpmJitter = 1.0f;
    warmUp = -0.5f;
}

// Neutral is never usable; reverse checks table entry 0.
bool gaVehicleEngine::usable(int32_t g) const {
    if (g == 0) return false;
    const int32_t index = g < 0 ? 0 : g;
    return index < gearCount() && gears[static_cast<size_t>(index)].speedPerRpm != 0.0f;
}

const gaVehicleGear* gaVehicleEngine::currentEntry() const {
    return usable(gear) ? &gears[static_cast<size_t>(gear < 0 ? 0 : gear)] : nullptr;
}

// Clamps to -1..top gear; an unusable gear other than neutral is ignored.
void gaVehicleEngine::setGear(int32_t g) {
    const int32_t n = gearCount();
    if (g < -1) g = -1;
    if (g > n - 1) g = n - 1;
    if (g != 0 && !usable(g)) return;
    gear = g;
}

// Below startRpm the torque rises as a cubic: half of startRpm gives 0.875 × driveFactor. It is
// flat up to shiftUpRpm, then falls linearly to 0 at rpmMax and stays 0 beyond.
float gaVehicleEngine::torqueAt(float r) const {
    const gaVehicleGear* e = currentEntry();
    if (!e) return 0.0f;
    const float d = e->driveFactor;
    if (r < e->startRpm) {
        const float c = 1.0f - r / e->startRpm;
        return d * (1.0f - c * c * c);
    }
    if (r >= shiftUpRpm) {
        const float span = rpmMax - shiftUpRpm;
        if (!(span > 0.0f)) return 0.0f;
        const float q = (r - shiftUpRpm) / span;
        return q > 1.0f ? 0.0f : d * (1.0f - q);
    }
    return d;
}

void gaVehicleEngine::changeGear(int32_t g) {
    if (g != 0 && !usable(g)) return;
    const bool drifting = owner && owner->isDrifting();
    // Leaving a non-neutral gear cuts power for at least gearChangeGap, except while the owner is
    // drifting.
    if (gear != 0 && !drifting) powerCutTimer = maxFloat(powerCutTimer, gearChangeGap);
    gear = g;
}

// Throttle follows the axis only in the gear's direction. The brake applies when the axis opposes
// the motion. A 0.2 m/s band keeps a slow roll against the gear from braking.
void gaVehicleEngine::setInput(float x, int32_t shiftRequest) {
    input = x;
    if (x >= 0.0f && gear > 0)
        throttle = x;
    else if (x <= 0.0f && gear < 0)
        throttle = -x;
    else
        throttle = 0.0f;
    if (gear < 1) {
        if (speed <= 0.0f && x > 0.0f)
            brake = x;
        else if (speed > 0.2f && x < 0.0f)
            brake = -x;
        else
            brake = 0.0f;
    } else {
        if (speed >= 0.0f && x < 0.0f)
            brake = -x;
        else if (speed < -0.2f && x > 0.0f)
            brake = x;
        else
            brake = 0.0f;
    }
    if (shiftRequest == 1 && gear < gearCount() - 1)
        changeGear(gear + 1);
    else if (shiftRequest == -1 && gear > -1)
        changeGear(gear - 1);
}

void gaVehicleEngine::update(float v, float axis, int32_t shiftRequest) {
    speed = v;
    setInput(axis, shiftRequest);
    if (const gaVehicleGear* e = currentEntry()) {
        const float ratio = e->speedPerRpm;
        rpm = maxFloat(speed / ratio, rpmMin);
        updateSound();
        driveForce = powerCutTimer > 0.0f ? 0.0f : torqueAt(rpm) * maxFloat(throttle, 0.0f) / ratio;
    } else {
        // Neutral: no drive, the revs follow the reverse ratio.
        driveForce = 0.0f;
        const float reverseRatio = usable(-1) ? gears[0].speedPerRpm : 0.0f;
        rpm = reverseRatio != 0.0f ? maxFloat(speed / reverseRatio, rpmMin) : rpmMin;
    }
    updateStopShift();
    updateAutoShift();
    // When the cut ends, the sound's rev jitter is redrawn between about 0.95 and 1.05.
    if (powerCutTimer > 0.0f) {
        powerCutTimer -= gaVehiclePhys::stepTime();
        if (powerCutTimer < 0.0f) {
            rpmJitter = elRandom::nextRange(randomState, 0.952381f, 1.05f);
            powerCutTimer = 0.0f;
        }
    }
}

void gaVehicleEngine::updateStopShift() {
    stopTimer += gaVehiclePhys::stepTime();
    const bool nearlyStopped = (gear > 0 && speed < 0.5f) || (gear < 0 && speed > -0.5f) || gear == 0;
    // Checks at most every 0.25 s while nearly stopped. The timer keeps running while moving, so
    // the first stopped step checks at once. A push above 0.3 selects first gear; a pull below
    // -0.3 selects reverse unless reverse is locked.
    if (!nearlyStopped || !(stopTimer > 0.25f)) return;
    // A forcing request record is never filled within the vehicles.
    const bool forced = false;
    if (gear <= 0 && (input > 0.3f || forced)) {
        setGear(1);
        stopTimer = 0.0f;
        return;
    }
    if (!reverseLocked && gear != -1 && (input < -0.3f || forced)) setGear(-1);
    stopTimer = 0.0f;
}

void gaVehicleEngine::updateAutoShift() {
    const bool touching = owner ? owner->contactFlag() : true;
    if (!touching || gear <= 0) return;
    const int32_t n = gearCount();
    if (rpm > shiftUpRpm && gear < n - 1) {
        changeGear(gear + 1);
        return;
    }
    const gaVehicleGear* e = currentEntry();
    // Downshifts need the revs below the gear's downshift point and a gear above 1. The race clock
    // must also be past the last downshift's one-second hold.
    if (!e || !(rpm < e->downshiftRpm) || gear <= 1 || !(gaVehicleGame.raceClock > nextDownshiftTime)) return;
    // Picks the lowest usable gear in which the current speed stays below shiftUpRpm, and shifts
    // only if that gear is lower than the current one.
    for (int32_t d = 1; d <= n - 2; ++d) {
        if (!usable(d)) continue;
        if (speed / gears[static_cast<size_t>(d)].speedPerRpm < shiftUpRpm) {
            if (d < gear) {
                changeGear(d);
                nextDownshiftTime = gaVehicleGame.raceClock + 1.0f;
            }
            return;
        }
    }
}

void gaVehicleEngine::updateSound() {
    const float dt = gaVehiclePhys::stepTime();
    // warmUp climbs from -0.5 at 2 per second, so load stays 0 for the first 0.25 s.
    warmUp = minFloat(warmUp + 2.0f * dt, 1.0f);
    if (warmUp < 0.0f) {
        load = 0.0f;
        return;
    }
    if (floatIsZero(smoothedRpm)) smoothedRpm = rpm;
    const bool grounded = owner ? owner->wheelsOnGround >= 1 : true;
    // Grounded, the sound follows the jittered engine revs at 7500 rpm/s. Airborne, it moves
    // toward a throttle-scaled point between rpmMin and rpmMax at 2000 rpm/s.
    if (grounded) {
        approachValue(smoothedRpm, rpmJitter * rpm, 7500.0f * dt);
        soundRpm = smoothedRpm;
    } else {
        approachValue(soundRpm, rpmMin + (rpmJitter * rpmMax - rpmMin) * throttle, 2000.0f * dt);
    }
    soundRpm = minFloat(soundRpm, 1.2f * rpmMax);
    if (powerCutTimer > 0.0f)
        approachValue(load, 0.0f, 50.0f * dt);
    else
        approachValue(load, throttle, 35.0f * dt);
}
