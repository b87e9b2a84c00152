// The start launcher: its nodes, exhaust burns and the bar.
#include "levelfixture.h"

#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "game/level/entitylauncher.h"

namespace {

// Effect that only records start and stop, so a test can read isRunning() after the launcher's
// updates; it has no emitters and ignores time.
class recordingEffect : public gaLevelEffect {
public:
    void start() override { running = true; }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    void resetEmitters() override {}
    void update(float) override {}
    bool running = false;
};

// Particle maker put in the third maker slot; it ignores the name, the number and the transform
// and returns a new recordingEffect each call.
gaLevelEffect* makeEffect(const char*, float, const elMatrix43&) { return new recordingEffect(); }

// Car transform read and written through gaEntityLauncher::carHooks in the bar test; placeCar
// overwrites it.
elMatrix43 g_car;
elMatrix43 carTransform() { return g_car; }
void placeCar(const elMatrix43& m) { g_car = m; }
// A 4 m car gives the launcher a carOffset.z of 2 (half the length), as the bar test checks.
float carLength() { return 4.0f; }

class Launcher : public LevelWorld {
protected:
    // One view and the effect maker are set before make(), so every launcher built in a test fills
    // its exhaust slots with recordingEffects.
    void SetUp() override {
        LevelWorld::SetUp();
        views(1);
        gaLevelEnvironment::setParticleMakers({nullptr, nullptr, &makeEffect});
        env = make();
    }
    void TearDown() override {
        // Static hooks are cleared so no later test calls into this file's functions or its
        // lambda.
        gaEntityLauncher::carHooks = {};
        gaLevelEnvironment::raceUnderWay = nullptr;
        LevelWorld::TearDown();
    }
    // Files a node under "<kNodesModel>#<name>" with an unrotated matrix whose translation is the
    // given point.
    void node(const char* name, const elVec3& at) {
        elMatrix43 m;
        m.row[3] = at;
        graphics.nodes[std::string(gaEntityLauncher::kNodesModel) + "#" + name] = m;
    }
    gaLevelEnvironment* env = nullptr;
};

// The start is moved to x = 100, so node positions come out offset by it: VFX_Right1 at x 1 gives
// slot 0's light x 101, and the compressed car node at z -3 gives (100, 0, -3).
TEST_F(Launcher, NodesPlaceTheSlotsAndTheCar) {
    elMatrix43 start;
    start.row[3] = elVec3(100, 0, 0);
    env->setStartTransform(start, elName());
    node("VFX_Right1", elVec3(1, 0, 0));
    node("VFX_Steam2", elVec3(0, 1, 0));
    node("CarPositionCompressed", elVec3(0, 0, -3));
    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    EXPECT_TRUE(launcher->effects[0]);
    EXPECT_TRUE(launcher->lights[0]);
    EXPECT_FLOAT_EQ(launcher->lights[0]->position.x, 101.0f);
    EXPECT_FALSE(launcher->lights[0]->shown);
    EXPECT_TRUE(launcher->effects[7]);
    // Steam slots have no light; slots without a node have no effect.
    EXPECT_FALSE(launcher->lights[7]);
    EXPECT_FALSE(launcher->effects[1]);
    // Without a "CarPosition" node the car position is the origin.
    EXPECT_EQ(launcher->carPosition, elVec3());
    EXPECT_EQ(launcher->compressedCarPosition, elVec3(100, 0, -3));
    EXPECT_TRUE(gaGame::instance()->getView(0)->hasVisual(launcher->barModel.get()));
    EXPECT_STREQ(launcher->pipesModel->model.c_str(), "misc/launcher/launcher_pipes");
}

// With slot 0's light removed, the effect burns for its full length: 0.25 s steps reach 1.25 s
// after five updates and 1.5 s on the sixth, when it stops.
TEST_F(Launcher, ExhaustWithoutALightBurnsItsTime) {
    node("VFX_Right1", elVec3(1, 0, 0));
    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    launcher->lights[0].reset();
    launcher->reset();
    launcher->startExhaust(1.5f);
    EXPECT_FLOAT_EQ(launcher->burnLength[0], 1.5f);
    stepTimeScaled = 0.25f;
    for (int i = 0; i < 5; ++i) {
        launcher->updateEffects();
        EXPECT_TRUE(launcher->effects[0]->isRunning()) << i;
    }
    launcher->updateEffects();
    EXPECT_FALSE(launcher->effects[0]->isRunning());
}

// VFX_Left1 fills slot 3. After one 0.1 s step its light is shown at full alpha with a value
// between 2.6 and 2.85; five more steps pass the 0.5 s burn and hide it.
TEST_F(Launcher, ExhaustLightFlickersWhileItBurns) {
    node("VFX_Left1", elVec3(1, 0, 0));
    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    launcher->startExhaust(0.5f);
    stepTimeScaled = 0.1f;
    launcher->updateEffects();
    elVisualLight& light = *launcher->lights[3];
    EXPECT_TRUE(light.shown);
    EXPECT_FLOAT_EQ(light.colour[3], 1.0f);
    EXPECT_GE(light.value, 2.6f);
    EXPECT_LE(light.value, 2.85f);
    for (int i = 0; i < 5; ++i) launcher->updateEffects();
    EXPECT_FALSE(light.shown);
}

// The bar runs to frame 10 (two seconds), pulling the car back, and stops
// there until the race is under way.
TEST_F(Launcher, BarStopsUntilTheRaceIsUnderWay) {
    node("CarPosition", elVec3(0, 0, 10));
    node("CarPositionCompressed", elVec3(0, 0, 6));
    gaEntityLauncher::carHooks.transform = &carTransform;
    gaEntityLauncher::carHooks.place = &placeCar;
    gaEntityLauncher::carHooks.length = &carLength;
    g_car = elMatrix43();
    g_car.row[3] = elVec3(0, 1, 10);
    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    // Half the 4 m car length from carLength().
    EXPECT_FLOAT_EQ(launcher->carOffset.z, 2.0f);
    launcher->reset();
    // Set by hand so updateBar runs the bar without a start call.
    launcher->active = 1;
    launcher->barHeld = 0;
    stepTimeScaled = 0.1f;
    // Forty 0.1 s steps (4 s) go past the two seconds the bar needs, so barTime must be held at
    // 10.
    for (int i = 0; i < 40; ++i) launcher->updateBar();
    EXPECT_FLOAT_EQ(launcher->barTime, 10.0f);
    EXPECT_FLOAT_EQ(launcher->barModel->clocks[0], 10.0f);
    // The car sits at the compressed position, half its length along its axis.
    EXPECT_NEAR(g_car.row[3].z, 6.0f + 2.0f, 0.25f);  // last placed at frame 9.5
    EXPECT_FLOAT_EQ(g_car.row[3].y, 1.0f);

    // A static local can be read by a lambda with no capture, which raceUnderWay is assigned
    // below.
    static bool underWay;
    underWay = true;
    gaLevelEnvironment::raceUnderWay = [] { return underWay; };
    launcher->playFire();
    for (int i = 0; i < 40; ++i) launcher->updateBar();
    // Another 4 s after playFire takes the bar from frame 10 to at least 30, which also clears
    // active and barHeld.
    EXPECT_GE(launcher->barTime, 30.0f);
    EXPECT_EQ(launcher->active, 0);
    EXPECT_EQ(launcher->barHeld, 0);
}

}  // namespace
