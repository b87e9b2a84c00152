// The tyre effects of one frame: which wheels mark the ground, the tyre-track
// points handed to the renderer, the flame treads, the side-skid smoke puffs
// and the surface build-up of the body.
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"
#include "game/vehicle/vehicleframe.h"

namespace {

bool isSoft(int32_t s) { return s == 1 || s == 2 || s == 4 || s == 5 || s == 8 || s == 9 || s == 12; }

// First texture row of a surface kind's track strip (16 rows).
float trackRow(int32_t s) { return (s >= 0 && s <= 15) ? static_cast<float>(s) / 16.0f : 0.0f; }

elColour surfaceColour(int32_t) { return elColour(1, 1, 1, 1); }

// The sine of a skid phase. Every car steps its phase by the same amount each
// frame from the same start, so the cars of a level mostly share one phase:
// the last answer is kept and handed out again for the same phase.
float phaseSine(float phase) {
    static thread_local bool known = false;
    static thread_local uint32_t lastBits = 0;
    static thread_local float lastSine = 0.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(phase);
    if (!known || bits != lastBits) {
        lastSine = std::sin(phase);
        lastBits = bits;
        known = true;
    }
    return lastSine;
}

}  // namespace

bool gaCar::emitSkidSmoke(int32_t w, bool emit, float strength, int32_t surface) {
    if (w < 0 || w > 3) return false;
    return emitSkidSmokeAt(w, emit, strength, surface, getWheelContactPoint(w), frameSeconds(),
                           player ? player->playerIndex() : 0);
}

bool gaCar::emitSkidSmokeAt(int32_t w, bool emit, float strength, int32_t surface, const elVec3& p, float dt,
                            int32_t playerIndex) {
    if (!emit && skidHold[w] == 0) {
        // A fade already at rest stays there (unless the step is negative or not a number).
        const float step = 0.15f * dt;
        if (skidFade[w] != 0.5f || !(step >= 0.0f)) approachValue(skidFade[w], 0.5f, step);
        return false;
    }
    approachValue(skidFade[w], 0.8f, 0.15f * dt);
    if ((p - skidLastPos[w]).lengthSquared() <= 0.35f && skidHold[w] == 0) return false;
    skidLastPos[w] = p;
    if (emit)
        skidHold[w] += 6;
    else if (skidHold[w] > 0)
        --skidHold[w];
    if (skidHold[w] >= 9) skidHold[w] = 8;
    elColour colour = trackColour;
    colour.a = strength * skidFade[w] * trackColour.a;
    ++skidPuffs;
    if (gaCarEffectServices::emitSkidPuff &&
        (!gaCarEffectServices::raceEffectsOn || gaCarEffectServices::raceEffectsOn()))
        gaCarEffectServices::emitSkidPuff(playerIndex, p, velocity * 0.75f, colour, 1.0f, surface);
    return true;
}

void gaCar::updateTyreEffects(bool drawn) {
    if (transform.row[1].y < 0.0f) drawn = false;
    trackColour = elColour(1, 1, 1, 1);
    gaVehiclePhys* phys = player ? player->vehicle() : nullptr;
    const int32_t kind = player ? player->vehicleKind() : 0;
    const bool bike = gaVehicleOwner::isMotorbikeKind(kind);
    const bool local = player && player->isLocal();
    const float slide = clampFloat(skidAmount, 0.0f, 1.0f);
    const bool sliding = slide > 0.5f;
    const bool lowSlide = std::fabs(forwardSpeed) < 20.0f && slide > 0.2f;
    const float speed = velocity.length();
    const bool pushing = pushingFlag && velocity.lengthSquared() > 1.0f;
    const bool riderReversing = kind >= 1 && kind <= 6 && gear == -1;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(wheels.size(), 4));
    const auto surfaceOf = [this](int32_t i) { return wheels[static_cast<size_t>(i)].state; };
    const auto onGround = [this](int32_t i) { return wheels[static_cast<size_t>(i)].touching != 0; };
    // Every step below reads the same contact points: take them once.
    elVec3 contact[4], wheelNormal[4];
    for (int32_t i = 0; i < n; ++i) {
        const gaCarWheel& w = wheels[static_cast<size_t>(i)];
        const gaCarWheel* posed = wheel[i];
        contact[i] = posed && posed->hasContactPoint ? posed->contactPoint : getWheelContactPoint(i);
        wheelNormal[i] = w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0);
    }
    const bool frontPair = bodyNodes ? bodyNodes->frontWheelLayout == 2 : true;
    const bool rearPair = bodyNodes ? bodyNodes->rearWheelLayout == 2 : true;
    // Bit i of a set stands for wheel i.
    uint32_t mark = 0, fading = 0;
    for (int32_t i = 0; i < n; ++i) {
        const bool front = i < 2;
        if ((i == 1 && !frontPair) || (i == 3 && !rearPair)) continue;
        const int32_t s = surfaceOf(i);
        const bool tarmacMark = s == 0 && (front ? sliding : (lowSlide || pushing || sliding));
        if (drawn && onGround(i) && (isSoft(s) || tarmacMark)) mark |= 1u << i;
        if (drawn && onGround(i) && skidLevel[i] > 0.0f) fading |= 1u << i;
    }
    // The marking wheels share one rise per frame, wobbling with the phase.
    const float rise = mark != 0 ? 0.15f + 0.2f * phaseSine(skidPhase) : 0.0f;
    for (int32_t i = 0; i < 4; ++i)
        skidLevel[i] = clampFloat(skidLevel[i] + ((mark >> i) & 1u ? rise : -0.1f), 0.0f, 1.0f);
    skidPhase += 0.1f;
    mark |= fading;  // a wheel keeps marking while its level fades out
    if (local && forceMarks) mark = 0xF;
    if (phys)
        for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(phys->wheels.size()); ++i)
            if (phys->wheels[static_cast<size_t>(i)] && (phys->wheels[static_cast<size_t>(i)]->surfaceFlags & 0x80))
                mark &= ~(1u << i);
    const float angularSpeed = phys ? phys->angularVelocity().length() : 0.0f;
    if (speed < 0.44704f && angularSpeed < 0.0044704f) mark = 0;
    if (vehicleResetCount != resetCountSeen) {
        mark = 0;
        resetCountSeen = vehicleResetCount;
    }
    const auto marks = [&mark](int32_t i) { return ((mark >> i) & 1u) != 0; };
    // The four track rays go to the collision device as one batch.
    elCollisionDevice3d* collision = elSingleton<elCollisionDevice3d>::instance();
    for (int32_t i = 0; i < 4; ++i) {
        trackHits[i].clear();
        trackValid[i] = 0;
    }
    if (collision) {
        // The lines are all made, each in its place, before any is queued: the
        // device then reads lines already written rather than ones still on
        // their way to memory. (A wheel the car lacks gets a line of length 0
        // that is not queued.)
        const auto lineOf = [&](int32_t i) {
            const elVec3 from = contact[i] + wheelNormal[i] * 2.9f;
            return elCollisionLine::fromPoints(from, from - wheelNormal[i] * 3.0f);
        };
        const elCollisionLine lines[4] = {lineOf(0), lineOf(1), lineOf(2), lineOf(3)};
        collision->setQueueFilter(0x8001, 0);
        for (int32_t i = 0; i < n; ++i) collision->queueLineTest(lines[i], trackHits[i], i);
        collision->runQueuedLineTests();
        for (int32_t i = 0; i < n; ++i)
            if (!trackHits[i].empty()) {
                trackPoint[i] = trackHits[i][0].point;
                trackNormal[i] = trackHits[i][0].normal;
                trackValid[i] = 1;
            }
    }
    // The node tree's wheel widths (0.3 for a wheel it lacks).
    const size_t nodeWheels = bodyNodes ? bodyNodes->wheels.size() : 0;
    const auto wheelWidth = [this, nodeWheels](int32_t i) {
        return static_cast<size_t>(i) < nodeWheels ? bodyNodes->wheels[static_cast<size_t>(i)].size : 0.3f;
    };
    const int32_t index = player ? player->playerIndex() : 0;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (tyreTracksOn && local && !riderReversing && device) {
        const bool record = surfaceMarksEnabled && gaCarSnapshots::recordTrackPoint;
        for (int32_t i = isGrumboModel ? 2 : 0; i < n; ++i) {
            const int32_t surface = wheels[static_cast<size_t>(i)].state;
            const bool on = marks(i);
            elVec3 point, normal(0, 1, 0);
            if (on) {
                point = trackValid[i] ? trackPoint[i] : contact[i];
                normal = wheelNormal[i];
            }
            const float r = trackRow(surface);
            elColour colour = surfaceColour(surface);
            colour.a = skidLevel[i];
            // The strip is as wide as the wheel: the renderer takes half of it.
            const float halfWidth = wheelWidth(i) * 0.5f;
            device->addTyreTrackPoint(index * 4 + i, on, point, normal, r, r + 0.0625f, halfWidth, 1.0f, colour);
            if (record)
                gaCarSnapshots::recordTrackPoint(
                    gaCarTrackPoint{index * 4 + i, on, point, normal, r, r + 0.0625f, halfWidth, 1.0f, colour});
        }
    }
    bool fire = fireTreadsOn != 0;
    if (fire && local)
        fire = speed > 6.7056f || (phys && phys->driftValue > phys->carParams.driftThreshold);
    if (gaCarEffectServices::addTreadPoint && n > 3) {
        for (int32_t i : {2, 3}) {
            if (i == 3 && bike) break;
            gaCarEffectServices::addTreadPoint(index * 2 + (i - 2), fire, contact[i], wheelNormal[i], wheelWidth(i));
        }
    }
    float dt = 0.0f;  // the frame time, asked of the device once when needed
    bool haveDt = false;
    if (n > 3) {
        bool smoke[4] = {false, false, false, false};
        const auto smokeSurface = [&](int32_t i) { return surfaceOf(i) != 14 && surfaceOf(i) != 15; };
        smoke[0] = drawn && onGround(0) && (pushing || sliding) && smokeSurface(0);
        smoke[2] = drawn && onGround(2) && (lowSlide || pushing || sliding) && smokeSurface(2);
        if (!bike) {
            smoke[1] = drawn && onGround(1) && (pushing || sliding) && smokeSurface(1);
            smoke[3] = drawn && onGround(3) && (lowSlide || pushing || sliding) && smokeSurface(3);
        }
        const float strength = slide * 0.8f + 0.2f;
        if (!riderReversing) {
            dt = device ? device->getFrameSeconds() : 1.0f / 60.0f;
            haveDt = true;
            // A wheel that does not smoke, holds no puffs and whose fade rests at 0.5
            // has nothing to do this frame.
            const bool fadeRests = 0.15f * dt >= 0.0f;
            for (int32_t i = 0; i < 4; ++i)
                if (smoke[i] || skidHold[i] != 0 || skidFade[i] != 0.5f || !fadeRests)
                    emitSkidSmokeAt(i, smoke[i], strength, surfaceOf(i), contact[i], dt, index);
        }
    }
    // Build-up reads the table of wheel 0's surface; a kind outside the table adds nothing.
    const int32_t s0 = n > 0 ? surfaceOf(0) : -1;
    float buildSpeed = 0.0f, buildRate = 0.0f;
    if (s0 >= 0 && s0 <= 15 && gaCarEffectServices::buildUpOf && gaCarEffectServices::buildUpOf(s0, buildSpeed, buildRate) &&
        speed > buildSpeed)
        buildUp += buildRate * (haveDt ? dt : frameSeconds());
    buildUp = clampFloat(buildUp, 0.0f, 1.0f);
}
