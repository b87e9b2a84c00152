/*
 * Ends a race at a finish line in one of three styles: at once, by forcing the local car to stop,
 * or by a skid-out. A line either waits for a local car to enter it or, when the race has fewer
 * than 100 laps, watches the lap count in update. In both cases finish runs the style once per
 * reset. After that, update ends the race once the forced stop is done.
 */
#include "game/trigger/gates/finishline.h"

#include <cstring>

#include "game/trigger/triggerrace.h"

FinishStyle finishStyleFromText(const char* text) {
    // Null and unrecognised text both give the immediate style.
    if (!text) return kFinishImmediate;
    if (std::strcmp(text, "ForceToStop") == 0) return kFinishForceToStop;
    if (std::strcmp(text, "SkidOut") == 0) return kFinishSkidOut;
    return kFinishImmediate;
}

void endRaceNow() {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return;
    const int32_t local = race->firstLocalCar();
    // The result is taken from the countdown clock and is recorded only when a local car exists.
    if (local >= 0) race->setResult(local, race->countdownClock(), true);
    race->setRaceEnded();
    race->setRaceFinished();
}

void runFinishStyle(FinishStyle style) {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return;
    const int32_t local = race->firstLocalCar();
    switch (style) {
        case kFinishForceToStop:
            if (local >= 0) race->forceToStop(local, 2.0f, 0.0f);
            break;
        case kFinishSkidOut:
            if (local >= 0) race->setSkidOut(local, true);
            break;
        default:
            endRaceNow();
            break;
    }
    // Every style, immediate included, clears the restart and marks the race finished.
    race->clearRestart();
    race->setRaceFinished();
}

gaTriggerFinishLine::gaTriggerFinishLine(const char* name_, const elMatrix43& t, FinishStyle style)
    : gaTriggerBase(kTriggerRectangle, name_, t), finishStyle(style) {
    sPosition = t.row[3];
    sDirection = t.row[2].normalised();
    gaTriggerRace* race = gaTriggerRace::instance();
    // With no race one lap is assumed, so lap counting is on.
    lapCounted = (race ? race->lapCount() : 1u) < 100u;
}

gaTriggerFinishLine::~gaTriggerFinishLine() { sPosition = elVec3(0.0f, -10000.0f, 0.0f); }

void gaTriggerFinishLine::reset() {
    crossed = false;
    finished = false;
}

void gaTriggerFinishLine::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* race = gaTriggerRace::instance();
    // Lap-counted lines ignore entry, because update detects their finish instead.
    if (!race || !race->isLocal(car) || lapCounted) return;
    crossed = true;
    if (!delayUntilOnGround) finish();
    race->clearAutoRecover(car);
}

void gaTriggerFinishLine::finish() {
    if (finished) return;
    finished = true;
    runFinishStyle(static_cast<FinishStyle>(finishStyle));
}

void gaTriggerFinishLine::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return;
    const int32_t local = race->firstLocalCar();
    if (crossed) {
        if (local < 0) return;
        // A delayed finish waits until the local car is touching the ground.
        if (delayUntilOnGround && !finished && race->isInContact(local)) finish();
        if (race->isForcedStopDone(local)) {
            // For the g8_event event the race is not ended here, though crossed is still cleared.
            if (race->eventName() != "g8_event") endRaceNow();
            crossed = false;
        }
        return;
    }
    if (!lapCounted) return;
    const int32_t laps = local >= 0 ? race->completedLaps(local) : -1;
    // For example, in a 3-lap race the finish starts once the local car has completed 3 laps.
    if (laps >= 0 && static_cast<uint32_t>(laps) >= race->lapCount()) {
        crossed = true;
        if (!delayUntilOnGround) finish();
    }
}
