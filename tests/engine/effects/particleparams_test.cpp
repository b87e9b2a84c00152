// The parameter table: range texts, group names, registration order and the
// defaults every emitter starts from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/effects/particleemitter.h"

namespace {

class ParticleParams : public ::testing::Test {
protected:
    // Releases the emitter's visual before the fixture's pointer to the emitter goes away, so
    // every test ends with the emitter's visual let go.
    void TearDown() override { emitter->releaseVisual(); }
    elSSP<elParticleEmitter> emitter{new elParticleEmitter()};
};

// The table pairs each key with the range text it is expected to produce. "Emit" and the unknown
// key both give an empty text, while "Colour_9_Whatever" is expected to get the same six-number
// text as "Colour_Alt_3".
TEST_F(ParticleParams, RangeTexts)
{
    struct Case {
        const char* name;
        const char* range;
    } cases[] = {
        {"Emit_Shape", "Ellipsoid Ellipse Box Mesh"},
        {"Emit", ""},
        {"Colour_Alt_3", "0 600 0 10 0.0001 4"},
        {"Emitter_Life_Var", "0 600 0 10 0.0001 4"},
        {"Colour_9_Whatever", "0 600 0 10 0.0001 4"},
        {"Max_Particles", "8 4096 8 1024"},
        {"PreTick_Time", "0.1 100 0.1 10 0.01 2"},
        {"Debug_Simulate_Turn", "-360 360 -40 40 0.1 1"},
        {"UV_Cell_Emit", "-1 127 -1 16"},
        {"No_Such_Key", ""},
    };
    for (const Case& c : cases) {
        // Starting from "stale" shows that describeParameter replaces the string, even when the
        // result is empty.
        std::string out = "stale";
        emitter->describeParameter(out, c.name);
        EXPECT_EQ(out, c.range) << c.name;
    }
}

// A flags value of 1 alone names "General". With bits 23 and 27 both set, the lower one decides
// and gives "Particle". The loop then checks one key from each further group through that key's
// own flags.
TEST_F(ParticleParams, GroupNamesFollowTheFirstGroupBit)
{
    std::string out;
    emitter->parameterGroupName(out, elFindParticleParam("Debug_Simulate_Speed")->flags());
    EXPECT_EQ(out, "Emitter_Movement");
    emitter->parameterGroupName(out, 1);
    EXPECT_EQ(out, "General");
    emitter->parameterGroupName(out, (1u << 23) | (1u << 27));
    EXPECT_EQ(out, "Particle");
    struct Case {
        const char* key;
        const char* group;
    } cases[] = {{"Emit", "Emitter"},         {"Wind_Var", "Global_Wind"},   {"Softness", "Particle"},
                 {"Gravity_Well", "Velocity"}, {"Max_Scale", "Scale"},    {"Flip_MinMax", "Spin"},
                 {"Colour_8_Time", "Colour"},  {"UV_Animation", "UV"},    {"Random_Drag", "Random_Motion"},
                 {"Parent_Factor", "Emitter_Movement"}};
    for (const Case& c : cases) {
        emitter->parameterGroupName(out, elFindParticleParam(c.key)->flags());
        EXPECT_EQ(out, c.group) << c.key;
    }
}

// Ninety-five entries are expected, starting at "Emit" and ending at "Debug_LookAt_Height". Each
// colour slot's entries sit together: Colour_1, then Colour_Alt_1, then Colour_1_Time, and only
// after those Colour_2.
TEST(ParticleParamTable, RegistrationOrderAndCount)
{
    const elParticleParamInfo* t = elParticleParamTable();
    ASSERT_EQ(elParticleParamCount(), 95);
    EXPECT_STREQ(t[0].key, "Emit");
    int colour1 = -1;
    for (int i = 0; i < elParticleParamCount(); ++i)
        if (std::strcmp(t[i].key, "Colour_1") == 0)
            colour1 = i;
    ASSERT_GE(colour1, 0);
    EXPECT_STREQ(t[colour1 + 1].key, "Colour_Alt_1");
    EXPECT_STREQ(t[colour1 + 2].key, "Colour_1_Time");
    EXPECT_STREQ(t[colour1 + 3].key, "Colour_2");
    EXPECT_STREQ(t[elParticleParamCount() - 1].key, "Debug_LookAt_Height");
    // Bit 0 must be set in the flags of all 95 entries, whatever other group bits they carry.
    for (int i = 0; i < elParticleParamCount(); ++i)
        EXPECT_EQ(t[i].flags() & 1u, 1u) << t[i].key;
}

// A fresh emitter holds the defaults before any script is applied. It starts Stopped, with an
// empty pool.
TEST_F(ParticleParams, Defaults)
{
    const elParticleEmitterParams& p = emitter->params;
    EXPECT_FALSE(p.emit);
    EXPECT_FLOAT_EQ(p.preTickTime, 2.0f);
    EXPECT_EQ(p.maxParticles, 1024);
    EXPECT_FLOAT_EQ(p.emitRate, 1.0f);
    EXPECT_EQ(p.emitShape, 0);
    EXPECT_EQ(p.windChangeMinMax, elVec2(1, 5));
    EXPECT_EQ(p.particleResource, "particles/alphaball");
    EXPECT_FLOAT_EQ(p.velStretchMax, 5.0f);
    EXPECT_FLOAT_EQ(p.gravityWellKillDistance, 0.1f);
    EXPECT_EQ(p.initialScaleMinMax, elVec2(1, 1));
    EXPECT_EQ(p.initialFlipMinMax, elVec2(1, 1));
    EXPECT_EQ(p.coloursUsed, 1);
    EXPECT_EQ(p.colours[7], elVec4(1, 1, 1, 1));
    EXPECT_EQ(p.altColours[0], elVec4(1, 0, 1, 1));
    EXPECT_EQ(p.uvCellGrid, elVec2(1, 1));
    EXPECT_EQ(p.randomTimeMinMax, elVec2(0.0001f, 0.25f));
    EXPECT_EQ(p.randomForce, elVec3(1, 0, 0));
    EXPECT_TRUE(p.emitInWorldSpace);
    EXPECT_FLOAT_EQ(p.debugSimulateSpeed, 150.0f);
    EXPECT_FLOAT_EQ(p.debugMountCamHeight, 2.6f);
    EXPECT_EQ(emitter->state, elParticleEmitter::Stopped);
    EXPECT_EQ(emitter->capacity(), 0u) << "the pool stays empty until a table is applied";
    // Derived from velStretchMax: 5.0 × 5.0 = 25.0.
    EXPECT_FLOAT_EQ(emitter->velStretchMaxSquared, 25.0f);
}

// While a seed is held, each emitter built takes it as its starting random value, so two emitters
// start alike. The seed is released at the end so the hold does not reach emitters made by later
// tests.
TEST(ParticleEmitterSeed, HeldSeedMakesEmittersStartAlike)
{
    elParticleEmitter::holdSeed(77);
    elSSP<elParticleEmitter> a(new elParticleEmitter()), b(new elParticleEmitter());
    EXPECT_EQ(a->random, 77u);
    EXPECT_EQ(b->random, 77u);
    a->releaseVisual();
    b->releaseVisual();
    elParticleEmitter::releaseSeed();
}

}  // namespace
