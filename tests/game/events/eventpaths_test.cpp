// The special events' paths on a level of their own: the jet duel and the
// snowball duel read their path animations through the race cameras' path
// source (here a table of straight paths), and the chopper level hooks its
// "ANIM_trigger".
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/memory/pooltable.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visualshadow.h"
#include "game/audio/soundemitter.h"
#include "game/audio/soundmanager.h"
#include "game/events/bullettrain.h"
#include "game/events/eventlevel.h"
#include "game/events/eventpaths.h"
#include "game/events/helicopter.h"
#include "game/events/helicopterflight.h"
#include "game/events/jetduel.h"
#include "game/events/snowballduel.h"
#include "game/level/levelenvironment.h"
#include "game/race/racecameraflow.h"
#include "support/fakegraphicsdevice.h"

namespace {

// A path moves every node from `from` to `to` along Z over `seconds`, with a
// uniform scale.
struct FakePath {
    float seconds;
    std::vector<std::string> nodes;
    float from, to, scale;
};
// Both fake callbacks read this table; SetUp and TearDown clear it, so no test sees another test's
// paths.
std::map<std::string, FakePath> g_paths;

// Reports the path length in seconds and its node names; an unknown name returns false, which the
// loaders treat as a missing path.
bool fakeInfo(const char* name, float& seconds, std::vector<std::string>& nodes) {
    auto it = g_paths.find(name);
    if (it == g_paths.end()) return false;
    seconds = it->second.seconds;
    nodes = it->second.nodes;
    return true;
}

bool fakeSample(const char* name, int32_t node, float frame, bool, elMatrix43& out) {
    auto it = g_paths.find(name);
    if (it == g_paths.end() || node < 0 || size_t(node) >= it->second.nodes.size()) return false;
    const FakePath& p = it->second;
    // Frames run at 30 a second, so t = frame / (30 x seconds); a 10 s path reaches t = 1 at frame
    // 300. Only the top end is clamped here, so a negative frame gives t below zero.
    const float t = std::min(frame / 30.0f / p.seconds, 1.0f);
    out = elMatrix43();
    // The uniform scale set here is what gaSnowballLevelPaths::ballRadius reads back in the
    // snowball tests.
    out.scaleAxes(p.scale, p.scale, p.scale);
    out.row[3] = elVec3(0.0f, 0.0f, p.from + (p.to - p.from) * t);
    return true;
}

// A level whose answers the tests set through its public fields; shown models, mine links,
// snapshots and the trigger hook are recorded for later checks.
class PathLevel : public gaEventLevel {
public:
    std::string name = "g8_event";
    int32_t type = 6;
    elVec3 player;
    float extra = 1.0f;
    bool crashed = false;
    int32_t crushes = 0;
    std::string hooked;
    void (*callback)(void*, gaTriggerBase*) = nullptr;
    void* context = nullptr;

    const char* levelName() override { return name.c_str(); }
    int32_t eventType() override { return type; }
    bool flyCameraCurrent() override { return false; }
    void setControlMask(int32_t) override {}
    // A frame of 1/30 s matches the 30 frames a second that the fake paths use.
    float frameTime() override { return 1.0f / 30.0f; }
    bool paused() override { return true; }
    void setTimeScale(float) override {}
    bool countdownActive() override { return false; }
    bool raceStarted() override { return true; }
    bool goingToResults() override { return false; }
    void endRace() override {}
    // Track distance is the z coordinate, the same axis the fake paths move along, so path
    // positions compare directly with the player's.
    float trackDistance(const elVec3& at) override { return at.z; }
    elVec3 finishLinePosition() override { return elVec3(0.0f, 0.0f, 1000.0f); }
    elVec3 playerPosition() override { return player; }
    float playerSpeed() override { return 0.0f; }
    float playerExtraRadius() override { return extra; }
    void setEventFailed(bool) override {}
    void setEventResult(float, bool) override {}
    bool playerCrashed() override { return crashed; }
    void crashPlayer() override { crashed = true; }
    void crushPlayer() override { ++crushes; }
    std::vector<int32_t> snapshots;
    void requestSnapshot(int32_t reason) override { snapshots.push_back(reason); }
    void shakeCamera(float) override {}
    void wipeOutPlayer() override {}
    void pathNodes(std::vector<gaHeliNode>& out) override { out.clear(); }
    bool chopperTouchesPlayer(bool& stopped) override {
        stopped = true;
        return false;
    }
    std::vector<std::string> shownModels;
    elSSP<elVisual3d> showModel(const char* model) override {
        shownModels.push_back(model ? model : "");
        return elSSP<elVisual3d>(new elVisual3d());
    }
    std::vector<std::string> mineRecords;
    // The index check asserts that mines are linked in order 0, 1, 2 and so on; returning null
    // leaves each mine without a level object.
    std::shared_ptr<gaProximityMineLink> makeMineLink(int32_t index, const std::string& record) override {
        EXPECT_EQ(int32_t(mineRecords.size()), index);
        mineRecords.push_back(record);
        return nullptr;
    }
    void readProximityMines(gaProximityMinesConfig& out) override {
        out = gaProximityMinesConfig();
        out.propVfxName = "proxmine";
    }
    // The callback and context are kept so that a test can fire the trigger by hand.
    bool hookUniversalTrigger(const char* trigger, void (*cb)(void*, gaTriggerBase*), void* ctx) override {
        hooked = trigger ? trigger : "";
        callback = cb;
        context = ctx;
        return true;
    }
};

class EventPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // install hands back the level it replaces; TearDown puts that level back and restores the
        // saved path source, so later tests see the usual setup.
        previous = gaEventLevel::install(&level);
        saved = gaRaceCameraFlow::pathSource;
        gaRaceCameraFlow::pathSource.info = &fakeInfo;
        gaRaceCameraFlow::pathSource.sample = &fakeSample;
        g_paths.clear();
    }
    void TearDown() override {
        gaEventLevel::install(previous);
        gaRaceCameraFlow::pathSource = saved;
        g_paths.clear();
    }
    PathLevel level;
    gaEventLevel* previous = nullptr;
    gaCameraPathSource saved;
};

TEST_F(EventPathsTest, APathReadsItsLengthInFramesAndSamplesClampedToIt) {
    g_paths["tracks/g8_/jet_land"] = {10.0f, {"tracker", "jet"}, -100.0f, 900.0f, 1.0f};
    gaEventPath path;
    ASSERT_TRUE(path.load("tracks/g8_/jet_land"));
    // A 10 s path at 30 frames a second gives 300 frames.
    EXPECT_FLOAT_EQ(300.0f, path.frames);
    EXPECT_EQ(1, path.node("jet"));
    EXPECT_EQ(-1, path.node("anim_camera"));
    elMatrix43 m;
    struct Case {
        float frame, z;
    } cases[] = {{0.0f, -100.0f}, {150.0f, 400.0f}, {300.0f, 900.0f}, {450.0f, 900.0f}, {-20.0f, -100.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(path.sample(1, c.frame, m)) << c.frame;
        EXPECT_NEAR(c.z, m.row[3].z, 1e-3f) << c.frame;
    }
    // Node 2 lies past the end of the two-node list.
    EXPECT_FALSE(path.sample(2, 10.0f, m)) << "no such node";
    EXPECT_FALSE(path.load("tracks/g8_/missing"));
    // After the failed load the path is expected to give no samples, even for node 0.
    EXPECT_FALSE(path.sample(0, 10.0f, m));
    // An empty path source has no info callback, so loading fails even for a known name.
    gaRaceCameraFlow::pathSource = gaCameraPathSource();
    EXPECT_FALSE(path.load("tracks/g8_/jet_land")) << "no path source";
}

TEST_F(EventPathsTest, TheJetDuelTakesItsLengthsAndTheJetsDistanceFromTheLevelsPaths) {
    g_paths["tracks/g8_/jet_land"] = {36.0f, {"jet", "tracker", "anim_camera"}, -600.0f, 1200.0f, 1.0f};
    g_paths["tracks/g8_/jet_tng"] = {20.0f, {"jet", "tracker", "anim_camera"}, 200.0f, 1800.0f, 1.0f};
    g_paths["tracks/g8_/acg_g8_crash_camera"] = {5.0f, {"anim_camera"}, 0.0f, 0.0f, 1.0f};
    gaRaceDuel duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    // The 36 s landing path times 30 is 1080 frames, and pathA and pathB both take it;
    // touch-and-go is 20 s, or 600 frames; the crash camera is 5 s, or 150 frames.
    EXPECT_FLOAT_EQ(1080.0f, duel.run.pathA);
    EXPECT_FLOAT_EQ(1080.0f, duel.run.pathB);
    EXPECT_FLOAT_EQ(600.0f, duel.run.touchAndGo);
    EXPECT_FLOAT_EQ(150.0f, duel.run.crashCameraPath);
    elVec3 jet;
    // At frame 540 of the landing path t = 540 / 1080 = 0.5, so z = -600 + 1800 x 0.5 = 300.
    ASSERT_TRUE(duel.jetPosition(gaJetDuelRun::kDuel, 540.0f, jet));
    EXPECT_NEAR(300.0f, jet.z, 1e-2f) << "half way along the landing path";
    // At frame 300 of touch-and-go t = 300 / 600 = 0.5, so z = 200 + 1600 x 0.5 = 1000.
    ASSERT_TRUE(duel.jetPosition(gaJetDuelRun::kPlayerWon, 300.0f, jet));
    EXPECT_NEAR(1000.0f, jet.z, 1e-2f) << "a won duel flies the touch-and-go path";
    // The jet model stands on its path.
    EXPECT_EQ(std::vector<std::string>{"tracks/g8_/f18"}, level.shownModels);
    ASSERT_TRUE(duel.jetModel);
    // update is expected to place the model where jetPosition puts the jet for the current phase
    // and frame.
    duel.run.jetFrame = 540.0f;
    duel.update();
    ASSERT_TRUE(duel.jetPosition(duel.run.phase, duel.run.jetFrame, jet));
    EXPECT_NEAR(jet.z, duel.jetModel->transform.row[3].z, 1e-3f);
    duel.deactivate(0);

    // Without the landing path's "jet" node, or on another level, a plain race.
    g_paths["tracks/g8_/jet_land"].nodes = {"tracker"};
    // The landing path now holds only "tracker", so the duel has no jet node to follow.
    gaRaceDuel noJet;
    noJet.activate(0);
    EXPECT_FALSE(noJet.isSetUp());
    g_paths.clear();
    gaRaceDuel noPaths;
    noPaths.activate(0);
    EXPECT_FALSE(noPaths.isSetUp());
}

TEST_F(EventPathsTest, SnowballsAreSizedByTheirPathScaleAndTouchTheCarWithinBothRadii) {
    // A uniform scale s gives 7.95 x s x sqrt(3).
    elMatrix43 m;
    m.scaleAxes(0.3f, 0.3f, 0.3f);
    // 7.95 x 0.3 x 1.732 gives about 4.131.
    EXPECT_NEAR(7.95f * 0.3f * std::sqrt(3.0f), gaSnowballLevelPaths::ballRadius(m), 1e-4f);

    g_paths["tracks/sng/snowball1"] = {20.0f, {"snowballNode_1", "trackerNode", "emitter"}, -400.0f, 200.0f, 0.3f};
    g_paths["tracks/sng/snowball2"] = {10.0f, {"trackerNode", "snowballNode_2"}, 0.0f, 300.0f, 1.0f};
    g_paths["tracks/sng/snowball3"] = {10.0f, {"snowballNode_3", "trackerNode"}, 0.0f, 300.0f, 1.0f};
    level.name = "g13_event";
    gaSnowballLevelPaths paths;
    ASSERT_TRUE(paths.load());
    // 20 s and 10 s at 30 frames a second give 600 and 300 frames.
    EXPECT_FLOAT_EQ(600.0f, paths.pathLength(0));
    EXPECT_FLOAT_EQ(300.0f, paths.pathLength(1));
    // At frame 0 the tracker stands at its path's start, -400.
    EXPECT_FLOAT_EQ(-400.0f, paths.trackerDistance(0, 0.0f));
    float last = 0.0f, current = 0.0f;
    EXPECT_FALSE(paths.slide(0, last, current)) << "no gauntlet objects here";
    // Ball 0 passes z 0 at frame 400; radius 4.13 plus the car's 1.0.
    const float reach = 7.95f * 0.3f * std::sqrt(3.0f) + 1.0f;
    struct Case {
        float z;
        bool touches;
    } cases[] = {{0.0f, true}, {reach - 0.05f, true}, {reach + 0.05f, false}, {-reach + 0.05f, true}, {50.0f, false}};
    for (const Case& c : cases) {
        level.player = elVec3(0.0f, 0.0f, c.z);
        EXPECT_EQ(c.touches, paths.overlapsPlayer(0, 400.0f)) << c.z;
        EXPECT_NEAR(c.z * c.z, paths.ballDistanceSq(0, 400.0f), 1e-2f) << c.z;
    }
    g_paths.erase("tracks/sng/snowball3");
    // With one ball's path gone the whole load fails, and ball 2 then reports a zero length and no
    // overlap.
    EXPECT_FALSE(paths.load()) << "a ball without its path";
    EXPECT_FLOAT_EQ(0.0f, paths.pathLength(2));
    EXPECT_FALSE(paths.overlapsPlayer(2, 0.0f));
}

// Counts both the records held in the shadow pool and those that overflowed it, so a leak shows
// either way.
uint32_t liveShadows() {
    const elBlockPool& pool = elPoolTable::pool(elPoolId::elVisualShadow);
    return pool.live + pool.overflow;
}

TEST_F(EventPathsTest, EachSnowballCastsItsOwnShadowInTheLevelsShadowLook) {
    g_paths["tracks/sng/snowball1"] = {20.0f, {"snowballNode_1", "trackerNode"}, -400.0f, 200.0f, 0.3f};
    g_paths["tracks/sng/snowball2"] = {20.0f, {"snowballNode_2", "trackerNode"}, -300.0f, 300.0f, 0.3f};
    g_paths["tracks/sng/snowball3"] = {20.0f, {"snowballNode_3", "trackerNode"}, -200.0f, 400.0f, 0.3f};
    level.name = "g13_event";
    gaLevelEnvironment* env = gaLevelEnvironment::create();
    // The environment's shadow look is what each ball's shadow is expected to copy.
    env->shadowColour = elVec4(0.3f, 0.3f, 0.35f, 0.6f);
    env->shadowAmbientColour = elVec4(0.05f, 0.05f, 0.06f, 0.4f);
    env->shadowMapModel = elModelResource("tracks/sng/sng_event_shadowmap");
    const uint32_t before = liveShadows();
    {
        gaSnowballLevelPaths paths;
        ASSERT_TRUE(paths.load());
        EXPECT_EQ(before + 3, liveShadows()) << "one pooled record a ball";
        for (int32_t k = 0; k < 3; ++k) {
            ASSERT_TRUE(paths.balls[k].model) << k;
            const elSSP<elVisualShadow> shadow = paths.balls[k].model->getShadow();
            ASSERT_TRUE(shadow) << k;
            EXPECT_EQ(elModelResource("tracks/sng/snowballModel"), shadow->shadowModel) << k;
            EXPECT_EQ(env->shadowColour, shadow->colours[0]) << k;
            EXPECT_EQ(env->shadowAmbientColour, shadow->colours[1]) << k;
            EXPECT_EQ(env->shadowMapModel, shadow->thirdModel) << k;
            EXPECT_EQ(0, shadow->flags3[2]) << "the third model is not drawn";
            EXPECT_FLOAT_EQ(15.0f, shadow->casterRange) << k;
            EXPECT_FLOAT_EQ(1.0f, shadow->sizeFactor) << k;
            EXPECT_EQ(-1, shadow->shadowTag) << k;
        }
        EXPECT_EQ(env->shadowColour, elVisualShadow::currentColour());
        // The shadow rides on the rolling ball's visual.
        const elVisualShadow* first = paths.balls[0].model->getShadow().get();
        // Frame 300 of 600 is t = 0.5, so z = -400 + 600 x 0.5 = -100.
        paths.poseBall(0, 300.0f, false);
        EXPECT_NEAR(-100.0f, paths.balls[0].model->transform.row[3].z, 1e-2f);
        // The shadow is the same object after posing, not a new one.
        EXPECT_EQ(first, paths.balls[0].model->getShadow().get());
        // Reading the level again gives the old records back first.
        ASSERT_TRUE(paths.load());
        EXPECT_EQ(before + 3, liveShadows());
        // release gives all three records back to the pool.
        paths.release();
        EXPECT_EQ(before, liveShadows());
    }
    gaLevelEnvironment::destroy();

    // Without a level environment the balls still cast, in the default look.
    gaRaceDuelG13 duel;
    // After destroy no environment is installed, yet the duel still sets up three shadows.
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    EXPECT_EQ(before + 3, liveShadows());
    duel.update();
    duel.deactivate(0);
    EXPECT_EQ(before, liveShadows()) << "given back when the duel goes";
}

TEST_F(EventPathsTest, TheSnowballDuelRollsTheLevelsPathsWhenNoneAreInstalled) {
    // The static paths pointer must be empty, so the duel loads the paths from the level itself.
    ASSERT_EQ(nullptr, gaRaceDuelG13::paths);
    g_paths["tracks/sng/snowball1"] = {24.0f, {"snowballNode_1", "trackerNode"}, -400.0f, 60.0f, 0.3f};
    g_paths["tracks/sng/snowball2"] = {30.0f, {"snowballNode_2", "trackerNode"}, -400.0f, 300.0f, 0.3f};
    g_paths["tracks/sng/snowball3"] = {30.0f, {"snowballNode_3", "trackerNode"}, -300.0f, 500.0f, 0.3f};
    level.name = "g13_event";
    gaRaceDuelG13 duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    // 24 s at 30 frames a second gives 720 frames.
    EXPECT_FLOAT_EQ(720.0f, duel.run.balls[0].pathLength);
    EXPECT_FALSE(duel.run.balls[0].hasSlide);
    // The first ball reaches the waiting car (z 0) at about frame 620: the car
    // crashes, then the duel crushes it and leads to the results a second later.
    int frames = 0;
    // Ball 0 runs from -400 to 60 over 720 frames, so it reaches z 0 near frame 720 x 400 / 460,
    // about 626; the cap of 2000 updates stops a run that never crushes.
    while (level.crushes == 0 && frames < 2000) {
        duel.update();
        ++frames;
    }
    EXPECT_EQ(1, level.crushes);
    EXPECT_EQ(std::vector<int32_t>{7}, level.snapshots) << "the crush is captured";
    EXPECT_EQ(gaSnowballDuelRun::kCrushed, duel.run.phase);
    EXPECT_GT(duel.run.frame, 605.0f) << "not before the ball's body frame";
    EXPECT_FLOAT_EQ(1.0f, duel.postRaceDelay);
    duel.deactivate(0);
    // The name must match exactly, so "g13_event_b" does not set up.
    level.name = "g13_event_b";
    gaRaceDuelG13 other;
    other.activate(0);
    EXPECT_FALSE(other.isSetUp());
}

// The snowball model is 16 units across.
class SnowballDevice : public FakeGraphicsDevice {
public:
    // Bounds are given only for the snowball model; any other token reports none.
    bool getModelBounds(const elModelResource& token, elVec3& size, elVec3& centre, bool) override {
        if (token != elModelResource("tracks/sng/snowballModel")) return false;
        size = elVec3(16.0f, 16.0f, 16.0f);
        centre = elVec3();
        return true;
    }
};

// Past its body frame the rolling ball gets a kinematic sphere that cars
// collide with; a restart takes it away again.
TEST_F(EventPathsTest, ACarDrivingIntoARollingSnowballCollidesWithIt) {
    SnowballDevice device;
    elPhysWorld world(1.0f / 60.0f);
    // With zero gravity the car does not fall, so only its motion along z matters.
    world.setGravity(0.0f);
    g_paths["tracks/sng/snowball1"] = {24.0f, {"snowballNode_1", "trackerNode"}, -400.0f, 200.0f, 1.0f};
    g_paths["tracks/sng/snowball2"] = {30.0f, {"snowballNode_2", "trackerNode"}, -400.0f, 300.0f, 1.0f};
    g_paths["tracks/sng/snowball3"] = {30.0f, {"snowballNode_3", "trackerNode"}, -300.0f, 500.0f, 1.0f};
    level.name = "g13_event";
    level.player = elVec3(0.0f, 0.0f, -2000.0f);  // far behind: the ball never reaches the player
    gaRaceDuelG13 duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    ASSERT_NE(nullptr, duel.levelPaths());
    // The loop runs until the duel gives ball 0 a body; until then the level paths must show no
    // body either.
    for (int frames = 0; frames < 2000 && !duel.run.balls[0].body; ++frames) {
        EXPECT_EQ(nullptr, duel.levelPaths()->balls[0].body) << "no body before the body frame";
        duel.update();
    }
    ASSERT_TRUE(duel.run.balls[0].body);
    const gaAnimPhys* body = duel.levelPaths()->balls[0].body.get();
    ASSERT_NE(nullptr, body);
    // 7.84 is the radius the test expects for the 16-unit model at scale 1.
    EXPECT_NEAR(7.84f, body->radius(), 1e-3f);
    const elVec3 ball = duel.levelPaths()->balls[0].model->transform.row[3];

    // A car 20 m ahead of the ball drives back into it at 20 m/s.
    gaPhys car(3, "car");
    elMatrix43 at;
    at.row[3] = ball + elVec3(0.0f, 0.0f, 20.0f);
    car.createBoxBody(elVec3(1.0f, 1.0f, 2.0f), at, 1000.0f, elVec3(1, 1, 1), elVec3());
    world.addBody(&car, 1, 103);
    car.setLinearVelocity(elVec3(0.0f, 0.0f, -20.0f));
    // 90 steps of 1/60 s make 1.5 s; moving freely the car would cover 30 m and end 10 m past the
    // ball's centre, so staying beyond ball.z + 7 shows it hit the sphere.
    for (int step = 0; step < 90; ++step) world.step(true);
    EXPECT_GT(car.m_transform.row[3].z, ball.z + 7.0f) << "the car stops at the ball instead of passing through";
    world.removeBody(&car);

    duel.restart();
    EXPECT_EQ(nullptr, duel.levelPaths()->balls[0].body) << "a restart deletes the body";
    duel.deactivate(0);
}

TEST_F(EventPathsTest, TheSnowballSoundsStartWithTheRollAndFollowTheBalls) {
    gaSoundManager* sounds = gaSoundManager::create();
    // Each path lasts 2 s, or 60 frames, so the three balls finish within a few hundred updates.
    g_paths["tracks/sng/snowball1"] = {2.0f, {"snowballNode_1", "trackerNode"}, -400.0f, -300.0f, 0.3f};
    g_paths["tracks/sng/snowball2"] = {2.0f, {"snowballNode_2", "trackerNode"}, -300.0f, -200.0f, 0.3f};
    g_paths["tracks/sng/snowball3"] = {2.0f, {"snowballNode_3", "trackerNode"}, -200.0f, -100.0f, 0.3f};
    level.name = "g13_event";
    level.player = elVec3(0.0f, 0.0f, 5000.0f);  // never reached
    gaRaceDuelG13 duel;
    duel.activate(0);
    ASSERT_TRUE(duel.isSetUp());
    // The rolling loop and three hits, all off until the balls roll.
    EXPECT_EQ(4u, sounds->emitters.size());
    ASSERT_NE(nullptr, duel.rolling.emitter());
    EXPECT_FALSE(duel.rolling.isOn());
    // The audible range is stored squared: 150 x 150 = 22500.
    EXPECT_FLOAT_EQ(150.0f * 150.0f, duel.rolling.emitter()->maxDistanceSq);
    duel.update();  // intro -> waiting
    duel.update();  // the race starts: the balls roll
    ASSERT_EQ(gaSnowballDuelRun::kRolling, duel.run.phase);
    EXPECT_TRUE(duel.rolling.isOn());
    duel.update();
    // After one rolling update the emitter sits at ball 0, between that path's ends at -400 and
    // -300.
    const float z = duel.rolling.emitter()->position.z;
    EXPECT_LT(-400.0f, z);
    EXPECT_GT(-300.0f, z) << "at the first ball";
    // Updates until ball 1 becomes current, capped at 200.
    for (int frames = 0; duel.run.current == 0 && frames < 200; ++frames) duel.update();
    ASSERT_EQ(1, duel.run.current);
    EXPECT_TRUE(duel.hits[0].isOn()) << "the first ball's hit at the end of its path";
    EXPECT_FALSE(duel.hits[1].isOn());
    // Ball 0's path ends at z -300, where its hit sound is placed.
    EXPECT_NEAR(-300.0f, duel.hits[0].emitter()->position.z, 1.0f);
    for (int frames = 0; duel.run.phase == gaSnowballDuelRun::kRolling && frames < 400; ++frames) duel.update();
    ASSERT_EQ(gaSnowballDuelRun::kDone, duel.run.phase);
    EXPECT_TRUE(duel.hits[2].isOn());
    EXPECT_FALSE(duel.rolling.isOn()) << "silent once the last ball is done";
    duel.restart();
    for (const gaEventSound& hit : duel.hits) EXPECT_FALSE(hit.isOn());
    duel.deactivate(0);
    EXPECT_EQ(nullptr, duel.rolling.emitter()) << "forgotten; the sound manager owns it";
    gaSoundManager::destroy();
}

TEST_F(EventPathsTest, TheChopperLevelsAnimTriggerEndsTheRouteAndStopsTheHelicopter) {
    // On both chopper levels the mines are linked, but only y29 hooks its trigger.
    for (const char* name : {"y21_event", "y29_event"}) {
        level.name = name;
        level.hooked.clear();
        gaRaceYellowVorgat event;
        event.activate(0);
        const bool y29 = std::string(name) == "y29_event";
        // Every mine of the pool gets its level side, with the table's record.
        EXPECT_EQ(std::vector<std::string>(50, "proxmine"), level.mineRecords) << name;
        level.mineRecords.clear();
        EXPECT_EQ(y29 ? "ANIM_trigger" : "", level.hooked) << name;
        if (!y29) continue;
        ASSERT_NE(nullptr, level.callback);
        // The flight is put in mid-move so that the callback's effect can be seen.
        event.flight->moveTo.active = 1;
        event.route.state = gaHelicopterRoute::kFlying;
        // Fired with a null trigger, the callback is expected to end the route and clear
        // moveTo.active.
        level.callback(level.context, nullptr);
        EXPECT_EQ(gaHelicopterRoute::kDone, event.route.state);
        EXPECT_EQ(0, event.flight->moveTo.active);
        event.deactivate(0);
        EXPECT_EQ(nullptr, level.callback) << "unhooked when the event goes";
    }
}

}  // namespace

namespace {

TEST_F(EventPathsTest, TheTrainModelRunsFromItsStartPoint) {
    level.name = "r26_event";
    gaRaceRedVorgat train;
    train.activate(0);
    ASSERT_TRUE(train.isSetUp());
    EXPECT_EQ(std::vector<std::string>{"misc/bullet_train/bullet_train"}, level.shownModels);
    ASSERT_TRUE(train.trainModel);
    // At activation the model stands at kStartPoint.z.
    EXPECT_EQ(gaBulletTrainRun::kStartPoint.z, train.trainModel->transform.row[3].z);
    // Running: the model follows the run down minus its third row.
    train.run.phase = gaBulletTrainRun::kRunning;
    train.run.progress = 0.5f;
    // Progress 0.5 puts the model kRunLength / 2 below the start point on z, to within 0.5.
    train.update();
    EXPECT_NEAR(gaBulletTrainRun::kStartPoint.z - 0.5f * gaBulletTrainRun::kRunLength,
                train.trainModel->transform.row[3].z, 0.5f);
    train.deactivate(0);
    // deactivate drops the model.
    EXPECT_FALSE(train.trainModel);
}

}  // namespace
