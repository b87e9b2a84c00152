/*
 * Implements six small trigger kinds, each passing enter and exit events to the race. The air
 * circle and the death plane act for any car, and the air circle also tracks the views where it is
 * shown. Bloom zones add and remove bloom for local cars. The drag-race end finishes a local car,
 * and the parachute zone acts for the first local car whatever car entered. Drift points score for
 * local cars.
 */
#include "game/trigger/kinds/smallkinds.h"

#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerrace.h"
#include "game/trigger/triggerscoring.h"


gaTriggerAirCircle::gaTriggerAirCircle(const char* name_, const elMatrix43& t, const char* model_)
    : gaTriggerBase(kTriggerRectangle, name_, t), model(model_ && *model_ ? model_ : kDefaultModel) {
    modelMatrix = t;
    // The forward axis is reversed so the model faces against the trigger, then the matrix is
    // orthonormalised.
    modelMatrix.row[2] = -modelMatrix.row[2];
    modelMatrix.orthonormalise();
}

void gaTriggerAirCircle::onEnter(int32_t car, const elVec3&) {
    if (gaTriggerRace* r = race()) r->setAirCircle(car, true, 1.0f);
}

void gaTriggerAirCircle::onExit(int32_t car) {
    if (gaTriggerRace* r = race()) r->setAirCircle(car, false, 1.0f);
}

void gaTriggerAirCircle::onLinkChanged(int32_t view, bool live) {
    // Views outside 0..31 have no bit in shownMask and are ignored.
    if (view < 0 || view >= 32) return;
    if (live)
        shownMask |= 1u << view;
    else
        shownMask &= ~(1u << view);
}

gaTriggerBloom::gaTriggerBloom(const char* name_, const elMatrix43& t) : gaTriggerBase(kTriggerBox, name_, t) {}

void gaTriggerBloom::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    // The +1 on entry and -1 on exit keep the count balanced across overlapping zones.
    if (r && r->isLocal(car)) r->changeBloomCount(car, 1);
}

void gaTriggerBloom::onExit(int32_t car) {
    gaTriggerRace* r = race();
    if (r && r->isLocal(car)) r->changeBloomCount(car, -1);
}

gaTriggerDeathPlane::gaTriggerDeathPlane(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerRectangle, name_, t) {}

void gaTriggerDeathPlane::onEnter(int32_t car, const elVec3&) {
    if (gaTriggerRace* r = race()) r->enterDeathPlane(car);
}

gaTriggerDragRaceEnd::gaTriggerDragRaceEnd(const char* name_, const elMatrix43& t, int32_t type)
    : gaTriggerBase(kTriggerRectangle, name_, t), targetType(type) {}

void gaTriggerDragRaceEnd::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    // Only a local player finishes here: a ghost crossing the line is no player
    // of this race.
    if (!r || !r->isLocal(car)) return;
    // Every local finish sets a 3 s timer. Type 0 shows the finish camera, type 1 wipes the car
    // out, and any other type does neither.
    r->setFinishTimer(car, 3.0f);
    r->setDragRaceFinished();
    if (targetType == 0)
        r->showFinishCamera(car);  // skipped for a player without a camera controller
    else if (targetType == 1)
        r->wipeOut(car);
}

gaTriggerDragRaceParachuteZone::gaTriggerDragRaceParachuteZone(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerOrientedBox, name_, t) {}

// The entering car is ignored; the first local car gets the parachute. The prompt goes from 0 to 1
// here, and onExit moves it from 1 to 6; other prompt states are left as they are.
void gaTriggerDragRaceParachuteZone::onEnter(int32_t, const elVec3&) {
    gaTriggerRace* r = race();
    if (!r || r->duelStopped()) return;
    const int32_t first = r->firstLocalCar();
    if (first < 0) return;
    r->setParachuteAllowed(first, true);
    if (r->buttonPromptState() == 0) r->setButtonPromptState(1);
}

void gaTriggerDragRaceParachuteZone::onExit(int32_t) {
    gaTriggerRace* r = race();
    if (!r) return;
    const int32_t first = r->firstLocalCar();
    if (first < 0) return;
    r->setParachuteAllowed(first, false);
    if (r->buttonPromptState() == 1) r->setButtonPromptState(6);
    r->clearParachuteState(first);
}

gaTriggerDriftPoints::gaTriggerDriftPoints(const char* name_, const elMatrix43& t, int32_t points_, float time)
    : gaTriggerBase(kTriggerRectangle, name_, t), points(points_), timeGained(time) {}

void gaTriggerDriftPoints::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    // Zero or negative points score nothing; timeGained is not read here.
    if (r && r->isLocal(car) && points > 0) scoreTriggerMessage(kMessage, car, points);
}
