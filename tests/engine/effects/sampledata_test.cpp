// The sample particle scripts under data/: each one loads and runs, and the
// malformed ones are held to the limits or keep their defaults.
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/physics/collision/collisiondevice.h"
#include "tests/engine/effects/emitterfixture.h"
#include "tools/hzcwriter.h"

namespace {

// Sample scripts are read from PELMAR_SOURCE_DIR, or from "." when it is unset. A small mesh is
// planted under the name the mesh sample asks for.
class sampleScripts : public emitterTest {
protected:
    void SetUp() override
    {
        emitterTest::SetUp();
        device = new wsCollisionDevice3d();
        const char* root = std::getenv("PELMAR_SOURCE_DIR");
        source = std::string(root ? root : ".") + "/data/scripts/";
        // The mesh of the mesh-shaped sample: two triangles facing up.
        const std::vector<float> v = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
        files.add("graphics/particles/meshglow.hzc", writeHzc(makeHzcModel(v, {0, 1, 2, 1, 3, 2}, {}, 1, 1, 1)));
    }
    void TearDown() override
    {
        emitterTest::TearDown();
        delete device;
    }
    // Copies a sample's .lua text into the fake files as scripts/<name>.luac, where loadScript
    // looks for it. The emitter is kept in made. When loaded is given, it receives loadScript's
    // result.
    elSSP<elParticleEmitter> load(const char* name, bool* loaded = nullptr)
    {
        std::ifstream in(source + name + ".lua");
        std::stringstream text;
        text << in.rdbuf();
        // Empty text means the sample file could not be read. EXPECT is used here rather than
        // ASSERT, so the load is still attempted.
        EXPECT_FALSE(text.str().empty()) << name;
        files.add(std::string("scripts/") + name + ".luac", text.str());
        elSSP<elParticleEmitter> e(new elParticleEmitter());
        made.push_back(e);
        const bool ok = e->loadScript(name);
        if (loaded)
            *loaded = ok;
        return e;
    }
    std::string source;
    wsCollisionDevice3d* device = nullptr;
};

// Each sample emits for 120 updates of 1/60 s, which is two seconds. The live count must never
// exceed the pool, some particle must appear, and every live particle must end with a finite
// height.
TEST_F(sampleScripts, EverySampleLoadsAndRuns)
{
    for (const char* name : {"vfx/smashMetal", "vfx/smashDust", "vfx/smashSparks", "particles/meshglow",
                             "particles/pretick", "particles/kickup_dust", "particles/kickup_gravel"}) {
        SCOPED_TRACE(name);
        bool loaded = false;
        elSSP<elParticleEmitter> e = load(name, &loaded);
        ASSERT_TRUE(loaded);
        e->setEmitting(true);
        int32_t peak = 0;
        for (int k = 0; k < 120; ++k) {
            e->update(1.0f / 60.0f);
            ASSERT_LE(uint32_t(e->aliveCount), e->capacity());
            peak = std::max(peak, e->aliveCount);
        }
        EXPECT_GT(peak, 0);
        for (uint32_t i = 0; i < e->capacity(); ++i)
            if (e->isAlive(i))
                EXPECT_TRUE(std::isfinite(e->particles[i].position.y));
    }
}

TEST_F(sampleScripts, TheMeshSampleEmitsFromItsMesh)
{
    elSSP<elParticleEmitter> e = load("particles/meshglow");
    ASSERT_TRUE(e->shapeMesh);
    run(*e, 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(e->meshNormal.y), 1.0f);
}

// The build's own mesh for the sample (the visual data tool's pyramid, 2 wide and
// 2 high): particles are born on its faces, never outside it.
TEST_F(sampleScripts, TheStagedMeshSampleEmitsFromTheBuiltPyramid)
{
    // Reads the mesh built into data-stage under PELMAR_BINARY_DIR. It replaces the fixture's
    // planted mesh under the same resource name.
    const char* build = std::getenv("PELMAR_BINARY_DIR");
    std::ifstream in(std::string(build ? build : ".") + "/data-stage/level0/graphics/particles/meshglow.hzc",
                     std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "the sample data is built with the tests";
    files.add("graphics/particles/meshglow.hzc", bytes);
    elSSP<elParticleEmitter> e = load("particles/meshglow");
    ASSERT_TRUE(e->shapeMesh);
    // With speed set to 0, particles stay where they are born, so the bounds check birth points.
    // Those must fall within |x| and |z| of 1 and a height of 0 to 2, with a 1e-4 tolerance.
    e->params.speed = 0.0f;
    e->setEmitting(true);
    int32_t seen = 0;
    for (int k = 0; k < 30; ++k) {
        e->update(1.0f / 60.0f);
        for (uint32_t i = 0; i < e->capacity(); ++i) {
            if (!e->isAlive(i)) continue;
            const elVec3 p = e->particles[i].position;
            EXPECT_LE(std::fabs(p.x), 1.0001f);
            EXPECT_LE(std::fabs(p.z), 1.0001f);
            EXPECT_GE(p.y, -0.0001f);
            EXPECT_LE(p.y, 2.0001f);
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
    // Only the normal's length is checked: it must be a unit vector.
    EXPECT_NEAR(e->meshNormal.length(), 1.0f, 1e-4f);
}

// Switching on right after loading runs no pre-simulation steps. Switching off and on again runs
// 60.
TEST_F(sampleScripts, ALoadedRunningFountainIsNotPreSimulated)
{
    elSSP<elParticleEmitter> e = load("particles/pretick");
    e->setEmitting(true);
    EXPECT_EQ(e->lastPreTickSteps, 0);
    e->setEmitting(false);
    e->setEmitting(true);
    EXPECT_EQ(e->lastPreTickSteps, 60);
    EXPECT_EQ(e->localPositions.size(), e->capacity()) << "emits in its own space";
}

// bad_noscene fails to load and leaves the pool empty. bad_types loads but keeps every default.
// bad_limits is held to 0 particles with a pre-tick of 100, and so never shows a live particle.
// bad_limits_high is held to the top limits and keeps the default resource.
TEST_F(sampleScripts, MalformedSamplesKeepDefaultsOrAreHeld)
{
    bool loaded = true;
    elSSP<elParticleEmitter> none = load("particles/bad_noscene", &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(none->capacity(), 0u);

    elSSP<elParticleEmitter> types = load("particles/bad_types", &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(types->params.maxParticles, 1024);
    EXPECT_FLOAT_EQ(types->params.speed, 1.0f);
    EXPECT_FLOAT_EQ(types->params.particleLife, 1.0f);
    EXPECT_EQ(types->params.emitShapeScale, elVec3(0, 0, 0));
    EXPECT_EQ(types->params.colours[0], elVec4(1, 1, 1, 1));
    EXPECT_EQ(types->params.emitShape, 0);
    EXPECT_FALSE(types->params.emit);

    elSSP<elParticleEmitter> low = load("particles/bad_limits");
    EXPECT_EQ(low->params.maxParticles, 0);
    EXPECT_EQ(low->capacity(), 0u);
    EXPECT_FLOAT_EQ(low->params.preTickTime, 100.0f);
    EXPECT_EQ(low->params.coloursUsed, 1);
    EXPECT_EQ(low->params.emitShape, 0);
    low->setEmitting(true);
    EXPECT_EQ(low->lastPreTickSteps, 0) << "only the first Scene entry is read";
    run(*low, 0.5f);
    EXPECT_EQ(low->aliveCount, 0);

    elSSP<elParticleEmitter> high = load("particles/bad_limits_high");
    EXPECT_EQ(high->params.maxParticles, 4096);
    EXPECT_EQ(high->params.coloursUsed, 8);
    EXPECT_EQ(high->params.priority, 255);
    EXPECT_EQ(high->params.particleResource, "particles/alphaball");
}

}  // namespace
