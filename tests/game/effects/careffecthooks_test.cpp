// What the effects side installs for the cars: emitters built from particle
// scripts and the rear wheels' points reaching the level's fire treads; the
// particle systems the race snapshots keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "game/effects/effectsservices.h"
#include "game/effects/firetreadmanager.h"
#include "game/effects/particles/levelparticlemakers.h"
#include "game/effects/vfxinstance.h"
#include "game/base/steptime.h"
#include "game/vehicle/car.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/effects/carkickup.h"
#include "tests/support/memoryfiles.h"

namespace {

// SetUp prepares the script pool and holds the particle seed at 5. gaInstallEffects is what gives
// the static make hooks their values. Scaled step time is fixed at 1/60 s.
class carEffectHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        elScriptContext::initPool();
        elParticleEmitter::holdSeed(5u);
        gaInstallEffects();
        stepTimeScaled = 1.0f / 60.0f;
    }
    // The fire-tread manager is destroyed in case a test created one, so the next test starts
    // without it.
    void TearDown() override
    {
        gaFireTreadManager::destroy();
        elParticleEmitter::releaseSeed();
    }
    // Tests place script text here under "scripts/<name>.luac" paths for the makers to load.
    memoryFileManager files;
};

}  // namespace

// An unknown script or an empty name yields null. A built emitter starts switched off and not
// alive. It stays alive while emitting or while particles remain, and killAllParticles ends it.
TEST_F(carEffectHooks, CarEmittersComeFromTheirScriptsAndNoneWithoutOne)
{
    files.add("scripts/particles/kickup_test.luac", "Scene = { { Emit = 0, Emit_Rate = 120, Max_Particles = 8 } }");
    ASSERT_TRUE(gaCarEmitter::make);
    EXPECT_EQ(gaCarEmitter::make("particles/no_such_script"), nullptr);
    EXPECT_EQ(gaCarEmitter::make(""), nullptr);

    std::unique_ptr<gaCarEmitter> e = gaCarEmitter::make("particles/kickup_test");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->emitting()) << "built switched off";
    EXPECT_FALSE(e->alive()) << "so the car's per-frame work skips it";
    e->setEmitting(true);
    EXPECT_TRUE(e->alive());
    for (int k = 0; k < 30; ++k) e->update(elVec3(0, 0, 0));
    e->setEmitting(false);
    EXPECT_TRUE(e->alive()) << "its particles still live after it stops emitting";
    e->killAllParticles();
    EXPECT_FALSE(e->alive());
}

TEST_F(carEffectHooks, RearWheelPointsFeedTheFireTreads)
{
    ASSERT_TRUE(gaCarEffectServices::addTreadPoint);
    // Without a manager (the hub) the points go nowhere.
    gaCarEffectServices::addTreadPoint(0, true, elVec3(0, 0, 0), elVec3(0, 1, 0), 0.4f);

    // Five points for wheel 1 step one unit along z, and they produce exactly one segment. Its
    // ends are 0.4 apart, and its two u values sum to 0.25.
    gaFireTreadManager* treads = gaFireTreadManager::create();
    treads->init(8);
    for (int k = 0; k <= 4; ++k)
        gaCarEffectServices::addTreadPoint(1, true, elVec3(0, 0, float(k)), elVec3(0, 1, 0), 0.4f);
    ASSERT_EQ(treads->segmentsUsed, 1);
    const gaFireTreadManager::FireTreadSegment& s = treads->segments[0];
    EXPECT_NEAR((s.b - s.a).length(), 0.4f, 1e-4f) << "half the wheel's width to each side";
    EXPECT_NEAR(s.uv[0].x + s.uv[1].x, 0.25f, 1e-6f) << "the upper quarter of the texture";
    EXPECT_TRUE(treads->states[1].active);
}

TEST_F(carEffectHooks, DestructionSmokeSystemsAreMadeAndStayEmpty)
{
    // Both destruction kinds are checked: emit and update leave them empty, and reset and release
    // are called before the pointer goes.
    for (gaLevelParticleKind k : {gaLevelParticleKind::destructFoam, gaLevelParticleKind::destructCrate}) {
        elSSP<gaLevelParticleSystem> s(gaMakeLevelParticleSystem(k));
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isEmpty());
        gaParticleEmit e;
        s->emit(e);
        s->update(0.5f);
        EXPECT_TRUE(s->isEmpty()) << "nothing places particles in it";
        s->reset();
        s->release();
    }
}

TEST_F(carEffectHooks, OnFireEffectsComeFromTheSampleScripts)
{
    // Sample scripts are read from PELMAR_SOURCE_DIR/data/scripts, or ./data/scripts when it is
    // unset. Each one is registered under its ".luac" path so the maker can load it.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    const std::string source = std::string(root ? root : ".") + "/data/scripts/";
    for (const char* name : {"vfx/green_onfire", "vfx/blue_onfire", "vfx/yellow_onfire", "vfx/red_onfire"}) {
        SCOPED_TRACE(name);
        std::ifstream in(source + name + ".lua");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        files.add(std::string("scripts/") + name + ".luac", text.str());
        ASSERT_TRUE(gaCarVfx::make);
        std::unique_ptr<gaCarVfx> vfx = gaCarVfx::make(name);
        ASSERT_NE(vfx, nullptr);
        vfx->setActive(true, 0.0f);
        for (int k = 0; k < 10; ++k) vfx->update(elVec3(0, 0, 0));
        vfx->setActive(false, 0.0f);
    }
    EXPECT_EQ(gaCarVfx::make("vfx/no_such_effect"), nullptr);
}

TEST_F(carEffectHooks, SnapshotsKeepTheParticleSystemsWhileTheyLive)
{
    // The loader's hooks, recorded: each system is kept once while it lives.
    static std::multiset<const elParticleSystem*> kept;
    kept.clear();
    gaEffectsServices::registerWithSnapshots = [](const elParticleSystem* s) { kept.insert(s); };
    gaEffectsServices::unregisterFromSnapshots = [](const elParticleSystem* s) {
        auto it = kept.find(s);
        if (it != kept.end())
            kept.erase(it);
    };
    files.add("scripts/particles/kickup_test.luac", "Scene = { { Emit = 0, Emit_Rate = 120, Max_Particles = 8 } }");
    // The script lists three emitters, two of them named "a". The later "a" replaces the first,
    // leaving two, and the replaced emitter is unregistered.
    files.add("scripts/vfx/two.luac", "Scene = { { Name = \"a\", Link_Type = \"PARTICLE\", Emit = \"0\" },"
                                      " { Name = \"b\", Link_Type = \"PARTICLE\", Emit = \"0\" },"
                                      " { Name = \"a\", Link_Type = \"PARTICLE\", Emit = \"0\" } }");
    {
        std::unique_ptr<gaCarEmitter> kickup = gaCarEmitter::make("particles/kickup_test");
        std::unique_ptr<gaCarSparks> sparks = gaCarSparks::make();
        ASSERT_TRUE(kickup && sparks);
        EXPECT_EQ(kept.size(), 2u) << "a car's emitter and its sparks";
        gaVFXInstance vfx;
        vfx.load(elResource("scripts/vfx/two"));
        ASSERT_EQ(vfx.emitters.size(), 2u);
        EXPECT_EQ(kept.size(), 4u) << "the scripted effect's two emitters; the replaced one is dropped";
        for (const auto& [name, emitter] : vfx.emitters)
            EXPECT_EQ(kept.count(emitter.get()), 1u);
        // Skid smoke registers with the snapshots; destruction foam does not.
        elSSP<gaLevelParticleSystem> smoke(gaMakeLevelParticleSystem(gaLevelParticleKind::skidSmoke));
        elSSP<gaLevelParticleSystem> foam(gaMakeLevelParticleSystem(gaLevelParticleKind::destructFoam));
        EXPECT_EQ(kept.size(), 5u) << "the level's skid smoke, not the scenery's destruction smoke";
        EXPECT_EQ(kept.count(dynamic_cast<const elParticleSystem*>(smoke.get())), 1u);
        foam->release();
    }
    // Leaving the scope destroys every emitter and system, each of which must unregister.
    EXPECT_TRUE(kept.empty()) << "every system left the snapshots when it went";
    // The hooks are cleared so later tests never call lambdas bound to this test's set.
    gaEffectsServices::registerWithSnapshots = nullptr;
    gaEffectsServices::unregisterFromSnapshots = nullptr;
}
