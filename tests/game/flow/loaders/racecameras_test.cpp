// The cameras in the loaded drag strip: the controller bound to the local
// player follows its car into the game's view, the camera-change control
// cycles the three modes, and the strip's fixed and static camera entities
// become set-ups that its camera trigger switches the view to.
#include <cmath>
#include <set>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/camera/camerachase.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/gameview.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/base/steptime.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/input/inputmanager.h"
#include "game/players/playerlocal.h"
#include "game/race/racecameraflow.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/trigger/triggerbase.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"
#include "stripfixture.h"
#include "support/fakeinput.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

std::string configSource(const char* name) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/data/config/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RaceCameras : public StripLevelTest {
protected:
    void SetUp() override {
        StripLevelTest::SetUp();
        // The sample camera settings, as the pack holds them.
        world.files.add("config/cameras.luac", configSource("cameras.lua"));
        loader.begin();
        loader.load();
        stepTimeScaled = stepTimeScaledPrevious = stepTimeUnscaled = stepSeconds = kStep;
        subStepIndex = 0;
        frameStepCount = 1;
        gaPlayerList* list = gaPlayerList::instance();
        ASSERT_TRUE(list && !list->localPlayers.empty());
        player = list->localPlayers[0];
        gaCameraSet* set = gaCameraSet::instance();
        ASSERT_NE(nullptr, set);
        controller = set->controllers[0];
        ASSERT_NE(nullptr, controller);
    }
    void TearDown() override {
        loader.unload();
        subStepIndex = 0;
        StripLevelTest::TearDown();
    }

    // One race step of the camera set, as the race manager runs it.
    void stepCameras(int32_t count = 1) {
        for (int32_t i = 0; i < count; ++i) gaRaceLevel::current().run(gaRaceStep::updateCameras);
    }
    void placeCar(const elVec3& at) {
        player->transform = elMatrix43();
        player->transform.row[3] = at;
    }
    elMatrix43 viewTransform() const { return controller->view->camera->transform; }
    elSSP<gaView> gameView() const { return gaGame::instance()->getView(0); }

    gaLoaderBE loader;
    gaPlayerLocal* player = nullptr;
    gaCameraController* controller = nullptr;
};

TEST_F(RaceCameras, ChaseCameraFollowsTheCarIntoTheGameView) {
    EXPECT_EQ(&player->cameraView, controller->player);
    EXPECT_EQ(gaCameraIdChase, controller->currentId);
    EXPECT_FLOAT_EQ(550.0f, controller->view->camera->farDistance);
    // The car jumps along the strip; the chase camera settles behind it each time.
    for (float z : {50.0f, 150.0f}) {
        placeCar(elVec3(0.0f, 0.0f, z));
        stepCameras(240);
        const elMatrix43 eye = viewTransform();
        EXPECT_LT(eye.row[3].z, z) << z;
        EXPECT_GT(eye.row[3].z, z - 20.0f) << z;
        EXPECT_GT(eye.row[3].y, 0.0f) << z;
        EXPECT_NEAR(0.0f, eye.row[3].x, 0.5f) << z;
        EXPECT_GT(eye.row[2].z, 0.9f) << "looks down the strip at " << z;
        // The game's player view shows what the controller blended.
        ASSERT_TRUE(gameView());
        EXPECT_EQ(eye.row[3], gameView()->camera.transform.row[3]);
        EXPECT_FLOAT_EQ(controller->view->camera->fov, gameView()->camera.fov);
    }
}

TEST_F(RaceCameras, CameraChangeControlCyclesTheThreeModes) {
    placeCar(elVec3(0.0f, 0.0f, 20.0f));
    stepCameras(60);
    for (int32_t expected : {gaCameraIdChaseFar, gaCameraIdBumper, gaCameraIdChase}) {
        player->controls.changeCamera = 1;
        stepCameras();
        player->controls.changeCamera = 0;
        // The cross-fade runs out before the next press counts.
        stepCameras(90);
        EXPECT_EQ(expected, controller->currentId);
        EXPECT_EQ(1, controller->activeCount());
    }
    // The record carries a press in a later sub-step of a frame too (the one
    // after the input read that saw it): it counts there as well.
    player->controls.changeCamera = 1;
    subStepIndex = 1;
    stepCameras();
    subStepIndex = 0;
    player->controls.changeCamera = 0;
    stepCameras(90);
    EXPECT_EQ(gaCameraIdChaseFar, controller->currentId);
}

// A keyboard whose keys are pressed only in the reads the test says: the
// engine reads the input at a frame's start and again before each later
// sub-step, so a key pressed in a frame reads as pressed in the first only.
class ScriptedKeyboard : public FakeKeyboard {
public:
    std::set<int> pressedNow;
    bool wasPressed(int code) override { return pressedNow.count(code) != 0; }
};

class ScriptedKeyboardInput : public FakeInputManager {
public:
    class device : public FakeInputDevice {
    public:
        ScriptedKeyboard keys;
        elInputDevicePC* getPCInput() override { return &keys; }
    } keyboardDevice;
    elInputDevice* getDevice(int) override { return &keyboardDevice; }
};

// The change-camera key (T, as a fresh profile has it) read by the level's
// input manager in the race manager's sub-steps: one press changes the mode
// once, with one, two or three sub-steps to the frame.
TEST_F(RaceCameras, TheCameraKeyChangesTheModeOnceWhateverTheSubStepsOfItsFrame) {
    ScriptedKeyboardInput input;
    gaRaceManager* race = gaRaceManager::instance();
    ASSERT_NE(nullptr, race);
    ASSERT_NE(nullptr, gaLevelInputManager);
    race->intro.raceStart();
    for (int32_t steps : {1, 2, 3}) {
        const int32_t before = controller->modeIndex;
        frameStepCount = steps;
        for (int32_t frame = 0; frame < 90; ++frame) {
            for (int32_t i = 0; i < steps; ++i) {
                subStepIndex = i;
                input.keyboardDevice.keys.pressedNow = frame == 1 && i == 0 ? std::set<int>{'T'} : std::set<int>{};
                race->update(true);
            }
        }
        subStepIndex = 0;
        const int32_t expected = (before + 1) % 3;
        EXPECT_EQ(expected, controller->modeIndex) << steps << " sub-steps a frame";
        EXPECT_EQ(gaCameraModeTable[expected], controller->currentId) << steps << " sub-steps a frame";
    }
    frameStepCount = 1;
}

TEST_F(RaceCameras, RaceResetLeavesTheBumperModeAndEndsAShot) {
    placeCar(elVec3(0.0f, 0.0f, 20.0f));
    stepCameras(60);
    // Two presses choose the bumper camera; a fixed shot then takes the view.
    for (int i = 0; i < 2; ++i) {
        player->controls.changeCamera = 1;
        stepCameras();
        player->controls.changeCamera = 0;
        stepCameras(90);
    }
    ASSERT_EQ(gaCameraIdBumper, controller->currentId);
    gaCameraSet::instance()->addSetup(elToken("shot"), elVec3(5, 5, 5), elVec3(), 30.0f, false);
    ASSERT_TRUE(controller->startFixedShot(elToken("shot"), elVec3()));
    controller->fovOverride = 80.0f;
    stepCameras();
    ASSERT_EQ(gaCameraIdFixed, controller->currentId);

    gaRaceLevel::current().run(gaRaceStep::resetCameraModes);
    stepCameras();
    EXPECT_EQ(0, controller->modeIndex);
    EXPECT_EQ(gaCameraIdChase, controller->currentId);
    EXPECT_FLOAT_EQ(-1.0f, controller->fovOverride);
    // A chosen far chase mode outlives the reset.
    player->controls.changeCamera = 1;
    stepCameras();
    player->controls.changeCamera = 0;
    stepCameras(90);
    gaRaceLevel::current().run(gaRaceStep::resetCameraModes);
    stepCameras();
    EXPECT_EQ(1, controller->modeIndex);
    EXPECT_EQ(gaCameraIdChaseFar, controller->currentId);
}

TEST_F(RaceCameras, FixedCameraEntitiesBecomeShotsTheCameraTriggerShows) {
    const gaCameraSet* set = gaCameraSet::instance();
    const gaCameraSetup* follow = set->findSetup(elToken("side_shot_setup"));
    const gaCameraSetup* still = set->findSetup(elToken("side_cut_setup"));
    ASSERT_NE(nullptr, follow);
    ASSERT_NE(nullptr, still);
    EXPECT_EQ(elVec3(310.0f, 12.0f, 30.0f), follow->position);
    EXPECT_FLOAT_EQ(40.0f, follow->fov);
    EXPECT_FALSE(follow->lookFlag);
    EXPECT_FLOAT_EQ(65.0f, still->fov);
    EXPECT_TRUE(still->lookFlag);
    EXPECT_NEAR(-1.0f, still->look.z, 1e-6f);

    // Shot triggers play in the replay with its cameras on; the car drives
    // beside the strip through the one at z 30.
    gaTriggerManager* triggers = gaTriggerManager::instance();
    ASSERT_NE(nullptr, triggers);
    triggers->replayCamerasOn = 1;
    gaRaceLevel& level = gaRaceLevel::current();
    level.run(gaRaceStep::resetTriggers);
    for (gaTriggerBase* t : triggers->replay) t->setEnabled(true);
    for (float z = 20.0f; z <= 36.0f; z += 1.0f) {
        placeCar(elVec3(300.0f, 0.0f, z));
        level.run(gaRaceStep::updateTriggers);
        stepCameras();
    }
    EXPECT_EQ(gaCameraIdFixed, controller->currentId);
    const elMatrix43 eye = viewTransform();
    EXPECT_EQ(elVec3(310.0f, 12.0f, 30.0f), eye.row[3]);
    // It watches the car: down and toward -x.
    EXPECT_LT(eye.row[2].x, 0.0f);
    EXPECT_LT(eye.row[2].y, 0.0f);
    EXPECT_FLOAT_EQ(40.0f, gameView()->camera.fov);
    EXPECT_EQ(eye.row[3], gameView()->camera.transform.row[3]);
}

}  // namespace

namespace {

TEST_F(RaceCameras, ThePlayersVehicleIdentityReachesTheChaseCamera) {
    // The chase camera resets when the identity it saw last changes (its own
    // tests show the reset); here the race's player gives it one.
    gaCameraPlayer& view = player->cameraView;
    auto* chase = dynamic_cast<gaCameraChase*>(controller->getCamera(gaCameraIdChase));
    ASSERT_NE(nullptr, chase);
    placeCar(elVec3(0.0f, 0.0f, 50.0f));
    stepCameras(2);
    const int32_t before = view.getVehicleIdentity();
    EXPECT_NE(0, before) << "the player's car was made";
    EXPECT_EQ(before, chase->vehicleStamp);
    // The same vehicle again is no change.
    player->setVehicleInfo(player->vehicleId, player->livery, player->variant);
    EXPECT_EQ(before, view.getVehicleIdentity());
    // Another vehicle is.
    player->setVehicleInfo(elName("grumbo"), 0, 0);
    EXPECT_NE(before, view.getVehicleIdentity());
    stepCameras(1);
    EXPECT_EQ(view.getVehicleIdentity(), chase->vehicleStamp);
    EXPECT_FALSE(view.isWrecked());
}

}  // namespace

namespace {

// A shared countdown path of 3 s: the camera 10 m ahead of the car and 3 m up
// (looking back along -z), the target's z scale a 50-degree view.
bool pathInfo(const char* name, float& seconds, std::vector<std::string>& nodes) {
    if (std::string(name) != "misc/countdown/countdown_camera") return false;
    seconds = 3.0f;
    nodes = {"anim_camera", "anim_target"};
    return true;
}
bool pathSample(const char*, int32_t node, float, bool, elMatrix43& out) {
    out = elMatrix43();
    if (node == 0) out.row[3] = elVec3(0.0f, 3.0f, 10.0f);
    if (node == 1) out.row[2] = elVec3(0.0f, 0.0f, 50.0f);
    return true;
}

class RaceIntroCameras : public RaceCameras {
protected:
    void SetUp() override {
        gaRaceCameraFlow::pathSource = {&pathInfo, &pathSample};
        RaceCameras::SetUp();
    }
    void TearDown() override {
        RaceCameras::TearDown();
        gaRaceCameraFlow::pathSource = {};
    }
};

TEST_F(RaceIntroCameras, TheIntroPlaysTheCountdownPathThenHandsBackToTheChaseCamera) {
    gaRaceManager* race = gaRaceManager::instance();
    ASSERT_NE(nullptr, race);
    EXPECT_FLOAT_EQ(3.0f, gaRaceLevel::current().cameraPathLength(gaCameraIdCountdown));
    EXPECT_FLOAT_EQ(0.0f, gaRaceLevel::current().cameraPathLength(gaCameraIdIntro));
    placeCar(elVec3(0.0f, 0.0f, 40.0f));

    race->intro.prepare();
    race->intro.start(1, 0);
    ASSERT_EQ(gaRaceIntro::kCameraCountdown, race->intro.camera);
    stepCameras(2);
    EXPECT_EQ(gaCameraIdCountdown, controller->currentId);
    EXPECT_NEAR(3.0f, viewTransform().row[3].y, 0.01f);
    EXPECT_NEAR(50.0f, viewTransform().row[3].z, 0.01f);
    EXPECT_LT(viewTransform().row[2].z, -0.9f);
    EXPECT_NEAR(50.0f, gameView()->camera.fov, 0.01f);

    // A restart of the same stage starts the path again; nothing else switches.
    race->intro.cameraTime = 2.0f;
    stepCameras(1);
    race->intro.cameraTime = 0.0f;
    stepCameras(1);
    EXPECT_EQ(gaCameraIdCountdown, controller->currentId);

    // The race starts: the chase camera again, behind the car.
    race->intro.raceStart();
    stepCameras(240);
    EXPECT_EQ(gaCameraIdChase, controller->currentId);
    EXPECT_LT(viewTransform().row[3].z, 40.0f);
}

TEST_F(RaceCameras, WithoutPathsTheIntroLeavesTheChaseCamera) {
    gaRaceManager* race = gaRaceManager::instance();
    ASSERT_NE(nullptr, race);
    EXPECT_FLOAT_EQ(0.0f, gaRaceLevel::current().cameraPathLength(gaCameraIdCountdown));
    race->intro.prepare();
    race->intro.start(1, 0);
    stepCameras(2);
    EXPECT_EQ(gaCameraIdChase, controller->currentId);
    race->intro.raceStart();
    stepCameras(2);
    EXPECT_EQ(gaCameraIdChase, controller->currentId);
}

}  // namespace

namespace {

TEST_F(RaceCameras, CameraCutsReachTheGamesTimeScaleAndControlMask) {
    gaTriggerRace* r = gaTriggerRace::instance();
    gaRaceManager* race = gaRaceManager::instance();
    ASSERT_TRUE(r && race);
    const float before = gaGameHost::current().timeScale();
    r->setTimeScale(0.25f);
    EXPECT_FLOAT_EQ(0.25f, gaGameHost::current().timeScale());
    r->setTimeScale(NAN);
    r->setTimeScale(0.0f);
    EXPECT_FLOAT_EQ(0.25f, gaGameHost::current().timeScale());
    r->setTimeScale(before);
    r->setControlMask(0);
    EXPECT_EQ(0, race->controlMask);
    r->setControlMask(0xFFFFu);
    EXPECT_EQ(gaRaceManager::kAllControls, race->controlMask);
}

}  // namespace
