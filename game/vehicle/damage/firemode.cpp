// The driver-colour fire mode: while the player's combo stands at 6 or more
// the car carries its colour's fire bit (kept for a short grace after the
// combo drops); the bit lays flame treads, makes the body glow, starts the
// on-fire overlay and effects of a local player and counts time on fire.
#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehicleframe.h"


// Ghosts, the hub and event mode 2 skip the whole update, so flags and timers freeze there instead
// of decaying. The previous flags are copied first so the change test below and canUsePower can
// compare this frame with the last.
void gaCar::updateFireMode() {
    gaCarHost& host = gaCarHost::get();
    if (!player || player->isGhost() || gaVehicleGame.inHub || host.eventMode() == 2) return;
    const float dt = frameSeconds();
    fireFlagsPrev = fireFlags;
    const bool hot = host.comboMultiplier(player->playerIndex()) > 5;
    const int32_t colour = host.driverColour();
    // Each driver colour owns one bit and a grace timer. Colour 0 uses bit 1 and fireTimers[1],
    // and drops it after 1 second off the combo. Colours 1, 2 and 3 use fireTimers[3] and drop
    // after 3 seconds (colour 1 clears bit 4, colours 2 and 3 clear bit 2).
    switch (colour) {
    case 0:
        if (hot) {
            fireFlags |= 1;
            fireTimers[1] = 0.0f;
            host.armSnapshotMoment(6);
        } else {
            fireTimers[0] = 0.0f;
            fireTimers[1] += dt;
            if (fireTimers[1] >= 1.0f) fireFlags &= static_cast<uint8_t>(~1u);
        }
        break;
    case 2:
        // While already burning, fireTimers[4] climbs by dt but is capped at 4*dt: at dt = 1/60 it
        // reads 1/60, 2/60, 3/60, then stays at 4/60. Off the combo it is pinned at 4*dt, and
        // canUsePower tests it against 3*dt.
        if (hot && (fireFlags & 2)) {
            fireTimers[4] = std::min(4.0f * dt, fireTimers[4] + dt);
        } else if (hot) {
            fireTimers[3] = fireTimers[4] = 0.0f;
            fireFlags |= 2;
            host.armSnapshotMoment(6);
        } else {
            fireTimers[3] += dt;
            fireTimers[4] = 4.0f * dt;
            if (fireTimers[3] >= 3.0f) fireFlags &= static_cast<uint8_t>(~2u);
        }
        break;
    case 1: {
        gaVehiclePhys* v = player->vehicle();
        // Accumulates time spent drifting above the handling's drift threshold; it drops to zero
        // as soon as drift falls back or there is no vehicle.
        fireTimers[2] = v && v->driftValue > v->carParams.driftThreshold ? fireTimers[2] + dt : 0.0f;
        if (hot) {
            fireFlags |= 4;
            fireTimers[3] = 0.0f;
            host.armSnapshotMoment(6);
        } else {
            fireTimers[3] += dt;
            if (fireTimers[3] >= 3.0f) fireFlags &= static_cast<uint8_t>(~4u);
        }
        break;
    }
    case 3:
        if (hot) {
            fireTimers[3] = 0.0f;
            fireFlags |= 2;
            host.armSnapshotMoment(6);
        } else {
            fireTimers[3] += dt;
            if (fireTimers[3] >= 3.0f) fireFlags &= static_cast<uint8_t>(~2u);
        }
        break;
    default:
        break;  // no driver colour: no special
    }
    // Only a change of flags on a local player toggles the overlay, effects and glow, so these
    // calls fire once per transition. The glow rate is 0.3 times the step when rising and 2.5
    // times when falling.
    if (fireFlags != fireFlagsPrev && player->isLocal()) {
        const bool starts = fireFlags != 0;
        host.onFireOverlay(player->viewIndex(), starts);
        for (auto& vfx : onFireVfx)
            if (vfx) vfx->setActive(starts, starts ? 0.3f : 0.0f);
        if (bodyNodes) {
            bodyNodes->glowRising = starts ? 1 : 0;
            bodyNodes->glowRate = host.gameStepLength() * (starts ? 0.3f : 2.5f);
        }
    }
    // Event type 13 leaves the tread state alone. Treads switch on with fireTreadTime at -1 and
    // switch off with it set to 0.01.
    if (gaVehicleGame.eventType != 13) {
        if (fireFlags != 0 && !fireTreadsOn) {
            fireTreadsOn = 1;
            fireTreadTime = -1.0f;
        } else if (fireFlags == 0) {
            fireTreadsOn = 0;
            fireTreadTime = 0.01f;
        }
    }
    // Counts unbroken time with any fire bit set. From 60 seconds on, the achievement call repeats
    // every frame; the count resets whenever all bits clear.
    if (fireFlags != 0) {
        fireTime += dt;
        if (fireTime >= 60.0f) host.awardAchievement(23);
    } else {
        fireTime = 0.0f;
    }
    // Each effect takes the car's orientation but its wheel's position; the first two also take
    // the steering yaw from steerPose.
    for (int32_t i = 0; i < 4; ++i) {
        gaCarVfx* vfx = onFireVfx[i].get();
        if (!vfx || !bodyNodes) continue;
        elMatrix43 t = transform;
        if (i < 2) {
            elMatrix43 turn;
            turn.setRotationY(steerPose);
            t.applyTo(turn);
            t = turn;
        }
        t.row[3] = bodyNodes->wheels[static_cast<size_t>(i)].matrix.row[3];
        vfx->setTransform(t);
        vfx->update(host.referenceVelocity());
    }
}

// True only when the flags equal bits exactly. A fresh ignition (no bits last frame) always
// passes. Otherwise only colour 2 passes, and only while fireTimers[4] is below 3 times the frame
// time.
bool gaCar::canUsePower(int32_t bits) const {
    if (fireFlags != bits) return false;
    if (fireFlagsPrev == 0) return true;
    if (gaCarHost::get().driverColour() != 2) return false;
    return fireTimers[4] < 3.0f * frameSeconds();
}

// Clearing the flags and the previous flags together means the next update sees no transition
// unless a bit is set again. The glow level is zeroed outright rather than faded.
void gaCar::resetFireMode() {
    fireFlags = fireFlagsPrev = 0;
    for (float& t : fireTimers) t = 0.0f;
    fireTime = 0.0f;
    for (auto& vfx : onFireVfx)
        if (vfx) vfx->setActive(false, 0.0f);
    if (bodyNodes) {
        bodyNodes->glowRising = 0;
        bodyNodes->glowRate = bodyNodes->glowLevel = 0.0f;
    }
}
