/*
 * Steering and braking help for a vehicle whose owning player wants assistance. Each step, update
 * finds that player and eases the drift, steering and hold levels. It then predicts the car's pose
 * a short time ahead, casting two line probes for walls, and follows the assist's own tracker on
 * the path graph to get a desired direction. assistThrottle, assistSteering and allowedDriftAngle
 * bend the vehicle's inputs from that state. install registers a factory on the vehicle class.
 */
#include "game/players/vehicleassist.h"

#include <algorithm>
#include <cmath>

#include "engine/core/singleton.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/level/path/pathnode.h"
#include "game/players/playerbase.h"
#include "game/players/playertracking.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Radians per degree.
constexpr float kDegrees = 0.017453293f;
constexpr float kPredictStep = 0.0875f;
constexpr int kPredictSteps = 8;
// The line queries of the forward probes: the world's static and dynamic groups.
constexpr int32_t kProbeFilter = 32769;

// Moves value toward target by at most step without overshooting: 0.2 toward 1 by 0.5 gives 0.7,
// and then 1.
void approach(float& value, float target, float step) {
    if (value < target)
        value = std::min(value + step, target);
    else
        value = std::max(value - step, target);
}

// The direction of v, or (0, 0, 1) for a zero vector.
elVec3 directionOr(const elVec3& v) {
    const float l = v.length();
    return l > 0.0f ? v * (1.0f / l) : elVec3(0.0f, 0.0f, 1.0f);
}

// Zero and NaN both give 0.
float signOf(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// A wall rather than ground among the probe's hits.
bool hitsWall(const std::vector<elCollisionHit>& hits, const elVec3& up) {
    for (const elCollisionHit& h : hits)
        if (elVec3::dot(h.normal, up) < 0.7f) return true;
    return false;
}

gaVehicleAssistBase* makeAssist(gaVehiclePhys& vehicle) { return new gaVehicleAssist(vehicle); }

bool graphHasNodes() {
    gaNodeManager* graph = gaNodeManager::instance();
    return graph && !graph->nodes().empty();
}

}  // namespace

// One hit list each for the near and the far probe.
gaVehicleAssist::gaVehicleAssist(gaVehiclePhys& owner) : vehicle(owner) {
    probeHits[0].reserve(4);
    probeHits[1].reserve(4);
    createTracker();
}

gaVehicleAssist::~gaVehicleAssist() = default;

// Vehicles built after this get an assist from makeAssist; uninstall clears the factory.
void gaVehicleAssist::install() { gaVehiclePhys::makeAssist = &makeAssist; }

void gaVehicleAssist::uninstall() { gaVehiclePhys::makeAssist = nullptr; }

// Clears the prediction, the estimates and the levels, and reinitialises its tracker; targetPlayer
// is kept.
void gaVehicleAssist::reset() {
    predictedPose = elMatrix43();
    prevVelocity = prevForward = desiredDir = elVec3();
    turnRate = yawRate = accel = prevDt = 0.0f;
    sideOffset = driftAngle = driftLevel = steerInputLevel = 0.0f;
    holdLevel = 0.0f;
    obstacleAhead = false;
    probeHits[0].clear();
    probeHits[1].clear();
    if (gaNodeTrackerState* tracker = getTracker()) tracker->init();
}

// Rotates in the x–z plane and keeps y: (0,0,1) turned by +90 degrees becomes (1,0,0).
elVec3 gaVehicleAssist::rotateAboutY(const elVec3& v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return elVec3(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
}

// asin of the triple product covers only ±90 degrees, so vectors pointing apart are mirrored. For
// a 120-degree turn asin gives 60 degrees, and π minus that gives 120. A zero vector gives 0.
float gaVehicleAssist::signedAngle(const elVec3& a, const elVec3& b, const elVec3& n) {
    const float la = a.length(), lb = b.length();
    if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
    const elVec3 da = a * (1.0f / la), db = b * (1.0f / lb);
    const float triple = std::clamp(elVec3::dot(elVec3::cross(da, db), n), -1.0f, 1.0f);
    const float angle = std::asin(triple);
    if (elVec3::dot(da, db) < 0.0f) return signOf(angle) * 3.14159265f - angle;
    return angle;
}

float gaVehicleAssist::driftDemand() const {
    // 0 up to 0.122 rad of drift and 1 from 0.297 rad (17 degrees, as noted at assistThrottle);
    // 0.2094 rad gives 0.5.
    return std::clamp((std::fabs(driftAngle) - 0.12217305f) / 0.17453294f, 0.0f, 1.0f);
}

// No target, or a target with assist off, both count as off.
bool gaVehicleAssist::assistOffForTarget() const { return !targetPlayer || targetPlayer->assistOff; }

void gaVehicleAssist::update() {
    // The target is found once, from the vehicle's owner when that owner is a player that wants
    // assistance, and then kept.
    if (!targetPlayer) {
        auto* player = dynamic_cast<gaPlayerBase*>(vehicle.owner);
        if (player && player->wantsAssistance()) targetPlayer = player;
    }
    if (!targetPlayer) return;
    const float dt = gaVehiclePhys::stepTime();
    // The drift level jumps up and falls at 1 a second; the steering level rises
    // three times faster than it falls.
    const float demand = driftDemand();
    approach(driftLevel, demand, dt);
    driftLevel = std::max(driftLevel, demand);
    const float steering = std::fabs(vehicle.controls.steerAxis);
    approach(steerInputLevel, steering, steering > steerInputLevel ? 3.0f * dt : dt);
    // holdLevel falls to 0 at 2 a second.
    approach(holdLevel, 0.0f, 2.0f * dt);
    // Fetched afresh each step; without it predictPath does nothing.
    playerTracker = targetPlayer->pathTracking ? targetPlayer->pathTracking->getTracker() : nullptr;
    predictPath(dt);
    gaNodeTrackerState* tracker = getTracker();
    if (!tracker || !graphHasNodes()) return;
    tracker->trackPosition(8.0f, 0.0f);
    sideOffset = tracker->getSideOffset();
    desiredDir = tracker->segmentDirection;
    // Without a hold, the desired direction turns by 3 degrees per unit of side offset, capped at
    // 20 degrees and scaled by the drift level: an offset of 4 and a level of 0.5 give 6 degrees.
    if (!(holdLevel > 0.0f)) {
        const float turn = std::clamp(3.0f * sideOffset, -20.0f, 20.0f) * kDegrees * driftLevel;
        desiredDir = rotateAboutY(desiredDir, turn);
    }
}

void gaVehicleAssist::predictPath(float dt) {
    if (!playerTracker) return;
    probeHits[0].clear();
    probeHits[1].clear();
    const elMatrix43& pose = vehicle.m_transform;
    const elVec3 up = pose.row[1];
    elVec3 position = pose.row[3];
    elVec3 velocity = vehicle.linearVelocity();
    elVec3 forward = pose.row[2];
    // The rates need a previous step, so the first call after a reset only records the pose.
    if (prevDt != 0.0f) {
        elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance();
        if (device) device->setQueueFilter(kProbeFilter, 0);
        const float f = 10.0f * dt;
        // Each estimate moves a share of 10·dt toward this step's value; at a dt of 0.02 that is
        // 20% of the way.
        accel += ((velocity.length() - prevVelocity.length()) / prevDt - accel) * f;
        const elVec3 p = directionOr(prevVelocity), c = directionOr(velocity);
        turnRate += ((p.z * c.x - p.x * c.z) / prevDt - turnRate) * f;
        const elVec3 pf = directionOr(prevForward), cf = directionOr(forward);
        yawRate += ((pf.z * cf.x - pf.x * cf.z) / prevDt - yawRate) * f;
        // The probes lean toward the side away from the player's offset.
        const float halfWidth = vehicle.m_boundsSize.x * 0.5f;
        // The shift is half the vehicle's width along its right row, growing with the step: 3/7 of
        // it at the near probe and all of it at the far one.
        const elVec3 shift = pose.row[0] * (halfWidth * -signOf(playerTracker->getSideOffset()));
        elVec3 from = position;
        // Extrapolates a constant turn and acceleration. Each probe line starts where the previous
        // one ended, so the two lines chain out from the car.
        for (int i = 0; i < kPredictSteps; ++i) {
            position += velocity * kPredictStep;
            velocity = rotateAboutY(velocity, turnRate * kPredictStep);
            forward = rotateAboutY(forward, yawRate * kPredictStep);
            velocity += directionOr(velocity) * (accel * kPredictStep);
            if (i != 3 && i != 7) continue;
            const elVec3 to = position + shift * (float(i) / 7.0f);
            const elVec3 d = to - from;
            const float length = d.length();
            if (device && length > 0.0f) {
                elCollisionLine line;
                line.origin = from;
                line.direction = d * (1.0f / length);
                line.length = length;
                device->queueLineTest(line, probeHits[i == 3 ? 0 : 1], 0);
            }
            from = to;
        }
        if (device) device->runQueuedLineTests();
        obstacleAhead = false;
        // The near probe counts while the steering level is at most 1.5, the far one only up to
        // 0.5; a level of 0.8 gives q = 0.6, so only the near probe counts.
        const float q = 1.0f - 0.5f * steerInputLevel;
        if ((q >= 0.25f && hitsWall(probeHits[0], up)) || (q >= 0.75f && hitsWall(probeHits[1], up)))
            obstacleAhead = true;
    }
    // The predicted pose: the predicted heading on the vehicle's up axis.
    elMatrix43 predicted;
    const elVec3 fwd = directionOr(forward);
    elVec3 right = elVec3::cross(up, fwd);
    const float rl = right.length();
    // When up and the predicted forward are parallel, the current right row stands in.
    right = rl > 0.0f ? right * (1.0f / rl) : pose.row[0];
    predicted.row[0] = right;
    predicted.row[1] = elVec3::cross(fwd, right);
    predicted.row[2] = fwd;
    predicted.row[3] = position;
    predictedPose = predicted;
    prevDt = dt;
    // The stored previous values are the vehicle's actual ones, not the extrapolated ones.
    prevVelocity = vehicle.linearVelocity();
    prevForward = pose.row[2];
}

bool gaVehicleAssist::mustBrake() const {
    const gaCarParams& p = vehicle.carParams;
    // With node braking on, leaving the current node's radius plus nodeGrow calls for braking
    // (width 0 with no node); a wall ahead calls for it regardless.
    if (p.brakeForNodes != 0) {
        const gaNodeTrackerState* tracker = getTracker();
        const float width = tracker && tracker->currentNode ? tracker->currentNode->radius : 0.0f;
        if (std::fabs(sideOffset) > width + p.nodeGrow) return true;
    }
    return obstacleAhead;
}

float gaVehicleAssist::assistThrottle(float x) {
    if (!targetPlayer || targetPlayer->assistOff || !targetPlayer->assistAllowed || targetPlayer->assistOffSecond)
        return x;
    if (!mustBrake()) return x;
    // Above "AutoBrakeMph": full braking at small drift angles, the player's
    // own throttle from 17 degrees of drift.
    if (vehicle.forwardSpeed > vehicle.carParams.autoBrakeSpeedMs) {
        const float a = driftDemand();
        // Blends from full braking (-1) at demand 0 to the player's throttle at demand 1: x = 1
        // with a demand of 0.5 gives 0.
        return a * (x + 1.0f) - 1.0f;
    }
    return x;
}

float gaVehicleAssist::assistSteering(float x) {
    if (assistOffForTarget()) return x;
    const gaCarParams& p = vehicle.carParams;
    const elVec3 up = vehicle.m_transform.row[1];
    // The result can always reach ±1, and further when x already lies beyond that.
    const float lo = std::min(x, -1.0f), hi = std::max(x, 1.0f);
    // The heading error is scaled so that 50 degrees is a full input.
    float c = signedAngle(predictedPose.row[2], desiredDir, up) / kDegrees / 50.0f;
    const gaNodeTrackerState* own = getTracker();
    const elVec3 playerPath = playerTracker ? playerTracker->segmentDirection : elVec3();
    const elVec3 assistPath = own ? own->segmentDirection : elVec3();
    const float t = signedAngle(playerPath, assistPath, up);
    // Not clamped below: far apart paths make the passive gains grow.
    const float h = std::min((std::fabs(t) - 10.0f * kDegrees) / (20.0f * kDegrees), 1.0f);
    const float passive = p.autoSteerPassive * (1.0f - h);
    const float post = p.autoSteerPost * (1.0f - h);
    // Rises quickly with the steering level: 0.5 gives 0.75.
    const float inputFactor = 1.0f - (1.0f - steerInputLevel) * (1.0f - steerInputLevel);
    const float freeSteer = std::max(1.0f - std::fabs(x), 0.0f);
    float k = freeSteer * inputFactor;
    float d = driftLevel;
    float m = 1.0f - d;
    // When braking is called for, all four factors are full.
    if (mustBrake()) d = m = k = 1.0f;
    const float t1 = k * post, t2 = holdLevel * 120.0f, t3 = d * p.autoSteerActive, t4 = m * passive;
    // The largest of the four gains, but no more than their sum, taken in hundredths: with only t3
    // = 30, the correction is capped at ±0.3.
    const float limit = std::min(std::max(std::max(t1, t2), std::max(t3, t4)), t1 + t2 + t3 + t4);
    c = std::clamp(c, -limit / 100.0f, limit / 100.0f);
    float base = x;
    // With the vehicle's assist flag set, the base becomes full lock to the side given by the
    // cross product of the two path directions about up.
    if (vehicle.controls.assistFlag)
        base = -signOf(elVec3::dot(elVec3::cross(playerPath, assistPath), up));
    return std::clamp(base + c, lo, hi);
}

float gaVehicleAssist::allowedDriftAngle(float defaultAngle, float slide) {
    // Stored for the next step's drift demand. A negative mobile angle allows no drift; an off
    // assist, no desired direction or a zero mobile angle keep the default.
    driftAngle = slide;
    const float mobile = vehicle.carParams.mobileDriftAng;
    if (mobile < 0.0f) return 0.0f;
    if (assistOffForTarget() || desiredDir.isZero() || mobile == 0.0f) return defaultAngle;
    const elVec3 up = vehicle.m_transform.row[1];
    const elVec3 v = directionOr(vehicle.linearVelocity());
    const float u = std::asin(std::clamp(elVec3::dot(up, elVec3::cross(v, desiredDir)), -1.0f, 1.0f));
    // A slide opposite in sign to u, the angle from the velocity to the desired direction, gets
    // the floor of 0.001; otherwise |u| is allowed, up to the mobile angle.
    const float w = (u > 0.0f && slide < 0.0f) || (u < 0.0f && slide > 0.0f) ? 0.0f : std::fabs(u);
    return std::max(std::min(mobile, w), 0.001f);
}
