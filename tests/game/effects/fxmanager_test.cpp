// The level effects manager: pooled effects, reset, screen-effect switching,
// overlay layout and the per-player screen reactions as pushed to the device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/camera/cameracontroller.h"
#include "game/effects/effectsservices.h"
#include "game/effects/fxmanager.h"
#include "game/effects/vfxinstance.h"
#include "game/base/steptime.h"
#include "tests/support/fakegraphicsdevice.h"
#include "tests/support/memoryfiles.h"

namespace {

// A fake 1280 by 720 device that records the arguments of each effect-group push so that tests can
// read back what was sent.
struct recordingDevice : FakeGraphicsDevice {
    recordingDevice() : FakeGraphicsDevice(1280.0f, 720.0f) {}
    struct blur {
        bool on;
        float colour[4];
        float extra[3];
    };
    struct layers {
        bool on;
        float offsets[6];
        float alpha;
    };
    std::vector<blur> blurs;
    std::vector<layers> layerPushes;
    std::vector<bool> aoPushes, dofPushes;
    // Group C pushes are stored as blurs, with their four values as the colour and the three
    // extras kept.
    void setEffectGroupC(bool on, const float values[4], const elVec3&, const float extra[3], uint32_t) override
    {
        blurs.push_back({on, {values[0], values[1], values[2], values[3]}, {extra[0], extra[1], extra[2]}});
    }
    // Group G pushes are stored as layer pushes, with their six words as offsets and the value as
    // alpha.
    void setEffectGroupG(bool on, const float*, const elVec3&, const float words[6], float value, uint32_t) override
    {
        layerPushes.push_back({on, {words[0], words[1], words[2], words[3], words[4], words[5]}, value});
    }
    void setEffectGroupI(bool on, const float*, uint32_t) override { aoPushes.push_back(on); }
    void setEffectGroupJ(bool on, const float*, uint32_t) override { dofPushes.push_back(on); }
    // The on-fire sheet is a small texture, as the sample's is.
    bool findTexture(const elTextureResource&, const char* name, float& w, float& h) override
    {
        // Only the "onfire" texture is found, at 64 by 64.
        if (std::string(name) != "onfire")
            return false;
        w = h = 64.0f;
        return true;
    }
};

// One particle entry with an emit rate of 0, at most 8 particles, a 0.1 s emitter life and a 0.3 s
// particle life; it serves both the barrel and the snow-drop scripts.
const char* kBurst = R"(Scene = { { Name = "p", Link_Type = "PARTICLE", Transform = "0 0 0 0 0 0", Emit = 0,
    Emit_Rate = 0, Max_Particles = 8, Emitter_Life = 0.1, Particle_Life = 0.3, Speed = 1 } })";

class fxManagerTest : public ::testing::Test {
protected:
    // The pool, the seed and the script files are set up before the manager is created; the step
    // time is saved and set to 1/60 s, and notHub always answers true.
    void SetUp() override
    {
        elScriptContext::initPool();
        elParticleEmitter::holdSeed(77u);
        files.add("scripts/vfx/boomBarrel.luac", kBurst);
        files.add("scripts/vfx/proxmine_DROP_SNOW.luac", kBurst);
        savedDt = stepTimeScaled;
        stepTimeScaled = 1.0f / 60.0f;
        gaFxManager::notHub = [] { return true; };
        fx = gaFxManager::create();
    }
    // The manager is destroyed before the level map, and then the hooks, the step time and the
    // seed are restored.
    void TearDown() override
    {
        gaFxManager::destroy();
        gaVFXInstanceMap::destroyLevel();
        gaFxManager::notHub = nullptr;
        stepTimeScaled = savedDt;
        elParticleEmitter::releaseSeed();
    }
    // Runs a player's state for `seconds` in frames of `dt`.
    void runPlayer(gaFxPlayerState& s, float seconds, float dt)
    {
        stepTimeScaled = dt;
        // Frames are rounded to the nearest count: 0.74 / 0.01 + 0.5 = 74.5 gives 74.
        const int frames = int(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            fx->updatePlayer(0, s, nullptr, elMatrix43());
    }

    memoryFileManager files;
    recordingDevice device;
    gaFxManager* fx = nullptr;
    float savedDt = 0.0f;
};

// Counts the non-null pooled slots in [first, first + count).
int32_t pooledCount(const gaFxManager& fx, int32_t first, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = first; i < first + count; ++i)
        n += fx.pooledVfx[i] != nullptr;
    return n;
}

}  // namespace

TEST_F(fxManagerTest, poolsFollowTheFlagsAndKeepDistinctNames)
{
    // With all three flags set, all 28 slots are filled.
    fx->createPooledVfx(true, true, true);
    EXPECT_EQ(pooledCount(*fx, 0, 28), 28);
    // The second barrel pool has names of its own: every instance is in the map.
    EXPECT_EQ(gaVFXInstanceMap::level()->size(), 28u);
    // Both barrel groups are reachable by name, slot 16 as well as slot 0.
    EXPECT_EQ(gaVFXInstanceMap::level()->find(elLinkName("BoomBarrel16")), fx->pooledVfx[16]);
    EXPECT_EQ(gaVFXInstanceMap::level()->find(elLinkName("BoomBarrel0")), fx->pooledVfx[0]);
    // Slot 22, the first of the snow-drop group, has a cull distance of 300.
    EXPECT_FLOAT_EQ(fx->pooledVfx[22]->cullDistance, 300.0f);
}

TEST_F(fxManagerTest, onlySnowDropsLeaveBarrelRequestsUnanswered)
{
    // With only the third flag, slots 0 to 21 stay empty and slots 22 to 27 are filled.
    fx->createPooledVfx(false, false, true);
    EXPECT_EQ(pooledCount(*fx, 0, 22), 0);
    EXPECT_EQ(pooledCount(*fx, 22, 6), 6);
    // Requests of kinds 5, 6 and 9 find no barrels and must not start any snow drop.
    fx->spawnPooledVfx(elMatrix43(), 5);
    fx->spawnPooledVfx(elMatrix43(), 6);
    fx->spawnPooledVfx(elMatrix43(), 9);
    for (int32_t i = 22; i < 28; ++i)
        EXPECT_FALSE(fx->pooledVfx[i]->active);
}

TEST_F(fxManagerTest, twentyBarrelRequestsStartSixteenInOrder)
{
    // Only the barrel pool is created.
    fx->createPooledVfx(true, false, false);
    for (int i = 0; i < 20; ++i) {
        elMatrix43 at;
        at.row[3] = elVec3(float(i), 0, 0);
        // Twenty kind-5 requests, each placed at x equal to its index.
        fx->spawnPooledVfx(at, 5);
    }
    // The first sixteen slots start in request order, each holding the x of its own request.
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(fx->pooledVfx[i]->active) << i;
        EXPECT_FLOAT_EQ(fx->pooledVfx[i]->worldTransform.row[3].x, float(i));
    }
}

TEST_F(fxManagerTest, resetStopsBarrelsButLeavesSnowToStopItself)
{
    fx->createPooledVfx(true, false, true);
    // Kind 5 starts the barrel in slot 0 and kind 7 starts the snow drop in slot 22.
    fx->spawnPooledVfx(elMatrix43(), 5);
    fx->spawnPooledVfx(elMatrix43(), 7);
    gaVFXInstanceMap::level()->updateAll();
    ASSERT_GT(fx->pooledVfx[0]->emitters.begin()->second->aliveCount, 0);
    // Reset deactivates the barrel; killAllParticles then empties both instances, but the snow
    // drop stays active.
    fx->reset();
    gaVFXInstanceMap::level()->killAllParticles();
    EXPECT_FALSE(fx->pooledVfx[0]->active);
    EXPECT_EQ(fx->pooledVfx[0]->emitters.begin()->second->aliveCount, 0);
    EXPECT_TRUE(fx->pooledVfx[22]->active);
    EXPECT_EQ(fx->pooledVfx[22]->emitters.begin()->second->aliveCount, 0);
    // Within 30 updates the snow drop runs out and deactivates on its own.
    for (int i = 0; i < 30; ++i)
        gaVFXInstanceMap::level()->updateAll();
    EXPECT_FALSE(fx->pooledVfx[22]->active);
    // Reset leaves screen effects enabled.
    EXPECT_TRUE(fx->screenEffectsEnabled);
}

TEST_F(fxManagerTest, disablingDuringFireHidesOverlaysAndEnablingRestartsIt)
{
    fx->reset();
    gaFxPlayerState& s = fx->playerStates[0];
    s.state = gaFxPlayerState::onFire;
    s.value = 1.0f;
    fx->updatePlayer(0, s, nullptr, elMatrix43());
    ASSERT_TRUE(fx->fireOverlays[0]);
    EXPECT_EQ(fx->fireOverlays[0]->shown, 1);
    // Disabling screen effects mid-fire hides the overlay and drops the player to idle.
    fx->setScreenEffectsEnabled(false);
    EXPECT_EQ(fx->fireOverlays[0]->shown, 0);
    EXPECT_EQ(s.state, gaFxPlayerState::idle);
    // Re-enabling restarts the fire from time 0 with a value of 0.1 and shows the second overlay
    // as well.
    fx->setScreenEffectsEnabled(true);
    EXPECT_EQ(s.state, gaFxPlayerState::onFire);
    EXPECT_FLOAT_EQ(s.time, 0.0f);
    EXPECT_FLOAT_EQ(s.value, 0.1f);
    EXPECT_EQ(fx->fireOverlays[1]->shown, 1);
}

// Each on-fire overlay is half the screen wide and high, the second mirrored
// beside the first, and the fire's pulse grows it from that size, whatever
// the size of its texture.
TEST_F(fxManagerTest, onFireOverlaysCoverTheScreensTopHalvesAndPulseFromThatSize)
{
    fx->reset();
    gaFxPlayerState& s = fx->playerStates[0];
    s.state = gaFxPlayerState::onFire;
    s.value = 1.0f;
    for (float t : {0.0f, 0.375f, 0.75f, 1.2f}) {
        s.time = t;
        fx->updatePlayer(0, s, nullptr, elMatrix43());
        // S = sin(πt / 1.5); at t = 0.75, S = 1, so an overlay is drawn 896 by 396 at alpha 1; at
        // t = 0 it is 832 by 360 at alpha 0.2.
        const float S = std::sin(3.14159265f * t / 1.5f);
        for (int i = 0; i < 2; ++i) {
            const elVisual2d& v = *fx->fireOverlays[i];
            EXPECT_EQ(v.shown, 1);
            EXPECT_EQ(v.anchor, 0);
            // The second overlay starts at x 640, half of the 1280-pixel width.
            EXPECT_FLOAT_EQ(v.position.x, i == 0 ? 0.0f : 640.0f);
            EXPECT_FLOAT_EQ(v.position.y, 0.0f);
            // Drawn size: the texture's 64 pixels times the scale.
            EXPECT_NEAR(64.0f * v.scale.x, 640.0f * (1.3f + 0.1f * S), 0.05f) << t;
            EXPECT_NEAR(64.0f * v.scale.y, 360.0f * (1.0f + 0.1f * S), 0.05f) << t;
            EXPECT_NEAR(v.colour.w, 0.8f * S + 0.2f, 1e-5f) << t;
        }
        // uvMin.x above uvMax.x mirrors the second overlay horizontally.
        EXPECT_GT(fx->fireOverlays[1]->uvMin.x, fx->fireOverlays[1]->uvMax.x);
    }
}

TEST_F(fxManagerTest, vignettePiecesStayInTheCorners)
{
    // The screen grows to 1920 by 1200 before the pieces are laid out again.
    device.width = 1920.0f;
    device.height = 1200.0f;
    fx->layoutOverlays();
    // The corners in order are top-left, top-right, bottom-right and bottom-left.
    const elVec2 corners[4] = {elVec2(0, 0), elVec2(1920, 0), elVec2(1920, 1200), elVec2(0, 1200)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(fx->vignette[i]->position.x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(fx->vignette[i]->position.y, corners[i].y) << i;
    }
    // Each piece covers a quarter of the screen it was made for (1280 x 720).
    EXPECT_FLOAT_EQ(fx->vignette[0]->scale.x, 640.0f / 512.0f);
    EXPECT_FLOAT_EQ(fx->vignette[0]->scale.y, 360.0f / 256.0f);
}

TEST_F(fxManagerTest, boostBlurDependsOnSpeedAndLastsThreeQuarters)
{
    fx->reset();
    struct row {
        float speed;
        float firstMax;
        float thirdMax;
    } rows[] = {{10.0f, 0.05f, 0.0f}, {15.0f, 0.05f, 0.0f}, {115.0f, 0.065f, 0.56f}, {300.0f, 0.065f, 0.56f}};
    for (const row& r : rows) {
        gaFxPlayerState s;
        s.state = gaFxPlayerState::boost;
        s.value = r.speed;
        device.blurs.clear();
        // After 74 frames of 0.01 s the boost must still run, and three frames later it must have
        // ended, so it lasts between 0.74 s and 0.77 s.
        runPlayer(s, 0.74f, 0.01f);
        EXPECT_EQ(s.state, gaFxPlayerState::boost) << r.speed;
        float first = 0, third = 0, alpha = 0;
        for (const auto& b : device.blurs) {
            first = std::max(first, b.extra[0]);
            third = std::max(third, b.extra[2]);
            alpha = std::max(alpha, b.colour[3]);
        }
        EXPECT_NEAR(first, r.firstMax, 0.002f) << r.speed;
        EXPECT_NEAR(third, r.thirdMax, 0.02f) << r.speed;
        EXPECT_GT(alpha, 0.7f) << r.speed;  // the colour pulses whatever the speed
        runPlayer(s, 0.03f, 0.01f);
        EXPECT_EQ(s.state, gaFxPlayerState::idle) << r.speed;
    }
}

TEST_F(fxManagerTest, impactShakesOnlyWhileItRunsWithOffsetsZeroAtBothEnds)
{
    fx->reset();
    gaCameraController controller;
    gaFxPlayerState s;
    s.state = gaFxPlayerState::impact;
    device.layerPushes.clear();
    // Frames of 0.02 s, so the frame count below measures the impact's duration.
    stepTimeScaled = 0.02f;
    float peak = 0.0f;
    int frames = 0;
    while (s.state == gaFxPlayerState::impact && frames < 100) {
        fx->updatePlayer(0, s, &controller, elMatrix43());
        peak = std::max(peak, controller.shakeBase.length());
        ++frames;
    }
    // Ending takes 24 frames: 0.46 / 0.02 = 23, plus the frame that ends the impact.
    EXPECT_EQ(frames, 24);  // 0.46 s in 0.02 s frames, plus the frame that ends it
    EXPECT_GT(peak, 0.0f);
    EXPECT_LE(peak, 0.2f);
    ASSERT_GE(device.layerPushes.size(), 2u);
    // The first layer push is on with all offsets zero, the last is off, and the shake and the
    // static overlay are cleared at the end.
    for (float o : device.layerPushes.front().offsets)
        EXPECT_NEAR(o, 0.0f, 1e-6f);
    EXPECT_TRUE(device.layerPushes.front().on);
    EXPECT_FALSE(device.layerPushes.back().on);
    EXPECT_EQ(controller.shakeBase.length(), 0.0f);
    EXPECT_EQ(fx->staticOverlay->shown, 0);
}

TEST_F(fxManagerTest, fourSecondsOfFireRunThreeCyclesWithLayersInTheFirstOnly)
{
    fx->reset();
    gaFxPlayerState s;
    s.state = gaFxPlayerState::onFire;
    s.value = 1.0f;
    fx->fireIntensity = 1.0f;
    fx->fireCycles = 0;
    device.layerPushes.clear();
    // 80 frames of 0.05 s run 4 s of fire.
    stepTimeScaled = 0.05f;
    std::vector<float> intensityAtCycle;
    int32_t lastCycles = 0;
    size_t pushesInFirst = 0;
    for (int i = 0; i < 80; ++i) {
        fx->updatePlayer(0, s, nullptr, elMatrix43());
        // Holds the number of layer pushes made while the first cycle ran.
        if (fx->fireCycles == 0)
            pushesInFirst = device.layerPushes.size();
        if (fx->fireCycles != lastCycles) {
            lastCycles = fx->fireCycles;
            intensityAtCycle.push_back(fx->fireIntensity);
        }
    }
    // Two cycle changes are seen, and at the second the intensity has fallen from 1.0 to 0.8.
    EXPECT_EQ(fx->fireCycles, 2);  // the third cycle is running
    EXPECT_EQ(device.layerPushes.size(), pushesInFirst + 1);  // the push of the frame ending the first
    ASSERT_EQ(intensityAtCycle.size(), 2u);
    EXPECT_NEAR(intensityAtCycle[1], 0.8f, 1e-5f);
}

TEST_F(fxManagerTest, disabledScreenEffectsPushTheCrashOff)
{
    fx->reset();
    // Ambient occlusion is marked on before screen effects are disabled.
    fx->aoOn = true;
    fx->setScreenEffectsEnabled(false);
    gaFxPlayerState s;
    s.state = gaFxPlayerState::crash;
    s.time = 2.0f;
    device.layerPushes.clear();
    device.blurs.clear();
    // With screen effects disabled, a crash update pushes depth of field, ambient occlusion,
    // layers and blur all off.
    fx->updatePlayer(0, s, nullptr, elMatrix43());
    ASSERT_FALSE(device.dofPushes.empty());
    EXPECT_FALSE(device.dofPushes.back());
    EXPECT_FALSE(device.aoPushes.back());
    EXPECT_FALSE(device.layerPushes.back().on);
    EXPECT_FALSE(device.blurs.back().on);
    // Once re-enabled, the same crash update pushes depth of field and ambient occlusion back on.
    fx->setScreenEffectsEnabled(true);
    fx->updatePlayer(0, s, nullptr, elMatrix43());
    EXPECT_TRUE(device.dofPushes.back());
    EXPECT_TRUE(device.aoPushes.back());
}

TEST_F(fxManagerTest, exhaustPoolLendsFourModels)
{
    std::vector<elSSP<elVisual3d>> lent;
    for (int i = 0; i < 4; ++i)
        lent.push_back(fx->acquirePooledModel(0));
    for (auto& m : lent)
        ASSERT_TRUE(m);
    // Pool 0 lends four models; a fifth request returns null and counts one exhaustion.
    EXPECT_FALSE(fx->acquirePooledModel(0));
    EXPECT_EQ(fx->pools[0].exhausted, 1);
    lent[2]->shown = 1;
    // Releasing a lent model with −1 hides it, and the next request lends that same model again.
    fx->releasePooledModel(0, -1, lent[2]);
    EXPECT_EQ(lent[2]->shown, 0);
    EXPECT_EQ(fx->acquirePooledModel(0), lent[2]);
}
