// The tyre and kick-up effects against their plain step-by-step form, kept
// here as the reference: fed the same scrambled cars frame after frame, both
// make bit-identical calls (track points, treads, puffs, emitters, smoke),
// draw the shared generator alike and leave the car in the same state.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carsnapshots.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/effects/carkickup.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Everything the effects hand out, as raw bits.
std::vector<uint32_t>* g_log = nullptr;

// Values are logged only while g_log points at a buffer, so hook calls made outside a compared
// frame leave no trace.
void put(uint32_t v) {
    if (g_log) g_log->push_back(v);
}
void put(int32_t v) { put(static_cast<uint32_t>(v)); }
void put(bool v) { put(static_cast<uint32_t>(v ? 1 : 0)); }
// Floats are logged as their bit patterns, so the comparison is exact and tells apart values that
// compare equal, such as -0 and +0.
void put(float v) { put(std::bit_cast<uint32_t>(v)); }
void put(const elVec3& v) {
    put(v.x);
    put(v.y);
    put(v.z);
}
void put(const elColour& c) {
    put(c.r);
    put(c.g);
    put(c.b);
    put(c.a);
}
void put(const elMatrix43& m) {
    for (const elVec3& r : m.row) put(r);
}

// LogDevice lets the rig set the frame step and logs every tyre track point under tag 0x7001, with
// all of its arguments.
class LogDevice : public DriverDevice {
public:
    float frame = 1.0f / 60.0f;
    float getFrameSeconds() override { return frame; }
    void addTyreTrackPoint(int32_t slot, bool onGround, const elVec3& position, const elVec3& normal, float uRight,
                           float uLeft, float width, float vPerUnit, const elColour& colour) override {
        put(0x7001u);
        put(slot);
        put(onGround);
        put(position);
        put(normal);
        put(uRight);
        put(uLeft);
        put(width);
        put(vPerUnit);
        put(colour);
    }
};

// LogEmitter logs setEmitting, setTransform and update under their own tags, each with the
// emitter's id. living, set by the rig each frame, decides what alive reports.
class LogEmitter : public gaCarEmitter {
public:
    explicit LogEmitter(uint32_t id) : id(id) {}
    void setEmitting(bool on) override {
        put(0x7101u);
        put(id);
        put(on);
        emittingNow = on;
    }
    bool emitting() const override { return emittingNow; }
    void setTransform(const elMatrix43& m) override {
        put(0x7102u);
        put(id);
        put(m);
    }
    bool alive() const override { return living; }
    void update(const elVec3& reference) override {
        put(0x7103u);
        put(id);
        put(reference);
    }
    // Clearing particles is not logged, so a mismatch there would not show.
    void killAllParticles() override {}
    uint32_t id;
    bool emittingNow = false;
    bool living = true;
};

// Emitters are numbered in creation order. Resetting the counter before each car is built gives
// both cars the same ids.
uint32_t g_nextEmitter = 0;

// Table holds the random inputs of one frame: per-surface build-up speed, rate and known flag for
// surfaces 0 to 15, the two kick-up windows, and the race-effects switch.
struct Table {
    float speed[16], rate[16];
    bool known[16];
    float lo = 0, hi = 0, lo2 = 0, hi2 = 0;
    bool effects = true;
};
Table g_table;

// All hooks log their arguments and read g_table. With emitters false the make hook is null, so
// cars built afterwards hold no emitters.
void installServices(bool emitters) {
    g_nextEmitter = 0;
    // Each made emitter takes the next id, so the ids follow creation order.
    gaCarEmitter::make = emitters ? [](const char*) -> std::unique_ptr<gaCarEmitter> {
        return std::make_unique<LogEmitter>(g_nextEmitter++);
    } : nullptr;
    gaCarEffectServices::surfaceMask = [] { return 0xFFFFu; };
    gaCarEffectServices::raceEffectsOn = [] { return g_table.effects; };
    gaCarEffectServices::kickupWindows = [](float& a, float& b, float& c, float& d) {
        a = g_table.lo;
        b = g_table.hi;
        c = g_table.lo2;
        d = g_table.hi2;
    };
    gaCarEffectServices::buildUpOf = [](int32_t s, float& speed, float& rate) {
        put(0x7201u);
        put(s);
        // The call is logged before the range check, so the logs only match if the car under test
        // also skips the hook for surfaces outside 0 to 15, as the plain form does.
        if (s < 0 || s > 15 || !g_table.known[s]) return false;
        speed = g_table.speed[s];
        rate = g_table.rate[s];
        return true;
    };
    gaCarEffectServices::addTreadPoint = [](int32_t tread, bool on, const elVec3& at, const elVec3& normal,
                                            float width) {
        put(0x7301u);
        put(tread);
        put(on);
        put(at);
        put(normal);
        put(width);
    };
    gaCarEffectServices::emitSkidPuff = [](int32_t player, const elVec3& at, const elVec3& velocity,
                                           const elColour& colour, float size, int32_t surface) {
        put(0x7401u);
        put(player);
        put(at);
        put(velocity);
        put(colour);
        put(size);
        put(surface);
        // The puff hook always reports success, so both forms take the same path after it.
        return true;
    };
    gaCarEffectServices::emitEngineSmoke = [](const elVec3& at, float a, float b) {
        put(0x7501u);
        put(at);
        put(a);
        put(b);
    };
    gaCarSnapshots::recordTrackPoint = [](const gaCarTrackPoint& p) {
        put(0x7601u);
        put(p.slot);
        put(p.onGround);
        put(p.point);
        put(p.normal);
        put(p.uRight);
        put(p.uLeft);
        put(p.halfWidth);
        put(p.vPerUnit);
        put(p.colour);
    };
}

// Every hook is nulled so the tests in the other files see none of the logging fakes.
void removeServices() {
    gaCarEmitter::make = nullptr;
    gaCarEffectServices::surfaceMask = nullptr;
    gaCarEffectServices::raceEffectsOn = nullptr;
    gaCarEffectServices::kickupWindows = nullptr;
    gaCarEffectServices::buildUpOf = nullptr;
    gaCarEffectServices::addTreadPoint = nullptr;
    gaCarEffectServices::emitSkidPuff = nullptr;
    gaCarEffectServices::emitEngineSmoke = nullptr;
    gaCarSnapshots::recordTrackPoint = nullptr;
}

// ---- the plain form ----------------------------------------------------------

bool isSoft(int32_t s) { return s == 1 || s == 2 || s == 4 || s == 5 || s == 8 || s == 9 || s == 12; }
// Each surface gets a 1/16 band of the track texture: surface 4 uses 0.25 to 0.3125. Surfaces
// outside 0 to 15 use row 0.
float trackRow(int32_t s) { return (s >= 0 && s <= 15) ? static_cast<float>(s) / 16.0f : 0.0f; }
elColour surfaceColour(int32_t) { return elColour(1, 1, 1, 1); }

// kRules holds one entry for each surface 0 to 16, where 16 is what a wheel off the ground reads.
// Each entry names a kick-up kind and a rooster kind: -1 means none, and kKeep leaves that wheel's
// emitter states as they are.
struct SurfaceRule {
    int32_t kickup;
    int32_t rooster;
};
constexpr int32_t kKeep = -2;
constexpr SurfaceRule kRules[17] = {
    {-1, -1},           {2, 4},  {3, -1}, {-1, -1}, {4, 0},  {5, -1}, {6, -1}, {7, -1}, {0, -1},
    {8, 2},             {9, -1}, {10, 6}, {kKeep, kKeep}, {kKeep, kKeep}, {-1, -1}, {kKeep, kKeep},
    {kKeep, kKeep},
};
// A zero vector would not normalise, so it becomes forward z instead; the scrambled transform
// sometimes has a zero right row.
elVec3 unitOr(const elVec3& v) { return v.lengthSquared() > 0.0f ? v.normalisedUnchecked() : elVec3(0, 0, 1); }

void plainDamageSmoke(gaCar& c, float first, float second);

// skidFade eases toward 0.8 while smoking and toward 0.5 when idle, at 0.15 per second. A puff
// needs the contact point to have moved more than 0.35 squared since the last puff, unless a hold
// is still pending. It returns whether a puff was counted.
bool plainEmitSkidSmoke(gaCar& c, int32_t w, bool emit, float strength, int32_t surface) {
    const float dt = frameSeconds();
    // With no emit and no hold left, the wheel only fades.
    if (!emit && c.skidHold[w] == 0) {
        approachValue(c.skidFade[w], 0.5f, 0.15f * dt);
        return false;
    }
    approachValue(c.skidFade[w], 0.8f, 0.15f * dt);
    const elVec3 p = c.getWheelContactPoint(w);
    if ((p - c.skidLastPos[w]).lengthSquared() <= 0.35f && c.skidHold[w] == 0) return false;
    c.skidLastPos[w] = p;
    // An emit adds 6, an idle call with hold left uses one up, and 9 or more is cut to 8: 6, then
    // 12 → 8, then eight idle puffs.
    if (emit)
        c.skidHold[w] += 6;
    else if (c.skidHold[w] > 0)
        --c.skidHold[w];
    if (c.skidHold[w] >= 9) c.skidHold[w] = 8;
    elColour colour = c.trackColour;
    // The alpha scales the track colour by the strength and the fade, so a light slide on a
    // settled fade gives a faint puff.
    colour.a = strength * c.skidFade[w] * c.trackColour.a;
    // The count rises before the hooks are checked, so skidPuffs counts puffs even while race
    // effects are off.
    ++c.skidPuffs;
    if (gaCarEffectServices::emitSkidPuff &&
        (!gaCarEffectServices::raceEffectsOn || gaCarEffectServices::raceEffectsOn()))
        gaCarEffectServices::emitSkidPuff(c.player ? c.player->playerIndex() : 0, p, c.velocity * 0.75f, colour, 1.0f,
                                          surface);
    return true;
}

// plainTyreEffects runs the tyre steps in order. It decides marks, steps the skid levels and
// applies the suppressions, then casts the track rays as one batch. After that it sends track
// points and snapshots, then flame treads, then skid smoke, and last the surface build-up.
void plainTyreEffects(gaCar& c, bool drawn) {
    // An upside-down car counts as not drawn, so its strips still get off points but nothing marks
    // or smokes.
    if (c.transform.row[1].y < 0.0f) drawn = false;
    c.trackColour = elColour(1, 1, 1, 1);
    gaVehiclePhys* phys = c.player ? c.player->vehicle() : nullptr;
    const int32_t kind = c.vehicleKind();
    const bool bike = gaVehicleOwner::isMotorbikeKind(kind);
    const bool local = c.player && c.player->isLocal();
    const float slide = clampFloat(c.skidAmount, 0.0f, 1.0f);
    const bool sliding = slide > 0.5f;
    // For example, slide 0.3 at forward speed 15 is a low slide; the same slide at 25 is not.
    const bool lowSlide = std::fabs(c.forwardSpeed) < 20.0f && slide > 0.2f;
    const float speed = c.velocity.length();
    // Pushing needs a velocity squared above 1, so a pushed car that is standing still does not
    // count.
    const bool pushing = c.pushingFlag && c.velocity.lengthSquared() > 1.0f;
    // A rider kind (1 to 6) in reverse gear sends no track points and no smoke.
    const bool riderReversing = kind >= 1 && kind <= 6 && c.gear == -1;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(c.wheels.size(), 4));
    const auto surfaceOf = [&c](int32_t i) { return c.wheels[static_cast<size_t>(i)].state; };
    const auto onGround = [&c](int32_t i) { return c.wheels[static_cast<size_t>(i)].touching != 0; };
    // Without bodyNodes both axles count as layout 2. A layout other than 2 skips wheel 1 at the
    // front or wheel 3 at the rear.
    const bool frontPair = c.bodyNodes ? c.bodyNodes->frontWheelLayout == 2 : true;
    const bool rearPair = c.bodyNodes ? c.bodyNodes->rearWheelLayout == 2 : true;
    bool mark[4] = {false, false, false, false}, fading[4] = {false, false, false, false};
    for (int32_t i = 0; i < n; ++i) {
        const bool front = i < 2;
        if ((i == 1 && !frontPair) || (i == 3 && !rearPair)) continue;
        const int32_t s = surfaceOf(i);
        const bool tarmacMark = s == 0 && (front ? sliding : (lowSlide || pushing || sliding));
        mark[i] = drawn && onGround(i) && (isSoft(s) || tarmacMark);
        // fading keeps a wheel marking while its skid level is still above 0, so a strip fades out
        // instead of stopping at once.
        fading[i] = drawn && onGround(i) && c.skidLevel[i] > 0.0f;
    }
    for (int32_t i = 0; i < 4; ++i)
        c.skidLevel[i] = clampFloat(c.skidLevel[i] + (mark[i] ? 0.15f + 0.2f * std::sin(c.skidPhase) : -0.1f), 0.0f, 1.0f);
    c.skidPhase += 0.1f;
    for (int32_t i = 0; i < 4; ++i) mark[i] = mark[i] || fading[i];
    // Forced marks apply only to the local car, and the flag, standstill and reset rules below can
    // still clear them.
    if (local && c.forceMarks) for (bool& m : mark) m = true;
    if (phys)
        for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(phys->wheels.size()); ++i)
            if (phys->wheels[static_cast<size_t>(i)] && (phys->wheels[static_cast<size_t>(i)]->surfaceFlags & 0x80))
                mark[i] = false;
    const float angularSpeed = phys ? phys->angularVelocity().length() : 0.0f;
    // Both the speed and the angular speed must be below their limits for the car to count as
    // standing; then nothing marks, forced or not.
    if (speed < 0.44704f && angularSpeed < 0.0044704f)
        for (bool& m : mark) m = false;
    // A new reset count blanks one frame, then is recorded as seen, so the next frame marks again.
    if (c.vehicleResetCount != c.resetCountSeen) {
        for (bool& m : mark) m = false;
        c.resetCountSeen = c.vehicleResetCount;
    }
    // The four track rays go to the collision device as one batch.
    elCollisionDevice3d* collision = elSingleton<elCollisionDevice3d>::instance();
    for (int32_t i = 0; i < 4; ++i) {
        // The hits and valid flags are cleared first, so a wheel with no hit this frame never uses
        // an old hit.
        c.trackHits[i].clear();
        c.trackValid[i] = 0;
    }
    if (collision) {
        collision->setQueueFilter(0x8001, 0);
        for (int32_t i = 0; i < n; ++i) {
            const gaCarWheel& w = c.wheels[static_cast<size_t>(i)];
            const elVec3 normal = w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0);
            // Each ray starts 2.9 above the contact point along the wheel normal and runs 3.0
            // back, ending 0.1 below it.
            const elVec3 from = c.getWheelContactPoint(i) + normal * 2.9f;
            collision->queueLineTest(elCollisionLine::fromPoints(from, from - normal * 3.0f), c.trackHits[i], i);
        }
        collision->runQueuedLineTests();
        for (int32_t i = 0; i < n; ++i)
            if (!c.trackHits[i].empty()) {
                c.trackPoint[i] = c.trackHits[i][0].point;
                c.trackNormal[i] = c.trackHits[i][0].normal;
                c.trackValid[i] = 1;
            }
    }
    const int32_t index = c.player ? c.player->playerIndex() : 0;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // Track points go out only for a local car with tracks on, not a reversing rider, and only
    // when a graphics device exists.
    if (c.tyreTracksOn && local && !riderReversing && device) {
        for (int32_t i = c.isGrumboModel ? 2 : 0; i < n; ++i) {
            const gaCarWheel& w = c.wheels[static_cast<size_t>(i)];
            elVec3 point, normal(0, 1, 0);
            // An unmarked wheel sends a zero point with an up normal, which ends or pauses its
            // strip.
            if (mark[i]) {
                point = c.trackValid[i] ? c.trackPoint[i] : c.getWheelContactPoint(i);
                normal = w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0);
            }
            const float r = trackRow(w.state);
            elColour colour = surfaceColour(w.state);
            // The strip's alpha is the wheel's skid level, so a fading wheel draws ever fainter.
            colour.a = c.skidLevel[i];
            const float width = c.bodyNodes && static_cast<size_t>(i) < c.bodyNodes->wheels.size()
                                    ? c.bodyNodes->wheels[static_cast<size_t>(i)].size
                                    : 0.3f;
            // The strip is as wide as the wheel: the renderer takes half of it.
            device->addTyreTrackPoint(index * 4 + i, mark[i], point, normal, r, r + 0.0625f, width * 0.5f, 1.0f, colour);
            // The snapshot receives exactly the values the device got, but only while surface
            // marks are enabled.
            if (c.surfaceMarksEnabled && gaCarSnapshots::recordTrackPoint)
                gaCarSnapshots::recordTrackPoint(
                    gaCarTrackPoint{index * 4 + i, mark[i], point, normal, r, r + 0.0625f, width * 0.5f, 1.0f, colour});
        }
    }
    bool fire = c.fireTreadsOn != 0;
    // For a local car, flame treads also need a speed above 6.7056 or a drift above the car's
    // threshold; other cars follow fireTreadsOn alone.
    if (fire && local)
        fire = speed > 6.7056f || (phys && phys->driftValue > phys->carParams.driftThreshold);
    if (gaCarEffectServices::addTreadPoint && n > 3) {
        // Treads come only from rear wheels 2 and 3, numbered index*2 and index*2+1; a bike stops
        // after wheel 2.
        for (int32_t i : {2, 3}) {
            if (i == 3 && bike) break;
            const gaCarWheel& w = c.wheels[static_cast<size_t>(i)];
            const float width = c.bodyNodes && static_cast<size_t>(i) < c.bodyNodes->wheels.size()
                                    ? c.bodyNodes->wheels[static_cast<size_t>(i)].size
                                    : 0.3f;
            gaCarEffectServices::addTreadPoint(index * 2 + (i - 2), fire, c.getWheelContactPoint(i),
                                               w.hasOtherPoint ? w.otherPoint : elVec3(0, 1, 0), width);
        }
    }
    bool smoke[4] = {false, false, false, false};
    const auto smokeSurface = [&](int32_t i) { return surfaceOf(i) != 14 && surfaceOf(i) != 15; };
    if (n > 3) {
        // Front wheels smoke on pushing or sliding, rear wheels also on a low slide. A bike smokes
        // only from wheels 0 and 2, and surfaces 14 and 15 never smoke.
        smoke[0] = drawn && onGround(0) && (pushing || sliding) && smokeSurface(0);
        smoke[2] = drawn && onGround(2) && (lowSlide || pushing || sliding) && smokeSurface(2);
        if (!bike) {
            smoke[1] = drawn && onGround(1) && (pushing || sliding) && smokeSurface(1);
            smoke[3] = drawn && onGround(3) && (lowSlide || pushing || sliding) && smokeSurface(3);
        }
        // slide 0 gives strength 0.2 and slide 1 gives 1.0.
        const float strength = slide * 0.8f + 0.2f;
        if (!riderReversing)
            for (int32_t i = 0; i < 4; ++i) plainEmitSkidSmoke(c, i, smoke[i], strength, surfaceOf(i));
    }
    // Build-up reads the table of wheel 0's surface; a kind outside the table adds nothing.
    const int32_t s0 = n > 0 ? surfaceOf(0) : -1;
    float buildSpeed = 0.0f, buildRate = 0.0f;
    // The hook's speed must be exceeded. Its rate can be negative, which lowers build-up, and the
    // clamp keeps the result within 0..1.
    if (s0 >= 0 && s0 <= 15 && gaCarEffectServices::buildUpOf && gaCarEffectServices::buildUpOf(s0, buildSpeed, buildRate) &&
        speed > buildSpeed)
        c.buildUp += buildRate * frameSeconds();
    c.buildUp = clampFloat(c.buildUp, 0.0f, 1.0f);
}

// plainKickupEffects first ends the follow period. It then places and switches each wheel's
// kick-up, spark and rooster emitters by the surface rules. It updates every live emitter and
// finishes with the damage smoke.
void plainKickupEffects(gaCar& c, bool drawn) {
    // The c.position stops snapping to the body a quarter second after a reset.
    const float clock = gaVehicleGame.raceClock;
    if (c.followPosition && clock - c.followStartTime >= 0.25f) {
        c.followStartTime = clock;
        c.followPosition = 0;
    }
    // The follow timer runs even for a car that is not drawn or is a ghost; such a car then stops
    // before any emitter or smoke call.
    if (!drawn || (c.player && c.player->isGhost())) return;
    const float mph = c.velocity.length() * 2.2369363f;
    gaVehiclePhys* phys = c.player ? c.player->vehicle() : nullptr;
    const float throttle = phys ? phys->throttle : (c.throttleOn ? 1.0f : 0.0f);
    // slideRate averages the clamped skid and throttle: skid 1 with throttle 0 gives 0.5.
    const float slideRate =
        clampFloat(clampFloat(c.skidAmount, 0.0f, 1.0f) * 0.5f + clampFloat(throttle, 0.0f, 1.0f) * 0.5f, 0.0f, 1.0f);
    float lo = 0.0f, hi = 0.0f, lo2 = 0.0f, hi2 = 0.0f;
    if (gaCarEffectServices::kickupWindows) gaCarEffectServices::kickupWindows(lo, hi, lo2, hi2);
    // A window whose limits are equal counts as 1 mph wide.
    const float range = hi - lo != 0.0f ? hi - lo : 1.0f;
    const float range2 = hi2 - lo2 != 0.0f ? hi2 - lo2 : 1.0f;
    const elVec3 up = unitOr(c.transform.row[1]), forward = unitOr(c.transform.row[2]), right = unitOr(c.transform.row[0]);
    const bool reversingNow = c.reversing != 0;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(c.wheels.size(), 4));
    for (int32_t w = 0; w < n; ++w) {
        const gaCarWheel& wheel = c.wheels[static_cast<size_t>(w)];
        // A wheel off the ground reads surface 16.
        const int32_t surface = wheel.touching ? wheel.state : 16;
        const bool rear = w >= 2;
        elMatrix43 m = c.transform;
        // The emitter frame sits at the contact point, raised 0.26 along up and moved 0.237 back
        // along forward.
        m.row[3] = c.getWheelContactPoint(w) + up * 0.26f - forward * 0.237f;
        // Every rooster scale for this wheel index is zeroed first; only a rear wheel's live
        // roosters get slideRate back just below.
        for (auto& kind : c.rooster)
            if (kind[w]) kind[w]->scale[0] = 0.0f;
        if (rear) {
            // The rear sparks face the other way, with right and forward negated, and sit 0.2 to
            // the right for wheel 2 and 0.2 to the left for wheel 3.
            if (auto& sparks = c.kickupSparks[w - 2]; sparks && sparks->alive()) {
                elMatrix43 turned = m;
                turned.row[0] = turned.row[0] * -1.0f;
                turned.row[2] = turned.row[2] * -1.0f;
                turned.row[3] = c.getWheelContactPoint(w) + right * (w == 2 ? 0.2f : -0.2f);
                sparks->setTransform(turned);
            }
            // Roosters are stored per rear wheel, so wheel w uses slot w - 2.
            for (auto& kind : c.rooster)
                if (auto& e = kind[w - 2]; e && e->alive()) {
                    e->scale[0] = slideRate;
                    e->setTransform(m);
                }
        }
        for (auto& kind : c.kickup)
            if (kind[w] && kind[w]->alive()) kind[w]->setTransform(m);
        const SurfaceRule rule = (surface >= 0 && surface <= 16) ? kRules[surface] : SurfaceRule{-1, -1};
        // kKeep skips the rest of this wheel's switching, so its emitters keep their current
        // on/off state; they are still updated below.
        if (rule.kickup == kKeep) continue;
        bool roosterOn[gaCar::kRoosterKinds] = {};
        int32_t start = rule.kickup;
        // A rear wheel on a rooster surface, when not reversing, turns on rooster kinds r and r+1
        // and starts no plain kick-up.
        if (rule.rooster >= 0 && rear && !reversingNow) {
            roosterOn[rule.rooster] = roosterOn[rule.rooster + 1] = true;
            start = -1;  // the plain kick-up of this surface starts on the front wheels only
        }
        bool started = false;
        // Kick-up starts only above the first window's low limit. With lo 5 and a 20 mph range, 15
        // mph gives a rate of (15 − 5) / 20 = 0.5, clamped to 0.1..1. Kind 10 leaves scale[2] as
        // it is; other kinds take it from the second window.
        if (start >= 0 && mph > lo) {
            if (auto& e = c.kickup[start][w]) {
                const float rate = clampFloat((mph - lo) / range, 0.1f, 1.0f);
                e->scale[0] = e->scale[1] = rate;
                if (start != 10) e->scale[2] = clampFloat((mph - lo2) / range2, 0.0f, 1.0f);
                e->setEmitting(true);
            }
            // started is set even when that emitter is missing, so every other kind on the wheel
            // is still switched off.
            started = true;
        }
        for (int32_t k = 0; k < gaCar::kKickupKinds; ++k)
            if (c.kickup[k][w] && !(started && k == start)) c.kickup[k][w]->setEmitting(false);
        if (surface == 0 || surface == 3 || surface == 14) {
            // Front sparks on surfaces 0, 3 and 14 are used only by vehicle kind 4 and emit only
            // above the window's low limit.
            if (c.vehicleKind() == 4 && !rear)
                if (auto& sparks = c.kickupSparks[w]) {
                    sparks->scale[0] = clampFloat((mph - lo) / range, 0.5f, 1.0f);
                    sparks->scale[1] = clampFloat((mph - lo) / range, 0.1f, 1.0f);
                    sparks->setEmitting(mph > lo);
                }
        }
        if (rear)
            for (int32_t r = 0; r < gaCar::kRoosterKinds; ++r)
                if (auto& e = c.rooster[r][w - 2]) e->setEmitting(roosterOn[r]);
    }
    // Every live emitter, sparks and roosters included, is updated with the host's reference
    // velocity after all switching is done.
    const elVec3 reference = gaCarHost::get().referenceVelocity();
    for (auto& kind : c.kickup)
        for (auto& e : kind)
            if (e && e->alive()) e->update(reference);
    for (auto& e : c.kickupSparks)
        if (e && e->alive()) e->update(reference);
    for (auto& kind : c.rooster)
        for (int32_t e = 0; e < 2; ++e)
            if (kind[e] && kind[e]->alive()) kind[e]->update(reference);
    // The damage smoke gets the second window's low limit and the first window's range.
    plainDamageSmoke(c, lo2, range);
}

void plainDamageSmoke(gaCar& c, float first, float second) {
    const gaVehiclePhys* phys = c.player ? c.player->vehicle() : nullptr;
    // Smoke needs body nodes with showSmoke, a physics object in contact, and no decaying level.
    if (!c.bodyNodes || !phys || !phys->contactFlag() || phys->decayingLevel > 0.0f || !c.bodyNodes->showSmoke) return;
    uint32_t& shared = gaVehicleGame.randomState;
    const float clock = gaVehicleGame.raceClock;
    if (clock - c.smokeLastTime >= c.smokeInterval || c.smokeForce) {
        c.smokeLastTime = clock;
        // Kept as is: the interval is drawn from an empty range, always 0, and the
        // draw still advances the shared generator, so the smoke puffs every frame.
        c.smokeInterval = 0.0f + elRandom::nextRange(shared, -0.0f, 0.0f);
        c.smokeForce = 0;
    }
    const elVec3 up = c.transform.row[1], forward = c.transform.row[2], right = c.transform.row[0];
    const elVec3 base = c.position + forward + up * 0.25f;
    // The jitter is drawn before the hooks are checked, so the shared generator advances even
    // while smoke is switched off; that keeps both forms' generator states equal.
    const float r = elRandom::nextRange(shared, -0.25f, 0.25f);
    if (!gaCarEffectServices::emitEngineSmoke ||
        (gaCarEffectServices::raceEffectsOn && !gaCarEffectServices::raceEffectsOn()))
        return;
    gaCarEffectServices::emitEngineSmoke(base + right * r, first, second);
    // Each emitting frame makes five puffs: one jittered near the centre and two on each side at
    // ±0.35 along right.
    for (float side : {0.35f, -0.35f})
        for (int k = 0; k < 2; ++k) gaCarEffectServices::emitEngineSmoke(base + right * side, first, second);
}

// ---- the scrambled cars -------------------------------------------------------

struct Rig {
    // Car a runs the real effects and car b the plain form. Each has its own owner and physics
    // object, shares the collision ground and the device, and both are fed from one seeded
    // generator so every run repeats.
    LogDevice device;
    TestCarHost host;
    wsCollisionDevice3d collision;
    std::vector<elSSP<elCollisionPrimitive3d>> ground;
    DriverOwner ownerA{0, false}, ownerB{0, false};
    gaVehiclePhys physA{&ownerA}, physB{&ownerB};
    std::unique_ptr<gaCar> a, b;
    std::mt19937 rng{12345};

    explicit Rig(bool emitters) {
        installServices(emitters);
        // Two ground planes with different normals give the track rays hits with distinct normals.
        ground.push_back(collision.createPlane(elVec3(0, 1, 0), 0.0f, 1, 1));
        ground.push_back(collision.createPlane(normalised(elVec3(0.3f, 1, 0)), -0.5f, 1, 2));
        for (auto& g : ground) collision.addPrimitive(g.get());
        device.models["vehicles/quontel/nodes"] = carNodes();
        a = std::make_unique<gaCar>(gaVehicleInfo{elName("quontel")}, &ownerA);
        g_nextEmitter = 0;  // the second car's emitters carry the same numbers
        b = std::make_unique<gaCar>(gaVehicleInfo{elName("quontel")}, &ownerB);
        // Four physics wheels per object give the per-wheel surface flags somewhere to go.
        for (gaVehiclePhys* p : {&physA, &physB})
            for (int i = 0; i < 4; ++i) p->wheels.push_back(new gaVehicleWheel());
    }
    ~Rig() {
        for (auto& g : ground) collision.removePrimitive(g.get());
        removeServices();
    }
    static elVec3 normalised(const elVec3& v) { return v * (1.0f / std::sqrt(v.lengthSquared())); }

    // uniform, pick, chance and vec all draw from rng, so the order of draws in scramble fixes
    // every input.
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int32_t pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }
    elVec3 vec(float r) { return elVec3(uniform(-r, r), uniform(-r, r), uniform(-r, r)); }

    // One frame's inputs, drawn once and given to both cars.
    void scramble() {
        // A zero step lets fades, holds and build-up be tested with no time passing.
        const float dts[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0f, 0.1f};
        device.frame = dts[pick(0, 3)];
        // The clock advances 0.1 on 80% of frames and stands still otherwise, testing both sides
        // of the 0.25 follow limit.
        gaVehicleGame.raceClock += chance(0.8f) ? 0.1f : 0.0f;
        g_table.effects = chance(0.8f);
        g_table.lo = static_cast<float>(pick(0, 3)) * 5.0f;
        // One window in five has equal limits, which takes the 1 mph fallback width.
        g_table.hi = chance(0.2f) ? g_table.lo : g_table.lo + uniform(1.0f, 40.0f);
        g_table.lo2 = uniform(0.0f, 10.0f);
        g_table.hi2 = chance(0.2f) ? g_table.lo2 : g_table.lo2 + uniform(1.0f, 60.0f);
        for (int s = 0; s < 16; ++s) {
            g_table.known[s] = chance(0.7f);
            g_table.speed[s] = uniform(0.0f, 20.0f);
            g_table.rate[s] = uniform(-0.5f, 2.0f);
        }
        const int32_t kinds[] = {0, 1, 2, 4, 5, 7, 9};
        const int32_t kind = kinds[pick(0, 6)];
        const bool local = chance(0.85f), ghost = chance(0.05f), withPhys = chance(0.5f);
        const bool drawn = chance(0.9f);
        frameDrawn = drawn;
        elMatrix43 t;
        // One frame in twenty gets a zero right row, which unitOr must replace.
        t.row[0] = chance(0.05f) ? elVec3() : vec(1.0f);
        // One frame in ten is upside down, with the up row pointing down.
        t.row[1] = chance(0.1f) ? elVec3(0, -1, 0) : elVec3(uniform(-0.3f, 0.3f), uniform(0.2f, 1.0f), 0.0f);
        t.row[2] = vec(1.0f);
        t.row[3] = vec(5.0f);
        // A slow velocity, up to 0.3 per axis, lands near the standstill limits.
        const elVec3 velocity = chance(0.15f) ? vec(0.3f) : vec(25.0f);
        const float skid = uniform(-0.5f, 1.5f), forward = uniform(-30.0f, 30.0f);
        const uint8_t pushing = chance(0.3f), forceMarks = chance(0.1f), tracks = chance(0.9f), fire = chance(0.3f);
        const uint8_t grumbo = chance(0.1f), record = chance(0.7f), reversing = chance(0.2f), throttle = chance(0.5f);
        const uint8_t smokeForce = chance(0.2f);
        const int32_t gear = pick(-1, 3);
        const bool reset = chance(0.05f);
        const float physThrottle = uniform(-1.0f, 1.5f), drift = uniform(0.0f, 2.0f);
        const bool contact = chance(0.7f);
        const float decaying = chance(0.8f) ? 0.0f : 1.0f;
        int32_t surfaceFlags[4];
        for (int32_t& f : surfaceFlags) f = chance(0.15f) ? 0x80 : 0;
        struct WheelInput {
            uint8_t touching, hasContact, hasOther;
            int32_t state;
            elVec3 contactPoint, otherPoint, world;
        } wheels[4];
        for (WheelInput& w : wheels) {
            w.touching = chance(0.8f);
            w.hasContact = chance(0.8f);
            w.hasOther = chance(0.7f);
            // States from -1 to 17 include values outside the rule table on both sides.
            w.state = pick(-1, 17);
            w.contactPoint = t.row[3] + vec(2.0f);
            w.otherPoint = normalised(elVec3(uniform(-0.4f, 0.4f), 1.0f, uniform(-0.4f, 0.4f)));
            w.world = t.row[3] + vec(2.0f);
        }
        const uint8_t showSmoke = chance(0.6f);
        const int32_t frontLayout = pick(1, 2), rearLayout = pick(1, 2);
        std::vector<bool> alive;
        // 200 alive flags are drawn once and handed out by slot index, so both cars' emitters live
        // or die alike.
        for (int i = 0; i < 200; ++i) alive.push_back(chance(0.85f));

        // The same drawn values are written into both cars, owners and physics objects.
        for (int side = 0; side < 2; ++side) {
            gaCar& c = side == 0 ? *a : *b;
            DriverOwner& o = side == 0 ? ownerA : ownerB;
            gaVehiclePhys& p = side == 0 ? physA : physB;
            o.kind = kind;
            o.local = local;
            o.ghost = ghost;
            o.phys = withPhys ? &p : nullptr;
            p.throttle = physThrottle;
            p.driftValue = drift;
            p.m_contactFlag = contact;
            p.decayingLevel = decaying;
            for (int i = 0; i < 4; ++i) p.wheels[static_cast<size_t>(i)]->surfaceFlags = surfaceFlags[i];
            c.transform = t;
            c.position = t.row[3];
            c.velocity = velocity;
            c.skidAmount = skid;
            c.forwardSpeed = forward;
            c.pushingFlag = pushing;
            c.forceMarks = forceMarks;
            c.tyreTracksOn = tracks;
            c.fireTreadsOn = fire;
            c.isGrumboModel = grumbo;
            c.surfaceMarksEnabled = record;
            c.reversing = reversing;
            c.throttleOn = throttle;
            c.smokeForce = smokeForce;
            c.gear = gear;
            // A reset bumps both counts, so each form must blank that frame.
            if (reset) ++c.vehicleResetCount;
            for (int i = 0; i < 4; ++i) {
                gaCarWheel& w = c.wheels[static_cast<size_t>(i)];
                w.touching = wheels[i].touching;
                w.hasContactPoint = wheels[i].hasContact;
                w.hasOtherPoint = wheels[i].hasOther;
                w.state = wheels[i].state;
                w.contactPoint = wheels[i].contactPoint;
                w.otherPoint = wheels[i].otherPoint;
                w.worldMatrix.row[3] = wheels[i].world;
            }
            if (c.bodyNodes) {
                c.bodyNodes->showSmoke = showSmoke;
                c.bodyNodes->frontWheelLayout = frontLayout;
                c.bodyNodes->rearWheelLayout = rearLayout;
            }
            size_t next = 0;
            // live hands out the next flag for every slot, null or not, so slot indexes stay
            // aligned whether or not emitters exist.
            const auto live = [&](std::unique_ptr<gaCarEmitter>& e) {
                if (e) static_cast<LogEmitter*>(e.get())->living = alive[next % alive.size()];
                ++next;
            };
            for (auto& kindRow : c.kickup)
                for (auto& e : kindRow) live(e);
            for (auto& e : c.kickupSparks) live(e);
            for (auto& kindRow : c.rooster)
                for (auto& e : kindRow) live(e);
        }
    }
    bool frameDrawn = true;

    // The car's state after a frame, as raw bits.
    static void putState(const gaCar& c) {
        // A tag separates the call log from the state dump that follows it.
        put(0x7F00u);
        for (int i = 0; i < 4; ++i) {
            put(c.skidLevel[i]);
            put(c.skidFade[i]);
            put(c.skidHold[i]);
            put(c.skidLastPos[i]);
            put(c.trackValid[i] != 0);
            put(c.trackPoint[i]);
            put(c.trackNormal[i]);
            // The hit count and every hit are logged, so a stale or extra hit would show.
            put(static_cast<uint32_t>(c.trackHits[i].size()));
            for (const elCollisionHit& h : c.trackHits[i]) {
                put(h.point);
                put(h.normal);
            }
        }
        put(c.skidPhase);
        put(c.skidPuffs);
        put(c.buildUp);
        put(c.resetCountSeen);
        put(c.trackColour);
        put(c.followPosition != 0);
        put(c.followStartTime);
        put(c.smokeLastTime);
        put(c.smokeInterval);
        put(c.smokeForce != 0);
        // The shared generator's state is part of the dump, so the number of draws must match too.
        put(gaVehicleGame.randomState);
        // Only existing emitters log their scales.
        const auto scales = [](const std::unique_ptr<gaCarEmitter>& e) {
            if (!e) return;
            for (float s : e->scale) put(s);
        };
        for (const auto& kindRow : c.kickup)
            for (const auto& e : kindRow) scales(e);
        for (const auto& e : c.kickupSparks) scales(e);
        for (const auto& kindRow : c.rooster)
            for (const auto& e : kindRow) scales(e);
    }

    // One frame: the car under test, then the plain form from the same shared
    // generator; the logs must match bit for bit.
    void frame(int index) {
        // The inputs are drawn once. The real form runs on a from the saved generator state, and
        // the state is then restored so the plain form on b draws the same numbers. Generator
        // state, log length and log bytes must all match.
        scramble();
        const uint32_t seed = gaVehicleGame.randomState;
        std::vector<uint32_t> got, want;
        g_log = &got;
        a->updateTyreEffects(frameDrawn);
        a->updateKickupEffects(frameDrawn);
        putState(*a);
        const uint32_t after = gaVehicleGame.randomState;
        gaVehicleGame.randomState = seed;
        g_log = &want;
        plainTyreEffects(*b, frameDrawn);
        plainKickupEffects(*b, frameDrawn);
        putState(*b);
        g_log = nullptr;
        ASSERT_EQ(gaVehicleGame.randomState, after) << "frame " << index;
        ASSERT_EQ(got.size(), want.size()) << "frame " << index;
        // The byte compare runs only after the size check, so both buffers hold the same count.
        ASSERT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(uint32_t)), 0) << "frame " << index;
        ++compared;
        calls += got.size();
    }
    int compared = 0;
    size_t calls = 0;
};

}  // namespace

TEST(TyreEffectsForm, BitIdenticalToThePlainFormWithEmitters) {
    Rig rig(true);
    ASSERT_TRUE(rig.a->kickup[0][0]);
    ASSERT_TRUE(rig.a->bodyNodes);
    // The loop stops at the first fatal failure, so the report names the first frame that differs.
    for (int f = 0; f < 3000 && !::testing::Test::HasFatalFailure(); ++f) rig.frame(f);
    EXPECT_EQ(rig.compared, 3000);
}

TEST(TyreEffectsForm, BitIdenticalToThePlainFormWithoutEmitters) {
    Rig rig(false);
    // Without a make hook the car holds no kick-up emitters, which tests the path that has none.
    ASSERT_FALSE(rig.a->kickup[0][0]);
    for (int f = 0; f < 3000 && !::testing::Test::HasFatalFailure(); ++f) rig.frame(f);
    EXPECT_EQ(rig.compared, 3000);
}

// The emitter pass is skipped for a car known to hold no emitters: releasing
// them and building them again must keep both forms in step.
TEST(TyreEffectsForm, BitIdenticalWhileEmittersAreReleasedAndRebuilt) {
    Rig rig(true);
    for (int f = 0; f < 500 && !::testing::Test::HasFatalFailure(); ++f) rig.frame(f);
    // Both cars release their emitters mid-run and must stay in step for 500 frames without them.
    rig.a->releaseKickupEmitters();
    rig.b->releaseKickupEmitters();
    ASSERT_FALSE(rig.a->kickup[0][0]);
    for (int f = 500; f < 1000 && !::testing::Test::HasFatalFailure(); ++f) rig.frame(f);
    // Ghost is cleared and the id counter reset before each rebuild, so both cars build emitters
    // with matching ids.
    rig.ownerA.ghost = rig.ownerB.ghost = false;  // a ghost builds none
    g_nextEmitter = 0;
    rig.a->buildKickupEmitters();
    g_nextEmitter = 0;
    rig.b->buildKickupEmitters();
    ASSERT_TRUE(rig.a->kickup[0][0]);
    for (int f = 1000; f < 1500 && !::testing::Test::HasFatalFailure(); ++f) rig.frame(f);
    EXPECT_EQ(rig.compared, 1500);
}
