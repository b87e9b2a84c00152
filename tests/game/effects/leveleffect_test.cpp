// The level's scripted effects as the effects side makes them: from the
// sample effect scripts, started and stopped whole, shown while they live;
// and the start rig of the sample levels building its twelve from them.
#include "game/level/levelfixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visualkinds.h"
#include "game/effects/leveleffect.h"
#include "game/effects/particles/levelparticlemakers.h"
#include "game/level/entitylauncher.h"

namespace {

// Drives the level's scripted effects the way the effects side creates them. The fixture builds on
// LevelWorld, installs the effect makers and loads three sample effect scripts from the source
// tree into the in-memory files. makeEffect then hands out effects built by the installed maker
// with a cull distance of 300. Tests start, update, stop and release those effects, counting live
// particles and checking that each emitter's visual sits in view 0. The last test reads the sample
// level manifest to place launcher nodes around a start transform. It then follows a
// gaEntityLauncher through its steam-leak and exhaust phases.
class levelEffects : public LevelWorld {
protected:
    void SetUp() override
    {
        LevelWorld::SetUp();
        views(1);
        elScriptContext::initPool();
        // The held emitter seed is paired with releaseSeed in TearDown.
        elParticleEmitter::holdSeed(11u);
        gaInstallEffects();
        // Without PELMAR_SOURCE_DIR the data folder is looked up under the working directory.
        const char* root = std::getenv("PELMAR_SOURCE_DIR");
        source = std::string(root ? root : ".") + "/data/";
        // Each script's Lua text is registered under its .luac name, which is where the effect
        // loader looks for it.
        for (const char* name : {"launcher_exhaustR", "launcher_exhaustL", "launcher_steamLeak"})
            files.add(std::string("scripts/vfx/") + name + ".luac", text("scripts/vfx/" + std::string(name) + ".lua"));
    }
    void TearDown() override
    {
        elParticleEmitter::releaseSeed();
        LevelWorld::TearDown();
    }
    // A missing or empty file records a test failure but still returns the empty string, so the
    // caller goes on with no data.
    std::string text(const std::string& path) const
    {
        std::ifstream in(source + path);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_FALSE(all.str().empty()) << path;
        return all.str();
    }
    elSSP<gaLevelEffect> makeEffect(const char* script, const elMatrix43& at = elMatrix43())
    {
        // If no effect maker is installed, the failure is recorded and a null effect is returned
        // instead of calling through an empty function.
        auto maker = gaLevelEnvironment::particleMakers().effect;
        EXPECT_TRUE(maker);
        return elSSP<gaLevelEffect>(maker ? maker(script, 300.0f, at) : nullptr);
    }
    static int32_t alive(const gaVFXInstance& vfx)
    {
        int32_t n = 0;
        for (auto& [name, e] : vfx.emitters)
            n += e->aliveCount;
        return n;
    }
    // True only when the instance has at least one emitter and every emitter has a visual held by
    // view 0; an instance with no emitters counts as not in view.
    static bool inView(const gaVFXInstance& vfx)
    {
        for (auto& [name, e] : vfx.emitters)
            if (!e->getVisual() || !gaGame::instance()->getView(0)->hasVisual(e->getVisual().get()))
                return false;
        return !vfx.emitters.empty();
    }
    std::string source;
};

}  // namespace

TEST_F(levelEffects, InstalledMakerBuildsAPlacedEffectThatStartsAndStops)
{
    elMatrix43 at;
    // Only the translation row is set, so the first emitter's transform must carry exactly (10, 2,
    // -4).
    at.row[3] = elVec3(10, 2, -4);
    elSSP<gaLevelEffect> effect = makeEffect("launcher_exhaustR", at);
    ASSERT_TRUE(effect);
    auto* made = dynamic_cast<gaLevelVfxEffect*>(effect.get());
    ASSERT_NE(made, nullptr);
    const gaVFXInstance& vfx = made->vfx;
    ASSERT_FALSE(vfx.emitters.empty());
    EXPECT_FLOAT_EQ(vfx.cullDistance, 300.0f);
    elMatrix43 placed;
    vfx.emitters.begin()->second->getTransform(placed);
    EXPECT_EQ(placed.row[3], elVec3(10, 2, -4));
    EXPECT_TRUE(inView(vfx));

    EXPECT_FALSE(effect->isRunning()) << "made stopped";
    for (int i = 0; i < 10; ++i) effect->update(stepTimeScaled);
    EXPECT_EQ(alive(vfx), 0) << "a stopped effect emits nothing";

    effect->start();
    EXPECT_TRUE(effect->isRunning());
    for (int i = 0; i < 10; ++i) effect->update(stepTimeScaled);
    EXPECT_GT(alive(vfx), 0);

    effect->stop();
    EXPECT_FALSE(effect->isRunning());
    // The live count is checked after resetEmitters, which clears the particles emitted while the
    // effect ran.
    effect->resetEmitters();
    EXPECT_EQ(alive(vfx), 0);

    // Let go, its visuals leave the views.
    elSSP<elVisualParticle> visual = vfx.emitters.begin()->second->getVisual();
    // The visual is held above so the pointer stays valid when view 0 is asked about it after the
    // effect is dropped.
    effect.reset();
    EXPECT_FALSE(gaGame::instance()->getView(0)->hasVisual(visual.get()));
}

TEST_F(levelEffects, MissingOrUnsafeScriptsGiveAnEmptyEffectThatIsSafeToDrive)
{
    // An unknown name, an empty name, a path that climbs out of the data folder and an absolute
    // path each give an effect with no emitters. That effect must still accept every call.
    for (const char* script : {"no_such_effect", "", "../../etc/passwd", "/abs/path"}) {
        SCOPED_TRACE(script);
        elSSP<gaLevelEffect> effect = makeEffect(script);
        ASSERT_TRUE(effect);
        EXPECT_TRUE(dynamic_cast<gaLevelVfxEffect*>(effect.get())->vfx.emitters.empty());
        effect->start();
        effect->update(stepTimeScaled);
        effect->resetEmitters();
        effect->stop();
        EXPECT_FALSE(effect->isRunning());
    }
    // A null script handed straight to gaMakeLevelEffect also gives an effect that takes start and
    // update.
    elSSP<gaLevelEffect> none(gaMakeLevelEffect(nullptr, 300.0f, elMatrix43()));
    ASSERT_TRUE(none);
    none->start();
    none->update(stepTimeScaled);
}

// The sample levels' node model, as the level manifest lays it out, around a start.
TEST_F(levelEffects, SampleLauncherFiresItsExhaustsAndLeaksSteam)
{
    // Only manifest lines whose first two words are nodes and the launcher's node model are used.
    // The rest of such a line is read as name x y z groups, each stored as a translation-only node
    // under model#name.
    std::istringstream manifest(text("levels/tst/level.manifest"));
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream words(line);
        std::string kind, model;
        words >> kind >> model;
        if (kind != "nodes" || model != gaEntityLauncher::kNodesModel)
            continue;
        std::string name;
        elMatrix43 m;
        while (words >> name >> m.row[3].x >> m.row[3].y >> m.row[3].z)
            graphics.nodes[model + "#" + name] = m;
    }
    ASSERT_EQ(graphics.nodes.size(), 14u);
    gaLevelEnvironment* env = make();
    elMatrix43 start;
    start.row[3] = elVec3(0, 0, 50);
    // vfx(6)'s world z is later checked against this start at z 50.
    env->setStartTransform(start, elName());

    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    // Building the launcher alone gives one effect per slot, each loaded, in view and stopped.
    for (int32_t slot = 0; slot < gaEntityLauncher::kSlots; ++slot) {
        SCOPED_TRACE(slot);
        auto* effect = dynamic_cast<gaLevelVfxEffect*>(launcher->effects[slot].get());
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->vfx.emitters.empty()) << "its script is in the sample data";
        EXPECT_TRUE(inView(effect->vfx));
        EXPECT_FALSE(effect->isRunning());
    }
    auto vfx = [&](int32_t slot) -> gaVFXInstance& {
        return dynamic_cast<gaLevelVfxEffect*>(launcher->effects[slot].get())->vfx;
    };
    EXPECT_NEAR(vfx(6).worldTransform.row[3].z, 50.0f, 1e-4f) << "placed at its node, around the start";

    // The wait before the countdown: the pipes leak steam until the firing.
    launcher->reset();
    launcher->setSteamLeaks(true);
    const float dt = stepTimeScaled;
    // int(6 / dt) truncates, so about six seconds of updates run, ending at or just under six.
    for (int i = 0; i < int(6.0f / dt); ++i) launcher->updateEffects();
    // Slots from 6 up are the steam leaks; slots 0 to 5 are the exhausts, each with a light.
    for (int32_t slot = 6; slot < gaEntityLauncher::kSlots; ++slot) {
        EXPECT_TRUE(launcher->effects[slot]->isRunning()) << slot << " leaks through the whole countdown";
        EXPECT_GT(alive(vfx(slot)), 0) << slot;
    }
    EXPECT_EQ(alive(vfx(0)), 0) << "no flame before the exhaust burns";

    // The firing: 1.5 s of flame, the lights lit while it burns, both out after.
    launcher->setSteamLeaks(false);
    // The 1.5 s firing is checked after about 1 s, while it burns, and again after about 2 s, when
    // flames and lights are out.
    launcher->startExhaust(1.5f);
    for (int i = 0; i < int(1.0f / dt); ++i) launcher->updateEffects();
    for (int32_t slot = 0; slot < 6; ++slot) {
        EXPECT_TRUE(launcher->effects[slot]->isRunning()) << slot;
        EXPECT_GT(alive(vfx(slot)), 0) << slot;
        EXPECT_TRUE(launcher->lights[slot]->shown) << slot;
    }
    for (int i = 0; i < int(1.0f / dt); ++i) launcher->updateEffects();
    for (int32_t slot = 0; slot < 6; ++slot) {
        EXPECT_FALSE(launcher->effects[slot]->isRunning()) << slot;
        EXPECT_FALSE(launcher->lights[slot]->shown) << slot << " goes out with its flame";
    }
    EXPECT_FALSE(launcher->effects[6]->isRunning());
    launcher.reset();
}
