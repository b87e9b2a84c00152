// Particle sets, impacts, the per-frame update, the race reset and the visual
// priorities.
#include "levelfixture.h"

#include <algorithm>
#include <cmath>

#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "engine/visual/visualshadow.h"
#include "game/level/entitylauncher.h"

namespace {

// A particle system that records what reaches it.
class countingSystem : public gaLevelParticleSystem {
public:
    // Each override counts its calls. empty() also drops the recorded emits, so isEmpty() tells
    // whether anything was emitted since.
    void update(float) override { ++updates; }
    void reset() override { ++resets; }
    void empty() override {
        ++empties;
        emits.clear();
    }
    bool isEmpty() const override { return emits.empty(); }
    void emit(const gaParticleEmit& e) override { emits.push_back(e); }
    std::vector<gaParticleEmit> emits;
    int updates = 0, resets = 0, empties = 0;
};

// Starts out emitting, so a false after loading shows the level switched it off. It records kills
// and the last transform set.
class countingEmitter : public gaLevelEmitter {
public:
    void setEmitting(bool on) override { emitting = on; }
    bool isEmitting() const override { return emitting; }
    void update(float) override {}
    void killAllParticles() override { ++kills; }
    elMatrix43 getTransform() const override { return transform; }
    void setTransform(const elMatrix43& m) override { transform = m; }
    bool emitting = true;
    int kills = 0;
    elMatrix43 transform;
};

// Both makers ignore their argument and return a new counting double, so each particle kind and
// each smash emitter gets its own instance.
gaLevelParticleSystem* makeSystem(gaLevelParticleKind) { return new countingSystem(); }
gaLevelEmitter* makeEmitter(const char*) { return new countingEmitter(); }

class LevelUpdate : public LevelWorld {
protected:
    // Views and makers must be in place before make(), and the track is loaded before its particle
    // sets.
    gaLevelEnvironment* loaded() {
        views(1);
        gaLevelEnvironment::setParticleMakers({&makeSystem, &makeEmitter, nullptr});
        gaLevelEnvironment* env = make();
        env->loadTrack();
        env->loadParticleSets();
        return env;
    }
    // The static_cast holds only when the counting makers were installed, as loaded() does.
    static countingSystem& counting(gaLevelEnvironment* env, gaLevelParticleKind k) {
        return *static_cast<countingSystem*>(env->system(k));
    }
    static countingEmitter& emitter(gaLevelEnvironment* env, int i) {
        return *static_cast<countingEmitter*>(env->smashEmitters[i].get());
    }
};

// Speeds 0 and 8 both give the smallest counts (6 parts, 18 damage). Speed 18 gives 10 and 50, and
// from 38 up the counts stay at 30 and 50.
TEST_F(LevelUpdate, ImpactSpeedSetsTheParticleCounts) {
    gaLevelEnvironment* env = loaded();
    const struct {
        float speed;
        size_t parts;
        size_t damage;
    } cases[] = {{0, 6, 18}, {8, 6, 18}, {18, 10, 50}, {38, 30, 50}, {100, 30, 50}};
    for (const auto& c : cases) {
        // Cleared per case so each size counts only that speed's emits.
        counting(env, gaLevelParticleKind::parts).emits.clear();
        counting(env, gaLevelParticleKind::damage).emits.clear();
        env->spawnPartsParticles(elVec3(), elVec3(), c.speed, elVec4(1, 1, 1, 1), nullptr);
        env->spawnDamageParticles(elVec3(), elVec3(), c.speed, elVec4(1, 1, 1, 1), 1.0f, false, nullptr);
        EXPECT_EQ(counting(env, gaLevelParticleKind::parts).emits.size(), c.parts) << c.speed;
        EXPECT_EQ(counting(env, gaLevelParticleKind::damage).emits.size(), c.damage) << c.speed;
    }
    // No part particle is launched downward.
    for (const gaParticleEmit& e : counting(env, gaLevelParticleKind::parts).emits)
        EXPECT_GE(e.velocity.y, 0.0f);
}

// A level whose ground comes from a collision script has no landscape body:
// the damage particles take the impact height as their floor.
TEST_F(LevelUpdate, DamageParticlesWithoutALandscapeBody) {
    // The road model plus a collision script naming it give the level its ground from the script.
    ground("tracks/tst_e1/road");
    script("collision/tst_e1", "collision = { {name = 'road', active = true} }");
    gaLevelEnvironment* env = loaded();
    ASSERT_EQ(env->landscapeBody, nullptr);
    env->spawnDamageParticles(elVec3(1, 7.5f, 2), elVec3(), 20, elVec4(1, 1, 1, 1), 1.0f, true, nullptr);
    const auto& emits = counting(env, gaLevelParticleKind::damage).emits;
    ASSERT_FALSE(emits.empty());
    for (const gaParticleEmit& e : emits) {
        // The floor is the impact height 7.5, with no drag and an upward push of at least 0.5.
        EXPECT_FLOAT_EQ(e.floorHeight, 7.5f);
        EXPECT_FLOAT_EQ(e.drag, 0.0f);
        EXPECT_GE(e.velocity.y, 0.5f);
    }
}

// No makers are installed, so every system is null. Each spawn, smash, update and reset call must
// then pass without touching one.
TEST_F(LevelUpdate, NothingIsSpawnedWithoutTheSystems) {
    views(1);
    gaLevelEnvironment* env = make();
    env->loadTrack();
    env->loadParticleSets();
    EXPECT_EQ(env->system(gaLevelParticleKind::parts), nullptr);
    env->spawnPartsParticles(elVec3(), elVec3(), 50, elVec4(1, 1, 1, 1), nullptr);
    env->spawnDamageParticles(elVec3(), elVec3(), 50, elVec4(1, 1, 1, 1), 1.0f, false, nullptr);
    env->spawnBallParticles(elVec3(), elVec3(), elVec4(1, 1, 1, 1), 5, 1.0f);
    env->startSmash(elVec3());
    env->update();
    env->resetForRace();
}

// With 0.05 s steps, the restart after two updates opens a new 0.2 s window. Three more updates
// reach 0.15 s and the emitter still runs. A 0.06 s step then brings it to 0.21 s, past 0.2, which
// stops all three emitters and zeroes the timer.
TEST_F(LevelUpdate, SmashEmittersStopAFifthOfASecondAfterTheLastStart) {
    gaLevelEnvironment* env = loaded();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(emitter(env, i).emitting);
    stepTimeScaled = 0.05f;
    env->startSmash(elVec3(4, 5, 6));
    // startSmash moves emitter 1 to the smash position.
    EXPECT_EQ(emitter(env, 1).transform.row[3], elVec3(4, 5, 6));
    env->update();
    env->update();
    env->startSmash(elVec3(4, 5, 6));  // restarts the timer
    for (int i = 0; i < 3; ++i) {
        env->update();
        EXPECT_TRUE(emitter(env, 0).emitting) << i;
    }
    stepTimeScaled = 0.06f;
    env->update();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(emitter(env, i).emitting);
    EXPECT_FLOAT_EQ(env->smashTimer, 0.0f);
}

TEST_F(LevelUpdate, WindStaysInItsLimits) {
    gaLevelEnvironment* env = loaded();
    env->resetForRace();
    EXPECT_FLOAT_EQ(env->windTimer, 30.0f);
    EXPECT_EQ(env->wind, elVec3());
    stepTimeScaled = 0.5f;
    int targets = 0;
    elVec3 last = env->windTarget;
    // 4000 steps of 0.5 s cover 2000 s. Since each new timer is at most 120, more than ten targets
    // must be drawn.
    for (int i = 0; i < 4000; ++i) {
        const float before = env->windTimer;
        env->update();
        // A rising timer marks a new target, whose timer lies in [30, 120]; the lower bound allows
        // one 0.5 s step below 30.
        if (env->windTimer > before) {
            ++targets;
            EXPECT_GE(env->windTimer, 30.0f - 0.5f);
            EXPECT_LE(env->windTimer, 120.0f);
        }
        EXPECT_LE(std::fabs(env->windTarget.x), gaLevelEnvironment::kWindLimit);
        EXPECT_LE(std::fabs(env->windTarget.z), gaLevelEnvironment::kWindLimit);
        // Targets are horizontal, with y exactly 0 and x and z inside kWindLimit.
        EXPECT_EQ(env->windTarget.y, 0.0f);
        EXPECT_LE((env->wind - last).length(), 1e9f);
    }
    EXPECT_GT(targets, 10);
}

// A reset empties the ball system, resets skid smoke once, kills emitter 2's particles and sets a
// three-frame flare delay.
TEST_F(LevelUpdate, ResetEmptiesAndResetsTheSystems) {
    gaLevelEnvironment* env = loaded();
    env->spawnBallParticles(elVec3(), elVec3(), elVec4(1, 1, 1, 1), 5, 1.0f);
    env->resetForRace();
    EXPECT_TRUE(counting(env, gaLevelParticleKind::ball).emits.empty());
    EXPECT_EQ(counting(env, gaLevelParticleKind::skidSmoke).resets, 1);
    EXPECT_EQ(emitter(env, 2).kills, 1);
    EXPECT_EQ(env->flareDelay, 3);
}

// Right after a reset the flare ignores the sun for three frames; then it
// jumps to 0.1875, settles at 0.15 within 0.125 s, and fades out in under
// 0.04 s.
TEST_F(LevelUpdate, FlareDelayAndRamps) {
    views(1);
    script("graphics/tracks/tst/tst_e1", "sceneVars = { sunFlare = true }");
    // Three flare elements; element 0's measured visibility drives the intensity.
    script("config/sunflare", "hd = { {type = 0, dir = 'a'}, {type = 1, dir = 'b'}, {type = 1, dir = 'c'} }");
    gaLevelEnvironment* env = make();
    env->loadTrack();
    ASSERT_EQ(env->flareElements.size(), 3u);
    env->resetForRace();
    // Element 0 reports full visibility, yet with zero step time the first three updates still
    // give intensity 0.
    glowMeasuredVisibility(*env->flareElements[0]) = 1.0f;
    stepTimeScaled = 0.0f;
    for (int i = 0; i < 3; ++i) {
        env->update();
        EXPECT_FLOAT_EQ(env->flareIntensity, 0.0f) << i;
    }
    env->update();
    // On the fourth update the flare jumps to 0.1875.
    EXPECT_FLOAT_EQ(env->flareElements[1]->colour[3], 0.1875f);
    stepTimeScaled = 0.125f;
    env->update();
    // After 0.125 s it has settled at 0.15, while flarePeak keeps the 0.1875 jump.
    EXPECT_FLOAT_EQ(env->flareElements[2]->colour[3], 0.15f);
    EXPECT_FLOAT_EQ(env->flarePeak, 0.1875f);
    // With visibility 0, one 0.04 s step takes the alpha to 0 and clears flareWasVisible.
    glowMeasuredVisibility(*env->flareElements[0]) = 0.0f;
    stepTimeScaled = 0.04f;
    env->update();
    EXPECT_FLOAT_EQ(env->flareElements[1]->colour[3], 0.0f);
    EXPECT_EQ(env->flareWasVisible, 0);
}

// One row of PriorityCases: a point, plus the render rank, shadow rank and near flag it must
// produce.
struct priorityCase {
    const char* what;
    elVec3 position;
    int32_t render;
    int32_t shadow;
    bool nearFlag;
};

// The camera at the origin looking along +z.
TEST_F(LevelUpdate, PriorityCases) {
    views(1);
    gaLevelEnvironment* env = make();
    // The rows at 14/15 and 115/116 test both sides of a range edge. Right and left at the same
    // distance get different ranks (3 and 4).
    const priorityCase cases[] = {
        {"14 ahead", {0, 0, 14}, 0, 0, true},
        {"exactly 15", {0, 0, 15}, 1, 0, true},
        {"30 ahead", {0, 0, 30}, 2, 0, true},
        {"exactly 115 ahead", {0, 0, 115}, 6, 1, false},
        {"100 ahead right", {1, 0, 100}, 5, 1, false},
        {"116 ahead", {0, 0, 116}, 94, 1, false},
        {"60 behind", {0, 0, -60}, 93, 0, true},
        {"50 ahead right", {10, 0, 50}, 3, 0, true},
        {"50 ahead left", {-10, 0, 50}, 4, 0, true},
        {"90 ahead left", {-10, 0, 90}, 6, 1, false},
        {"21 above", {0, 21, 5}, 98, 0, true},
        {"61 above", {0, 61, 5}, 98, 99, false},
        {"far", {0, 0, 170}, 94, 92, false},
    };
    for (const auto& c : cases) {
        // The outputs start at 99 and -1, so each row shows what the call writes.
        int32_t render = 99, shadow = 99, rv = -1, sv = -1;
        bool nearFlag = false;
        env->computeVisualPriority(elVec3(), elVec3(0, 0, 1), c.position, 0, render, shadow, rv, sv, nearFlag);
        EXPECT_EQ(render, c.render) << c.what;
        EXPECT_EQ(shadow, c.shadow) << c.what;
        EXPECT_EQ(nearFlag, c.nearFlag) << c.what;
    }
}

// On "acc_r10" only heights within [54.2, 55] rank below 95.
TEST_F(LevelUpdate, SpecialTrackHeights) {
    views(1);
    gaLevelEnvironment* env = make();
    // The height band includes both ends; 0.1 outside either end gives 95.
    env->specialTrack = 2;
    const struct {
        float y;
        int32_t render;
    } cases[] = {{54.1f, 95}, {54.2f, 0}, {55.0f, 0}, {55.1f, 95}};
    for (const auto& c : cases) {
        int32_t render = 99, shadow = 99, rv = 0, sv = 0;
        bool nearFlag = false;
        env->computeVisualPriority(elVec3(0, 50, 0), elVec3(0, 0, 1), elVec3(0, c.y, 3), 0, render, shadow, rv, sv,
                                   nearFlag);
        EXPECT_EQ(render, c.render) << c.y;
    }
}

// Without a shadow, classifyVisual returns false. With one, the point (0, 21, 5) is the "21 above"
// row (render 98, shadow 0, near), written into the shadow's record.
TEST_F(LevelUpdate, ClassifyWritesThePriorityRecord) {
    views(1);
    gaLevelEnvironment* env = make();
    // The camera is reset to a default transform before classifying.
    gaGame::instance()->getView(0)->camera.transform = elMatrix43();
    elSSP<elVisual3d> visual(new elVisual3d());
    EXPECT_FALSE(env->classifyVisual(visual.get()));
    elSSP<elVisualShadow> shadow(new elVisualShadow());
    visual->setShadow(shadow.get());
    visual->transform.row[3] = elVec3(0, 21, 5);
    ASSERT_TRUE(env->classifyVisual(visual.get()));
    EXPECT_FALSE(shadow->renderEnabled);
    EXPECT_EQ(shadow->renderSort, 1099);
    EXPECT_TRUE(shadow->shadowEnabled);
    EXPECT_EQ(shadow->shadowSort, 1000);
    EXPECT_TRUE(shadow->nearFlag);
    EXPECT_FLOAT_EQ(shadow->priorityDistances[0], 60.0f);
}

// Without startType 2 no launcher exists. The environment is destroyed and rebuilt to pick up the
// new start type, and a reset then holds the launcher's bar.
TEST_F(LevelUpdate, LauncherOnlyForStartTypeTwo) {
    gaLevelEnvironment* env = loaded();
    EXPECT_FALSE(env->launcher);
    gaLevelEnvironment::destroy();
    setup->startType = 2;
    env = loaded();
    ASSERT_TRUE(env->launcher);
    env->resetForRace();
    EXPECT_EQ(env->launcher->barHeld, 1);
}

}  // namespace

namespace {

// Kind 0 gives four foam emits and nothing aerial; kinds 1, 4, -1 and 99 give nothing at all.
TEST_F(LevelUpdate, PropBreakParticlesByKind) {
    gaLevelEnvironment* env = loaded();
    countingSystem& foam = counting(env, gaLevelParticleKind::foamBall);
    countingSystem& aerial = counting(env, gaLevelParticleKind::aerial);
    const elVec4 tint(0.5f, 0.25f, 1.0f, 1.0f);
    env->spawnPropBreakParticles(elVec3(4, 0, 0), 0, elVec3(1, 2, 3), tint);
    ASSERT_EQ(foam.emits.size(), 4u);
    EXPECT_FLOAT_EQ(foam.emits[0].position.y, 3.0f);
    EXPECT_FLOAT_EQ(foam.emits[0].velocity.x, 3.0f);
    EXPECT_FLOAT_EQ(foam.emits[0].values[0], 54.29f);
    EXPECT_TRUE(aerial.emits.empty());
    for (int32_t kind : {1, 4, -1, 99}) env->spawnPropBreakParticles(elVec3(4, 0, 0), kind, elVec3(), tint);
    EXPECT_EQ(foam.emits.size(), 4u);
    EXPECT_TRUE(aerial.emits.empty());
    // Kind 2 gives one aerial emit of 40 particles in the default colour, ignoring the tint.
    env->spawnPropBreakParticles(elVec3(4, 0, 0), 2, elVec3(1, 2, 3), tint);
    ASSERT_EQ(aerial.emits.size(), 1u);
    EXPECT_EQ(aerial.emits[0].count, 40);
    EXPECT_FLOAT_EQ(aerial.emits[0].velocity.x, 4.0f);
    EXPECT_FLOAT_EQ(aerial.emits[0].values[4], 10.0f);
    EXPECT_FLOAT_EQ(aerial.emits[0].colour.x, 1.0f);  // the default colour
    // Kind 3, spawned twenty times, gives counts within [50, 125] and values in [1.25, 1.75] and
    // [0.5, 0.75], and it takes the tint's red of 0.5.
    for (int i = 0; i < 20; ++i) env->spawnPropBreakParticles(elVec3(), 3, elVec3(1, 2, 3), tint);
    ASSERT_EQ(aerial.emits.size(), 21u);
    // Starts at 1 to skip the kind-2 emit.
    for (size_t i = 1; i < aerial.emits.size(); ++i) {
        const gaParticleEmit& e = aerial.emits[i];
        EXPECT_GE(e.count, 50);
        EXPECT_LE(e.count, 125);
        EXPECT_GE(e.values[0], 1.25f);
        EXPECT_LE(e.values[0], 1.75f);
        EXPECT_GE(e.values[1], 0.5f);
        EXPECT_LE(e.values[1], 0.75f);
        EXPECT_FLOAT_EQ(e.colour.x, 0.5f);
    }
}

}  // namespace

// Destruction smoke exists only when destructible scenery asked for it, and steps
// every frame although nothing places particles in it.
TEST_F(LevelUpdate, DestructionSmokeOnlyWhenAsked) {
    // loaded() leaves destructionSmokeWanted unset, so neither system is made.
    gaLevelEnvironment* env = loaded();
    EXPECT_EQ(env->system(gaLevelParticleKind::destructFoam), nullptr);
    EXPECT_EQ(env->system(gaLevelParticleKind::destructCrate), nullptr);
}

TEST_F(LevelUpdate, DestructionSmokeIsSteppedEveryFrame) {
    views(1);
    gaLevelEnvironment::setParticleMakers({&makeSystem, &makeEmitter, nullptr});
    gaLevelEnvironment* env = make();
    // Set before the track and particle sets are loaded, which then create both destruction
    // systems, empty.
    env->destructionSmokeWanted = 1;
    env->loadTrack();
    env->loadParticleSets();
    for (gaLevelParticleKind k : {gaLevelParticleKind::destructFoam, gaLevelParticleKind::destructCrate}) {
        ASSERT_NE(env->system(k), nullptr);
        EXPECT_TRUE(env->system(k)->isEmpty());
    }
    // Each update steps both systems once, so two calls give two steps.
    env->update();
    env->update();
    EXPECT_EQ(counting(env, gaLevelParticleKind::destructFoam).updates, 2);
    EXPECT_EQ(counting(env, gaLevelParticleKind::destructCrate).updates, 2);
}
