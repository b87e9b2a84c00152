/*
 * Moves a hovering drone one step at a time. When its wait has run out and it is at rest, it picks
 * a new target: a wandering leg anywhere in its box, or a short hop just past the last wander
 * point. It then faces the first local player, tilts toward its target, eases along the leg, rocks
 * while still, and blends its placement toward the angles it has built. Random draws come from the
 * race's random word when a race exists. The loop sound starts in the constructor, follows the
 * placement, and stops in the destructor.
 */
#include "game/trigger/gates/roamingdrone.h"

#include <cmath>

#include "engine/core/math/random.h"
#include "game/base/steptime.h"
#include "game/trigger/triggerrace.h"

namespace {

constexpr float kAttitudeLimit = 0.5235988f;  // pi / 6
constexpr float kBobAmplitude = 0.17453294f;  // pi / 18

// Returns a reference so that elRandom advances the race's stream in place. Without a race, every
// drone shares one function-local word that starts at 1.
uint32_t& droneWord() {
    static uint32_t spare = 1;
    gaTriggerRace* race = gaTriggerRace::instance();
    return race ? race->randomWord() : spare;
}

float droneRange(float lo, float hi) { return elRandom::nextRange(droneWord(), lo, hi); }

}  // namespace

gaTriggerRoamingDrone::gaTriggerRoamingDrone(const char* name_, const elMatrix43& t, const char* model_)
    : gaTriggerBase(kTriggerOrientedBox, name_, t), model(model_ ? model_ : "") {
    flags |= gaTriggerFlags::kCullable;
    // reset first places the target, the previous target and the wander origin at the trigger's
    // position; the placement then takes the transform's translation.
    gaTriggerRoamingDrone::reset();
    placement.row[3] = t.row[3];
    if (gaTriggerRace* race = gaTriggerRace::instance()) sound = race->startLoopSound("drone");
}

gaTriggerRoamingDrone::~gaTriggerRoamingDrone() {
    if (sound) {
        if (gaTriggerRace* race = gaTriggerRace::instance()) race->stopLoopSound("drone");
    }
}

void gaTriggerRoamingDrone::reset() {
    gaTriggerBase::reset();
    moving = jittering = 0;
    hopCounter = 0;
    target = previousTarget = wanderOrigin = position();
    yaw = pitch = roll = legLength = speed = 0.0f;
}

void gaTriggerRoamingDrone::update() {
    // The angles are rebuilt from zero each step; aim, fly and bob add to them, and applyAttitude
    // blends toward the result.
    yaw = pitch = roll = 0.0f;
    if (waitTimer > 0.0f) {
        waitTimer -= stepTimeScaled;
    } else if (!moving) {
        // The counter is redrawn as 4 to 8 only once it is spent. A draw of 4 gives hops at 3, 2
        // and 1, then one wandering leg at 0.
        if (hopCounter < 1) hopCounter = static_cast<int32_t>((elRandom::advance(droneWord()) & 0x7FFFFFFFu) % 5u) + 4;
        --hopCounter;
        jittering = hopCounter > 0;
        pickTarget();
        // A hop gets no pause, and a wandering leg gets a pause of 5 to 10. The timer also runs
        // down while the drone is moving.
        waitTimer = jittering ? droneRange(0.0f, 0.0f) : droneRange(5.0f, 10.0f);
    }
    aim();
    fly();
    if (!moving) bob();
    applyAttitude();
}

void gaTriggerRoamingDrone::pickTarget() {
    const elVec3 p = placement.row[3];
    float lo[3], hi[3];
    const float o[3] = {wanderOrigin.x, wanderOrigin.y, wanderOrigin.z};
    const float c[3] = {position().x, position().y, position().z};
    const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    const float cur[3] = {p.x, p.y, p.z};
    // For a wandering leg, each axis spans the whole box around the trigger. For a hop, each axis
    // spans 0.15 on the far side of the wander origin from the current position, or both sides if
    // they are equal, so hops overshoot past the origin.
    for (int i = 0; i < 3; ++i) {
        if (!jittering) {
            lo[i] = c[i] - h[i];
            hi[i] = c[i] + h[i];
        } else if (o[i] > cur[i]) {
            lo[i] = o[i];
            hi[i] = o[i] + 0.15f;
        } else if (o[i] < cur[i]) {
            lo[i] = o[i] - 0.15f;
            hi[i] = o[i];
        } else {
            lo[i] = o[i] - 0.15f;
            hi[i] = o[i] + 0.15f;
        }
    }
    previousTarget = target;
    // The first draw goes to z and the third to x; reordering them changes every target drawn from
    // a given stream.
    const uint32_t s1 = elRandom::advance(droneWord());
    const uint32_t s2 = elRandom::advance(droneWord());
    const uint32_t s3 = elRandom::advance(droneWord());
    target = elVec3(lo[0] + (hi[0] - lo[0]) * elRandom::unitOf(s3), lo[1] + (hi[1] - lo[1]) * elRandom::unitOf(s2),
                    lo[2] + (hi[2] - lo[2]) * elRandom::unitOf(s1));
    // Only wandering legs move the origin, so hops stay clustered around the last wander point.
    if (!jittering) wanderOrigin = target;
    legLength = elVec3::distance(previousTarget, target);
}

void gaTriggerRoamingDrone::aim() {
    elMatrix43 player;
    gaTriggerRace* race = gaTriggerRace::instance();
    // Without a local player there is no one to face: the drone keeps its heading.
    if (!race || !race->firstLocalTransform(player)) return;
    const elVec3 p = placement.row[3];
    const elVec3 q = player.row[3];
    // The yaw is taken with z as forward. Pitch toward the player is added only while the drone is
    // not moving.
    float a = static_cast<float>(std::atan2(q.x - p.x, q.z - p.z));
    float b = 0.0f;
    if (!moving) {
        const float horizontal = mathSqrt((q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z));
        b = -static_cast<float>(std::atan2(q.y - p.y, horizontal));
    }
    float c = 0.0f;
    if (jittering) {
        // The spread is 30 to 50 degrees, converted to radians, and it perturbs all three angles.
        const float u = droneRange(30.0f, 50.0f) * 0.017453293f;
        a += droneRange(-u, u);
        b += droneRange(-u, u);
        c = droneRange(-u, u);
    }
    addAngles(a, b, c);
}

void gaTriggerRoamingDrone::fly() {
    elVec3& p = placement.row[3];
    moving = p != target;
    const elVec3 d = target - p;
    const float d2 = d.lengthSquared();
    const elVec3 dn = d.normalised();
    const elVec3 side = placement.row[0].normalised();
    const elVec3 forward = placement.row[2].normalised();
    // Beyond 3 units (squared 9), the drone pitches by the target's forward part and rolls by its
    // side part, up to pi/6 each.
    if (d2 > 9.0f) addAngles(0.0f, kAttitudeLimit * elVec3::dot(dn, forward), -kAttitudeLimit * elVec3::dot(dn, side));
    if (!moving) return;
    const float r = mathSqrt(d2);
    // s is the part of the leg still to go: 1 at the start and 0 at the target. e rises from 0 at
    // either end to 1 at the middle. On a wandering leg, s = 0.5 gives a wanted speed of 1 + 2 × 1
    // = 3. At s = 0.2 the floor is 0.2, e ≈ 0.19 and the wanted speed ≈ 0.74.
    const float s = legLength > 0.0f ? r / legLength : 1.0f;
    const float e = 1.0f - std::fabs(mathCos(s * kPi));
    float wanted;
    if (!jittering) {
        const float lo = s >= 0.5f ? 1.0f : 0.2f;
        wanted = lo + (3.0f - lo) * e;
    } else {
        wanted = s >= 0.5f ? 0.075f + 0.025f * e : 0.1f;
    }
    // Speed closes 35% of the gap per update, not scaled by time.
    speed += (wanted - speed) * 0.35f;
    const float stepLength = speed * stepTimeScaled;
    // Snapping onto the target stops the step from overshooting it.
    if (r <= stepLength)
        p = target;
    else
        p += dn * stepLength;
    // Clearing moving lets the next update pick a new leg once the wait is over, instead of
    // creeping the last stretch. Otherwise fly sets moving again from the position.
    if (!jittering && s < 0.1f && r < 1.5f) moving = 0;
}

void gaTriggerRoamingDrone::bob() {
    addAngles(0.0f, 0.0f, mathSin(droneBobPhase) * kBobAmplitude);
    // The phase is static, so with n drones at rest it advances n times per frame.
    droneBobPhase += stepTimeScaled * kPi * 0.2f;
    if (droneBobPhase > kTwoPi) droneBobPhase -= kTwoPi;
}

void gaTriggerRoamingDrone::addAngles(float a, float b, float c) {
    yaw += a;
    pitch = clampFloat(pitch + b, -kAttitudeLimit, kAttitudeLimit);
    roll = clampFloat(roll + c, -kAttitudeLimit, kAttitudeLimit);
}

void gaTriggerRoamingDrone::applyAttitude() {
    elMatrix43 wanted;
    wanted.setYawPitchRoll(yaw, pitch, roll);
    wanted.row[3] = placement.row[3];
    // The blend factor is clamped to 1, so a long step snaps straight to the wanted pose; the
    // translation set by fly is kept.
    const float t = clampFloat(stepTimeScaled, 0.0f, 1.0f);
    placement = elMatrix43::interpolate(placement, wanted, t);
    if (sound) {
        if (gaTriggerRace* race = gaTriggerRace::instance()) race->placeLoopSound("drone", placement.row[3]);
    }
}
