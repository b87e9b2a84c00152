// Reading particle scripts: number parsing, keys left out, values held to
// their limits, render orders, and what the values do to new particles.
#include <cmath>

#include "engine/physics/collision/collisiondevice.h"
#include "tests/engine/effects/emitterfixture.h"
#include "tools/hzcwriter.h"

namespace {

// The return value counts every character consumed, leading separators included. ", 3.5 x"
// consumes the comma, the space and the three characters of "3.5", which is 5. "2,2,2" is taken
// whole up to the end (5 characters) but yields only 2. "abc", "nan" and "inf" are consumed yet
// leave the output untouched.
TEST(ParticleScriptNumbers, ParseFloatTokenConsumesOneNumberUpToASpace)
{
    struct Case {
        const char* text;
        float value;
        int32_t consumed;
    } cases[] = {
        {"2 2 2", 2.0f, 1}, {", 3.5 x", 3.5f, 5}, {"\t\n\r 7", 7.0f, 5}, {"2,2,2", 2.0f, 5},
        {"abc", -1.0f, 3},  {"nan", -1.0f, 3},   {"inf", -1.0f, 3},     {"", -1.0f, 0},
    };
    for (const Case& c : cases) {
        // The output starts at -1, so every case that fails to parse shows the value was not
        // written.
        float v = -1.0f;
        EXPECT_EQ(elParticleEmitter::parseFloatToken(c.text, v), c.consumed) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Because "2,2,2" is read as one token that yields 2, only x is set. Comma-space input splits into
// three numbers. A single number such as "4" fills x and leaves y and z at 0.
TEST_F(emitterTest, VectorsReadFromSpacesOrCommaSpacesButNotBareCommas)
{
    struct Case {
        const char* value;
        elVec3 expected;
    } cases[] = {{"\"2,2,2\"", {2, 0, 0}}, {"\"2 2 2\"", {2, 2, 2}}, {"\"2, 2, 2\"", {2, 2, 2}}, {"4", {4, 0, 0}}};
    for (const Case& c : cases) {
        elParticleEmitter& e = *fromFields(std::string("Emit_Shape_Scale = ") + c.value);
        EXPECT_EQ(e.params.emitShapeScale, c.expected) << c.value;
    }
}

// Use_Alt_Colour, Softness and Debug_Simulate_Speed are all given in the script but keep their
// defaults. Keys the script leaves out, such as Particle_Life, keep their defaults too.
TEST_F(emitterTest, MissingKeysKeepDefaultsAndScriptOnlyKeysAreIgnored)
{
    elParticleEmitter& e = *fromFields("Speed = 3, Use_Alt_Colour = 1, Softness = -1, Debug_Simulate_Speed = 9");
    EXPECT_FLOAT_EQ(e.params.speed, 3.0f);
    EXPECT_FLOAT_EQ(e.params.particleLife, 1.0f);
    EXPECT_EQ(e.params.maxParticles, 1024);
    EXPECT_FALSE(e.params.useAltColour);
    EXPECT_FLOAT_EQ(e.params.softness, 1.0f);
    EXPECT_FLOAT_EQ(e.params.debugSimulateSpeed, 150.0f);
    // Once a script is applied, the pool is sized to maxParticles, 1024 here; a fresh emitter's
    // pool holds 0.
    EXPECT_EQ(e.capacity(), 1024u);
}

// The cases show how bad values end up. Max_Particles is held to 0 at the low end, below the 8 in
// its range text, and to 4096 at the top. PreTick_Time is held to 100, and Colours_Used to 1..8.
// An Emit_Shape outside 0..3 falls back to 0 instead of being clamped. Wrong types, and the values
// from 1/0 and 0/0, keep the defaults.
TEST_F(emitterTest, BadValuesAreHeldToTheirLimits)
{
    struct Case {
        const char* fields;
        int32_t maxParticles;
        float preTick;
        int32_t colours;
        int32_t shape;
    } cases[] = {
        {"Max_Particles = -5", 0, 2, 1, 0},
        {"Max_Particles = 1e9", 4096, 2, 1, 0},
        {"PreTick_Time = 1e9", 1024, 100, 1, 0},
        {"Colours_Used = 0", 1024, 2, 1, 0},
        {"Colours_Used = 99", 1024, 2, 8, 0},
        {"Emit_Shape = 7", 1024, 2, 1, 0},
        {"Emit_Shape = -1", 1024, 2, 1, 0},
        {"Emit_Shape = 2", 1024, 2, 1, 2},
        {"Max_Particles = 'lots', PreTick_Time = true, Colours_Used = {}", 1024, 2, 1, 0},
        {"Max_Particles = 1/0, PreTick_Time = 0/0", 1024, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        elParticleEmitter& e = *fromFields(c.fields);
        EXPECT_EQ(e.params.maxParticles, c.maxParticles);
        // The pool follows the held value, so Max_Particles = -5 leaves a pool of 0.
        EXPECT_EQ(e.capacity(), uint32_t(c.maxParticles));
        EXPECT_FLOAT_EQ(e.params.preTickTime, c.preTick);
        EXPECT_EQ(e.params.coloursUsed, c.colours);
        EXPECT_EQ(e.params.emitShape, c.shape);
    }
}

// All three fail to load: a script with no Scene entry, one whose Scene is empty, and a file that
// is not there. In each case nothing is applied, so speed stays at its default of 1 and the pool
// stays empty.
TEST_F(emitterTest, ScriptsWithoutASceneEntryApplyNothing)
{
    files.add("scripts/particles/noscene.luac", "Other = { { Speed = 3 } }");
    files.add("scripts/particles/emptyscene.luac", "Scene = {}");
    for (const char* name : {"particles/noscene", "particles/emptyscene", "particles/missing"}) {
        elSSP<elParticleEmitter> e(new elParticleEmitter());
        made.push_back(e);
        EXPECT_FALSE(e->loadScript(name)) << name;
        EXPECT_FLOAT_EQ(e->params.speed, 1.0f);
        EXPECT_EQ(e->capacity(), 0u);
    }
}

// Only a plain relative name reaches the visual's texture. Parent steps, absolute paths, "raw:"
// and "hst:" prefixes, and backslash traversal are all refused. A visual exists in every case.
TEST_F(emitterTest, ResourceNamesMustStayInsideThePacks)
{
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"particles/smoke", true}, {"../secret", false}, {"/etc/passwd", false},
                 {"raw:/tmp/x", false},     {"hst:shot", false},  {"a\\..\\b", false}};
    for (const Case& c : cases) {
        elParticleEmitter& e = *fromFields(std::string("Particle_Resource = [[") + c.name + "]]");
        ASSERT_TRUE(e.visual);
        // The texture matches the named resource exactly when the name was accepted; otherwise it
        // does not match.
        EXPECT_EQ(e.visual->textureSet1 == elModelResource(c.name), c.accepted) << c.name;
    }
}

// An emitter loaded with Emit = 0 starts in Stopping and reaches Stopped after one update. One
// loaded with Emit = 1 starts in Starting.
TEST_F(emitterTest, EmitZeroLoadsStoppingThenStops)
{
    elParticleEmitter& e = *fromFields("Emit = 0, Max_Particles = 8");
    EXPECT_EQ(e.state, elParticleEmitter::Stopping);
    e.update(1.0f / 60.0f);
    EXPECT_EQ(e.state, elParticleEmitter::Stopped);
    elParticleEmitter& on = *fromFields("Emit = 1, Max_Particles = 8");
    EXPECT_EQ(on.state, elParticleEmitter::Starting);
}

// Script order is 180 - priority up to 127 (0 gives 180, 127 gives 53), then -(priority + 1) (128
// gives -129). Link order keeps 180 - priority up to 240 (128 gives 52, 240 gives -60), then
// -(priority + 1) (241 gives -242). A priority of 999 is held to 255.
TEST_F(emitterTest, PriorityRenderOrders)
{
    struct Case {
        int32_t priority, script, link;
    } cases[] = {{0, 180, 180}, {127, 53, 53}, {128, -129, 52}, {240, -241, -60}, {241, -242, -242}, {255, -256, -256}};
    for (const Case& c : cases) {
        EXPECT_EQ(elParticleEmitter::scriptRenderOrder(c.priority), c.script) << c.priority;
        EXPECT_EQ(elParticleEmitter::linkRenderOrder(c.priority), c.link) << c.priority;
    }
    elParticleEmitter& e = *fromFields("Priority = 128");
    EXPECT_EQ(e.visual->renderOrder, -129);
    elParticleEmitter& high = *fromFields("Priority = 999");
    EXPECT_EQ(high.params.priority, 255);
}

// With Emit_Rate = 0, one update births the whole pool of 8. All eight keep Colour_1's 0.5 grey
// even though the script asks for the alternative colour.
TEST_F(emitterTest, AlternativeColoursFromAScriptHaveNoEffect)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 8, Colour_1 = '0.5 0.5 0.5 1', "
                                       "Colour_Alt_1 = '0 1 0 1', Use_Alt_Colour = 1");
    e.update(1.0f / 60.0f);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(e.particles[i].colour[0], 0.5f);
        EXPECT_FLOAT_EQ(e.particles[i].colour[1], 0.5f);
    }
}

// With Emit_Shape = 2, each of the 512 births must lie at least 1 from the centre on some axis and
// no more than 2 on any axis.
TEST_F(emitterTest, BoxHollowBirthsLieBetweenTheTwoBoxes)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 512, Speed = 0, Emit_Shape = 2, "
                                       "Emit_Shape_Scale = '2 2 2', Emit_Shape_Min_Distance = '1 1 1'");
    e.update(1.0f / 60.0f);
    ASSERT_EQ(e.aliveCount, 512);
    for (const elParticle& p : e.particles) {
        const elVec3 a(std::fabs(p.position.x), std::fabs(p.position.y), std::fabs(p.position.z));
        EXPECT_TRUE(a.x >= 1.0f || a.y >= 1.0f || a.z >= 1.0f);
        EXPECT_LE(a.x, 2.0f);
        EXPECT_LE(a.y, 2.0f);
        EXPECT_LE(a.z, 2.0f);
    }
}

// Outer radii of zero with a hollow of 1 must still give finite positions, all at the origin.
TEST_F(emitterTest, BoxWithZeroRadiiAndAHollowEmitsOnTheHollow)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 4, Speed = 0, Emit_Shape = 2, "
                                       "Emit_Shape_Scale = '0 0 0', Emit_Shape_Min_Distance = '1 1 1'");
    e.update(1.0f / 60.0f);
    for (const elParticle& p : e.particles) {
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
        EXPECT_EQ(p.position, elVec3(0, 0, 0)) << "held to the shape's zero radii";
    }
}

// Each mesh test gets its own collision device. It is made after the base SetUp and deleted after
// the base TearDown.
class meshEmitterTest : public emitterTest {
protected:
    void SetUp() override
    {
        emitterTest::SetUp();
        device = new wsCollisionDevice3d();
    }
    void TearDown() override
    {
        emitterTest::TearDown();
        delete device;
    }
    wsCollisionDevice3d* device = nullptr;
};

// Birth points are the midpoints of each triangle's second and third corners. For (4,0,0) and
// (0,0,4) that is (2,0,2); for (10,0,2) and (12,0,0) it is (11,0,1). Both triangles lie in the y =
// 0 plane, so the mesh normal is ±y. A missing mesh resource leaves shapeMesh empty, and births
// fall back to the origin.
TEST_F(meshEmitterTest, MeshBirthsLieOnTheMidpointOfTheSecondAndThirdCorners)
{
    const std::vector<float> v = {0, 0, 0, 4, 0, 0, 0, 0, 4, 10, 0, 0, 10, 0, 2, 12, 0, 0};
    const std::vector<uint16_t> t = {0, 1, 2, 3, 4, 5};
    files.add("graphics/meshes/plate.hzc", writeHzc(makeHzcModel(v, t, {}, 1, 1, 1)));
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 64, Speed = 2, Emit_Shape = 3, "
                                       "Emit_Shape_Resource = 'meshes/plate', Use_MeshShape_Normal = 1");
    ASSERT_TRUE(e.shapeMesh);
    // An update of zero seconds is enough to birth all 64 particles.
    e.update(0.0f);
    ASSERT_EQ(e.aliveCount, 64);
    for (const elParticle& p : e.particles) {
        const bool first = p.position == elVec3(2, 0, 2);
        const bool second = p.position == elVec3(11, 0, 1);
        EXPECT_TRUE(first || second) << p.position.x << " " << p.position.z;
    }
    EXPECT_FLOAT_EQ(std::fabs(e.meshNormal.y), 1.0f);

    elParticleEmitter& missing = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 4, Emit_Shape = 3, "
                                             "Emit_Shape_Resource = 'meshes/none', Use_MeshShape_Normal = 1");
    EXPECT_FALSE(missing.shapeMesh);
    missing.update(0.0f);
    EXPECT_EQ(missing.particles[0].position, elVec3(0, 0, 0));
}

// A mesh with one vertex and no triangles gives births at the origin with zero velocity.
TEST_F(meshEmitterTest, MeshWithoutTrianglesEmitsAtTheOrigin)
{
    files.add("graphics/meshes/empty.hzc", writeHzc(makeHzcModel({0, 0, 0}, {}, {}, 1, 1, 1)));
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 4, Emit_Shape = 3, "
                                       "Emit_Shape_Resource = 'meshes/empty', Use_MeshShape_Normal = 1");
    e.update(0.0f);
    EXPECT_EQ(e.particles[0].position, elVec3(0, 0, 0));
    EXPECT_EQ(e.particleStates[0].velocity, elVec3(0, 0, 0));
}

// Each colour period lasts 1 second. The colour blends red to green over 0–1 s, holds green over
// 1–2 s, then blends green to blue over 2–3 s. colourAfter's times add up, so the checks land at
// 0.5 s (half red, half green), 1.5 s (pure green) and 2.5 s (half green, half blue).
TEST_F(emitterTest, ThreeColoursBlendHoldAndBlend)
{
    elParticleEmitter& e =
        *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 1, Particle_Life = 100, Animate_Colour = 1, "
                    "Colours_Used = 3, Colour_1 = '1 0 0 1', Colour_2 = '0 1 0 1', Colour_3 = '0 0 1 1', "
                    "Colour_1_Time = 1, Colour_2_Time = 1, Colour_3_Time = 1");
    const float dt = 1.0f / 64.0f;  // exact in binary, so period ends land on updates
    e.update(0.0f);
    e.setEmitting(false);  // only the walk advances the particle from here
    // Runs the emitter for a further stretch and returns the particle's RGB with alpha forced to
    // 1.
    auto colourAfter = [&](float seconds) {
        run(e, seconds, dt);
        return elVec4(e.particles[0].colour[0], e.particles[0].colour[1], e.particles[0].colour[2], 1);
    };
    const elVec4 half1 = colourAfter(0.5f);
    EXPECT_NEAR(half1.x, 0.5f, 0.02f);
    EXPECT_NEAR(half1.y, 0.5f, 0.02f);
    const elVec4 hold = colourAfter(1.0f);
    EXPECT_NEAR(hold.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hold.x, 0.0f, 1e-5f);
    const elVec4 half2 = colourAfter(1.0f);
    EXPECT_NEAR(half2.y, 0.5f, 0.02f);
    EXPECT_NEAR(half2.z, 0.5f, 0.02f);
}

// Colour_2's alpha is 0 and is reached by 1.2 s. From then on, one more second leaves position,
// size and rotation unchanged, despite the nonzero speed, growth and spin. The particle is still
// alive, since its life is 100.
TEST_F(emitterTest, AFullyFadedParticleStandsStill)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 1, Particle_Life = 100, "
                                       "Animate_Colour = 1, Colours_Used = 2, Colour_2 = '1 1 1 0', Colour_1_Time = 1, "
                                       "Colour_2_Time = 1, Speed = 3, Growth_Rate = 1, Spin_MinMax = '90 90'");
    e.update(0.0f);
    e.setEmitting(false);
    run(e, 1.2f);
    const elParticle a = e.particles[0];
    run(e, 1.0f);
    const elParticle& b = e.particles[0];
    EXPECT_LE(b.colour[3], 0.0f);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.rotationSin, b.rotationSin);
    EXPECT_TRUE(e.isAlive(0));
}

// Emit_Shape = 1 with a scale of '1 0 1' spreads births over the x–z plane. Particles on the +x
// side get a negative spin and rotation sine; those on the −x side get a positive spin. Both sides
// must receive some births.
TEST_F(emitterTest, SpinInEmitDirectionTurnsEachSideTheOtherWay)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 64, Emit_Shape = 1, "
                                       "Emit_Shape_Scale = '1 0 1', Spin_MinMax = '90 180', "
                                       "Initial_Spin_MinMax = '10 20', Spin_In_Emit_Direction = 1");
    e.update(0.0f);
    int left = 0, right = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        const float x = e.particles[i].position.x;
        const float spin = e.particleStates[i].spin;
        if (x > 0.0f) {
            EXPECT_LT(spin, 0.0f);
            EXPECT_LT(e.particles[i].rotationSin, 0.0f);
            ++right;
        } else if (x < 0.0f) {
            EXPECT_GT(spin, 0.0f);
            ++left;
        }
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

// A grid with either count below one cell is not animated, so a cell spans the full u range of 1.
// A grid of '4 2' gives cells 1/4 wide, and '1 1' gives the whole texture.
TEST_F(emitterTest, GridsBelowOneCellAreNotAnimated)
{
    struct Case {
        const char* grid;
        float uMax;
    } cases[] = {{"'0 0'", 1.0f}, {"'0.5 4'", 1.0f}, {"'4 2'", 0.25f}, {"'1 1'", 1.0f}};
    for (const Case& c : cases) {
        elParticleEmitter& e = *fromFields(std::string("Emit = 1, Emit_Rate = 0, Max_Particles = 4, UV_Cell_Emit = -1, "
                                                       "UV_Animation = 0.1, UV_Cell_Grid = ") +
                                           c.grid);
        run(e, 0.5f);
        EXPECT_NEAR(e.particles[0].uvRect[2] - e.particles[0].uvRect[0], c.uMax, 1e-5f) << c.grid;
    }
}

}  // namespace
