// Surface kick-up: the per-wheel emitters of every surface kind, the rooster
// tails of the rear wheels on loose ground and the wheel sparks of kind 4,
// built with the car and switched every frame from the wheels' surfaces.
#include <bit>
#include <cmath>

#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/effects/carkickup.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// One emitter to build: the particle script and the surface-mask bits it needs.
struct EmitterRow {
    const char* script;
    uint32_t mask;  // 0: always built
};

// Indexed by kick-up kind, the same kind numbers kRules hands out. A row with mask 0 is built
// whatever the surface mask holds. The others are built only when the mask shares a bit with them,
// so 0x2 builds kinds 2 and 3 but not 4.
constexpr EmitterRow kKickups[gaCar::kKickupKinds] = {
    {"particles/kickup_dust", 0},      {"particles/kickup_grass", 0},    {"particles/kickup_dirt", 0x2},
    {"particles/kickup_dirtroad", 0x2}, {"particles/kickup_snow", 0x10},  {"particles/kickup_snowRoad", 0x10},
    {"particles/kickup_ice", 0x10},    {"particles/kickup_water", 0},    {"particles/kickup_sand", 0x200},
    {"particles/kickup_sandRoad", 0x200}, {"particles/kickup_gravel", 0},
};

// Cloud and dust pairs, each pair sharing one mask: 0-1 snow, 2-3 sand, 4-5 dirt, 6-7 gravel.
// kRules names only the first of a pair.
constexpr EmitterRow kRoosters[gaCar::kRoosterKinds] = {
    {"vfx/rooster_snow_cloud", 0x10},   {"vfx/rooster_snow_dust", 0x10},   {"vfx/rooster_sand_cloud", 0x200},
    {"vfx/rooster_sand_dust", 0x200},   {"vfx/rooster_dirt_cloud", 0x2},   {"vfx/rooster_dirt_dust", 0x2},
    {"vfx/rooster_gravel_cloud", 0x800}, {"vfx/rooster_gravel_dust", 0x800},
};

// What each surface kind (0..15, 16 in the air) starts: its kick-up kind
// (-1 none), its rooster pair (-1 none), or -2 for "leave everything as it is".
struct SurfaceRule {
    int32_t kickup;
    int32_t rooster;  // first of the cloud and dust pair
};
constexpr int32_t kKeep = -2;
// Indexed by surface, with 16 standing for a wheel in the air. For example, surface 1 starts
// kick-up kind 2 and rooster pair 4-5, while surface 12 and the air entry keep every emitter's
// emitting state as it is.
constexpr SurfaceRule kRules[17] = {
    {-1, -1},           {2, 4},  {3, -1}, {-1, -1}, {4, 0},  {5, -1}, {6, -1}, {7, -1}, {0, -1},
    {8, 2},             {9, -1}, {10, 6}, {kKeep, kKeep}, {kKeep, kKeep}, {-1, -1}, {kKeep, kKeep},
    {kKeep, kKeep},
};

// A zero-length transform row gives +Z, so the offsets built from these axes stay finite.
elVec3 unitOr(const elVec3& v) { return v.lengthSquared() > 0.0f ? v.normalisedUnchecked() : elVec3(0, 0, 1); }

}  // namespace

void gaCar::buildKickupEmitters() {
    // Releasing first means a rebuild never keeps emitters built for an earlier surface mask.
    releaseKickupEmitters();
    if (player && player->isGhost()) return;
    uint32_t mask = gaCarEffectServices::surfaceMask ? gaCarEffectServices::surfaceMask() : 0;
    // In the hub, the mask from the services is replaced by the dirt bit alone.
    if (gaVehicleGame.inHub) mask = 0x2;
    if (!gaCarEmitter::make) return;
    for (int32_t w = 0; w < 4; ++w)
        for (int32_t k = 0; k < kKickupKinds; ++k)
            if (kKickups[k].mask == 0 || (mask & kKickups[k].mask)) kickup[k][w] = gaCarEmitter::make(kKickups[k].script);
    for (int32_t e = 0; e < 2; ++e) {
        // Two spark emitters are built for vehicle kind 4, one per entry. The same entries are
        // later read by front wheel index and by rear wheel index minus 2.
        if (vehicleKind() == 4) kickupSparks[e] = gaCarEmitter::make("vfx/kickupSparks");
        for (int32_t r = 0; r < kRoosterKinds; ++r)
            if (mask & kRoosters[r].mask) rooster[r][e] = gaCarEmitter::make(kRoosters[r].script);
    }
    // Every built emitter starts silent, and kickupHeld becomes 1 only if at least one was built.
    // A car that got none therefore skips steerKickupEmitters every frame.
    const auto off = [this](std::unique_ptr<gaCarEmitter>& e) {
        if (!e) return;
        e->setEmitting(false);
        kickupHeld = 1;
    };
    for (auto& kind : kickup)
        for (auto& e : kind) off(e);
    for (auto& e : kickupSparks) off(e);
    for (auto& kind : rooster)
        for (auto& e : kind) off(e);
}

// Drops every emitter and clears kickupHeld, so per-frame steering stops until the next build.
void gaCar::releaseKickupEmitters() {
    for (auto& kind : kickup)
        for (auto& e : kind) e.reset();
    for (auto& e : kickupSparks) e.reset();
    for (auto& kind : rooster)
        for (auto& e : kind) e.reset();
    kickupHeld = 0;
}

// Keeps the emitters and kickupHeld but silences each one and clears its live particles.
void gaCar::resetKickupEmitters() {
    const auto stop = [](std::unique_ptr<gaCarEmitter>& e) {
        if (!e) return;
        e->setEmitting(false);
        e->killAllParticles();
    };
    for (auto& kind : kickup)
        for (auto& e : kind) stop(e);
    for (auto& e : kickupSparks) stop(e);
    for (auto& kind : rooster)
        for (int32_t e = 0; e < 2; ++e) stop(kind[e]);
}

void gaCar::updateKickupEffects(bool drawn) {
    // The position stops snapping to the body a quarter second after a reset.
    const float clock = gaVehicleGame.raceClock;
    // The follow window is judged against the race clock, and its start time is moved to the
    // moment it ends.
    if (followPosition && clock - followStartTime >= 0.25f) {
        followStartTime = clock;
        followPosition = 0;
    }
    // The follow-position timing above still runs for an undrawn car or a ghost, but no emitter
    // work does.
    if (!drawn || (player && player->isGhost())) return;
    float lo = 0.0f, hi = 0.0f, lo2 = 0.0f, hi2 = 0.0f;
    if (gaCarEffectServices::kickupWindows) gaCarEffectServices::kickupWindows(lo, hi, lo2, hi2);
    // A window whose limits are equal counts as 1 mph wide.
    const float range = hi - lo != 0.0f ? hi - lo : 1.0f;
    const float range2 = hi2 - lo2 != 0.0f ? hi2 - lo2 : 1.0f;
    // The per-wheel steering runs only for a car that holds emitters.
    if (kickupHeld) steerKickupEmitters(lo, range, lo2, range2);
    // The damage smoke receives lo2 and the first window's range.
    updateDamageSmoke(lo2, range);
}

void gaCar::steerKickupEmitters(float lo, float range, float lo2, float range2) {
    // Which emitters the car holds: bit k of a wheel's kick-up kinds, bit r of an
    // entry's rooster kinds. Only those are visited, in the same order as always.
    uint32_t kickBits[4] = {0, 0, 0, 0}, roosterBits[4] = {0, 0, 0, 0};
    // Built once per frame, so the loops below visit only the slots that hold an emitter.
    for (int32_t k = 0; k < kKickupKinds; ++k)
        for (int32_t w = 0; w < 4; ++w)
            if (kickup[k][w]) kickBits[w] |= 1u << k;
    for (int32_t r = 0; r < kRoosterKinds; ++r)
        for (int32_t e = 0; e < 4; ++e)
            if (rooster[r][e]) roosterBits[e] |= 1u << r;
    // Clearing the lowest set bit each pass visits the bits from low to high. For example, 0b1010
    // visits 1, then 3.
    const auto bits = [](uint32_t set, auto&& visit) {
        for (; set != 0; set &= set - 1) visit(std::countr_zero(set));
    };
    // Metres per second to mph: for example, 10 m/s becomes 22.37 mph.
    const float mph = velocity.length() * 2.2369363f;
    gaVehiclePhys* phys = player ? player->vehicle() : nullptr;
    const float throttle = phys ? phys->throttle : (throttleOn ? 1.0f : 0.0f);
    // The mean of the clamped skid and throttle. For example, skid 0.6 and throttle 1 give 0.8.
    const float slideRate =
        clampFloat(clampFloat(skidAmount, 0.0f, 1.0f) * 0.5f + clampFloat(throttle, 0.0f, 1.0f) * 0.5f, 0.0f, 1.0f);
    const elVec3 up = unitOr(transform.row[1]), forward = unitOr(transform.row[2]), right = unitOr(transform.row[0]);
    const bool reversingNow = reversing != 0;
    const bool sparkKind = vehicleKind() == 4;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(wheels.size(), 4));
    for (int32_t w = 0; w < n; ++w) {
        const gaCarWheel& wheel = wheels[static_cast<size_t>(w)];
        // A wheel off the ground maps to 16, which kRules treats as leave as is.
        const int32_t surface = wheel.touching ? wheel.state : 16;
        const bool rear = w >= 2;
        const elVec3 contact = getWheelContactPoint(w);
        elMatrix43 m = transform;
        // The emitter origin sits 0.26 above the contact point along up and 0.237 behind it.
        m.row[3] = contact + up * 0.26f - forward * 0.237f;
        // Rooster first scales are zeroed for every wheel before the rear wheels set them again
        // from slideRate.
        bits(roosterBits[w], [&](int r) { rooster[r][w]->scale[0] = 0.0f; });
        if (rear) {
            // Rear sparks face backwards: negating the X and Z rows turns the frame half a turn
            // about up. Wheel 2 is offset 0.2 along right and wheel 3 by -0.2.
            if (auto& sparks = kickupSparks[w - 2]; sparks && sparks->alive()) {
                elMatrix43 turned = m;
                turned.row[0] = turned.row[0] * -1.0f;
                turned.row[2] = turned.row[2] * -1.0f;
                turned.row[3] = contact + right * (w == 2 ? 0.2f : -0.2f);
                sparks->setTransform(turned);
            }
            bits(roosterBits[w - 2], [&](int r) {
                if (auto& e = rooster[r][w - 2]; e->alive()) {
                    e->scale[0] = slideRate;
                    e->setTransform(m);
                }
            });
        }
        // Transforms are set before the rule check, so even a kept surface moves its emitters with
        // the wheel.
        bits(kickBits[w], [&](int k) {
            if (kickup[k][w]->alive()) kickup[k][w]->setTransform(m);
        });
        const SurfaceRule rule = (surface >= 0 && surface <= 16) ? kRules[surface] : SurfaceRule{-1, -1};
        if (rule.kickup == kKeep) continue;
        bool roosterOn[kRoosterKinds] = {};
        int32_t start = rule.kickup;
        // On a rear wheel going forwards, a rooster surface lights its cloud and dust pair instead
        // of the plain kick-up.
        if (rule.rooster >= 0 && rear && !reversingNow) {
            roosterOn[rule.rooster] = roosterOn[rule.rooster + 1] = true;
            start = -1;  // the plain kick-up of this surface starts on the front wheels only
        }
        bool started = false;
        // started is set even when the kind has no emitter, so the loop below then silences every
        // other kind on this wheel.
        if (start >= 0 && mph > lo) {
            if (auto& e = kickup[start][w]) {
                // For example, lo 10, range 20 and mph 25 give 0.75. At 11 mph the result would be
                // 0.05, which is raised to 0.1.
                const float rate = clampFloat((mph - lo) / range, 0.1f, 1.0f);
                e->scale[0] = e->scale[1] = rate;
                // Kind 10 keeps whatever third scale it already had.
                if (start != 10) e->scale[2] = clampFloat((mph - lo2) / range2, 0.0f, 1.0f);
                e->setEmitting(true);
            }
            started = true;
        }
        bits(kickBits[w], [&](int k) {
            if (!(started && k == start)) kickup[k][w]->setEmitting(false);
        });
        // Surfaces 0, 3 and 14 drive the front-wheel sparks of kind 4. The first scale is clamped
        // to 0.5..1, the second to 0.1..1, and emission runs only above lo.
        if (surface == 0 || surface == 3 || surface == 14) {
            if (sparkKind && !rear)
                if (auto& sparks = kickupSparks[w]) {
                    sparks->scale[0] = clampFloat((mph - lo) / range, 0.5f, 1.0f);
                    sparks->scale[1] = clampFloat((mph - lo) / range, 0.1f, 1.0f);
                    sparks->setEmitting(mph > lo);
                }
        }
        // Every held rooster on this rear wheel follows roosterOn, so rooster kinds not named by
        // the surface are switched off.
        if (rear) bits(roosterBits[w - 2], [&](int r) { rooster[r][w - 2]->setEmitting(roosterOn[r]); });
    }
    // Updates run after every wheel is steered, and only for emitters still alive, all against the
    // host's reference velocity.
    const elVec3 reference = gaCarHost::get().referenceVelocity();
    for (int32_t k = 0; k < kKickupKinds; ++k)
        for (int32_t w = 0; w < 4; ++w)
            if (kickBits[w] & (1u << k))
                if (auto& e = kickup[k][w]; e->alive()) e->update(reference);
    // Spark emitters are updated without the held-bit filter used for the other emitter groups.
    for (auto& e : kickupSparks)
        if (e && e->alive()) e->update(reference);
    for (int32_t r = 0; r < kRoosterKinds; ++r)
        for (int32_t e = 0; e < 2; ++e)
            if (roosterBits[e] & (1u << r))
                if (auto& em = rooster[r][e]; em->alive()) em->update(reference);
}

void gaCar::updateDamageSmoke(float first, float second) {
    if (!bodyNodes) return;
    const gaVehiclePhys* phys = player ? player->vehicle() : nullptr;
    // Smoke needs physics with ground contact, a decaying level that is not positive, and the
    // body's showSmoke flag.
    if (!phys || !phys->contactFlag() || phys->decayingLevel > 0.0f || !bodyNodes->showSmoke) return;
    uint32_t& shared = gaVehicleGame.randomState;
    const float clock = gaVehicleGame.raceClock;
    if (clock - smokeLastTime >= smokeInterval || smokeForce) {
        smokeLastTime = clock;
        // Kept as is: the interval is drawn from an empty range, always 0, and the
        // draw still advances the shared generator, so the smoke puffs every frame.
        smokeInterval = 0.0f + elRandom::nextRange(shared, -0.0f, 0.0f);
        smokeForce = 0;
    }
    const elVec3 up = transform.row[1], forward = transform.row[2], right = transform.row[0];
    // The base point is one unit along forward and 0.25 along up from the car position.
    const elVec3 base = position + forward + up * 0.25f;
    const float r = elRandom::nextRange(shared, -0.25f, 0.25f);
    // The draw above is made even while the race's effects are off.
    if (!gaCarEffectServices::emitEngineSmoke ||
        (gaCarEffectServices::raceEffectsOn && !gaCarEffectServices::raceEffectsOn()))
        return;
    // Each call emits five puffs: one at a random sideways offset of up to 0.25, then two at +0.35
    // and two at -0.35.
    gaCarEffectServices::emitEngineSmoke(base + right * r, first, second);
    for (float side : {0.35f, -0.35f})
        for (int k = 0; k < 2; ++k) gaCarEffectServices::emitEngineSmoke(base + right * side, first, second);
}
