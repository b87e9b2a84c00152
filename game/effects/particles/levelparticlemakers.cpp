// How the level's generic emission record reaches each system. A window
// system reads axis A from values 0..2 ((1, 0, 0) when zero), the spread from
// values 3 and 4, the plane axis from planeDirection and its gravity from
// drag; skid smoke reads the car position from values 0..2, the skid amount
// from value 3 and the surface kind from value 4; the generic systems read
// their pass-through values as the level's routines set them; flames, smoke
// and hot spots emit at the position with boost from value 0.
#include "game/effects/particles/levelparticlemakers.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/effects/particleemitter.h"
#include "game/effects/effectsservices.h"
#include "game/effects/firetreadmanager.h"
#include "game/effects/fxmanager.h"
#include "game/effects/leveleffect.h"
#include "game/effects/particles/particledestruct.h"
#include "game/effects/particles/particleflamespout.h"
#include "game/effects/particles/particlehotspot.h"
#include "game/effects/particles/particlesmokespout.h"
#include "game/effects/particles/particlespark.h"
#include "game/effects/particles/particlesteam.h"
#include "game/effects/particles/particlewindow.h"
#include "game/effects/particles/particleworlddebris.h"
#include "game/effects/particles/particleworldgeneric.h"
#include "game/effects/particles/particleworldsmoke.h"
#include "game/effects/particles/particleworldsnow.h"
#include "game/effects/vfxinstance.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/steamvents.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/effects/carkickup.h"
#include "game/vehicle/effects/carsparks.h"

namespace {

constexpr float kPiF = 3.14159265f;

void colourOf(const gaParticleEmit& e, float out[4])
{
    out[0] = e.colour.x, out[1] = e.colour.y, out[2] = e.colour.z, out[3] = e.colour.w;
}

elMatrix43 placedAt(const elVec3& position)
{
    elMatrix43 m;
    m.row[3] = position;
    return m;
}

// The level's view of one particle system: emptiness, update and clearing
// forward to the system; each adapter below adds how it reads the emission record.
template <class System>
class levelAdapter : public System, public gaLevelParticleSystem {
public:
    using System::System;
    ~levelAdapter() override { gaEffectsServices::snapshotUnregister(this); }
    bool isEmpty() const override { return System::isEmpty(); }
    void update(float s) override { System::update(s); }
    void reset() override { this->clear(); }
    void empty() override { this->clear(); }
};

class levelWindow : public levelAdapter<gaParticleWindow> {
public:
    using levelAdapter::levelAdapter;
    void release() override { releaseMirror(); }
    void emit(const gaParticleEmit& e) override
    {
        elVec3 axisA(e.values[0], e.values[1], e.values[2]);
        if (axisA.isZero())
            axisA = elVec3(1, 0, 0);
        const float spread[2] = {e.values[3], e.values[4]};
        float c[4];
        colourOf(e, c);
        gaParticleWindow::emit(axisA, e.position, e.velocity, e.floorHeight, e.count, spread, e.drag, e.sizeFactor, c,
                               e.planeDirection);
    }
};

class levelGeneric : public levelAdapter<gaParticleWorldGeneric> {
public:
    levelGeneric(gaLevelParticleKind k, bool stretch, float lo, float hi, float spin)
        : levelAdapter(stretch, lo, hi, spin), kind(k)
    {
    }
    void emit(const gaParticleEmit& e) override
    {
        float c[4];
        colourOf(e, c);
        switch (kind) {
        case gaLevelParticleKind::parts:
            gaParticleWorldGeneric::emit(e.position, e.velocity, e.sizeFactor, 0.0f, 2.0f, c, e.floorHeight, true,
                                         2.0f, true, e.values[0], e.values[1]);
            break;
        case gaLevelParticleKind::damage:
            gaParticleWorldGeneric::emit(e.position, e.velocity, e.sizeFactor, e.drag, 1.0f, c, e.floorHeight, true,
                                         1.0f, false, e.values[0], e.values[1]);
            break;
        default:  // ball sparks: drag, lifetime and timer from the values
            gaParticleWorldGeneric::emit(e.position, e.velocity, 1.0f, e.values[0], e.values[1], c, -10000.0f,
                                         false, e.values[2], false, 0.0f, 1.0f);
            break;
        }
    }
    gaLevelParticleKind kind;
};

class levelSkidSmoke : public levelAdapter<gaParticleWorldSmoke> {
public:
    void emit(const gaParticleEmit& e) override
    {
        float c[4];
        colourOf(e, c);
        gaParticleWorldSmoke::emit(e.position, e.velocity, c, elVec3(e.values[0], e.values[1], e.values[2]),
                                   e.values[3], int32_t(e.values[4]));
    }
};

class levelDebris : public levelAdapter<gaParticleWorldDebris> {
public:
    void emit(const gaParticleEmit& e) override { gaParticleWorldDebris::emit(e.position, e.velocity, e.floorHeight); }
};

class levelFlames : public levelAdapter<gaParticleFlameSpout> {
public:
    void release() override { releaseVisual(); }
    void emit(const gaParticleEmit& e) override
    {
        float c[4];
        colourOf(e, c);
        gaParticleFlameSpout::emit(e.velocity, placedAt(e.position), elVec3(0, 0, 0), c, e.values[0] > 0.0f);
    }
};

class levelSmoke : public levelAdapter<gaParticleSmokeSpout> {
public:
    void release() override { releaseVisual(); }
    void emit(const gaParticleEmit& e) override
    {
        float c[4];
        colourOf(e, c);
        gaParticleSmokeSpout::emit(placedAt(e.position), elVec3(0, 0, 0), e.velocity, c, e.values[0] > 0.0f);
    }
};

class levelHotSpot : public levelAdapter<gaParticleHotSpot> {
public:
    void release() override { releaseVisual(); }
    void emit(const gaParticleEmit& e) override
    {
        gaParticleHotSpot::emit(e.velocity, placedAt(e.position), elVec3(0, 0, 0));
    }
};

// Destruction smoke: no operation places particles in it, so it stays empty; it
// steps, and lets go of its own visual at unload.
template <class System>
class levelDestruct : public System, public gaLevelParticleSystem {
public:
    bool isEmpty() const override { return this->aliveCount == 0; }
    void update(float s) override { System::update(s); }
    void reset() override { empty(); }
    void empty() override
    {
        for (uint32_t i = 0; i < System::kCapacity; ++i)
            if (this->isAlive(i))
                this->setAlive(i, false);
    }
    void emit(const gaParticleEmit&) override {}
    void release() override { this->releaseVisual(); }
};

class levelSnow : public gaParticleWorldSnow, public gaLevelParticleSystem {
public:
    ~levelSnow() override { gaEffectsServices::snapshotUnregister(this); }
    bool isEmpty() const override { return gaParticleWorldSnow::isEmpty(); }
    void update(float) override {}
    void reset() override {}
    void empty() override {}
    void emit(const gaParticleEmit&) override {}
};

// A scripted emitter of the level, shown in the player views while it lives.
class levelEmitter : public gaLevelEmitter {
public:
    explicit levelEmitter(const char* script) : emitter(new elParticleEmitter(script))
    {
        if (emitter->visual)
            gaEffectsServices::addToViews(emitter->visual.get());
    }
    ~levelEmitter() override
    {
        if (emitter->visual)
            gaEffectsServices::removeFromViews(emitter->visual.get());
        emitter->releaseVisual();
    }
    void setEmitting(bool on) override { emitter->setEmitting(on); }
    bool isEmitting() const override { return emitter->params.emit; }
    void update(float seconds) override { emitter->update(seconds); }
    void killAllParticles() override { emitter->killAllParticles(true); }
    elMatrix43 getTransform() const override
    {
        elMatrix43 m;
        emitter->getTransform(m);
        return m;
    }
    void setTransform(const elMatrix43& m) override { emitter->setTransform(m); }

    elSSP<elParticleEmitter> emitter;
};

// A car's surface emitter (kick-up, rooster tail, wheel sparks) from its particle
// script, drawn in the player views. It steps by the game's frame time; the car's
// scales and reference velocity have no emitter parameter to act on.
class carEmitter : public gaCarEmitter {
public:
    explicit carEmitter(elSSP<elParticleEmitter> e) : emitter(std::move(e))
    {
        if (emitter->visual)
            gaEffectsServices::addToViews(emitter->visual.get());
        gaEffectsServices::snapshotRegister(emitter.get());
    }
    ~carEmitter() override
    {
        gaEffectsServices::snapshotUnregister(emitter.get());
        if (emitter->visual)
            gaEffectsServices::removeFromViews(emitter->visual.get());
        emitter->releaseVisual();
    }
    void setEmitting(bool on) override { emitter->setEmitting(on); }
    bool emitting() const override { return emitter->params.emit; }
    void setTransform(const elMatrix43& m) override { emitter->setTransform(m); }
    bool alive() const override { return emitter->params.emit || emitter->aliveCount > 0; }
    void update(const elVec3&) override { emitter->update(stepTimeScaled); }
    void killAllParticles() override { emitter->killAllParticles(true); }

    elSSP<elParticleEmitter> emitter;
};

std::unique_ptr<gaCarEmitter> makeCarEmitter(const char* script)
{
    if (!script || !*script)
        return nullptr;
    elSSP<elParticleEmitter> e(new elParticleEmitter());
    if (!e->loadScript(script)) {
        e->releaseVisual();
        return nullptr;
    }
    e->setEmitting(false);
    return std::make_unique<carEmitter>(std::move(e));
}

// A car's on-fire effect: an instance of its VFX script in the views, with no
// distance culling; the instance leaves the views when it goes.
class carVfx : public gaCarVfx {
public:
    explicit carVfx(std::unique_ptr<gaVFXInstance> v) : vfx(std::move(v)) { vfx->addToViews(); }
    void setActive(bool active, float seconds) override { vfx->setActive(active, seconds); }
    void setTransform(const elMatrix43& m) override { vfx->setTransform(m); }
    void update(const elVec3& referenceVelocity) override { vfx->update(referenceVelocity); }

    std::unique_ptr<gaVFXInstance> vfx;
};

std::unique_ptr<gaCarVfx> makeCarVfx(const char* script)
{
    if (!script || !*script)
        return nullptr;
    auto vfx = std::make_unique<gaVFXInstance>();
    vfx->load(elResource((std::string("scripts/") + script).c_str()));
    if (vfx->emitters.empty() && vfx->models.empty())
        return nullptr;
    vfx->cullDistance = 0.0f;
    return std::make_unique<carVfx>(std::move(vfx));
}

// The steam of the vents, drawn with "particles/steam" in the player views.
class steamSystem : public gaSteamVentManager::SteamSystem {
public:
    steamSystem() : system(new gaParticleSteam()), visual(new elVisualParticle())
    {
        visual->setParticleSystem(system.get());
        visual->textureSet1 = elModelResource("particles/steam");
        visual->texture1 = elModelResource("particles/steam");
        gaEffectsServices::addToViews(visual.get());
    }
    ~steamSystem() override
    {
        gaEffectsServices::removeFromViews(visual.get());
        visual->setParticleSystem(nullptr);
    }
    void advance(float seconds) override { system->update(seconds); }
    void emit(const elVec3& position, const elVec3& speed, const float colour[4]) override
    {
        system->emit(position, speed.y, colour);
    }

    elSSP<gaParticleSteam> system;
    elSSP<elVisualParticle> visual;
};

class carSparks : public gaCarSparks {
public:
    carSparks() : system(new gaParticleSpark()) { gaEffectsServices::snapshotRegister(system.get()); }
    ~carSparks() override
    {
        gaEffectsServices::snapshotUnregister(system.get());
        system->releaseVisual();
    }
    void emit(int32_t count, const elVec3& localPosition, const elVec3& direction, float speedScale,
              bool precise) override
    {
        system->emit(count, localPosition, direction, speedScale, precise, stepTimeScaled);
    }
    void update(const elVec3& carPosition, float dt) override { system->update(carPosition, dt); }
    void clear() override { system->clear(); }
    int32_t live() const override { return system->aliveCount; }

    elSSP<gaParticleSpark> system;
};

bool playerCarTransform(int32_t player, elMatrix43& out)
{
    for (const gaCarList::Entry& e : gaCarList::instance().cars())
        if (e.car && e.car->player && e.car->player->playerIndex() == player) {
            out = e.car->transform;
            return true;
        }
    return false;
}

// One puff of the level's side-skid smoke for a car's wheel: the car's position
// for the drift away from it, the car's size value as the amount.
bool emitSkidPuff(int32_t player, const elVec3& at, const elVec3& velocity, const elColour& colour, float size,
                  int32_t surface)
{
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    gaLevelParticleSystem* smoke = env ? env->system(gaLevelParticleKind::skidSmoke) : nullptr;
    if (!smoke)
        return false;
    elMatrix43 car;
    if (!playerCarTransform(player, car))
        car.row[3] = at;
    gaParticleEmit e;
    e.position = at;
    e.velocity = velocity;
    e.colour = elVec4(colour.r, colour.g, colour.b, colour.a);
    e.values[0] = car.row[3].x, e.values[1] = car.row[3].y, e.values[2] = car.row[3].z;
    e.values[3] = size;
    e.values[4] = float(surface);
    smoke->emit(e);
    return true;
}

// A rear wheel's point of its flame tread: trail 2 x player + wheel, owned by that
// player, the upper quarter of the texture, half the wheel's width.
void addTreadPoint(int32_t tread, bool fire, const elVec3& at, const elVec3& normal, float width)
{
    if (gaFireTreadManager* treads = gaFireTreadManager::instance())
        treads->addTrailPoint(normal, at, tread, tread / 2, fire, elVec2(0.0f, 0.25f), width * 0.5f, 1.0f);
}

void addSnowVolume(const elMatrix43& box)
{
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env)
        return;
    if (auto* snow = dynamic_cast<gaParticleWorldSnow*>(env->system(gaLevelParticleKind::snow)))
        snow->addVolume(box);
}

}  // namespace

namespace {

gaLevelParticleSystem* makeLevelSystem(gaLevelParticleKind kind)
{
    using K = gaLevelParticleKind;
    switch (kind) {
    case K::glass: return new levelWindow(1);
    case K::aerial: return new levelWindow(1);
    case K::wingTrail: return new levelWindow(4);
    case K::damage:
    case K::parts: {
        auto* s = new levelGeneric(kind, false, 0.45f, 0.75f, 6.0f * kPiF);
        s->cellWidth = 0.25f, s->cellHeight = 0.5f, s->columns = 4, s->rows = 2, s->flipMin = 15, s->flipMax = 25;
        return s;
    }
    case K::ball: return new levelGeneric(kind, true, 0.05f, 0.12f, 0.0f);
    case K::skidSmoke: return new levelSkidSmoke();
    case K::foamBall: return new levelDebris();
    case K::flameSpout: return new levelFlames();
    case K::smokeSpout: return new levelSmoke();
    case K::hotSpot: return new levelHotSpot();
    case K::snow: return new levelSnow();
    case K::destructFoam: return new levelDestruct<gaParticleDestructFoam>();
    case K::destructCrate: return new levelDestruct<gaParticleDestructCrate>();
    default: return nullptr;
    }
}

}  // namespace

gaLevelParticleSystem* gaMakeLevelParticleSystem(gaLevelParticleKind kind)
{
    gaLevelParticleSystem* made = makeLevelSystem(kind);
    // The level's sets join the race snapshots; the destruction smoke asked
    // for later by scenery is no set of the level's.
    if (made && kind != gaLevelParticleKind::destructFoam && kind != gaLevelParticleKind::destructCrate)
        gaEffectsServices::snapshotRegister(dynamic_cast<const elParticleSystem*>(made));
    return made;
}

gaLevelEmitter* gaMakeLevelEmitter(const char* script) { return new levelEmitter(script); }

void gaInstallEffects()
{
    gaLevelEnvironment::setParticleMakers({&gaMakeLevelParticleSystem, &gaMakeLevelEmitter, &gaMakeLevelEffect});
    gaSteamVentManager::createSteamSystem = []() -> std::unique_ptr<gaSteamVentManager::SteamSystem> {
        return std::make_unique<steamSystem>();
    };
    gaLevelFactoryServices::addSnowCuboid = &addSnowVolume;
    gaLevelFactoryServices::addVfx = &gaAddLevelVfx;
    gaLevelEnvironment::screenEffectsEnabled = [] {
        gaFxManager* fx = gaFxManager::instance();
        return fx && fx->screenEffectsEnabled;
    };
    gaFxManager::notHub = [] {
        gaEventSetup* s = gaEventSetup::instance();
        return !s || s->mode != 0;
    };
    // A hard knock shakes and tints the view of the local player it happened to.
    gaCarDamageServices::collisionScreenEffect = [](int32_t view, float) {
        gaFxManager* fx = gaFxManager::instance();
        if (!fx || view < 0 || view >= gaFxManager::kPlayers) return;
        gaFxPlayerState& s = fx->playerStates[view];
        s.state = gaFxPlayerState::impact;
        s.delay = 0.0f;
        s.time = 0.0f;
    };
    gaFxManager::hasPipView = [] {
        gaGame* g = gaGame::instance();
        return g && g->getView(1);
    };
    gaCarEffectServices::emitSkidPuff = &emitSkidPuff;
    gaCarEffectServices::addTreadPoint = &addTreadPoint;
    gaCarEmitter::make = &makeCarEmitter;
    gaCarVfx::make = &makeCarVfx;
    gaCarSparks::make = []() -> std::unique_ptr<gaCarSparks> { return std::make_unique<carSparks>(); };
    elParticleEmitter::frameTime = [] { return stepTimeScaled; };
    gaEffectsServices::playerTransform = &playerCarTransform;
    gaEffectsServices::eventType = [] {
        gaEventSetup* s = gaEventSetup::instance();
        return s ? s->eventType() : -1;
    };
    gaEffectsServices::driverColour = [] {
        gaEventSetup* s = gaEventSetup::instance();
        return s ? s->driverColour : -1;
    };
}
