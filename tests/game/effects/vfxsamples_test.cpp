// The sample effect scripts under data/: what each one builds, where its
// entries sit, and that the pooled barrels and snow drops run from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visual3d.h"
#include "game/effects/vfxinstance.h"
#include "tests/support/memoryfiles.h"

namespace {

class vfxSamples : public ::testing::Test {
protected:
    void SetUp() override
    {
        elScriptContext::initPool();
        // Holding the emitter seed at 3 makes particle spawns repeat from run to run; TearDown
        // releases it so later tests get their own randomness.
        elParticleEmitter::holdSeed(3u);
        const char* root = std::getenv("PELMAR_SOURCE_DIR");
        // Without PELMAR_SOURCE_DIR the scripts are looked up from the working directory.
        source = std::string(root ? root : ".") + "/data/scripts/vfx/";
    }
    void TearDown() override { elParticleEmitter::releaseSeed(); }
    std::unique_ptr<gaVFXInstance> load(const std::string& name)
    {
        std::ifstream in(source + name + ".lua");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << name;
        // The plain Lua text is registered under the .luac name in the in-memory files, the name
        // that the resource load on the next step reads.
        files.add("scripts/vfx/" + name + ".luac", text.str());
        auto v = std::make_unique<gaVFXInstance>();
        v->load(elResource(("scripts/vfx/" + name).c_str()));
        return v;
    }
    memoryFileManager files;
    std::string source;
};

}  // namespace

TEST_F(vfxSamples, barrelHasEmittersModelsAndBothListForms)
{
    auto v = load("boomBarrel");
    EXPECT_EQ(v->emitters.size(), 2u);
    EXPECT_EQ(v->models.size(), 2u);
    EXPECT_TRUE(v->trackShadow);
    // "0, 0.5, 0, ..." with spaces reads every value.
    EXPECT_NEAR(v->localTransforms.at(elLinkName("sparks")).row[3].y, 0.5f, 1e-6f);
    // "0.02,0,0,..." without spaces is one value: x only, no turn.
    const elMatrix43& scorch = v->localTransforms.at(elLinkName("scorch"));
    EXPECT_NEAR(scorch.row[3].x, 0.02f, 1e-6f);
    EXPECT_NEAR(scorch.row[0].x, 1.0f, 1e-6f);
    // "0 0.1 0 0 45 0" turns the ring by 45 degrees about the vertical.
    const elMatrix43& ring = v->localTransforms.at(elLinkName("ring"));
    // A 45 degree turn puts sin 45 = sqrt(0.5), about 0.7071, into the first row's z; the absolute
    // value leaves the direction of the turn open.
    EXPECT_NEAR(std::fabs(ring.row[0].z), std::sqrt(0.5f), 1e-5f);
    EXPECT_TRUE(v->models.at(elLinkName("ring"))->model == elModelResource("misc/blastring"));
}

TEST_F(vfxSamples, everySampleRunsAndSwitchesItselfOff)
{
    for (const char* name : {"boomBarrel", "proxmine_DROP_SNOW", "smoke_barrel"}) {
        SCOPED_TRACE(name);
        auto v = load(name);
        ASSERT_FALSE(v->emitters.empty());
        v->setTransform(elMatrix43());
        v->setActive(true, -1.0f);
        int32_t peak = 0;
        // The loop stops as soon as the instance switches itself off; the cap of 720 updates turns
        // an effect that never stops into a failure rather than a hang.
        for (int i = 0; i < 60 * 12 && v->active; ++i) {
            v->update(elVec3(0, 0, 0));
            for (auto& [key, e] : v->emitters)
                peak = std::max(peak, e->aliveCount);
        }
        // A peak above zero shows that each sample spawned at least one particle before it went
        // off.
        EXPECT_GT(peak, 0);
        EXPECT_FALSE(v->active);
    }
}

TEST_F(vfxSamples, smokeScriptsTakeNoTrackShadow)
{
    EXPECT_FALSE(load("smoke_barrel")->trackShadow);
    EXPECT_TRUE(load("proxmine_DROP_SNOW")->trackShadow);
}
