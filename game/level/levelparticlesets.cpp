// The level's shared particle systems, the smash effects and the spawn
// operations cars and level objects use to feed them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visualcustom.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/level/entitylauncher.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

using namespace gaLevelServices;

namespace {

// Makers installed by setParticleMakers, each pointer null until then; every maker call in this
// file checks its pointer first, so a level loaded with none installed gets no systems, visuals or
// smash emitters.
gaLevelParticleMakers g_particleMakers;

// Event start type for which loadParticleSets creates the entity launcher.
constexpr int32_t kStartTypeLauncher = 2;
// One particle script per smashEmitters slot, made in this order by loadParticleSets and all moved
// and started together by startSmash.
const char* const kSmashScripts[3] = {"vfx/smashMetal", "vfx/smashDust", "vfx/smashSparks"};

// Which views a particle visual joins: players adds it to every active player view,
// playersAndReflection also adds it to view 1, and allViews passes it to the game's own
// add-to-views call.
enum class viewSet { players, playersAndReflection, allViews };

// Returned by reference so the spawn helpers advance the word in place; with a game this is the
// game's shared word, so particle spawns advance the same sequence as other users of it, and
// without a game a function-local word keeps the calls working.
uint32_t& particleRandomWord()
{
    static uint32_t fallback = 0x12345678u;
    gaGame* g = game();
    return g ? g->randomWord : fallback;
}

// Null without a game, in which case spawnDamageParticles emits nothing.
elRandomMT* randomMT()
{
    gaGame* g = game();
    return g ? &g->randomMT : nullptr;
}

// With no game the visual joins no view, though loadParticleSets still keeps it in visuals.
void addToViews(elVisual* visual, viewSet set)
{
    gaGame* g = game();
    if (!g)
        return;
    if (set == viewSet::allViews) {
        g->addVisualToViews(visual, true);
        return;
    }
    const int32_t n = playerViewCount();
    for (int32_t i = 0; i < n; ++i)
        if (gaView* v = view(i))
            v->addVisual(visual);
    // View 1 is added after the player views; with a single player it can be the reflection view
    // (see reflectionViewOn).
    if (set == viewSet::playersAndReflection)
        if (gaView* v = view(1))
            v->addVisual(visual);
}

}  // namespace

void gaLevelEnvironment::setParticleMakers(const gaLevelParticleMakers& makers) { g_particleMakers = makers; }

const gaLevelParticleMakers& gaLevelEnvironment::particleMakers() { return g_particleMakers; }

// Maps an impact speed to a scale between 0.2 and 1 as (speed - 8) / d clamped: speed 23 with d 30
// gives 0.5, speed 5 gives the floor 0.2, speed 50 gives the cap 1.
float gaLevelEnvironment::impactFactor(float speed, float d)
{
    const float f = (speed - 8.0f) / d;
    return f < 0.2f ? 0.2f : f > 1.0f ? 1.0f : f;
}

// Slots for kinds that are not made keep whatever they held, and the snow slot is never filled
// here.
void gaLevelEnvironment::loadParticleSets()
{
    elGraphicsDevice* gd = graphics();
    if (gd)
        gd->loadVisibilitySetModels(trackModel);

    // A system with its particle visual, when the effects side makes one.
    auto make = [&](gaLevelParticleKind kind, const char* texture, viewSet set) -> elVisualParticle* {
        if (!g_particleMakers.system)
            return nullptr;
        elSSP<gaLevelParticleSystem> system(g_particleMakers.system(kind));
        if (!system)
            return nullptr;
        systems[int(kind)] = system;
        if (!texture)
            return nullptr;
        elSSP<elVisualParticle> visual(new elVisualParticle());
        visual->setParticleSystem(system.get());
        visual->textureSet1 = elModelResource(texture);
        visual->texture1 = elModelResource(texture);
        visuals[int(kind)] = visual;
        // The visual joins its views even without a graphics device; only the texture set load is
        // skipped.
        if (gd)
            gd->loadTextureSet(elTextureResource(texture), false);
        addToViews(visual.get(), set);
        return visual.get();
    };

    make(gaLevelParticleKind::glass, "particles/vehicle_windshieldglass", viewSet::players);
    make(gaLevelParticleKind::damage, "particles/vehicledamage", viewSet::playersAndReflection);
    make(gaLevelParticleKind::parts, "particles/parts", viewSet::playersAndReflection);
    // The own-colour switch keeps applyGlobalParticleColour from overwriting this visual's colour.
    if (elVisualParticle* v = make(gaLevelParticleKind::aerial, "particles/aerial", viewSet::players))
        v->flags[kOwnColourSwitch] = 1;
    // Only livery values 0 to 3 pick a texture from kWing; any other value leaves the wing-trail
    // system unmade, so emitWingTrail does nothing for that level.
    if (wingTrailLivery) {
        static const char* const kWing[4] = {"particles/SkyVrolt_Wing1", "particles/SkyVrolt_Wing2",
                                             "particles/SkyVrolt_Wing3", "particles/SkyVrolt_Wing"};
        const int32_t livery = wingTrailLivery();
        if (livery >= 0 && livery <= 3)
            make(gaLevelParticleKind::wingTrail, kWing[livery], viewSet::players);
    }
    // Skid smoke also gets the shadow-map model and fixed value1 and word settings.
    if (elVisualParticle* v = make(gaLevelParticleKind::skidSmoke, "particles/sideSkid", viewSet::allViews)) {
        v->flags[kAlternateShaderSwitch] = 1;
        v->flags[kThirdDrawSwitch] = 1;
        v->model = shadowMapModel;
        v->value1 = 75.0f;
        v->word = 100;
    }
    make(gaLevelParticleKind::foamBall, "particles/foamball", viewSet::allViews);
    if (elVisualParticle* v = make(gaLevelParticleKind::ball, "particles/ball", viewSet::allViews))
        v->flags[kOwnColourSwitch] = 1;
    // These kinds are made only when the level asks for them, and without a texture, so they get a
    // system but no visual.
    if (flameSpoutWanted)
        make(gaLevelParticleKind::flameSpout, nullptr, viewSet::players);
    if (smokeSpoutWanted)
        make(gaLevelParticleKind::smokeSpout, nullptr, viewSet::players);
    if (hotSpotWanted)
        make(gaLevelParticleKind::hotSpot, nullptr, viewSet::players);
    if (destructionSmokeWanted) {
        make(gaLevelParticleKind::destructFoam, nullptr, viewSet::players);
        make(gaLevelParticleKind::destructCrate, nullptr, viewSet::players);
    }

    gaEventSetup* s = gaEventSetup::instance();
    if (s && s->startType == kStartTypeLauncher)
        launcher = new gaEntityLauncher();

    // The emitters start silent; startSmash turns them on. Without an emitter maker the loop stops
    // at once and the slots are left as they were.
    for (int i = 0; i < 3; ++i) {
        if (!g_particleMakers.emitter)
            break;
        smashEmitters[i] = g_particleMakers.emitter(kSmashScripts[i]);
        if (smashEmitters[i])
            smashEmitters[i]->setEmitting(false);
    }
}

// The snow slot is skipped because loadParticleSets never fills it. For each other kind the visual
// leaves the views before it is dropped, and release() runs while the system is still held, so the
// system can let go of what holds it before the last reference goes.
void gaLevelEnvironment::releaseParticleSets()
{
    gaGame* g = game();
    for (int i = 0; i < int(gaLevelParticleKind::count); ++i) {
        if (i == int(gaLevelParticleKind::snow))
            continue;
        if (visuals[i] && g)
            g->removeVisualFromViews(visuals[i].get());
        visuals[i].reset();
        if (systems[i])
            systems[i]->release();
        systems[i].reset();
    }
    launcher.reset();
    for (auto& e : smashEmitters)
        e.reset();
    smashTimer = 0.0f;
}

// Only these five systems are emptied; skid smoke, wing trails, aerial shards and the self-drawing
// systems keep their particles.
void gaLevelEnvironment::clearVehicleParticles()
{
    for (gaLevelParticleKind k : {gaLevelParticleKind::foamBall, gaLevelParticleKind::ball,
                                  gaLevelParticleKind::damage, gaLevelParticleKind::parts,
                                  gaLevelParticleKind::glass})
        if (gaLevelParticleSystem* s = system(k))
            s->empty();
}

// The count is int(30 * f): speed 23 gives f 0.5 and 15 parts, any speed up to 14 gives the floor
// of 6. Each random vector has its y made non-negative so parts never start downward, and is
// scaled by 0.25 + 0.75f (0.4 at the floor, 1 at full impact). passThrough may be null; only its
// first two values are copied.
void gaLevelEnvironment::spawnPartsParticles(const elVec3& position, const elVec3& baseVelocity, float speed,
                                             const elVec4& colour, const float passThrough[2])
{
    gaLevelParticleSystem* s = system(gaLevelParticleKind::parts);
    if (!s)
        return;
    const float f = impactFactor(speed, 30.0f);
    const int32_t count = int32_t(30.0f * f);
    for (int32_t i = 0; i < count; ++i) {
        elVec3 p = elRandom::pointInSphere(particleRandomWord(), 20.0f);
        p.y = std::fabs(p.y);
        p *= 0.25f + 0.75f * f;
        gaParticleEmit e;
        e.position = position;
        e.velocity = baseVelocity + p;
        e.colour = colour;
        e.sizeFactor = 1.0f;
        if (passThrough) {
            e.values[0] = passThrough[0];
            e.values[1] = passThrough[1];
        }
        s->emit(e);
    }
}

// count is truncated after a cap of 100, so 2.7 gives 2 and 500 gives 100. Positions are spread
// evenly from `from` to `to`: with 5 particles t runs 0, 0.25, 0.5, 0.75, 1, and a single particle
// sits at the midpoint.
void gaLevelEnvironment::spawnDebris(const elVec3& from, const elVec3& to, float count, float speed,
                                     const elVec4& colour)
{
    gaLevelParticleSystem* s = system(gaLevelParticleKind::parts);
    // Counts and speeds come from the caller's constants; anything not finite throws nothing.
    if (!s || !(count >= 1.0f) || !std::isfinite(count) || !std::isfinite(speed))
        return;
    const int32_t n = int32_t(std::min(count, 100.0f));
    for (int32_t i = 0; i < n; ++i) {
        const float t = n > 1 ? float(i) / float(n - 1) : 0.5f;
        gaParticleEmit e;
        e.position = from + (to - from) * t;
        // The absolute value lets a negative speed act as its positive.
        e.velocity = elRandom::pointInSphere(particleRandomWord(), std::fabs(speed));
        e.colour = colour;
        e.sizeFactor = 1.0f;
        s->emit(e);
    }
}

void gaLevelEnvironment::spawnDamageParticles(const elVec3& position, const elVec3& baseVelocity, float speed,
                                              const elVec4& colour, float sizeScale, bool flag,
                                              const float passThrough[2])
{
    gaLevelParticleSystem* s = system(gaLevelParticleKind::damage);
    elRandomMT* mt = randomMT();
    if (!s || !mt)
        return;
    const float f = impactFactor(speed, 10.0f);
    const int32_t count = int32_t(40.0f * f + 10.0f);
    // The landscape's ground plane limits the particles; a level whose
    // ground is a collision script has no landscape body, and the impact
    // height serves instead.
    const float floor = landscapeBody ? landscapeBody->m_transform.row[3].y : position.y;
    for (int32_t i = 0; i < count; ++i) {
        gaParticleEmit e;
        e.position = position + mt->pointInSphere(1.0f);
        elVec3 v = mt->pointInSphere(15.0f);
        if (flag) {
            v.y = 0.5f + 7.5f * elRandom::nextUnit(particleRandomWord());
        } else {
            v.y = std::fabs(v.y) * 0.8f;
            v *= 0.25f + 0.75f * f;
        }
        e.velocity = v + baseVelocity;
        e.sizeFactor = sizeScale;
        e.drag = flag ? 0.0f : 0.8f;
        e.colour = colour;
        e.floorHeight = floor;
        if (passThrough) {
            e.values[0] = passThrough[0];
            e.values[1] = passThrough[1];
        }
        s->emit(e);
    }
}

// A count of zero or below emits nothing. The same random offset places each ball and gives its
// direction, so balls move outward from centre, with the vertical part doubled and made upward;
// values 0.15, 0.4 and 0.4 pass through to the system.
void gaLevelEnvironment::spawnBallParticles(const elVec3& baseVelocity, const elVec3& centre, const elVec4& colour,
                                            int32_t count, float spread)
{
    gaLevelParticleSystem* s = system(gaLevelParticleKind::ball);
    if (!s)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const elVec3 offset = elRandom::pointInSphere(particleRandomWord(), 1.5f);
        gaParticleEmit e;
        e.position = centre + offset;
        e.velocity = baseVelocity +
                     elVec3(offset.x * spread, 2.0f * std::fabs(offset.y * spread), offset.z * spread);
        e.sizeFactor = 1.0f;
        e.values[0] = 0.15f;
        e.values[1] = 0.4f;
        e.colour = colour;
        e.floorHeight = -10000.0f;
        e.values[2] = 0.4f;
        s->emit(e);
    }
}

// Only the translation row of each emitter's transform is replaced, so its rotation is kept; the
// timer is set to 0.2 and releaseParticleSets clears it.
void gaLevelEnvironment::startSmash(const elVec3& position)
{
    for (auto& e : smashEmitters) {
        if (!e)
            continue;
        elMatrix43 m = e->getTransform();
        m.row[3] = position;
        e->setTransform(m);
        e->setEmitting(true);
    }
    smashTimer = 0.2f;
}

// kind 0 emits four identical foam balls one unit above the point at three quarters of the vehicle
// velocity; kind 2 sends 40 aerial shards with fixed values; kind 3 sends a random count of shards
// in the given colour. Any other kind emits nothing, and kinds 0 and 2 keep the default white
// colour.
void gaLevelEnvironment::spawnPropBreakParticles(const elVec3& vehicleVelocity, int32_t kind, const elVec3& point,
                                                 const elVec4& colour)
{
    if (kind == 0) {
        gaLevelParticleSystem* s = system(gaLevelParticleKind::foamBall);
        if (!s)
            return;
        gaParticleEmit e;
        e.position = point + elVec3(0.0f, 1.0f, 0.0f);
        e.velocity = vehicleVelocity * 0.75f;
        e.values[0] = 54.29f;
        for (int i = 0; i < 4; ++i)
            s->emit(e);
    } else if (kind == 2) {
        gaParticleEmit e;
        e.position = point;
        e.velocity = vehicleVelocity;
        e.count = 40;
        const float values[5] = {54.29f, 2.25f, 1.75f, 1.5f, 10.0f};
        for (int i = 0; i < 5; ++i)
            e.values[i] = values[i];
        emitAerial(e);
    } else if (kind == 3) {
        uint32_t& word = particleRandomWord();
        // Masking to 31 bits keeps r non-negative, so r % 76 lies in 0 to 75 and the count in 50
        // to 125; r of 100 gives 24 and 74 shards.
        const uint32_t r = elRandom::advance(word) & 0x7FFFFFFFu;
        gaParticleEmit e;
        e.position = point;
        e.velocity = vehicleVelocity;
        e.count = 50 + static_cast<int32_t>(r % 76u);
        e.values[0] = elRandom::nextRange(word, 1.25f, 1.75f);
        e.values[1] = elRandom::nextRange(word, 0.5f, 0.75f);
        e.values[2] = 9.0f;
        e.values[3] = 0.75f;
        e.colour = colour;
        emitAerial(e);
    }
}

void gaLevelEnvironment::emitAerial(const gaParticleEmit& emit)
{
    if (gaLevelParticleSystem* s = system(gaLevelParticleKind::aerial))
        s->emit(emit);
}

// The caller's emission is copied so that forcing the plane direction upward leaves the original
// untouched.
void gaLevelEnvironment::emitGlass(const gaParticleEmit& emit)
{
    if (gaLevelParticleSystem* s = system(gaLevelParticleKind::glass)) {
        gaParticleEmit e = emit;
        e.planeDirection = elVec3(0.0f, 1.0f, 0.0f);
        s->emit(e);
    }
}

void gaLevelEnvironment::emitWingTrail(const gaParticleEmit& emit)
{
    if (gaLevelParticleSystem* s = system(gaLevelParticleKind::wingTrail)) {
        gaParticleEmit e = emit;
        e.planeDirection = elVec3(0.0f, 1.0f, 0.0f);
        // Wing trails always get 50 per emission, whatever count the caller set.
        e.count = 50;
        s->emit(e);
    }
}

// The hook runs once before the physics impulse (last argument 0) and once after it (1), so it
// sees the state on both sides; each of the three steps is skipped when its target is absent.
void gaLevelEnvironment::explode(const elVec3& centre, float innerRadius, float outerRadius, float strength)
{
    if (explosionHook)
        explosionHook(centre, innerRadius, outerRadius, strength, 0);
    if (elPhysWorld* world = elPhysWorld::instance())
        world->applyRadialImpulse(centre, innerRadius, outerRadius, strength);
    if (explosionHook)
        explosionHook(centre, innerRadius, outerRadius, strength, 1);
}
