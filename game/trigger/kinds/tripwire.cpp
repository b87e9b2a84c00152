/*
 * Builds a laser tripwire from its entity transform and runs its one-shot fuse. The constructor
 * lays out the beam matrix and two barrel placements, and makes the barrels through the installed
 * hook. onEnter lights the fuse once per reset. Each update first lets an already breaking barrel
 * cut the fuse short, then burns the fuse down and blows the barrels, then fades the beam toward
 * its target and disables the trigger at zero fade. reset restores the lit, armed state.
 */
#include "game/trigger/kinds/tripwire.h"

#include <algorithm>
#include <cmath>

#include "game/base/steptime.h"
#include "game/trigger/gates/gatelook.h"
#include "game/trigger/triggerrace.h"

gaTriggerTripwire::gaTriggerTripwire(const char* name_, const elMatrix43& t, float delay)
    : gaTriggerBase(kTriggerRectangle, name_, t), timeDelay(delay) {
    // The beam faces the entity's Z axis, up (0, 1, 0), stretched along X.
    elVec3 forward = t.row[2].length() > 0.0f ? t.row[2].normalised() : elVec3(0, 0, 1);
    elVec3 side = elVec3::cross(elVec3(0, 1, 0), forward);
    // If the Z axis is vertical, the cross product with up is zero, so side falls back to the
    // world X axis.
    side = side.length() > 0.0f ? side.normalised() : elVec3(1, 0, 0);
    // Only the side row is scaled by the entity's X length, so the beam model's X carries the beam
    // length while its other rows stay unit length.
    beamMatrix.row[0] = side * t.row[0].length();
    beamMatrix.row[1] = elVec3::cross(forward, side);
    beamMatrix.row[2] = forward;
    beamMatrix.row[3] = t.row[3];

    const float length = t.row[0].length();
    // This is the unit direction along the entity's X. A zero or non-finite length falls back to
    // (1, 0, 0) rather than dividing by it.
    const elVec3 d = length > 0.0f && std::isfinite(length) ? t.row[0] * (1.0f / length) : elVec3(1, 0, 0);
    // Each barrel stands 15% beyond its end of the beam. For example, a length of 10 gives h =
    // 5.75, so the barrels sit 5.75 either side of the centre.
    const float h = length * 0.5f * 1.15f;
    const elVec3 at[2] = {t.row[3] + d * h, t.row[3] - d * h};
    for (int i = 0; i < 2; ++i) {
        barrelTransforms[i] = t;
        barrelTransforms[i].row[3] = at[i];
        if (i == 0) {
            // Turned half round about Y so both barrels face the beam.
            barrelTransforms[i].row[0] = -barrelTransforms[i].row[0];
            barrelTransforms[i].row[2] = -barrelTransforms[i].row[2];
        }
        // Index 0 is "<name>_propRight" and index 1 is "<name>_propLeft".
        barrelNames[i] = name + "_prop" + (i == 0 ? "Right" : "Left");
        // The names and transforms are kept even when there is no hook or the hook returns null.
        // In that case the barrels list stays short and later loops simply skip the missing
        // barrels.
        if (makeBarrel)
            if (gaPropBase* barrel = makeBarrel(barrelNames[i].c_str(), barrelTransforms[i])) barrels.push_back(barrel);
    }
    if (gaTriggerRace* r = gaTriggerRace::instance()) r->loadSound(kSound);
}

void gaTriggerTripwire::reset() {
    // This re-enables the trigger, which update clears again once the beam has fully faded.
    flags |= gaTriggerFlags::kEnabled | gaTriggerFlags::kEnabledAtStart;
    targetFade = 1.0f;
    fade = 1.0f;
    tripped = false;
    fuse = 0.0f;
    // The first update after a reset skips the barrel poll.
    skipBarrelCheck = true;
}

void gaTriggerTripwire::onEnter(int32_t, const elVec3&) {
    // Only the first entry after a reset lights the fuse. Later entries neither restart it nor
    // replay the sound.
    if (tripped) return;
    fuse = timeDelay;
    tripped = true;
    playChallengeSound(kSound);
}

void gaTriggerTripwire::update() {
    if (targetFade != 0.0f) {
        // Barrels are polled only while the beam is meant to be visible, and never on the first
        // update after a reset.
        if (skipBarrelCheck) {
            skipBarrelCheck = false;
        } else if (barrelBreakPending) {
            for (gaPropBase* b : barrels)
                if (barrelBreakPending(b)) fuse = 0.0001f;
        }
    }
    if (fuse > 0.0f) {
        fuse -= stepTimeScaled;
        // The fuse stays at or below zero afterwards and tripped blocks relighting, so the barrels
        // are blown only once per reset.
        if (fuse <= 0.0f) {
            targetFade = 0.0f;
            if (blowBarrel)
                for (gaPropBase* b : barrels) blowBarrel(b);
        }
    }
    if (fade != targetFade) {
        // The fade moves 10 units per second, so fading from 1 to 0 takes 0.1 s.
        const float step = 10.0f * stepTimeScaled;
        fade = fade < targetFade ? std::min(targetFade, fade + step) : std::max(targetFade, fade - step);
        // Disabling only at zero fade lets the beam finish fading out visibly first.
        if (fade <= 0.0f)
            flags &= static_cast<uint8_t>(~(gaTriggerFlags::kEnabled | gaTriggerFlags::kEnabledAtStart));
    }
}
