// Emitters built from particle scripts held in memory, with a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "tests/support/memoryfiles.h"

// Each test gets a freshly set up script pool and a held seed, and the fixture keeps a counted
// reference to every emitter it builds so that TearDown can release their visuals before the seed
// is let go.
class emitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        elScriptContext::initPool();
        elParticleEmitter::holdSeed(0x1234567u);
    }
    void TearDown() override
    {
        for (elSSP<elParticleEmitter>& e : made)
            if (e)
                e->releaseVisual();
        made.clear();
        elParticleEmitter::releaseSeed();
    }

    // An emitter of the script whose first Scene entry holds `fields`.
    elParticleEmitter* fromFields(const std::string& fields)
    {
        // The suffix is the number of emitters made so far, so each call within one test writes
        // its own script: the first is particles/test0, the next particles/test1.
        const std::string name = "particles/test" + std::to_string(made.size());
        files.add("scripts/" + name + ".luac", "Scene = { { " + fields + " } }");
        elSSP<elParticleEmitter> e(new elParticleEmitter(name.c_str()));
        made.push_back(e);
        // The raw pointer stays valid while made holds its reference, which is until TearDown.
        return e.get();
    }

    static void run(elParticleEmitter& e, float seconds, float dt = 1.0f / 60.0f)
    {
        // Rounds to the nearest whole step: 0.5 s at 1/60 gives 30.5, cut to 30, and 0.2 s gives
        // 12.5, cut to 12.
        const int32_t steps = int32_t(seconds / dt + 0.5f);
        for (int32_t i = 0; i < steps; ++i)
            e.update(dt);
    }

    memoryFileManager files;
    std::vector<elSSP<elParticleEmitter>> made;
};
