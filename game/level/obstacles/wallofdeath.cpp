/*
 * Runs the wall-of-death event. update starts a randomised delay once the first player's car
 * reaches the exit height. After that delay, it raises pieces ahead of the car and lets them sink
 * after drawn times. Up to level pieces may be up at once, and level rises with time. reset
 * redraws the random state and restores every piece and gate. activate sets the gates' targets,
 * and updateGate turns each gate toward its target every frame. Every outside effect goes through
 * the static services, and each one is checked for absence.
 */
#include "game/level/obstacles/wallofdeath.h"

#include <cmath>
#include <new>

#include "engine/core/math/curve.h"
#include "engine/core/math/random.h"
#include "engine/visual/visual3d.h"

namespace {

constexpr float kEightyDegrees = 1.3962635f;
// Squared distances: pieces rise between 15 and 40 units ahead of the car.
constexpr float kNearest2 = 225.0f;
constexpr float kFarthest2 = 1600.0f;
// Pieces never rise sooner than this before the car's closest pass.
constexpr float kMinPassSeconds = 0.8f;

}  // namespace

gaWallOfDeathManager* gaWallOfDeathManager::create() {
    if (!s_instance) s_instance = new (std::nothrow) gaWallOfDeathManager();
    return s_instance;
}

// Both cosines are cos(80°), about 0.174. A piece counts as ahead only within 80 degrees of the
// car's forward row.
gaWallOfDeathManager::gaWallOfDeathManager()
    : aheadCosine(std::cos(kEightyDegrees)), raiseCosine(std::cos(kEightyDegrees)) {
    if (!s_instance) s_instance = this;
    // Outside the wall's own event type, level 0 keeps update from ever driving pieces, while
    // gates still update.
    if (currentEventType() != kEventType) {
        level = 0;
    } else {
        pieces.reserve(48);
        gates.reserve(10);
    }
}

gaWallOfDeathManager::~gaWallOfDeathManager() {
    for (Gate& g : gates) {
        // Gates are taken out of view here because start put them there.
        if (g.visual && services.removeFromView) services.removeFromView(g.visual.get());
    }
    gates.clear();
    pieces.clear();
    if (s_instance == this) s_instance = nullptr;
}

int32_t gaWallOfDeathManager::currentEventType() const { return services.eventType ? services.eventType() : -1; }

float gaWallOfDeathManager::closestApproachTime(const elVec3& origin, const elVec3& velocity, const elVec3& from,
                                                const elVec3& to) {
    const elVec3 v = velocity - origin;
    return -elVec3::dot(v, to - from) / v.lengthSquared();
}

void gaWallOfDeathManager::start() {
    for (Gate& g : gates) {
        if (g.visual && services.addToView) services.addToView(g.visual.get());
    }
}

void gaWallOfDeathManager::reset() {
    // After a finished race, the stored seed is replayed, so a restart from the results draws the
    // same times. Otherwise the shared game word is advanced, or a local copy of seed when there
    // is no shared word, and the result becomes both seed and random.
    const bool finished = services.raceFinished && services.raceFinished();
    if (!finished) {
        uint32_t fallback = seed;
        uint32_t& word = services.gameRandomWord && services.gameRandomWord() ? *services.gameRandomWord() : fallback;
        seed = random = elRandom::advance(word);
    } else {
        random = seed;
    }
    startDelay = 4.0f;
    elapsed = 0.0f;
    // The start delay is 4 seconds plus a draw in [-0.5, 0.5], so between 3.5 and 4.5 seconds.
    startDelay += elRandom::nextRange(random, -0.5f, 0.5f);
    const int32_t type = currentEventType();
    level = type == kEventType ? 1 : 0;
    raisedCount = 0;
    for (Piece& p : pieces) {
        // Each piece's trigger is reset and its timer cleared, so every piece is free to rise once
        // the delay passes.
        if (gaWallPieceTrigger* t = services.triggerAt ? services.triggerAt(p.index) : nullptr) t->resetTrigger();
        p.timer = 0.0f;
    }
    groupsEnabled = 1;
    started = 0;
    for (Gate& g : gates) {
        g.angle = 0.0f;
        g.targetAngle = 0.0f;
        if (g.visual) g.visual->transform = g.transform;
    }
    activated = 0;
    if (type == kEventType && services.setSurfaceMarks) {
        Runner r;
        // Surface marks are switched off for the first player's car at reset; activate switches
        // them back on.
        if (services.firstPlayer && services.firstPlayer(r)) services.setSurfaceMarks(false);
    }
}

void gaWallOfDeathManager::activate() {
    // A second call in the same race does nothing until reset clears activated.
    if (activated) return;
    if (services.removeFloor) services.removeFloor();
    for (Gate& g : gates) g.targetAngle = g.maxRotAngle;
    activated = 1;
    Runner r;
    if (services.firstPlayer && services.firstPlayer(r) && services.setSurfaceMarks) services.setSurfaceMarks(true);
}

void gaWallOfDeathManager::update() { update(services.frameSeconds ? services.frameSeconds() : 0.0f); }

void gaWallOfDeathManager::update(float seconds) {
    Runner runner;
    const bool hasRunner = services.firstPlayer && services.firstPlayer(runner);
    if (level > 0 && !pieces.empty() && hasRunner) {
        // started latches: once the car's height reaches exitHeight, it stays 1 until reset.
        // elapsed keeps counting before that, so the delay can already be spent when the car
        // arrives.
        if (!started) started = runner.transform.translation().y >= exitHeight ? 1 : 0;
        elapsed += seconds;
        if (elapsed >= startDelay && started) {
            const float into = elapsed - startDelay;
            if (into > 0.0f) {
                // The level rises by one every 15 seconds past the delay and is capped at
                // kMaxLevel. At 20 seconds, 20/60*4+1 = 2.33 truncates to 2; from 60 seconds on,
                // it is 5.
                const float l = std::trunc(into / 60.0f * 4.0f + 1.0f);
                level = l >= static_cast<float>(kMaxLevel) ? kMaxLevel : l > 1.0f ? static_cast<int32_t>(l) : 1;
            }
            for (Piece& p : pieces) updatePiece(p, runner, seconds);
        }
    }
    for (Gate& g : gates) updateGate(g, seconds);
}

void gaWallOfDeathManager::updatePiece(Piece& w, const Runner& runner, float seconds) {
    if (w.timer > 0.0f) w.timer -= seconds;
    gaWallPieceTrigger* t = services.triggerAt ? services.triggerAt(w.index) : nullptr;
    if (!t) return;
    const elVec3 pos = runner.transform.translation();
    const elVec3 forward = runner.transform.row[2];

    if (t->isUp()) {
        // While an up piece's timer runs, it stays up. Once the piece lies behind the car by a dot
        // product below -0.3, each frame cuts its remaining time to a fifth.
        if (w.timer > 0.0f) {
            // A piece left behind the car sinks within a few frames.
            if (elVec3::dot(forward, t->getPosition() - pos) < -0.3f) w.timer *= 0.2f;
            return;
        }
        // Lowering takes several frames. The first expired frame sets the target to 0. Later
        // frames wait until the animation time reaches 0, and only then is the body taken out of
        // the world, the count freed and a down time drawn from timeIn ± timeInVariance.
        if (t->getAnimationTarget() != 0.0f) {
            t->setAnimationTarget(0.0f);
            t->stopEffect();
            return;
        }
        if (t->getAnimationTime() == t->getAnimationTarget()) {
            --raisedCount;
            t->leaveWorld();
            w.timer = elRandom::nextRange(random, w.timeIn - w.timeInVariance, w.timeIn + w.timeInVariance);
        }
        t->stopEffect();
        return;
    }

    // A down piece may rise only when fewer than level pieces are up and its own down timer has
    // run out.
    if (raisedCount >= level || w.timer > 0.0f) return;
    const elVec3 d = t->getPosition() - pos;
    const float dist2 = d.lengthSquared();
    const float facing = elVec3::dot(d.normalised(), forward);
    const bool tooFar = facing < aheadCosine || dist2 > kFarthest2;
    float time = kMinPassSeconds;
    if (runner.velocity.lengthSquared() > 2.0f) {
        // The time at which the car, moving at its velocity, is closest to the piece. Below
        // kMinPassSeconds, the car would pass too soon for the piece to rise. A car slower than a
        // squared speed of 2 uses kMinPassSeconds, which passes this test.
        time = closestApproachTime(elVec3(), runner.velocity, t->getPosition(), pos);
    }
    // All four conditions must hold together: the piece passes soon enough but not too soon, lies
    // within 80 degrees of forward, and lies between 15 and 40 units away.
    if (!(time >= kMinPassSeconds && facing >= raiseCosine && dist2 >= kNearest2 && !tooFar)) return;

    ++raisedCount;
    t->joinWorld();
    t->setAnimationTarget(t->getAnimationLength());
    t->armEffect();
    // The up time is drawn from timeOut ± timeOutVariance.
    w.timer = elRandom::nextRange(random, w.timeOut - w.timeOutVariance, w.timeOut + w.timeOutVariance);

    if (w.groupId < 0 || !groupsEnabled) return;
    for (Piece& other : pieces) {
        if (raisedCount >= level) break;
        if (&other == &w || other.groupId != w.groupId || other.index == w.index) continue;
        // Group members share the raised piece's timer and rise with it. Only members that were
        // down add to raisedCount, and the loop stops as soon as the count reaches level.
        other.timer = w.timer;
        gaWallPieceTrigger* ot = services.triggerAt ? services.triggerAt(other.index) : nullptr;
        if (!ot) continue;
        if (!ot->isUp()) {
            ++raisedCount;
            ot->joinWorld();
        }
        ot->setAnimationTarget(ot->getAnimationLength());
        ot->armEffect();
    }
}

void gaWallOfDeathManager::updateGate(Gate& g, float seconds) {
    // A gate without a turning time opens at once.
    approachValue(g.angle, g.targetAngle, g.timeToRotate > 0.0f ? seconds / g.timeToRotate : INFINITY);
    if (!g.visual) return;
    elMatrix43 m;
    // The gate turns by -angle about its local x axis. Its own rotation is combined with the
    // translation cleared, so the gate pivots about its position; the translation is then put
    // back.
    m.setRotationAxisAngle(elVec3(1.0f, 0.0f, 0.0f), -g.angle);
    elMatrix43 gate = g.transform;
    gate.setTranslation(elVec3());
    m = gate * m;
    m.setTranslation(g.transform.translation());
    g.visual->transform = m;
}
