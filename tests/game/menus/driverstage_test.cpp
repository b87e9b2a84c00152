// The driver select's stage and licence page on the real state manager: a graphics
// double that knows the positions, camera and driver animations and the sheets'
// sizes, a camera-path source, the layouts of the page and the game's view 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/audio/audiogame.h"
#include "game/camera/cameraanimpath.h"
#include "game/camera/cameraflow.h"
#include "game/flow/audiolink.h"
#include "game/flow/flowservices.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/frontend/driverselect.h"
#include "game/ui/layoutmanager.h"
#include "tests/game/menus/menuworld.h"

namespace {

// The positions animation the fake device recognises; any other resource is refused by its
// sampler.
const elAnimationResource kPositions("FE/driver_select_menu/driverPositions");
constexpr const char* kCamera = "FE/driver_select_menu/leftViewCamera";

// The positions animation (4 s) has its nodes in the order red, green, blue,
// yellow and one more; node n sampled at frame f lies at (n, f, 0). The driver
// animations last 2 s (idle) and 0.5 s (the others).
class stageDevice : public FakeGraphicsDevice {
public:
    // A 1280 × 720 screen, the size the layout pixel positions below are written for.
    stageDevice() : FakeGraphicsDevice(1280.0f, 720.0f) {}
    // The node order sets each node's index, and so its sampled x. Renaming entry 2 removes the
    // blue node without shifting the others.
    std::vector<std::string> nodes{"redNode", "greenNode", "blueNode", "yellowNode", "lamp"};
    // Every node index sampled, so a test can check that a missing node (-1) is never sampled.
    std::vector<int32_t> sampledNodes;
    std::vector<elModelResource> modelsLoaded, modelsUnloaded;
    std::vector<elTextureResource> setsLoaded, setsUnloaded;
    std::vector<elAnimationResource> animsLoaded, animsUnloaded;
    bool depthOfFieldOn = false;
    // The six effect values are stored as well, but the tests only check the on flag.
    float depthOfField[6] = {};
    float tint[4] = {};

    void loadModel(const elModelResource& t, bool) override { modelsLoaded.push_back(t); }
    void unloadModel(const elModelResource& t, bool) override { modelsUnloaded.push_back(t); }
    void loadTextureSet(const elTextureResource& t, bool) override { setsLoaded.push_back(t); }
    void unloadTextureSet(const elTextureResource& t) override { setsUnloaded.push_back(t); }
    void loadAnimation(const elAnimationResource& t, bool) override { animsLoaded.push_back(t); }
    void unloadAnimation(const elAnimationResource& t) override { animsUnloaded.push_back(t); }
    // Sheet sizes the page's cell maths rests on. icon_splash is 128 × 512, so a 128 frame is a
    // quarter of the height. driver_tags is 256 × 256, and any other sheet is 512 × 512, so a
    // 320-high card is 320/512 of it.
    bool findTexture(const elTextureResource&, const char* name, float& w, float& h) override {
        const std::string n = name;
        w = n == "icon_splash" ? 128.0f : n == "driver_tags" ? 256.0f : 512.0f;
        h = n == "icon_splash" ? 512.0f : n == "driver_tags" ? 256.0f : 512.0f;
        return true;
    }
    // The positions animation reports 120 frames over 4 s. Driver animations are any name
    // containing "drivers": idle1 lasts 2 s and the rest 0.5 s, at 30 frames a second, giving the
    // lengths 60 and 15 checked below. Any other animation is unknown.
    bool getAnimationInfo(const elAnimationResource& t, int32_t& frames, float& seconds, vectorfast<elName>* names,
                          bool) override {
        const std::string name = t.c_str();
        if (t == kPositions) {
            frames = 120;
            seconds = 4.0f;
            if (names)
                for (const std::string& n : nodes) names->push_back(elName(n.c_str()));
            return true;
        }
        if (name.find("drivers") == std::string::npos) return false;
        seconds = name.find("idle1") != std::string::npos ? 2.0f : 0.5f;
        frames = int32_t(seconds * 30.0f);
        return true;
    }
    // Node n sampled at frame f is placed at (n, f, 0), so a driver's position shows which node
    // and frame it used. For example, node 3 at frame 60 gives (3, 60, 0).
    bool sampleAnimationNode(const elAnimationResource& t, int32_t node, float frame, bool, elMatrix43& out) override {
        if (!(t == kPositions)) return false;
        sampledNodes.push_back(node);
        out.setIdentity();
        out.row[3] = elVec3(float(node), frame, 0.0f);
        return true;
    }
    // Records the depth-of-field switch so that entering can be seen to turn it on and leaving to
    // turn it off.
    void setEffectGroupJ(bool on, const float values[6], uint32_t) override {
        depthOfFieldOn = on;
        std::copy(values, values + 6, depthOfField);
    }
    // Records the colour multiplier that entering and leaving set.
    void setColourMultiplier(float r, float g, float b, float a) override {
        tint[0] = r;
        tint[1] = g;
        tint[2] = b;
        tint[3] = a;
    }
};

// The camera path: one "anim_camera" node standing at (1, 2, 3), unturned.
class pathFlow : public gaCameraFlow {
public:
    // When false, the camera animation counts as missing, which tests the stage without a camera
    // path.
    bool withCamera = true;
    bool animationExists(const char* name) override { return withCamera && std::string(name) == kCamera; }
    // The frame count, length and node list are filled in even for an unknown name; the return
    // value alone says whether the animation exists.
    bool getAnimationInfo(const char* name, int32_t& frames, float& seconds, std::vector<std::string>& nodes) override {
        frames = 30;
        seconds = 1.0f;
        nodes = {"anim_camera"};
        return animationExists(name);
    }
    elMatrix43 sampleAnimationNode(const char*, int32_t, float, bool) override {
        elMatrix43 m;
        m.setIdentity();
        m.row[3] = elVec3(1.0f, 2.0f, 3.0f);
        return m;
    }
};

// Builds a layout entry at (x, y) with an identity rotation. The origin defaults to -1, and one
// flag reads both offset and size in pixels, so the two are never mixed.
gaLayoutElement element(float x, float y, int32_t origin = -1, elVec2 offset = {0, 0}, elVec2 size = {1, 1},
                        bool pixels = false) {
    gaLayoutElement e;
    e.hAlign = e.vAlign = 0;
    e.transform.setIdentity();
    e.transform.row[3] = elVec3(x, y, 0.0f);
    e.origin = origin;
    e.offset = offset;
    e.size = size;
    e.offsetInPixels = e.sizeInPixels = pixels ? 1 : 0;
    return e;
}

// The world the driver select needs, set up as the game does. The constructor's order is undone in
// reverse by the destructor, and the previous game host is restored at the end.
struct stageWorld {
    stageDevice graphics;
    UISoundLog sounds;
    UIFakeInput input;
    menuHost host;
    pathFlow flow;
    gaGameHost* previousHost;
    elUIManager* ui;
    gaStateManager* states;
    gaGame* game;
    gaDriverSelect* select;
    gaView* view;

    stageWorld() {
        previousHost = gaGameHost::install(&host);
        ui = elUIManager::createInstance();
        gaUISpriteTable::create();
        for (elSSP<elUIFont>& f : ui->fonts) f = uitest::font();
        input.devices[0].hasPad = true;
        gaCameraFlow::install(&flow);
        gaLayoutManager* layouts = gaLayoutManager::create();
        // The emblem entry has origin 0; the licence card, skull and bars take regions of the
        // licence sheet in pixels.
        layouts->elements[elName("ds_pips")] = element(640, 600);
        layouts->elements[elName("ds_iconsplash")] = element(700, 100, 0);
        layouts->elements[elName("ds_drivertag")] = element(1000, 150);
        layouts->elements[elName("ds_licbase")] = element(960, 390, -1, {0, 0}, {512, 320}, true);
        layouts->elements[elName("ds_licskull")] = element(780, 330, -1, {0, 320}, {128, 128}, true);
        // Six bars, ds_licbarvis0 to 5, stacked 25 pixels apart from y 300 to 425, all using the
        // same 256 × 16 region.
        for (int s = 0; s < 6; ++s)
            layouts->elements[elName(("ds_licbarvis" + std::to_string(s)).c_str())] =
                element(860, 300.0f + 25.0f * float(s), -1, {128, 320}, {256, 16}, true);
        // The player and event setups, and the audio link, must exist before the game and the
        // driver select read them.
        gaPlayerSetup::create();
        gaEventSetup::create();
        gaInstallAudioGameLink();
        // As the start-up: what the game object and the state machine ask of the flow.
        gaInstallFlowServices();
        game = gaGame::create();
        // A single view; index 0 is the one the stage draws into and the tests inspect.
        game->createViews(1, false, false, false);
        view = game->getView(0).get();
        states = gaStateManager::create();
        select = new gaDriverSelect();
        states->replaceState(select);
        // Both step times are 1/60 s, so 60 steps last one second of the stage's timers.
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
    }
    // The state manager goes first so the driver select releases its visuals while the game and
    // its view still exist.
    ~stageWorld() {
        gaStateManager::destroy();
        delete gaGame::instance();
        gaSetAudioGameLink(nullptr);
        gaEventSetup::destroy();
        gaPlayerSetup::destroy();
        gaLayoutManager::destroy();
        gaCameraFlow::uninstall(&flow);
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
        gaGameHost::install(previousHost);
    }
    // Loads the front end's resources and enters with that remembered driver,
    // the fade-in already over.
    void enter(int32_t remembered = 0) {
        // The remembered driver is read on entry and decides which one faces the camera first.
        gaPlayerSetup::instance()->driverIndex = remembered;
        // Loads the resources before the state is requested, then one update enters it.
        select->activate(1);
        states->requestState(kStateDriverSelect);
        states->update();
    }
    void step(unsigned buttons = 0) {
        input.step();
        input.devices[0].buttons = buttons;
        states->update();
    }
    // A visual counts as shown only while view 0 holds it.
    bool shown(const elVisual* v) const { return v && view->hasVisual(v); }
};

}  // namespace

TEST(DriverStage, EnteringPlacesTheDriversAtTheirNodesAndTheCameraOnItsPath) {
    const struct {
        const char* label;
        bool withBlueNode;
        bool withCamera;
    } cases[] = {{"whole", true, true}, {"no blue node", false, true}, {"no camera animation", true, false}};
    // Each case builds a fresh world, so a renamed node or a missing camera cannot carry over.
    for (const auto& c : cases) {
        stageWorld w;
        if (!c.withBlueNode) w.graphics.nodes[2] = "spare";
        w.flow.withCamera = c.withCamera;
        w.enter(2);
        gaDriverSelect& s = *w.select;
        SCOPED_TRACE(c.label);
        EXPECT_FLOAT_EQ(s.positionsLength, 120.0f);
        // Two silent steps to yellow: the time of 180 degrees.
        EXPECT_FLOAT_EQ(s.positionsTime, 60.0f);
        // Expected node per driver slot: slots 0 to 3 use nodes 1, 2, 3 and 0. Slot 1 has none
        // when blue is renamed.
        const int32_t nodes[4] = {1, c.withBlueNode ? 2 : -1, 3, 0};
        for (int32_t d = 0; d < 4; ++d) {
            EXPECT_EQ(s.driverNodes[d], nodes[d]) << d;
            ASSERT_TRUE(s.drivers[d].model) << d;
            EXPECT_TRUE(w.shown(s.drivers[d].model.get())) << d;
            EXPECT_EQ(s.drivers[d].model->model,
                      elModelResource((std::string("FE/driver_select_menu/drivers/") + s.driverDef(d).model).c_str()));
            const elVec3 at = s.drivers[d].model->transform.row[3];
            // A driver without its node is not placed.
            if (nodes[d] < 0)
                EXPECT_EQ(at, elVec3(0, 0, 0)) << d;
            else
                EXPECT_EQ(at, elVec3(float(nodes[d]), 60.0f, 0.0f)) << d;
            // The four layers are the idle, accept and two move animations, each with its own
            // length from the fake's timing.
            ASSERT_TRUE(s.drivers[d].animator);
            EXPECT_EQ(s.drivers[d].animator->layers.size(), 4u);
            EXPECT_FLOAT_EQ(s.drivers[d].animLengths[gaDriverSelect::kIdle], 60.0f);
            EXPECT_FLOAT_EQ(s.drivers[d].animLengths[gaDriverSelect::kAccept], 15.0f);
            EXPECT_EQ(s.drivers[d].currentAnim, gaDriverSelect::kIdle);
            const elAnimLayer* idle = s.drivers[d].animator->layer(s.drivers[d].animLayers[gaDriverSelect::kIdle]);
            ASSERT_NE(idle, nullptr);
            EXPECT_TRUE(idle->playing);
            EXPECT_GE(idle->time, 0.0f);
            EXPECT_LE(idle->time, 60.0f);
        }
        // Even with the blue node missing, no sample asks for node -1.
        EXPECT_EQ(std::count(w.graphics.sampledNodes.begin(), w.graphics.sampledNodes.end(), -1), 0);
        // The idles start at different times.
        EXPECT_NE(s.drivers[0].animator->layer(s.drivers[0].animLayers[0])->time,
                  s.drivers[1].animator->layer(s.drivers[1].animLayers[0])->time);
        ASSERT_TRUE(s.background);
        EXPECT_TRUE(w.shown(s.background.get()));

        const gaViewCamera& camera = w.view->camera;
        // With the path the camera takes the path node's position (1, 2, 3). fabs is used because
        // only the size of the roll is checked, not its direction.
        if (c.withCamera) {
            ASSERT_TRUE(s.cameraPath);
            EXPECT_EQ(camera.transform.row[3], elVec3(1.0f, 2.0f, 3.0f));
            // Rolled by 7.5 degrees about its own forward axis.
            EXPECT_NEAR(std::fabs(camera.transform.row[0].y), std::sin(0.13089969f), 1e-5f);
            EXPECT_NEAR(std::fabs(camera.transform.row[0].x), std::cos(0.13089969f), 1e-5f);
            EXPECT_FLOAT_EQ(camera.fov, 60.0f);
        } else {
            EXPECT_FALSE(s.cameraPath);
            EXPECT_EQ(camera.transform.row[3], elVec3(0, 0, 0));
        }
        // The key light is a unit vector pointing down the z axis.
        const gaViewLight& light = w.view->lights[0];
        EXPECT_NEAR(light.direction.x * light.direction.x + light.direction.y * light.direction.y +
                        light.direction.z * light.direction.z,
                    1.0f, 1e-5f);
        EXPECT_LT(light.direction.z, 0.0f);
        EXPECT_FLOAT_EQ(light.diffuse.b, 0.7f);
        EXPECT_TRUE(w.view->fog.enabled);
        EXPECT_FLOAT_EQ(w.view->fog.start, 1000.0f);
        EXPECT_TRUE(w.graphics.depthOfFieldOn);
        EXPECT_FLOAT_EQ(w.graphics.tint[0], 1.2f);
    }
}

// Drives the select with real button presses through the state manager.
TEST(DriverStage, TurningPlaysTheMoveThenTheIdleAndScrubsThePositions) {
    stageWorld w;
    w.enter(0);
    gaDriverSelect& s = *w.select;
    // One step leaves the opening and starts kChoosing; presses before that are not checked.
    w.step();
    ASSERT_EQ(s.phase, gaDriverSelect::kChoosing);
    w.step(elButtonRight);
    bool moved = false;
    // The turn may take several steps before the new driver starts its forward move, so up to 30
    // are allowed.
    for (int i = 0; i < 30 && !moved; ++i) {
        w.step();
        moved = s.drivers[1].currentAnim == gaDriverSelect::kForward;
    }
    ASSERT_TRUE(moved) << "the new driver's forward move";
    const elAnimLayer* forward = s.drivers[1].animator->layer(s.drivers[1].animLayers[gaDriverSelect::kForward]);
    EXPECT_TRUE(forward->playing);
    // The move is not cut short by the idle.
    w.step();
    EXPECT_EQ(s.drivers[1].currentAnim, gaDriverSelect::kForward);
    // 240 steps are four seconds, long enough for the turn and the move to end and the idle to
    // return.
    for (int i = 0; i < 240; ++i) w.step();
    EXPECT_EQ(s.drivers[1].currentAnim, gaDriverSelect::kIdle);
    EXPECT_EQ(s.spin, 0.0f);
    // Blue in front: three quarters of the positions animation (sampled at the
    // angle of the last step, within a quarter of a degree of the target).
    EXPECT_NEAR(s.positionsTime, 90.0f, 0.1f);
    // Driver 1 uses node 2, so its x is exactly 2. Its y is the positions frame, about 90.
    EXPECT_EQ(s.drivers[1].model->transform.row[3].x, 2.0f);
    EXPECT_NEAR(s.drivers[1].model->transform.row[3].y, 90.0f, 0.1f);

    // Confirm: the accept plays and stays until the fade to black.
    w.step(elButtonA);
    EXPECT_EQ(s.drivers[1].currentAnim, gaDriverSelect::kAccept);
    EXPECT_TRUE(s.drivers[1].animator->layer(s.drivers[1].animLayers[gaDriverSelect::kAccept])->playing);
    // The next step starts the fade out while the accept keeps playing.
    w.step();
    EXPECT_EQ(s.phase, gaDriverSelect::kFadingOut);
}

TEST(DriverStage, TheLicencePageFollowsTheDriverAndFliesAlongItsCurves) {
    stageWorld w;
    // Entering with driver 1 sets the emblem, tag and skull to frame 1.
    w.enter(1);
    gaDriverSelect& s = *w.select;
    ASSERT_TRUE(s.emblem && s.tag && s.licenceBase && s.skull);
    for (const elVisual* v : {s.emblem.get(), s.tag.get(), s.licenceBase.get(), s.skull.get()}) EXPECT_TRUE(w.shown(v));
    EXPECT_EQ(s.emblem->frame, 1);
    EXPECT_EQ(s.tag->frame, 1);
    EXPECT_EQ(s.skull->frame, 1);
    // The card's blue channel is 239/255 at rest.
    EXPECT_NEAR(s.licenceBase->colour.z, 239.0f / 255.0f, 1e-6f);
    // The card's region of the licence sheet; the emblem is one frame of four.
    EXPECT_FLOAT_EQ(s.licenceBase->cellSize.x, 1.0f);
    EXPECT_FLOAT_EQ(s.licenceBase->cellSize.y, 320.0f / 512.0f);
    EXPECT_FLOAT_EQ(s.emblem->cellSize.y, 0.25f);
    // The emblem (anchor 0, a 128 x 128 frame) turns about its frame's middle; the
    // tag's missing anchor counts as 2 (top right, a 256 x 64 frame).
    EXPECT_EQ(s.emblem->rotationPivot, elVec2(764.0f, 164.0f));
    EXPECT_EQ(s.tag->anchor, 2);
    // Worked pivots. The emblem sits at (700, 100) and a 128 × 128 frame adds 64 each way, giving
    // (764, 164). The tag at (1000, 150), anchored top right with a 256 × 64 frame, moves -128 and
    // +32, giving (872, 182).
    EXPECT_EQ(s.tag->rotationPivot, elVec2(872.0f, 182.0f));
    EXPECT_NEAR(s.emblem->rotation, -10.0f * 0.017453292f, 1e-6f);
    // Nothing to earn: every bar empty.
    for (int b = 0; b < 6; ++b) {
        ASSERT_TRUE(s.stageBars[b]);
        EXPECT_EQ(s.stageBars[b]->scale.x, 0.0f) << b;
        // Bars grow from anchor 3 and have zero x scale while nothing is earned.
        EXPECT_EQ(s.stageBars[b]->anchor, 3);
    }

    // Expected values at set transition points, for both flying out and flying in. Out at 0.5 lies
    // halfway: the emblem scale is 5.5 (between 1 and 10) and the tag angle 12.5 degrees (between
    // -10 and 35). In at 0.5, the other parts' alpha is (0.55 - 0.5)/0.55, so their fade in ends
    // at 0.55.
    const struct {
        bool out;
        float transition;
        float emblemScale, emblemAlpha, tagScale, tagDegrees, othersAlpha;
    } curves[] = {
        {true, 0.0f, 1.0f, 1.0f, 1.0f, -10.0f, 1.0f},   {true, 0.5f, 5.5f, 0.0f, 2.0f, 12.5f, 0.5f},
        {true, 1.0f, 10.0f, 0.0f, 3.0f, 35.0f, 0.0f},   {false, 1.0f, 10.0f, 0.0f, 3.0f, -35.0f, 0.0f},
        {false, 0.8f, 1.0f, 1.0f, 3.0f, -35.0f, 0.0f},  {false, 0.5f, 1.0f, 1.0f, 1.0f, -10.0f, 0.05f / 0.55f},
        {false, 0.0f, 1.0f, 1.0f, 1.0f, -10.0f, 1.0f},
    };
    for (const auto& c : curves) {
        s.transition = c.transition;
        s.layoutLicence(c.out);
        SCOPED_TRACE(std::to_string(c.out) + " " + std::to_string(c.transition));
        EXPECT_NEAR(s.emblem->scale.x, c.emblemScale, 1e-5f);
        EXPECT_NEAR(s.emblem->colour.w, c.emblemAlpha, 1e-5f);
        EXPECT_NEAR(s.tag->scale.y, c.tagScale, 1e-5f);
        EXPECT_NEAR(s.tag->rotation, c.tagDegrees * 0.017453292f, 1e-5f);
        EXPECT_NEAR(s.licenceBase->colour.w, c.othersAlpha, 1e-5f);
        EXPECT_NEAR(s.stageBars[5]->colour.w, c.othersAlpha, 1e-5f);
    }

    // A turn flies the page out, shows the next driver, and flies it back in.
    s.transition = 0.0f;
    s.layoutLicence(false);
    w.step();
    w.step(elButtonRight);
    for (int i = 0; i < 20; ++i) w.step();
    // After 20 steps the page already shows the next driver's emblem (frame 2).
    EXPECT_EQ(s.emblem->frame, 2);
    // After 60 more steps the page has flown back in and the transition has returned to 0.
    for (int i = 0; i < 60; ++i) w.step();
    EXPECT_EQ(s.transition, 0.0f);
    EXPECT_NEAR(s.emblem->colour.w, 1.0f, 1e-6f);
    EXPECT_NEAR(s.licenceBase->colour.x, 1.0f, 1e-6f);
}

TEST(DriverStage, LeavingReleasesTheStageAndTheResourcesActivateLoaded) {
    stageWorld w;
    w.enter(0);
    gaDriverSelect& s = *w.select;
    const size_t before = w.view->visuals.size();
    // The view holds at least the stage's models and the page's parts.
    ASSERT_GE(before, 5u + 4u + 4u + 6u);
    std::vector<const elVisual*> ours = {s.background.get(), s.emblem.get(), s.licenceBase.get()};
    for (const gaDriverSlot& d : s.drivers) ours.push_back(d.model.get());
    // Leaving for the confirm pop-up keeps everything.
    s.exit(kStateConfirm);
    for (const elVisual* v : ours) EXPECT_TRUE(w.shown(v));
    // Any other exit empties view 0, drops the models, animators and camera path, turns depth of
    // field off and resets the tint to (1, ·, ·, 0).
    s.exit(kStateVehicleSelect);
    EXPECT_TRUE(w.view->visuals.empty());
    EXPECT_FALSE(s.background);
    EXPECT_FALSE(s.cameraPath);
    for (const gaDriverSlot& d : s.drivers) EXPECT_FALSE(d.model || d.animator);
    EXPECT_FALSE(w.graphics.depthOfFieldOn);
    EXPECT_FLOAT_EQ(w.graphics.tint[0], 1.0f);
    EXPECT_FLOAT_EQ(w.graphics.tint[3], 0.0f);

    // The event's colour changes between the load and the unload: the set that was
    // loaded is the one released.
    EXPECT_NE(std::find(w.graphics.setsLoaded.begin(), w.graphics.setsLoaded.end(),
                        elTextureResource("BE/HUD/driverGreen")),
              w.graphics.setsLoaded.end());
    // The colour is changed only after loading, so the unload must release the green set it
    // loaded, not a set named from the new colour.
    gaEventSetup::instance()->driverColour = 3;
    s.deactivate(1);
    const auto& unloaded = w.graphics.setsUnloaded;
    EXPECT_NE(std::find(unloaded.begin(), unloaded.end(), elTextureResource("BE/HUD/driverGreen")), unloaded.end());
    EXPECT_EQ(std::find(unloaded.begin(), unloaded.end(), elTextureResource("BE/HUD/driverRed")), unloaded.end());
    // Every model and animation loaded is released again.
    EXPECT_EQ(w.graphics.modelsLoaded.size(), 5u);
    EXPECT_EQ(w.graphics.modelsUnloaded.size(), 5u);
    EXPECT_EQ(w.graphics.animsLoaded.size(), 18u);
    EXPECT_EQ(w.graphics.animsUnloaded.size(), 18u);
    for (const elAnimationResource& a : w.graphics.animsLoaded)
        EXPECT_NE(std::find(w.graphics.animsUnloaded.begin(), w.graphics.animsUnloaded.end(), a),
                  w.graphics.animsUnloaded.end())
            << a.c_str();
    // Activation also preloads at least two sounds.
    EXPECT_TRUE(w.sounds.preloaded.size() >= 2u);
}
