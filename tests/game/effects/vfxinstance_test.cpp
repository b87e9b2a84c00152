// Scripted effects: the number-list reader, script loading, placement,
// fades, self-switch-off and the level map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "game/effects/numberlist.h"
#include "game/effects/vfxinstance.h"
#include "tests/support/memoryfiles.h"

namespace {

// Tests the scripted effect instance and the number-list reader behind its transforms. The fixture
// swaps the emitters' frame-time source for one that returns g_dt, holds the emitter seed, and
// writes each scene as a .luac file in an in-memory file manager before gaVFXInstance::load reads
// it. load turns Scene entries into localTransforms, models and emitters keyed by Name, and
// setTransform places the models. setActive with a fade then drives model alpha and shown over
// later updates, and an active instance whose emitters are spent switches itself off. run advances
// the instance in g_dt steps, so changing g_dt mid-test changes every later step. The last test
// covers gaVFXInstanceMap's bulk update, kill and delete.
float g_dt = 0.1f;

class vfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        elScriptContext::initPool();
        elParticleEmitter::holdSeed(0x5151u);
        previousFrameTime = elParticleEmitter::frameTime;
        // A lambda without captures converts to the plain function pointer frameTime holds;
        // TearDown puts the previous pointer back.
        elParticleEmitter::frameTime = [] { return g_dt; };
        // g_dt is a file-level global that tests change, so each SetUp resets it.
        g_dt = 0.1f;
    }
    void TearDown() override
    {
        elParticleEmitter::frameTime = previousFrameTime;
        elParticleEmitter::releaseSeed();
    }
    // An instance loaded from "scripts/vfx/<name>" holding `scene`.
    gaVFXInstance* load(const std::string& name, const std::string& scene)
    {
        files.add("scripts/vfx/" + name + ".luac", "Scene = { " + scene + " }");
        // Each load replaces, and so destroys, the previous instance.
        instance = std::make_unique<gaVFXInstance>();
        instance->load(elResource(("scripts/vfx/" + name).c_str()));
        return instance.get();
    }
    void run(float seconds)
    {
        // The 1e-4 slack keeps float drift in t from adding a step: run(0.5f) with g_dt at 0.1
        // makes exactly five updates.
        for (float t = 0.0f; t < seconds - 1e-4f; t += g_dt)
            instance->update(elVec3(0, 0, 0));
    }

    float (*previousFrameTime)() = nullptr;
    memoryFileManager files;
    std::unique_ptr<gaVFXInstance> instance;
};

// A single model entry with a zero transform, joined to emitter entries where a scene needs a
// model.
const std::string kModel = R"({ Name = "m", Link_Type = "MODEL", Transform = "0 0 0 0 0 0", Model_File = "misc/box" })";
// burst replaces %E with the Emit value. The rest is an emitter of at most 8 particles with no
// steady rate, living 0.5 s with 0.3 s particles.
const std::string kInstanceBurst =
    R"({ Name = "p", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = %E, Emit_Rate = 0, Max_Particles = 8,
         Emitter_Life = 0.5, Particle_Life = 0.3, Speed = 1 })";

std::string burst(const char* emit)
{
    std::string s = kInstanceBurst;
    // Only the first %E is replaced, and the template holds one.
    s.replace(s.find("%E"), 2, emit);
    return s;
}

}  // namespace

TEST(numberList, readsValuesAndKeepsTheDestinationOnBadText)
{
    // consumed is the character count readNumberToken reports, leading separators included. For ",
    // \t-2.5e1 x" that is three separators plus six characters, 9, with value -25. Text that is
    // not a finite float in range leaves the destination at its start value while its token is
    // still consumed, as "abc 4" uses 3.
    struct row {
        const char* text;
        float start;
        float expected;
        int32_t consumed;
    } rows[] = {
        {"1 2", 0.0f, 1.0f, 1},
        {", \t-2.5e1 x", 0.0f, -25.0f, 9},
        {"1,2,3", 0.0f, 1.0f, 5},   // no space: the whole text is one value
        {"abc 4", 7.0f, 7.0f, 3},   // nothing to read
        {"nan 1", 7.0f, 7.0f, 3},
        {"1e39", 7.0f, 7.0f, 4},    // out of range
        {"inf", 7.0f, 7.0f, 3},
        {"", 7.0f, 7.0f, 0},
        {" ,, ", 7.0f, 7.0f, 4},
    };
    for (const row& r : rows) {
        float v = r.start;
        EXPECT_EQ(readNumberToken(r.text, v), r.consumed) << r.text;
        EXPECT_FLOAT_EQ(v, r.expected) << r.text;
    }
    int32_t skipped = -1;
    // Skips CR, LF, comma and space, returns a pointer to the x and reports the four skipped
    // characters through skipped.
    EXPECT_STREQ(skipNumberSeparators("\r\n, x", skipped), "x");
    EXPECT_EQ(skipped, 4);
}

TEST_F(vfxTest, transformListsWithAndWithoutSpaces)
{
    // Entry b has no spaces, so its list reads as a single value: only x becomes 1 and the
    // rotation stays identity.
    load("spaced", R"({ Name = "a", Transform = "1, 2, 3, 0, 90, 0" }, { Name = "b", Transform = "1,2,3,0,90,0" })");
    const elMatrix43& a = instance->localTransforms.at(elLinkName("a"));
    EXPECT_NEAR(a.row[3].x, 1.0f, 1e-5f);
    EXPECT_NEAR(a.row[3].y, 2.0f, 1e-5f);
    EXPECT_NEAR(a.row[3].z, 3.0f, 1e-5f);
    // Yawed a quarter turn: the side axis leaves the x direction.
    EXPECT_NEAR(std::fabs(a.row[0].z), 1.0f, 1e-5f);
    EXPECT_NEAR(a.row[0].x, 0.0f, 1e-5f);
    const elMatrix43& b = instance->localTransforms.at(elLinkName("b"));
    EXPECT_NEAR(b.row[3].x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.row[3].y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.row[0].x, 1.0f, 1e-5f);
    // Entries without a Link_Type add neither emitters nor models but still record a local
    // transform.
    EXPECT_TRUE(instance->emitters.empty());
    EXPECT_TRUE(instance->models.empty());
}

TEST_F(vfxTest, placementComposesLocalAndWorldAndMarksModels)
{
    load("placed", R"({ Name = "m", Link_Type = "MODEL", Transform = "1 0 0 0 0 0", Model_File = "misc/box" })");
    elMatrix43 world;
    world.row[3] = elVec3(10, 0, 0);
    // The model's world x is the world translation plus its local offset: 10 + 1 = 11.
    instance->setTransform(world);
    const elVisual3d& m = *instance->models.at(elLinkName("m"));
    EXPECT_NEAR(m.transform.row[3].x, 11.0f, 1e-5f);
    EXPECT_TRUE(m.model == elModelResource("misc/box"));
}

TEST_F(vfxTest, fadesInOutAndLeavesModelsAlone)
{
    // A steady emitter keeps the instance busy, so it does not switch itself off.
    load("fade", kModel + "," +
                     R"({ Name = "p", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = 0, Emit_Rate = 50,
                          Max_Particles = 64, Emitter_Life = 100, Particle_Life = 5 })");
    elVisual3d& m = *instance->models.at(elLinkName("m"));

    // A fade-in shows the model at once at alpha 0, and alpha then grows with each update's frame
    // time.
    instance->setActive(true, 0.3f);
    EXPECT_EQ(m.alpha, 0);
    EXPECT_EQ(m.shown, 1);
    instance->update(elVec3(0, 0, 0));
    EXPECT_GT(m.alpha, 0);
    EXPECT_LT(m.alpha, 255);
    // 0.1 plus 0.25 passes the 0.3 s fade, so alpha reaches 255 and fadeLeft ends at -1.
    g_dt = 0.25f;
    instance->update(elVec3(0, 0, 0));
    EXPECT_EQ(m.alpha, 255);
    EXPECT_FLOAT_EQ(instance->fadeLeft, -1.0f);

    g_dt = 0.5f;
    // A fade-out over 2.5 s in 0.5 s steps leaves 2.0 s after one step, so alpha is 2.0/2.5 of
    // 255, truncated to 204. Four more steps reach zero and hide the model.
    instance->setActive(false, 2.5f);
    EXPECT_FALSE(instance->emitters.begin()->second->params.emit);  // the emitters stop at once
    instance->update(elVec3(0, 0, 0));
    EXPECT_EQ(m.alpha, uint8_t(2.0f / 2.5f * 255.0f));
    for (int i = 0; i < 4; ++i)
        instance->update(elVec3(0, 0, 0));
    EXPECT_EQ(m.alpha, 0);
    EXPECT_EQ(m.shown, 0);

    // A zero fade shows the models at once.
    instance->setActive(true, 0.0f);
    EXPECT_EQ(m.shown, 1);
    instance->setActive(false, -1.0f);
    EXPECT_EQ(m.shown, 1);  // -1 leaves the models as they are
    EXPECT_FALSE(instance->active);
}

TEST_F(vfxTest, emitZeroIsSilentUntilActivatedThenSwitchesItselfOff)
{
    // With Emit 0 the burst stays quiet through load and half a second of updates.
    load("silent", burst("0"));
    elParticleEmitter& e = *instance->emitters.begin()->second;
    run(0.5f);
    EXPECT_EQ(e.aliveCount, 0);
    // Activating with fade -1 fires the burst. After 2 s the 0.5 s emitter life and 0.3 s
    // particles are spent, nothing is live and the instance turns active off by itself.
    instance->setActive(true, -1.0f);
    instance->update(elVec3(0, 0, 0));
    EXPECT_GT(e.aliveCount, 0);
    EXPECT_TRUE(instance->active);
    run(2.0f);
    EXPECT_EQ(e.aliveCount, 0);
    EXPECT_FALSE(instance->active);
}

TEST_F(vfxTest, emitOneRunsFromLoad)
{
    // An Emit given as the string "1" still starts the emitter from load.
    load("loud", burst("\"1\""));
    run(0.1f);
    EXPECT_GT(instance->emitters.begin()->second->aliveCount, 0);
}

TEST_F(vfxTest, trackShadowSettingsExceptForSmoke)
{
    // The effect's name sets its visual's shadow values: fire gets radius 75, word 100 and
    // trackShadow on, while smoke_pile gets 350, -1 and trackShadow off.
    load("fire", burst("0"));
    elSSP<elVisualParticle> lit = instance->emitters.begin()->second->getVisual();
    ASSERT_TRUE(lit);
    EXPECT_FLOAT_EQ(lit->shadowRadius, 75.0f);
    EXPECT_EQ(lit->word, 100);
    EXPECT_TRUE(instance->trackShadow);
    load("smoke_pile", burst("0"));
    elSSP<elVisualParticle> plain = instance->emitters.begin()->second->getVisual();
    EXPECT_FLOAT_EQ(plain->shadowRadius, 350.0f);
    EXPECT_EQ(plain->word, -1);
    EXPECT_FALSE(instance->trackShadow);
}

TEST_F(vfxTest, activeWithoutEmittersSwitchesOffAtOnce)
{
    // With only models, the first update after activation turns active off, yet the models stay
    // shown.
    load("models", kModel);
    instance->setActive(true, 0.0f);
    instance->update(elVec3(0, 0, 0));
    EXPECT_FALSE(instance->active);
    EXPECT_EQ(instance->models.begin()->second->shown, 1);
}

TEST_F(vfxTest, badScriptsGiveEmptyInstances)
{
    // The three scripts have no Scene, a Scene that is a number, and a Scene of junk entries
    // including a lowercase particle type. Each must load empty and still accept setActive and
    // update.
    struct row {
        const char* name;
        const char* text;
    } rows[] = {
        {"noscene", "Other = 1"},
        {"notable", "Scene = 4"},
        {"junk", "Scene = { 1, \"x\", { Link_Type = \"particle\", Name = \"p\" } }"},
    };
    for (const row& r : rows) {
        files.add(std::string("scripts/vfx/") + r.name + ".luac", r.text);
        gaVFXInstance v;
        v.load(elResource((std::string("scripts/vfx/") + r.name).c_str()));
        EXPECT_TRUE(v.emitters.empty()) << r.name;
        EXPECT_TRUE(v.models.empty()) << r.name;
        v.setActive(true, 0.5f);
        v.update(elVec3(0, 0, 0));
    }
    gaVFXInstance missing;
    // A resource with no file behind it gives an empty instance.
    missing.load(elResource("scripts/vfx/absent"));
    EXPECT_TRUE(missing.emitters.empty());
    // Paths leaving the packs are not read.
    files.add("../scripts/vfx/out.luac", "Scene = { " + kModel + " }");
    gaVFXInstance outside;
    outside.load(elResource("../scripts/vfx/out"));
    EXPECT_TRUE(outside.models.empty());
}

TEST_F(vfxTest, laterEntriesReplaceEarlierOfTheSameName)
{
    // The second p entry replaces the first: one emitter remains, with capacity 3 and an x offset
    // of 5.
    load("twice", burst("0") + "," +
                      R"({ Name = "p", Link_Type = "PARTICLE", Transform = "5 0 0 0 0 0", Emit = 0, Max_Particles = 3 })");
    ASSERT_EQ(instance->emitters.size(), 1u);
    EXPECT_EQ(instance->emitters.begin()->second->capacity(), 3u);
    EXPECT_NEAR(instance->localTransforms.at(elLinkName("p")).row[3].x, 5.0f, 1e-5f);
}

TEST_F(vfxTest, mapUpdatesKillsAndDeletes)
{
    files.add("scripts/vfx/b.luac", "Scene = { " + burst("1") + " }");
    gaVFXInstanceMap map;
    for (const char* name : {"one", "two"}) {
        // Each entry is a raw pointer from new, loaded from the same burst script with Emit 1;
        // deleteAll at the end empties the map.
        auto* v = new gaVFXInstance();
        v->load(elResource("scripts/vfx/b"));
        map[elLinkName(name)] = v;
    }
    EXPECT_EQ(map[elLinkName("three")], nullptr);  // a new entry holds null
    // updateAll runs with the null entry for three still in the map.
    map.updateAll();
    gaVFXInstance* one = map.find(elLinkName("one"));
    ASSERT_NE(one, nullptr);
    EXPECT_GT(one->emitters.begin()->second->aliveCount, 0);
    // killAllParticles empties the emitters but keeps the instances in the map.
    map.killAllParticles();
    EXPECT_EQ(one->emitters.begin()->second->aliveCount, 0);
    map.deleteAll();
    EXPECT_EQ(map.size(), 0u);
}
