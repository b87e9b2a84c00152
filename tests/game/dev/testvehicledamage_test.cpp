// The vehicle test state: camera presets, liveries, the car switch with its
// fade and load, the wheel-blur charge and the busy icon.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshader.h"
#include "game/camera/camerafly.h"
#include "game/dev/testvehicledamage.h"
#include "game/base/steptime.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakeinput.h"

namespace {

class ModelDevice : public FakeGraphicsDevice {
public:
    ModelDevice() : FakeGraphicsDevice(1280.0f, 720.0f) {}
    void loadModel(const elModelResource& token, bool) override { requested.insert(token.c_str()); }
    bool isModelLoaded(const elModelResource& token) override { return loaded.count(token.c_str()) != 0; }
    std::set<std::string> requested, loaded;
};

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        stepTimeUnscaled = 1.0f / 60.0f;
        state.enter(1);
    }
    void TearDown() override { state.exit(1); }
    // One update with these buttons newly pressed (and held).
    void step(unsigned pressed, unsigned held = 0) {
        input.devices[0].pressed = pressed;
        input.devices[0].buttons = held | pressed;
        state.update();
        input.devices[0].pressed = 0;
    }
    // Lets the fade-out end and the asked model finish loading, then swaps it in.
    void finishSwap() {
        device.loaded = device.requested;
        state.carNode->updateNodes(0, nullptr, nullptr, 0);
        step(0);
    }
    elVisualShader& shader() { return *state.carVisual->getShader(); }

    ModelDevice device;
    FakeInputManager input;
    gaTestVehicleDamage state;
};

TEST_F(VehicleTest, EnterBuildsTheViewTheCarAndTheTexts) {
    EXPECT_STREQ(state.carVisual->model.c_str(), "vehicles/qmx/lod0");
    EXPECT_STREQ(state.skyVisual->model.c_str(), "sky/cma/sky");
    EXPECT_EQ(state.carVisual->nodeCb, state.carNode.get());
    EXPECT_EQ(state.carVisual->flags & elVisual3d::kFlagCull, 0);
    EXPECT_EQ(state.texts[gaTestVehicleDamage::kHelpExit]->text, "Action+Back to exit");
    EXPECT_EQ(state.texts[gaTestVehicleDamage::kVehicleName]->text, "vehicles/qmx/lod0");
    EXPECT_FLOAT_EQ(state.texts[gaTestVehicleDamage::kHelpCars]->position.x, 0.95f * 1280.0f);
    // Car, sky and busy icon, and the seven texts drawn as text items on the state's screen.
    EXPECT_EQ(state.view->visuals.size(), 3u + gaTestVehicleDamage::kTexts);
    ASSERT_TRUE(state.screen);
    EXPECT_EQ(state.screen->root->children.size(), size_t(gaTestVehicleDamage::kTexts));
    EXPECT_EQ(state.screen->view.get(), state.view.get());
    EXPECT_EQ(state.view->camera->transform.row[3], elVec3(0, 2, -7));
    // Action and Back together do not leave: Back switches the livery.
    step(gaTestVehicleDamage::kBack, gaTestVehicleDamage::kAction);
    EXPECT_EQ(state.livery, 10);
    // Leaving takes every visual and text out of the view.
    elSSP<elViewport> view = state.view;
    state.exit(1);
    EXPECT_TRUE(view->visuals.empty());
    EXPECT_FALSE(state.screen);
}

TEST_F(VehicleTest, SelectGoesThroughTheSixPresets) {
    const elVec3 positions[] = {elVec3(0, 2, 7), elVec3(7, 2, 0), elVec3(-7, 2, 0), elVec3(0, 10, 0), elVec3(0, -10, 0),
                                elVec3(0, 2, -7)};
    const int expected[] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i) {
        step(gaTestVehicleDamage::kSelect);
        EXPECT_EQ(state.cameraPreset, expected[i]);
        const elVec3 at = state.view->camera->transform.row[3];
        EXPECT_NEAR(at.x, positions[i].x, 1e-4f);
        EXPECT_NEAR(at.y, positions[i].y, 1e-4f);
        EXPECT_NEAR(at.z, positions[i].z, 1e-4f);
    }
    // Preset 1 turns half a turn about the vertical axis: forward becomes -z.
    step(gaTestVehicleDamage::kSelect);
    EXPECT_NEAR(state.view->camera->transform.row[2].z, -1.0f, 1e-5f);
}

TEST_F(VehicleTest, CarsCycleAndTheLiveryResetsAtEachSwap) {
    step(gaTestVehicleDamage::kBack);
    step(gaTestVehicleDamage::kBack);
    EXPECT_EQ(state.livery, 14);
    EXPECT_EQ(shader().paintKind, 14);
    const char* order[] = {"vehicles/plk/lod0", "vehicles/hbz/lod0", "vehicles/qmx/lod0"};
    for (const char* name : order) {
        step(gaTestVehicleDamage::kAux1);
        EXPECT_EQ(state.texts[gaTestVehicleDamage::kVehicleName]->text, std::string("Async loading ") + name + "...");
        finishSwap();
        EXPECT_STREQ(state.carVisual->model.c_str(), name);
        EXPECT_EQ(state.texts[gaTestVehicleDamage::kVehicleName]->text, name);
        EXPECT_EQ(state.livery, 0);
        EXPECT_EQ(shader().paintKind, 0);
        // Back changes the livery only on the first car.
        step(gaTestVehicleDamage::kBack);
        EXPECT_EQ(state.livery, std::string(name) == "vehicles/qmx/lod0" ? 10 : 0) << name;
    }
}

TEST_F(VehicleTest, AModelThatNeverLoadsLeavesTheLoadingText) {
    step(gaTestVehicleDamage::kAux1);
    for (int i = 0; i < 120; ++i) step(0);
    EXPECT_STREQ(state.carVisual->model.c_str(), "vehicles/qmx/lod0");
    EXPECT_EQ(state.texts[gaTestVehicleDamage::kVehicleName]->text, "Async loading vehicles/plk/lod0...");
    // Several presses move on by several names; only the last is swapped in.
    step(gaTestVehicleDamage::kAux1);
    finishSwap();
    EXPECT_STREQ(state.carVisual->model.c_str(), "vehicles/hbz/lod0");
}

TEST_F(VehicleTest, WheelBlurFollowsTheActionCharge) {
    for (int i = 0; i < 60; ++i) step(0, gaTestVehicleDamage::kAction);
    EXPECT_EQ(shader().wheelBlur[0], 0);
    for (int i = 0; i < 80; ++i) step(0, gaTestVehicleDamage::kAction);
    EXPECT_EQ(shader().wheelBlur[0], 255);
    EXPECT_EQ(shader().wheelBlur[1], 255);
    for (int i = 0; i < 600; ++i) step(0, gaTestVehicleDamage::kAction);
    EXPECT_FLOAT_EQ(state.wheelBlurCharge, 15.0f);
    // Released: 9 charge above 6 fades out within 1.8 s plus 1 s.
    for (int i = 0; i < 168; ++i) step(0);
    EXPECT_EQ(shader().wheelBlur[0], 0);
}

TEST_F(VehicleTest, TheBusyIconTurnsWithinAFullTurn) {
    float highest = 0.0f;
    for (int i = 0; i < 60 * 20; ++i) {
        step(0);
        const float r = state.busyIcon->rotation;
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 6.2831855f);
        highest = r > highest ? r : highest;
    }
    EXPECT_GT(highest, 6.0f);
    // Aux2 toggles the scene helpers.
    step(gaTestVehicleDamage::kAux2);
    EXPECT_FALSE(state.drawScene);
}

}  // namespace
