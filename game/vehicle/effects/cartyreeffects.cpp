// The tyre effects of one frame: which wheels mark the ground, the tyre-track
// points handed to the renderer, the flame treads, the side-skid smoke puffs
// and the surface build-up of the body.
#include <cmath>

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

}  // namespace

bool gaCar::emitSkidSmoke(int32_t w, bool emit, float strength, int32_t surface) {
    const float dt = frameSeconds();
    if (!emit && skidHold[w] == 0) {
        approachValue(skidFade[w], 0.5f, 0.15f * dt);
        return false;
    }
    approachValue(skidFade[w], 0.8f, 0.15f * dt);
    const elVec3 p = getWheelContactPoint(w);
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
    if (gaCarEffectServices::emitSkidPuff)
        gaCarEffectServices::emitSkidPuff(player ? player->playerIndex() : 0, p, velocity * 0.75f, colour, 1.0f,
                                          surface);
    return true;
}

void gaCar::updateTyreEffects(bool drawn) {
    if (transform.row[1].y < 0.0f) drawn = false;
    trackColour = elColour(1, 1, 1, 1);
    gaVehiclePhys* phys = player ? player->vehicle() : nullptr;
    const int32_t kind = vehicleKind();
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
    const bool frontPair = bodyNodes ? bodyNodes->frontWheelLayout == 2 : true;
    const bool rearPair = bodyNodes ? bodyNodes->rearWheelLayout == 2 : true;
    bool mark[4] = {false, false, false, false}, fading[4] = {false, false, false, false};
    for (int32_t i = 0; i < n; ++i) {
        const bool front = i < 2;
        if ((i == 1 && !frontPair) || (i == 3 && !rearPair)) continue;
        const int32_t s = surfaceOf(i);
        const bool tarmacMark = s == 0 && (front ? sliding : (lowSlide || pushing || sliding));
        mark[i] = drawn && onGround(i) && (isSoft(s) || tarmacMark);
        fading[i] = drawn && onGround(i) && skidLevel[i] > 0.0f;
    }
    for (int32_t i = 0; i < 4; ++i)
        skidLevel[i] = clampFloat(skidLevel[i] + (mark[i] ? 0.15f + 0.2f * std::sin(skidPhase) : -0.1f), 0.0f, 1.0f);
    skidPhase += 0.1f;
    for (int32_t i = 0; i < 4; ++i) mark[i] = mark[i] || fading[i];
    if (local && forceMarks) for (bool& m : mark) m = true;
    if (phys)
        for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(phys->wheels.size()); ++i)
            if (phys->wheels[static_cast<size_t>(i)] && (phys->wheels[static_cast<size_t>(i)]->surfaceFlags & 0x80))
                mark[i] = false;
    const float angularSpeed = phys ? phys->angularVelocity().length() : 0.0f;
    if (speed < 0.44704f && angularSpeed < 0.0044704f)
        for (bool& m : mark) m = false;
    if (vehicleResetCount != resetCountSeen) {
        for (bool& m : mark) m = false;
        resetCountSeen = vehicleResetCount;
    }
    // The four track rays go to the collision device as one batch.
    elCollisionDevice3d* collision = elSingleton<elCollisionDevice3d>::instance();
    for (int32_t i = 0; i < 4; ++i) {
        trackHits[i].clear();
        trackValid[i] = 0;
    }
    if (collision) {
        collision->setQueueFilter(0x8001, 0);
        for (int32_t i = 0; i < n; ++i) {
            const gaCarWheel& w = wheels[static_cast<size_t>(i)];
            const elVec3 normal = w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0);
            const elVec3 from = getWheelContactPoint(i) + normal * 2.9f;
            collision->queueLineTest(elCollisionLine::fromPoints(from, from - normal * 3.0f), trackHits[i], i);
        }
        collision->runQueuedLineTests();
        for (int32_t i = 0; i < n; ++i)
            if (!trackHits[i].empty()) {
                trackPoint[i] = trackHits[i][0].point;
                trackNormal[i] = trackHits[i][0].normal;
                trackValid[i] = 1;
            }
    }
    const int32_t index = player ? player->playerIndex() : 0;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (tyreTracksOn && local && !riderReversing && device) {
        for (int32_t i = isGrumboModel ? 2 : 0; i < n; ++i) {
            const gaCarWheel& w = wheels[static_cast<size_t>(i)];
            elVec3 point, normal(0, 1, 0);
            if (mark[i]) {
                point = trackValid[i] ? trackPoint[i] : getWheelContactPoint(i);
                normal = w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0);
            }
            const float r = trackRow(w.state);
            elColour colour = surfaceColour(w.state);
            colour.a = skidLevel[i];
            const float width = bodyNodes && static_cast<size_t>(i) < bodyNodes->wheels.size()
                                    ? bodyNodes->wheels[static_cast<size_t>(i)].size
                                    : 0.3f;
            // The strip is as wide as the wheel: the renderer takes half of it.
            device->addTyreTrackPoint(index * 4 + i, mark[i], point, normal, r, r + 0.0625f, width * 0.5f, 1.0f, colour);
            if (surfaceMarksEnabled && gaCarSnapshots::recordTrackPoint)
                gaCarSnapshots::recordTrackPoint(
                    gaCarTrackPoint{index * 4 + i, mark[i], point, normal, r, r + 0.0625f, width * 0.5f, 1.0f, colour});
        }
    }
    bool fire = fireTreadsOn != 0;
    if (fire && local)
        fire = speed > 6.7056f || (phys && phys->driftValue > phys->carParams.driftThreshold);
    if (gaCarEffectServices::addTreadPoint && n > 3) {
        for (int32_t i : {2, 3}) {
            if (i == 3 && bike) break;
            const gaCarWheel& w = wheels[static_cast<size_t>(i)];
            const float width = bodyNodes && static_cast<size_t>(i) < bodyNodes->wheels.size()
                                    ? bodyNodes->wheels[static_cast<size_t>(i)].size
                                    : 0.3f;
            gaCarEffectServices::addTreadPoint(index * 2 + (i - 2), fire, getWheelContactPoint(i),
                                               w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0), width);
        }
    }
    bool smoke[4] = {false, false, false, false};
    const auto smokeSurface = [&](int32_t i) { return surfaceOf(i) != 14 && surfaceOf(i) != 15; };
    if (n > 3) {
        smoke[0] = drawn && onGround(0) && (pushing || sliding) && smokeSurface(0);
        smoke[2] = drawn && onGround(2) && (lowSlide || pushing || sliding) && smokeSurface(2);
        if (!bike) {
            smoke[1] = drawn && onGround(1) && (pushing || sliding) && smokeSurface(1);
            smoke[3] = drawn && onGround(3) && (lowSlide || pushing || sliding) && smokeSurface(3);
        }
        const float strength = slide * 0.8f + 0.2f;
        if (!riderReversing)
            for (int32_t i = 0; i < 4; ++i) emitSkidSmoke(i, smoke[i], strength, surfaceOf(i));
    }
    // Build-up reads the table of wheel 0's surface; a kind outside the table adds nothing.
    const int32_t s0 = n > 0 ? surfaceOf(0) : -1;
    float buildSpeed = 0.0f, buildRate = 0.0f;
    if (s0 >= 0 && s0 <= 15 && gaCarEffectServices::buildUpOf && gaCarEffectServices::buildUpOf(s0, buildSpeed, buildRate) &&
        speed > buildSpeed)
        buildUp += buildRate * frameSeconds();
    buildUp = clampFloat(buildUp, 0.0f, 1.0f);
}
