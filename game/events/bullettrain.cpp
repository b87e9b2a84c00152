/*
 * Runs the bullet-train event. gaBulletTrainRun is a phase machine: it waits out the countdown and
 * the start, then advances the train's progress each frame and rescales its speed by the player's
 * lead. gaRaceRedVorgat works only on the level "r26_event"; on any other level setUp stays false
 * and its update stops after the base class. Each frame it reads the race through gaEventLevel,
 * steps the run, places the train model and reports the gauge, and the train's arrival fails the
 * event.
 */
#include "game/events/bullettrain.h"

#include <cstring>

#include "game/events/eventlevel.h"

void gaBulletTrainRun::restart() {
    phase = kIntro;
    progress = 0.0f;
    lead = 0.0f;
    speedFactor = 1.0f;
    gauge = 0.0f;
    position = kStartPoint;
}

elVec3 gaBulletTrainRun::trainPosition(const elVec3& axis) const {
    // A zero axis falls back to +Z. The train moves against the axis, so at progress 1 it stands
    // kRunLength (2454.85) behind kStartPoint.
    const elVec3 f = axis.lengthSquared() > 0.0f ? axis.normalised() : elVec3(0.0f, 0.0f, 1.0f);
    return kStartPoint - f * (progress * kRunLength);
}

bool gaBulletTrainRun::update(const Inputs& in) {
    switch (phase) {
    case kIntro:
        if (!in.countdownActive) phase = kWaiting;
        return false;
    case kWaiting:
        if (in.raceStarted) phase = kRunning;
        return false;
    case kRunning:
        break;
    default:
        return false;
    }
    // The position is taken before progress advances, so the model shows the previous frame's
    // progress.
    position = trainPosition(in.trainAxis);
    progress += in.dt * kProgressPerSecond * speedFactor;
    bool arrived = false;
    if (progress >= 1.0f) {
        phase = kArrived;
        arrived = true;
    }
    // A level without a finish line has no distance to share out: the lead
    // counts from the start.
    float h = in.finishDistance > 0.0f ? in.playerDistance / in.finishDistance : 0.0f;
    // A ratio above 1.5 counts as 0, and one between 1 and 1.5 counts as 1.
    if (h > 1.5f) h = 0.0f;
    else if (h > 1.0f) h = 1.0f;
    // The lead is in track distance. With finish 2000, player 1000 and progress 0.4, h is 0.5 and
    // lead = 2000 × 0.1 = 200. That is above 10, so the target factor is 1.15; a lead below −100
    // gives 0.85.
    lead = in.finishDistance * (h - progress);
    const float target = lead > 10.0f ? 1.15f : (lead < -100.0f ? 0.85f : 1.0f);
    speedFactor = gaApproach(speedFactor, target, 3.0f * in.dt);
    // The speed given to the gauge is floored at 30.
    gauge = gaDuelGaugeValue(lead, in.playerSpeed > 30.0f ? in.playerSpeed : 30.0f);
    return arrived;
}

gaRaceRedVorgat::gaRaceRedVorgat() : gaRaceSpecialEvent(33) {}

gaRaceRedVorgat::~gaRaceRedVorgat() = default;

namespace {
constexpr const char* kTrainModel = "misc/bullet_train/bullet_train";
}  // namespace

void gaRaceRedVorgat::activate(int32_t value) {
    gaRaceSpecialEvent::activate(value);
    const char* level = gaEventLevel::current().levelName();
    setUp = level && std::strcmp(level, "r26_event") == 0;
    if (setUp) {
        trainModel = gaEventLevel::current().showModel(kTrainModel);
        // Loaded and registered with the level's effects like the snowball
        // duel's, but never started here.
        snowEffect = gaEventLevel::current().addLevelEffect("snowball", "scripts/vfx/snowball", 300.0f);
        gaStopEventEffect(snowEffect);
    }
    run.restart();
    placeTrain();
    gaEventTrace("bullet train set up %d", setUp ? 1 : 0);
}

void gaRaceRedVorgat::deactivate(int32_t value) {
    setUp = false;
    gaEventLevel::current().hideModel(trainModel.get());
    trainModel.reset();
    // The effect is only forgotten here, not deleted, because the level's effect map owns it.
    snowEffect = nullptr;
    gaRaceSpecialEvent::deactivate(value);
}

void gaRaceRedVorgat::restart() {
    gaEventLevel& level = gaEventLevel::current();
    if (!level.paused()) gaRaceSpecialEvent::restart();
    level.setTimeScale(1.0f);
    run.restart();
    placeTrain();
}

void gaRaceRedVorgat::placeTrain() {
    if (!trainModel) return;
    trainModel->transform.row[3] = run.position;
    trainModel->markDirty();
}

void gaRaceRedVorgat::update() {
    gaRaceSpecialEvent::update();
    if (!setUp) return;
    gaEventLevel& level = gaEventLevel::current();
    gaBulletTrainRun::Inputs in;
    in.dt = level.frameTime();
    in.countdownActive = level.countdownActive();
    in.raceStarted = level.raceStarted();
    in.finishDistance = level.trackDistance(level.finishLinePosition());
    in.playerDistance = level.trackDistance(level.playerPosition());
    in.playerSpeed = level.playerSpeed();
    if (trainModel) in.trainAxis = trainModel->transform.row[2];
    const int32_t before = run.phase;
    // Only the arrival frame returns true, so the failure is set once; afterwards the kArrived
    // phase makes run.update return false.
    if (run.update(in)) level.setEventFailed(true);
    placeTrain();
    if (run.phase != before)
        gaEventTrace("bullet train phase %d progress %.3f lead %.2f", run.phase, run.progress, run.lead);
    // Requiring kRunning both before and after the step keeps the result from being written in the
    // arrival frame.
    if (before == gaBulletTrainRun::kRunning && run.phase == gaBulletTrainRun::kRunning)
        level.setEventResult(run.gauge, false);
    // endRace sets goToResults, so checking goingToResults keeps endRace from running again on
    // later frames.
    if (run.phase == gaBulletTrainRun::kFinished && !level.goingToResults()) {
        level.setEventResult(run.gauge, true);
        level.endRace();
    } else if (run.phase == gaBulletTrainRun::kArrived && !level.goingToResults()) {
        level.endRace();
    }
}
