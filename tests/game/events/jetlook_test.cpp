// The jet duel's presentation on a level of its own: the jet model's exhaust
// nodes, the engine sounds that follow the jet and change with its sound
// phases, and the crash shot's camera, static and explosions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/audio/soundemitter.h"
#include "game/audio/soundmanager.h"
#include "engine/core/memory/pooltable.h"
#include "engine/visual/visualshadow.h"
#include "game/effects/vfxinstance.h"
#include "game/events/eventlevel.h"
#include "game/events/jetlook.h"
#include "game/level/levelenvironment.h"
#include "game/race/racecameraflow.h"
#include "support/fakegraphicsdevice.h"

namespace {

// Straight paths along Z: every node of a path moves from `from` to `to` over
// `seconds`, unrotated.
struct StraightPath {
    // Tests gaRaceDuel, which runs a gaJetDuelRun against the installed gaEventLevel and turns its
    // phases into the jet model, engine sounds, exhaust emitters, overlays, cameras and effects.
    // JetLevel answers with fixed values and records every request the duel makes. Camera paths
    // come from g_jetPaths as straight runs along z, so expected positions can be worked out
    // exactly. The fixture installs the level, the path source, the camera flow and the sound
    // manager in SetUp and restores them in reverse order in TearDown. Later tests check the jet's
    // pooled shadow record and the feed overlay's corner pieces. This field is the path's length
    // in seconds.
    float seconds;
    // The path's node names; a node's index here is the node number that pathSample receives.
    std::vector<std::string> nodes;
    // The z at which every node starts and the z at which it ends.
    float from, to;
};
// A global map, because pathInfo and pathSample are plain function pointers with no context.
// TearDown clears it after each test.
std::map<std::string, StraightPath> g_jetPaths;

// Answers false for an unknown path; otherwise copies out the length in seconds and the node
// names.
bool pathInfo(const char* name, float& seconds, std::vector<std::string>& nodes) {
    auto it = g_jetPaths.find(name);
    if (it == g_jetPaths.end()) return false;
    seconds = it->second.seconds;
    nodes = it->second.nodes;
    return true;
}

// Frames run at 30 per second and the position is clamped at the path's end. For jet_land (36 s,
// -600 to 1200), frame 540 is 18 s, so t = 0.5 and z = 300. The bool argument is ignored.
bool pathSample(const char* name, int32_t node, float frame, bool, elMatrix43& out) {
    auto it = g_jetPaths.find(name);
    if (it == g_jetPaths.end() || node < 0 || size_t(node) >= it->second.nodes.size()) return false;
    const StraightPath& p = it->second;
    const float t = std::min(frame / 30.0f / p.seconds, 1.0f);
    // Starts from the identity and sets only the translation, so every node is unrotated.
    out = elMatrix43();
    out.row[3] = elVec3(0.0f, 0.0f, p.from + (p.to - p.from) * t);
    return true;
}

// A level with fixed answers: track distance is z, the finish line is at z 1000 and the player
// always drives at 40. It keeps camera shots, overlay states, the time scale, the control mask and
// race-state calls so tests can read back what the duel asked for.
class JetLevel : public gaEventLevel {
public:
    elVec3 player;
    std::map<std::string, gaVFXInstance> effects;
    std::vector<elMatrix43> shots;
    bool chaseEnabled = true;
    bool staticOn = false;
    bool vignetteOn = false;
    float staticStrength = 0.0f;
    float scale = 1.0f;
    // Starts at 127; the crash is expected to clear it to 0.
    int32_t mask = 127;

    const char* levelName() override { return "g8_event"; }
    int32_t eventType() override { return 6; }
    bool flyCameraCurrent() override { return false; }
    void setControlMask(int32_t m) override { mask = m; }
    float frameTime() override { return 1.0f / 30.0f; }
    bool paused() override { return true; }
    void setTimeScale(float s) override { scale = s; }
    bool countdownActive() override { return false; }
    bool raceStarted() override { return true; }
    bool goingToResults() override { return false; }
    void endRace() override {}
    void holdCarAudio() override {}
    // Track distance equals z, so a path's z can be compared directly with the duel's distances.
    float trackDistance(const elVec3& at) override { return at.z; }
    elVec3 finishLinePosition() override { return elVec3(0.0f, 0.0f, 1000.0f); }
    elVec3 playerPosition() override { return player; }
    float playerSpeed() override { return 40.0f; }
    void setEventFailed(bool) override {}
    void setEventResult(float, bool) override {}
    elSSP<elVisual3d> showModel(const char*) override { return elSSP<elVisual3d>(new elVisual3d()); }
    void hideModel(elVisual3d*) override {}
    // The model files the level has; every load asked for, and whether the
    // visual held its shadow when the shadow contexts were asked for.
    std::set<std::string> modelFiles{"tracks/g8_/f18_shadow"};
    std::vector<std::string> loads;
    std::vector<bool> contextsWithShadow;
    // Set: the game's own loading and contexts, through the graphics device.
    bool throughDevice = false;
    // Every request is recorded, including null, which is recorded as empty. With throughDevice
    // set, the base class loads through the graphics device; otherwise only names in modelFiles
    // succeed.
    bool loadModel(const char* name) override {
        loads.push_back(name ? name : "");
        if (throughDevice) return gaEventLevel::loadModel(name);
        return name && modelFiles.count(name) != 0;
    }
    // Records whether the model already holds its shadow at the moment contexts are asked for,
    // which checks the order of the two steps.
    void createShadowContexts(elVisual3d* model) override {
        contextsWithShadow.push_back(model && model->getShadow());
        if (throughDevice) gaEventLevel::createShadowContexts(model);
    }
    // Returns null for names never registered; SetUp registers the five effects used.
    gaVFXInstance* levelEffect(const char* name) override {
        auto it = effects.find(name);
        return it == effects.end() ? nullptr : &it->second;
    }
    void setPlayerCamera(const elMatrix43& m, float) override { shots.push_back(m); }
    void setChaseCameraEnabled(bool on) override { chaseEnabled = on; }
    int32_t raceState = 0;
    std::vector<float> carriedAt;
    // Keeps the z of each carrying matrix given, so a test can compare it with the jet's tracker.
    void setPlayerRaceState(int32_t state, const elMatrix43* at) override {
        raceState = state;
        if (at) carriedAt.push_back(at->row[3].z);
    }
    void setStaticOverlay(bool on, float strength) override {
        staticOn = on;
        staticStrength = strength;
    }
    void setVignetteOverlay(bool on) override { vignetteOn = on; }
};

class JetLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // install returns the level it replaced, which TearDown puts back.
        previous = gaEventLevel::install(&level);
        saved = gaRaceCameraFlow::pathSource;
        gaRaceCameraFlow::pathSource.info = &pathInfo;
        gaRaceCameraFlow::pathSource.sample = &pathSample;
        gaCameraFlow::install(&flow);
        // A fresh sound manager for each test, and the first thing TearDown destroys.
        sounds = gaSoundManager::create();
        // Landing from z -600 to 1200 over 36 s (1080 frames): the jet passes
        // z 941.67 at its touchdown frame 925.
        g_jetPaths["tracks/g8_/jet_land"] = {36.0f, {"jet", "tracker", "anim_camera"}, -600.0f, 1200.0f};
        g_jetPaths["tracks/g8_/jet_tng"] = {20.0f, {"jet", "tracker"}, 200.0f, 1800.0f};
        // Both crash camera paths start and end at the same z, so they hold still at 900 and 1100.
        g_jetPaths["tracks/g8_/acg_g8_crash_camera"] = {5.0f, {"anim_camera"}, 900.0f, 900.0f};
        g_jetPaths["tracks/g8_/acg_g8_crashSlowMo_camera"] = {40.0f, {"anim_camera"}, 1100.0f, 1100.0f};
        // operator[] default-constructs each effect, so levelEffect finds it inactive.
        for (const char* name : {"explosion1", "explosion2", "crashSmoke1", "pyro1", "pyro17"}) level.effects[name];
    }
    void TearDown() override {
        gaSoundManager::destroy();
        gaCameraFlow::uninstall(&flow);
        gaEventLevel::install(previous);
        gaRaceCameraFlow::pathSource = saved;
        g_jetPaths.clear();
    }
    // The emitter of a jet sound, found among the sound manager's.
    gaSoundEmitter* emitter(const gaRaceDuel& duel, int32_t which) { return duel.jetSounds[which].emitter(); }
    // Runs the duel until its jet frame reaches `frame`.
    void runTo(gaRaceDuel& duel, float frame) {
        int guard = 0;
        while (duel.run.jetFrame + 0.5f < frame && ++guard < 2000) duel.update();
    }

    JetLevel level;
    gaEventLevel* previous = nullptr;
    gaCameraPathSource saved;
    gaRaceCameraFlow flow;
    gaSoundManager* sounds = nullptr;
};

TEST_F(JetLookTest, TheNodeHandlerFindsTheExhaustNodesIgnoringCase) {
    struct Case {
        std::vector<const char*> names;
        int32_t left, right;
    } cases[] = {
        {{"exhaustLeft", "exhaustRight"}, 0, 1},
        {{"body", "ExhaustLeft", "EXHAUSTRIGHT"}, 1, 2},
        {{"body", "nose"}, -1, -1},
    };
    for (const Case& c : cases) {
        gaRaceDuel::jetNodeHandler nodes;
        std::vector<elModelNodeRecord> records(c.names.size());
        std::vector<int32_t> indices(c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            records[i].name = c.names[i];
            indices[i] = int32_t(i);
        }
        // Indices are the identity, so a bound node's number equals its record's position.
        nodes.bindNodes(records.data(), indices.data(), nullptr, uint32_t(records.size()), nullptr);
        EXPECT_EQ(c.left, nodes.exhaustLeft) << c.names.size();
        EXPECT_EQ(c.right, nodes.exhaustRight) << c.names.size();

        // Each frame the emitters take their nodes' matrices; unbound ones stay.
        std::vector<elMatrix43> matrices(records.size());
        // Node i sits at x = i + 1, so an emitter's x reveals which node drove it; an unbound
        // emitter stays at 0. The boom follows the right exhaust.
        for (size_t i = 0; i < matrices.size(); ++i) matrices[i].row[3] = elVec3(float(i + 1), 0.0f, 0.0f);
        nodes.updateNodes(0, matrices.data(), nullptr, uint32_t(matrices.size()));
        elMatrix43 left, right, boom;
        nodes.leftSmoke->getTransform(left);
        nodes.rightSmoke->getTransform(right);
        nodes.boom->getTransform(boom);
        EXPECT_FLOAT_EQ(c.left < 0 ? 0.0f : float(c.left + 1), left.row[3].x);
        EXPECT_FLOAT_EQ(c.right < 0 ? 0.0f : float(c.right + 1), right.row[3].x);
        EXPECT_FLOAT_EQ(c.right < 0 ? 0.0f : float(c.right + 1), boom.row[3].x);
    }
}

TEST_F(JetLookTest, TheEngineSoundsFollowTheJetWithTheAfterburnerAndBackConeBehind) {
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    // Four sounds: the fourth slot is never made.
    EXPECT_EQ(4u, sounds->emitters.size());
    EXPECT_EQ(nullptr, emitter(duel, gaRaceDuel::kFourth));
    ASSERT_NE(nullptr, emitter(duel, gaRaceDuel::kIdle));
    EXPECT_TRUE(emitter(duel, gaRaceDuel::kIdle)->enabled) << "idle from the start";
    for (int32_t s : {int32_t(gaRaceDuel::kTakeOff), int32_t(gaRaceDuel::kAfterburner), int32_t(gaRaceDuel::kBackCone)})
        EXPECT_FALSE(emitter(duel, s)->enabled) << s;
    // Squared distances: the idle sound reaches out to 400 m, and the afterburner's minimum
    // distance is 3800 m.
    EXPECT_FLOAT_EQ(400.0f * 400.0f, emitter(duel, gaRaceDuel::kIdle)->maxDistanceSq);
    EXPECT_FLOAT_EQ(3800.0f * 3800.0f, emitter(duel, gaRaceDuel::kAfterburner)->minDistanceSq);

    runTo(duel, 100.0f);
    elVec3 jet;
    ASSERT_TRUE(duel.jetPosition(duel.run.phase, duel.run.jetFrame, jet));
    EXPECT_NEAR(jet.z, emitter(duel, gaRaceDuel::kIdle)->position.z, 1e-3f);
    EXPECT_NEAR(jet.z, emitter(duel, gaRaceDuel::kTakeOff)->position.z, 1e-3f);
    // The afterburner sits 8.3 m behind the jet along z and the back cone 8 m behind it; the other
    // two sit on the jet itself.
    EXPECT_NEAR(jet.z - 8.3f, emitter(duel, gaRaceDuel::kAfterburner)->position.z, 1e-3f);
    EXPECT_NEAR(jet.z - 8.0f, emitter(duel, gaRaceDuel::kBackCone)->position.z, 1e-3f);

    // Gone with the level's sound manager: the duel no longer reaches them.
    sounds->release();
    EXPECT_EQ(nullptr, emitter(duel, gaRaceDuel::kIdle));
    duel.update();
    duel.deactivate(0);
}

TEST_F(JetLookTest, SoundPhasesSwitchTheEnginesAndTheExhaust) {
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp() && duel.jetNodes);
    duel.update();  // intro -> waiting
    duel.update();  // waiting -> duel: take-off and back cone
    ASSERT_EQ(gaJetDuelRun::kDuel, duel.run.phase);
    EXPECT_TRUE(emitter(duel, gaRaceDuel::kTakeOff)->enabled);
    EXPECT_TRUE(emitter(duel, gaRaceDuel::kBackCone)->enabled);

    struct Step {
        float frame;
        bool smoke, boom, afterburner, idle, takeOff;
    } steps[] = {
        {270.0f, false, false, false, true, true},
        {277.0f, true, true, true, false, false},  // past 275
        {347.0f, false, true, true, false, false},  // past 345: the smoke stops
        {702.0f, true, true, true, false, false},  // past 700
        {821.0f, false, true, true, false, false},  // from 820
    };
    for (const Step& s : steps) {
        runTo(duel, s.frame);
        ASSERT_EQ(gaJetDuelRun::kDuel, duel.run.phase) << s.frame;
        EXPECT_EQ(s.smoke, duel.jetNodes->leftSmoke->params.emit) << s.frame;
        EXPECT_EQ(s.smoke, duel.jetNodes->rightSmoke->params.emit) << s.frame;
        EXPECT_EQ(s.boom, duel.jetNodes->boom->params.emit) << s.frame;
        EXPECT_EQ(s.afterburner, emitter(duel, gaRaceDuel::kAfterburner)->enabled) << s.frame;
        EXPECT_EQ(s.idle, emitter(duel, gaRaceDuel::kIdle)->enabled) << s.frame;
        EXPECT_EQ(s.takeOff, emitter(duel, gaRaceDuel::kTakeOff)->enabled) << s.frame;
    }
    // The pre-results silence all but the idle.
    duel.goToPreResults();
    for (int32_t s : {int32_t(gaRaceDuel::kTakeOff), int32_t(gaRaceDuel::kAfterburner), int32_t(gaRaceDuel::kBackCone)})
        EXPECT_FALSE(emitter(duel, s)->enabled) << s;
}

TEST_F(JetLookTest, TheCrashShotFollowsTheSlowMotionCameraAndARestartClearsIt) {
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    // The player 5 m behind the jet at touchdown.
    runTo(duel, 924.0f);
    ASSERT_EQ(gaJetDuelRun::kDuel, duel.run.phase);
    level.player = elVec3(0.0f, 0.0f, 936.0f);
    // At most five updates to leave the duel, so a crash that never starts fails instead of
    // looping.
    for (int guard = 0; duel.run.phase == gaJetDuelRun::kDuel && guard < 5; ++guard) duel.update();
    ASSERT_EQ(gaJetDuelRun::kCrash, duel.run.phase);
    EXPECT_FALSE(level.chaseEnabled);
    EXPECT_TRUE(level.staticOn);
    EXPECT_FLOAT_EQ(0.15f, level.staticStrength);
    // The crash takes away every control bit.
    EXPECT_EQ(0, level.mask);
    EXPECT_TRUE(duel.feedOverlay.shown) << "the drone's feed";
    EXPECT_EQ(gaJetFeedOverlay::kDrone, duel.feedOverlay.caption);
    ASSERT_FALSE(level.shots.empty());
    EXPECT_FLOAT_EQ(1100.0f, level.shots.back().row[3].z) << "the slow-motion camera's place";
    // The player's race state is set to 3 together with a carrying matrix, which is recorded
    // below.
    EXPECT_EQ(3, level.raceState);
    ASSERT_FALSE(level.carriedAt.empty());
    elVec3 jet;
    ASSERT_TRUE(duel.jetPosition(duel.run.phase, duel.run.jetFrame, jet));
    EXPECT_NEAR(jet.z, level.carriedAt.back(), 1e-3f) << "the car rides the jet's tracker";

    // The jet comes down within 12 m of the car, far from the camera: both
    // explosions go off.
    duel.update();
    // Both explosion effects are active on the frame after the crash starts.
    EXPECT_TRUE(level.effects["explosion1"].active);
    EXPECT_TRUE(level.effects["explosion2"].active);
    EXPECT_FALSE(level.vignetteOn);

    // A restart undoes each crash change: the feed, the chase camera, the static, the time scale,
    // the explosions and the engine sounds.
    duel.restart();
    EXPECT_FALSE(duel.feedOverlay.shown);
    EXPECT_TRUE(level.chaseEnabled);
    EXPECT_FALSE(level.staticOn);
    EXPECT_FLOAT_EQ(1.0f, level.scale);
    EXPECT_FALSE(level.effects["explosion1"].active);
    EXPECT_FALSE(level.effects["explosion2"].active);
    EXPECT_TRUE(emitter(duel, gaRaceDuel::kIdle)->enabled);
    EXPECT_FALSE(emitter(duel, gaRaceDuel::kBackCone)->enabled);
}

TEST_F(JetLookTest, TheReplayDarkensTheCornersUnderTheCameraFeedUntilItsEnd) {
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    runTo(duel, 924.0f);
    level.player = elVec3(0.0f, 0.0f, 936.0f);
    int guard = 0;
    while (duel.run.phase != gaJetDuelRun::kCrash && ++guard < 10) duel.update();
    ASSERT_EQ(gaJetDuelRun::kCrash, duel.run.phase);
    // The crash ends with the static at full strength and the corners clear.
    while (duel.run.phase == gaJetDuelRun::kCrash && ++guard < 2000) duel.update();
    ASSERT_NE(gaJetDuelRun::kCrash, duel.run.phase);
    EXPECT_TRUE(level.staticOn);
    EXPECT_FLOAT_EQ(1.0f, level.staticStrength);
    EXPECT_FALSE(level.vignetteOn);
    // The replay runs under the camera feed with the corners darkened.
    while (duel.run.phase != gaJetDuelRun::kReplay && ++guard < 2000) duel.update();
    ASSERT_EQ(gaJetDuelRun::kReplay, duel.run.phase);
    EXPECT_TRUE(level.vignetteOn);
    EXPECT_EQ(gaJetFeedOverlay::kCamera, duel.feedOverlay.caption);
    // Its end takes both overlays and the feed away.
    while (duel.feedOverlay.shown && ++guard < 4000) duel.update();
    EXPECT_FALSE(duel.feedOverlay.shown);
    EXPECT_FALSE(level.vignetteOn);
    EXPECT_FALSE(level.staticOn);
    // Leaving the event clears them too.
    level.vignetteOn = level.staticOn = true;
    // Exit clears both overlays even when they were switched on by hand.
    duel.exit(0);
    EXPECT_FALSE(level.vignetteOn);
    EXPECT_FALSE(level.staticOn);
}

// Shadow records taken from their pool and not yet given back.
uint32_t liveJetShadows() {
    // Live records plus overflow records make up every shadow record handed out and not yet
    // returned.
    const elBlockPool& pool = elPoolTable::pool(elPoolId::elVisualShadow);
    return pool.live + pool.overflow;
}

TEST_F(JetLookTest, TheJetCastsItsOwnShadowModelInTheLevelsShadowColours) {
    // An environment with distinct colours, so each shadow colour can be matched to its source.
    gaLevelEnvironment* env = gaLevelEnvironment::create();
    env->shadowColour = elVec4(0.2f, 0.15f, 0.1f, 0.7f);
    env->shadowAmbientColour = elVec4(0.03f, 0.02f, 0.01f, 0.5f);
    env->shadowMapModel = elModelResource("tracks/g8_/g8_event_shadowmap");
    // Counted before the duel exists, so records held by anything else cancel out.
    const uint32_t before = liveJetShadows();
    {
        gaRaceDuel duel;
        duel.activate(0);
        ASSERT_TRUE(duel.isSetUp() && duel.jetModel);
        // The shadow model is loaded, then the device makes the contexts of the
        // visual that now holds its shadow.
        EXPECT_EQ(std::vector<std::string>{"tracks/g8_/f18_shadow"}, level.loads);
        EXPECT_EQ(std::vector<bool>{true}, level.contextsWithShadow);
        const elSSP<elVisualShadow> shadow = duel.jetModel->getShadow();
        ASSERT_TRUE(shadow);
        EXPECT_EQ(before + 1, liveJetShadows()) << "one pooled record";
        EXPECT_EQ(elModelResource("tracks/g8_/f18_shadow"), shadow->shadowModel);
        // Four flags set, the rest clear; shadow tag -1.
        EXPECT_EQ(1, shadow->flags1[0]);
        EXPECT_EQ(0, shadow->flags1[1]);
        EXPECT_EQ(0, shadow->flags2[0]);
        EXPECT_EQ(1, shadow->flags2[1]) << "every surface of the scene receives it";
        EXPECT_EQ(1, shadow->flags2[2]) << "a shadow map of its own";
        EXPECT_EQ(0, shadow->flags3[0]);
        EXPECT_EQ(0, shadow->flags3[1]);
        EXPECT_EQ(0, shadow->flags3[2]);
        EXPECT_EQ(1, shadow->flags3[3]);
        EXPECT_EQ(-1, shadow->shadowTag);
        // The level's colours; the first is the current global shadow colour.
        EXPECT_EQ(env->shadowColour, shadow->colours[0]);
        EXPECT_EQ(env->shadowAmbientColour, shadow->colours[1]);
        EXPECT_EQ(env->shadowColour, elVisualShadow::currentColour());
        // Nothing else of the level's shadow set-up: no further model, no third.
        EXPECT_FALSE(shadow->tokenPair[1].isValid());
        EXPECT_FALSE(shadow->thirdModel.isValid());

        // The shadow rides on the jet's own visual, so it goes where the path
        // puts the jet, and stays the same record through a restart.
        runTo(duel, 300.0f);
        elVec3 jet;
        ASSERT_TRUE(duel.jetPosition(duel.run.phase, duel.run.jetFrame, jet));
        EXPECT_NEAR(jet.z, duel.jetModel->transform.row[3].z, 1e-3f);
        // The same record survives the path moving the jet, and survives the restart.
        EXPECT_EQ(shadow.get(), duel.jetModel->getShadow().get());
        duel.restart();
        EXPECT_EQ(shadow.get(), duel.jetModel->getShadow().get());
        EXPECT_EQ(before + 1, liveJetShadows());
        duel.deactivate(0);
        // Deactivating drops the jet model. The record itself is back in the pool only after the
        // duel and the local handle go out of scope.
        EXPECT_FALSE(duel.jetModel);
    }
    EXPECT_EQ(before, liveJetShadows()) << "given back with the jet";
    gaLevelEnvironment::destroy();
}

TEST_F(JetLookTest, ALevelWithoutTheShadowModelFliesTheJetWithoutAShadow) {
    // Without the model file, the load is still asked for but no shadow record is taken and no
    // contexts are made.
    level.modelFiles.clear();
    const uint32_t before = liveJetShadows();
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp() && duel.jetModel);
    EXPECT_EQ(std::vector<std::string>{"tracks/g8_/f18_shadow"}, level.loads) << "asked for";
    EXPECT_FALSE(duel.jetModel->getShadow());
    EXPECT_TRUE(level.contextsWithShadow.empty());
    EXPECT_EQ(before, liveJetShadows());
    // The duel runs on as before.
    runTo(duel, 400.0f);
    EXPECT_EQ(gaJetDuelRun::kDuel, duel.run.phase);
    duel.deactivate(0);
}

// Answers model files from its set; records loads and the visuals given contexts.
class ShadowDevice : public FakeGraphicsDevice {
public:
    std::set<std::string> files;
    std::vector<std::pair<std::string, bool>> loads;
    std::vector<elVisual*> contexts;
    bool modelFileExists(const elModelResource& token) override { return files.count(token.c_str()) != 0; }
    void loadModel(const elModelResource& token, bool async) override { loads.emplace_back(token.c_str(), async); }
    void createVisualContext(elVisual* visual, int32_t) override { contexts.push_back(visual); }
};

TEST_F(JetLookTest, TheGamesDeviceLoadsTheShadowModelAtOnceAndGivesTheJetItsShadowContexts) {
    // Routes loading and contexts through gaEventLevel's own versions, which use the graphics
    // device.
    level.throughDevice = true;
    for (bool present : {true, false}) {
        ShadowDevice device;
        if (present) device.files.insert("tracks/g8_/f18_shadow");
        gaRaceDuel duel;
        duel.activate(0);
        ASSERT_TRUE(duel.isSetUp() && duel.jetModel) << present;
        EXPECT_EQ(present, bool(duel.jetModel->getShadow())) << present;
        const std::pair<std::string, bool> load("tracks/g8_/f18_shadow", false);
        // Only a synchronous load counts, and only when the file is present; a missing file gives
        // no load and no context.
        EXPECT_EQ(present ? 1 : 0, std::count(device.loads.begin(), device.loads.end(), load))
            << "loaded, not asynchronously, only when there";
        EXPECT_EQ(present ? 1 : 0, std::count(device.contexts.begin(), device.contexts.end(), duel.jetModel.get()));
        duel.deactivate(0);
    }
    // No device: no shadow, nothing asked.
    level.contextsWithShadow.clear();
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp() && duel.jetModel);
    EXPECT_FALSE(duel.jetModel->getShadow());
    EXPECT_TRUE(level.contextsWithShadow.empty());
    duel.deactivate(0);
}

TEST_F(JetLookTest, WithoutALevelEnvironmentTheShadowKeepsItsDefaultColours) {
    // Precondition: no level environment exists at this point.
    ASSERT_EQ(nullptr, gaLevelEnvironment::instance());
    const elVec4 global = elVisualShadow::currentColour();
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp() && duel.jetModel);
    const elSSP<elVisualShadow> shadow = duel.jetModel->getShadow();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(elModelResource("tracks/g8_/f18_shadow"), shadow->shadowModel);
    // Without an environment the first colour is (0.1, 0.1, 0.1, 1), and the global colour read
    // above is left unchanged.
    EXPECT_EQ(elVec4(0.1f, 0.1f, 0.1f, 1.0f), shadow->colours[0]);
    EXPECT_EQ(global, elVisualShadow::currentColour()) << "the global colour is left alone";
    duel.deactivate(0);
}

TEST_F(JetLookTest, AWinStartsTheFireworkFinale) {
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    runTo(duel, 600.0f);
    // At frame 600 the jet is far from touchdown, so the player's arrival at z 1000 wins outright.
    level.player = elVec3(0.0f, 0.0f, 1000.0f);  // over the line well before touchdown
    duel.update();
    ASSERT_EQ(gaJetDuelRun::kPlayerWon, duel.run.phase);
    // A win lights the pyro17 firework, while the crash smoke stays off.
    EXPECT_TRUE(level.effects["pyro17"].active);
    EXPECT_FALSE(level.effects["crashSmoke1"].active);
}

}  // namespace

namespace {

TEST(JetFeedOverlay, CornersAreCutFromTheColoursSheetAndPlacedInItsUnits) {
    struct Case {
        int32_t colour;
        const char* set;
    } sets[] = {{0, "BE/RaceResults/driverGreen"}, {1, "BE/RaceResults/driverBlue"},
                {2, "BE/RaceResults/driverYellow"}, {3, "BE/RaceResults/driverRed"}, {7, "BE/RaceResults/driverGreen"}};
    // Colours 0 to 3 each pick their own set; 7, out of range, falls back to the green set used
    // for 0.
    for (const Case& c : sets) EXPECT_STREQ(c.set, gaJetFeedOverlay::textureSetOf(c.colour)) << c.colour;

    gaJetFeedOverlay feed;
    // The sheet size is set here, 512, while the UVs are cut against 1024, so positions come out
    // at half the pixel values.
    feed.sheetWidth = feed.sheetHeight = 512.0f;  // asked once; a half-size sheet
    feed.build(1);
    // The bottom-right corner: pixels (366, 609) 121 x 118 on the 1024 sheet,
    // placed at (1185, 665) in units of 512 / 1024.
    const elVisual2d* br = feed.corners[3].get();
    ASSERT_NE(nullptr, br);
    EXPECT_FLOAT_EQ(366.0f / 1024.0f, br->uvMin.x);
    EXPECT_FLOAT_EQ(609.0f / 1024.0f, br->uvMin.y);
    // uvMax is the corner plus the piece's size: 366 + 121 = 487 across and 609 + 118 = 727 down.
    EXPECT_FLOAT_EQ(487.0f / 1024.0f, br->uvMax.x);
    EXPECT_FLOAT_EQ(727.0f / 1024.0f, br->uvMax.y);
    // 1185 * 512 / 1024 = 592.5 and 665 * 512 / 1024 = 332.5.
    EXPECT_FLOAT_EQ(592.5f, br->position.x);
    EXPECT_FLOAT_EQ(332.5f, br->position.y);
    for (const auto& v : feed.corners) EXPECT_FALSE(v->shown) << "built hidden";

    // The drone feed at the crash, the camera feed at the replay, then hidden.
    feed.showDroneFeed();
    for (const auto& v : feed.corners) EXPECT_TRUE(v->shown);
    EXPECT_EQ(gaJetFeedOverlay::kDrone, feed.caption);
    // The caption is a text item of the caption's key, shown with the feed.
    ASSERT_TRUE(feed.captionItem);
    EXPECT_EQ(feed.captionItem->key, gaJetFeedOverlay::kDroneCaption);
    EXPECT_TRUE(feed.captionItem->isTextShown());
    // Switching to the camera feed changes only the caption and its key; the corners stay shown.
    feed.showCameraFeed();
    EXPECT_EQ(gaJetFeedOverlay::kCamera, feed.caption);
    EXPECT_EQ(feed.captionItem->key, gaJetFeedOverlay::kCameraCaption);
    feed.hide();
    for (const auto& v : feed.corners) EXPECT_FALSE(v->shown);
    EXPECT_EQ(gaJetFeedOverlay::kNoCaption, feed.caption);
    EXPECT_FALSE(feed.captionItem->isTextShown());
    // Release drops the corner visuals and the caption item, leaving empty handles.
    feed.release();
    EXPECT_FALSE(feed.corners[0]);
    EXPECT_FALSE(feed.captionItem);
}

}  // namespace
