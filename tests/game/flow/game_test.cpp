// The game object: sub-steps, the step-time globals, closing, the time scale, the views
// and their layout, the reflection view and the initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/names/token.h"
#include "engine/core/scripts/script.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visual3d.h"
#include "support/flowworld.h"

namespace {

// Each test gets a fresh flowWorld, and game() returns the game that world.initGame() sets up, so
// host fields the game reads while starting (frame time, screen size, platform flags, files) are
// set before the first game() call.
class gameTest : public ::testing::Test {
protected:
    flowWorld world;
    gaGame* game() { return world.initGame(); }
};

// The cases run one after another on the same game, so every counter is read before the update and
// only the difference is compared; -5 and 0 clamp up to 1 sub-step, 7 clamps down to 3.
TEST_F(gameTest, StepCountIsClampedToOneToThreeSubSteps) {
    struct Case {
        int32_t steps;
        int32_t subSteps;
    };
    const Case cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 3}};
    gaGame* g = game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // Snapshot of the host counters so each case measures only its own update, not the totals
        // left by earlier cases.
        const int ui = world.host.uiUpdates;
        const int input = world.host.inputUpdates;
        const int flushes = world.host.flushes;
        const uint32_t run = g->subStepsRun;
        g->update(c.steps, 1.0f / 60.0f);
        // frameStepCount and subStepIndex are globals the update leaves behind; subStepIndex ends
        // on the last sub-step's index, so three sub-steps leave 2 and one leaves 0.
        EXPECT_EQ(c.subSteps, frameStepCount);
        EXPECT_EQ(c.subSteps, world.host.uiUpdates - ui);
        EXPECT_EQ(c.subSteps, static_cast<int32_t>(g->subStepsRun - run));
        // The first sub-step uses the input the engine loop read; no flush after the last.
        EXPECT_EQ(c.subSteps - 1, world.host.inputUpdates - input);
        EXPECT_EQ(c.subSteps - 1, world.host.flushes - flushes);
        EXPECT_EQ(c.subSteps - 1, subStepIndex);
        // lastSteps keeps the request as given, before clamping: the -5 case leaves -5 here while
        // only one sub-step ran.
        EXPECT_EQ(c.steps, g->lastSteps);
    }
}

// A frame longer than 0.1 s is capped at 0.1 s (0.25 gives 0.1), shorter ones pass unchanged, and
// stepRate is the reciprocal of the step, e.g. 0.1 s gives 10 and 1/30 s gives 30.
TEST_F(gameTest, FrameTimeIsCappedAndEverySubStepRunsTheWholeFrame) {
    struct Case {
        float frame;
        float step;
    };
    const Case cases[] = {{0.25f, 0.1f}, {0.1f, 0.1f}, {1.0f / 60.0f, 1.0f / 60.0f}, {1.0f / 30.0f, 1.0f / 30.0f}};
    gaGame* g = game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The host's frame time and the update argument are kept equal so each case holds
        // whichever of the two the game reads.
        world.host.frame = c.frame;
        g->update(3, c.frame);
        EXPECT_FLOAT_EQ(c.step, stepSeconds);
        EXPECT_FLOAT_EQ(1.0f / c.step, stepRate);
        EXPECT_FLOAT_EQ(c.step, stepTimeUnscaled);
        EXPECT_FLOAT_EQ(c.step, stepTimeScaled);
        // Kept as is: three display intervals run three steps of the full frame time.
        EXPECT_FLOAT_EQ(c.step, stepTimeScaledPrevious);
        // Even with three sub-steps the multiplier stays 1, matching the full-frame step time each
        // sub-step uses.
        EXPECT_FLOAT_EQ(1.0f, stepMultiplier);
    }
}

// Scaled step is the unscaled step times the host's time scale: 0.02 s at 0.5 gives 0.01 s.
TEST_F(gameTest, ScaledStepFollowsTheTimeScaleAndKeepsThePreviousValue) {
    gaGame* g = game();
    gaEventSetup* setup = gaEventSetup::instance();
    // Two local players are registered because, as the later test shows, with fewer than two the
    // update resets the host's scale to 1.0.
    setup->addLocalPlayer(gaVehicleChoice{elName("a"), 0, 0});
    setup->addLocalPlayer(gaVehicleChoice{elName("b"), 0, 0});
    world.host.frame = 0.02f;
    // A first update at scale 1.0 gives the game a valid 0.02 s step before the scale changes.
    g->update(1, 0.02f);
    world.host.setTimeScale(0.5f);
    // With two local players the update does not reset the scale.
    g->update(2, 0.02f);
    EXPECT_FLOAT_EQ(0.5f, world.host.timeScale());
    EXPECT_FLOAT_EQ(0.01f, stepTimeScaled);
    // After two sub-steps at the same scale the previous scaled value matches the current one,
    // 0.01.
    EXPECT_FLOAT_EQ(0.01f, stepTimeScaledPrevious);
    EXPECT_FLOAT_EQ(0.02f, stepTimeUnscaled);
}

// Zero, negative and NaN frame times are all rejected; NaN is in the list because any ordered
// comparison with it is false. The first loop shows the 60 Hz values from startup surviving, the
// last lines show a later valid value surviving.
TEST_F(gameTest, FrameTimeOfZeroOrBelowKeepsTheLastValidOne) {
    gaGame* g = game();
    const float bad[] = {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
    for (float f : bad) {
        SCOPED_TRACE(f);
        world.host.frame = f;
        g->update(1, f);
        EXPECT_FLOAT_EQ(60.0f, stepRate);
        EXPECT_TRUE(std::isfinite(stepTimeScaled));
        EXPECT_FLOAT_EQ(1.0f / 60.0f, stepSeconds);
    }
    // A valid 0.05 s frame is taken first, so the following zero frame must leave 0.05 in place
    // rather than fall back to 1/60.
    world.host.frame = 0.05f;
    g->update(1, 0.05f);
    world.host.frame = 0.0f;
    g->update(1, 0.0f);
    EXPECT_FLOAT_EQ(0.05f, stepSeconds);
}

// A zero frame time at startup must not produce an infinite rate; the game starts from 60 Hz and
// 1/60 s instead.
TEST_F(gameTest, InitialisationReadsTheFrameTimeWithoutDividingByZero) {
    world.host.frame = 0.0f;
    game();
    EXPECT_FLOAT_EQ(60.0f, stepRate);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, stepSeconds);
}

TEST_F(gameTest, AfterACloseRequestEveryUpdateReturnsAtOnce) {
    gaGame* g = game();
    g->update(1, 1.0f / 60.0f);
    // Both calls return false here; what matters is that every later update then does nothing.
    EXPECT_FALSE(g->onCloseRequest());
    EXPECT_FALSE(g->requestQuit());
    // Sub-step count, UI update count and the current state are recorded so that any sub-step, UI
    // pass or state change during the three updates below is caught.
    const uint32_t run = g->subStepsRun;
    const int ui = world.host.uiUpdates;
    const gaState* current = gaStateManager::instance()->current();
    for (int i = 0; i < 3; ++i) g->update(3, 1.0f / 60.0f);
    EXPECT_EQ(run, g->subStepsRun);
    EXPECT_EQ(ui, world.host.uiUpdates);
    EXPECT_EQ(current, gaStateManager::instance()->current());
}

// The game's time scale reaches the host only with zero or one local players; with two or more the
// host stays at 1.0.
TEST_F(gameTest, TimeScaleActsOnlyWithFewerThanTwoLocalPlayers) {
    gaGame* g = game();
    gaEventSetup* setup = gaEventSetup::instance();
    const struct {
        int players;
        float expected;
    } cases[] = {{0, 0.25f}, {1, 0.25f}, {2, 1.0f}, {4, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        // Clearing the event setup between cases keeps each case's player count exact.
        setup->reset();
        for (int i = 0; i < c.players; ++i) setup->addLocalPlayer(gaVehicleChoice{elName("v"), 0, 0});
        // Resetting the host to 1.0 first makes a 1.0 result for two or more players prove that
        // setTimeScale left it alone.
        world.host.setTimeScale(1.0f);
        g->setTimeScale(0.25f);
        EXPECT_FLOAT_EQ(c.expected, world.host.timeScale());
    }
    // With one player every update starts from 1.0.
    setup->reset();
    setup->addLocalPlayer(gaVehicleChoice{elName("v"), 0, 0});
    // With one player, a host scale of 0.25 set before the update is back at 1.0 after it.
    world.host.setTimeScale(0.25f);
    g->update(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(1.0f, world.host.timeScale());
}

// Empty slots come back as "-", so the view tables below compare filled and empty slots the same
// way.
std::string viewName(gaGame* g, int i) {
    elSSP<gaView> v = g->getView(i);
    return v ? v->name : std::string("-");
}

// With a reflection, slot 1 holds "_pip" in place of the second main view, yet activeViewCount
// still equals the requested count; slot 4 stays empty in every case, and out-of-range indices
// give an empty pointer.
TEST_F(gameTest, ViewsForOneToFourPlayersWithAndWithoutReflection) {
    struct Case {
        int count;
        bool reflection;
        const char* names[5];
    };
    const Case cases[] = {
        {1, false, {"MainView1", "-", "-", "-", "-"}},
        {1, true, {"MainView1", "_pip", "-", "-", "-"}},
        {2, false, {"MainView1", "MainView2", "-", "-", "-"}},
        {2, true, {"MainView1", "_pip", "-", "-", "-"}},
        {3, false, {"MainView1", "MainView2", "MainView3", "-", "-"}},
        {4, false, {"MainView1", "MainView2", "MainView3", "MainView4", "-"}},
        {4, true, {"MainView1", "_pip", "MainView3", "MainView4", "-"}},
    };
    gaGame* g = game();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.reflection ? " with reflection" : ""));
        // Views are released before each case so one case's views never add to the next one's.
        g->releaseViews();
        g->createViews(c.count, c.reflection, false, false);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(c.names[i], viewName(g, i)) << i;
        EXPECT_EQ(c.count, g->activeViewCount);
        for (int i = 0; i < 4; ++i) {
            elSSP<gaView> v = g->getView(i);
            if (!v) continue;
            // playerIndex equals the slot index for every filled slot, the "_pip" view in slot 1
            // included.
            EXPECT_EQ(i, v->playerIndex);
            EXPECT_FLOAT_EQ(550.0f, v->camera.farPlane);
            // Main views sort at slot plus 10, e.g. MainView3 in slot 2 sorts at 12, while "_pip"
            // sorts at 1, ahead of all of them.
            EXPECT_EQ(v->name == "_pip" ? 1 : i + 10, v->sortPriority);
        }
    }
    // Indices past the table and negative indices both return an empty handle rather than failing.
    EXPECT_FALSE(g->getView(12));
    EXPECT_FALSE(g->getView(-1));
}

// The reflection view keeps a fixed size, a square from 0 to 511, whatever the 1280 by 720 screen;
// with the last two createViews flags set, "_warp" and "_glow" fill slots 2 and 3 with sort
// priorities 2 and 3.
TEST_F(gameTest, ReflectionViewIsAnOffScreenTargetOfItsOwnSize) {
    gaGame* g = game();
    g->createViews(1, true, true, true);
    elSSP<gaView> pip = g->getView(1);
    ASSERT_TRUE(pip);
    EXPECT_EQ(3, pip->kind);
    // Masking with 0x820 checks two bits at once: 0x800 must be set and 0x20 clear.
    EXPECT_EQ(0x800u, pip->flags & 0x820u);
    EXPECT_EQ(0, pip->onScreen);
    EXPECT_EQ(0, pip->rect[0]);
    // Right and bottom are inclusive, so 511 means 512 pixels.
    EXPECT_EQ(511, pip->rect[2]);
    EXPECT_EQ(511, pip->rect[3]);
    EXPECT_EQ("_warp", viewName(g, 2));
    EXPECT_EQ("_glow", viewName(g, 3));
    EXPECT_EQ(2, g->getView(2)->sortPriority);
    EXPECT_EQ(3, g->getView(3)->sortPriority);
}

// Rectangles are inclusive pixel bounds on the 1280 by 720 screen, and the aspect is the
// rectangle's width over its height: two stacked views are 1280 by 360 (about 3.56), two side by
// side are 640 by 720 (about 0.89), three or four views take 640 by 360 quarters.
TEST_F(gameTest, LayoutRectanglesAndAspectRatios) {
    struct Rect {
        int l, t, r, b;
    };
    struct Case {
        int count;
        bool sideBySide;
        bool savingSuspended;
        Rect rects[4];
        float aspect;
    };
    const Case cases[] = {
        {1, false, false, {{0, 0, 1279, 719}}, 1280.0f / 720.0f},
        {2, false, false, {{0, 0, 1279, 359}, {0, 360, 1279, 719}}, 1280.0f / 360.0f},
        {2, true, false, {{0, 0, 639, 719}, {640, 0, 1279, 719}}, 640.0f / 720.0f},
        // Without save data in use the option does not count.
        {2, true, true, {{0, 0, 1279, 359}, {0, 360, 1279, 719}}, 1280.0f / 360.0f},
        {3, false, false, {{0, 0, 639, 359}, {640, 0, 1279, 359}, {0, 360, 639, 719}}, 640.0f / 360.0f},
        {4, false, false, {{0, 0, 639, 359}, {640, 0, 1279, 359}, {0, 360, 639, 719}, {640, 360, 1279, 719}},
         640.0f / 360.0f},
    };
    gaGame* g = game();
    gaSaveGame* save = gaSaveGame::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.sideBySide ? " side by side" : "") +
                     (c.savingSuspended ? " saving disabled" : ""));
        // Both save fields are set before the views are created, since the layout is taken when
        // createViews runs.
        save->settings.splitScreenVertical = c.sideBySide;
        // The case with savingSuspended set shows the side-by-side setting ignored: the two views
        // come out stacked as in the plain two-player case.
        save->savingSuspended = c.savingSuspended;
        g->releaseViews();
        g->createViews(c.count, false, false, false);
        for (int i = 0; i < c.count; ++i) {
            elSSP<gaView> v = g->getView(i);
            ASSERT_TRUE(v);
            EXPECT_EQ(c.rects[i].l, v->rect[0]) << i;
            EXPECT_EQ(c.rects[i].t, v->rect[1]) << i;
            EXPECT_EQ(c.rects[i].r, v->rect[2]) << i;
            EXPECT_EQ(c.rects[i].b, v->rect[3]) << i;
            EXPECT_FLOAT_EQ(c.aspect, v->camera.aspect) << i;
        }
    }
}

// A 1281 by 721.9 screen is taken as 1281 by 721 and halved to 640 and 360, so the fourth quarter
// spans 640 to 1279 and 360 to 719, leaving the odd last column and row uncovered.
TEST_F(gameTest, OddScreenSizesHalveWithIntegerDivision) {
    world.host.width = 1281.0f;
    world.host.height = 721.9f;
    gaGame* g = game();
    g->createViews(4, false, false, false);
    elSSP<gaView> v = g->getView(3);
    EXPECT_EQ(640, v->rect[0]);
    EXPECT_EQ(360, v->rect[1]);
    EXPECT_EQ(1279, v->rect[2]);
    EXPECT_EQ(719, v->rect[3]);
}

// These two functions stand for the level's reflection mode; only the one returning 0 gives a
// mirrored reflection camera.
int32_t planarMirror() { return 0; }
int32_t otherReflection() { return 1; }

// The main camera sits at height 5 looking down with forward y -0.6, and the reflection plane is
// at height 2; fov, fog and light direction are copied to the reflection view in every mode.
TEST_F(gameTest, ReflectionCameraIsMirroredOnlyWithAPlanarLevelEnvironment) {
    gaGame* g = game();
    g->createViews(1, true, false, false);
    gaView* main = g->getView(0).get();
    main->camera.transform.setPositionAndLookDirection(elVec3(1.0f, 5.0f, 2.0f), elVec3(0.0f, -0.6f, 0.8f),
                                                       elVec3(0.0f, 1.0f, 0.0f));
    main->camera.fov = 70.0f;
    main->fog.enabled = true;
    main->fog.start = 10.0f;
    main->lights[2].direction = elVec3(0.0f, -1.0f, 0.0f);
    g->reflectionHeight = 2.0f;
    struct Case {
        int32_t (*mode)();
        float y;
        float forwardY;
    };
    // Mirroring puts the camera at 2 * 2 - 5 = -1 and flips the forward y from -0.6 to 0.6, while
    // x stays 1; the null mode and the mode returning 1 leave the copied camera unmirrored.
    const Case cases[] = {{nullptr, 5.0f, -0.6f}, {planarMirror, -1.0f, 0.6f}, {otherReflection, 5.0f, -0.6f}};
    for (const Case& c : cases) {
        // levelReflectionMode is a static on the game class, so setting it here changes the mode
        // for the next update.
        gaGame::levelReflectionMode = c.mode;
        g->update(1, 1.0f / 60.0f);
        gaView* pip = g->getView(1).get();
        EXPECT_NEAR(1.0f, pip->camera.transform.row[3].x, 1e-5f);
        EXPECT_NEAR(c.y, pip->camera.transform.row[3].y, 1e-5f);
        EXPECT_NEAR(c.forwardY, pip->camera.transform.row[2].y, 1e-5f);
        EXPECT_FLOAT_EQ(70.0f, pip->camera.fov);
        EXPECT_EQ(0x100u, pip->flags & 0x100u);
        EXPECT_FLOAT_EQ(10.0f, pip->fog.start);
        EXPECT_FLOAT_EQ(100.0f, pip->fog.third);
        // The light's direction is copied unchanged even when the camera is mirrored.
        EXPECT_FLOAT_EQ(-1.0f, pip->lights[2].direction.y);
    }
    // The global camera position keeps the main camera's height, not the mirrored one.
    EXPECT_FLOAT_EQ(5.0f, cameraPosition.y);
    main->fog.enabled = false;
    g->update(1, 1.0f / 60.0f);
    // Bit 0x100 on the reflection view follows the main view's fog: once fog is off, the next
    // update clears it.
    EXPECT_EQ(0u, g->getView(1)->flags & 0x100u);
}

TEST_F(gameTest, VisualsGoToActivePlayerViewsAndTheReflectionOnRequest) {
    gaGame* g = game();
    g->createViews(1, true, false, false);
    auto* visual = reinterpret_cast<elVisual*>(0x1000);
    // Adding the same visual twice leaves a single entry; with false it goes to the player views
    // only, so the reflection view does not get it.
    g->addVisualToViews(visual, false);
    g->addVisualToViews(visual, false);
    EXPECT_EQ(1u, g->getView(0)->visuals.size());
    EXPECT_FALSE(g->getView(1)->hasVisual(visual));
    // With true the visual is added to the reflection view as well, and removal below takes it out
    // of both.
    g->addVisualToViews(visual, true);
    EXPECT_TRUE(g->getView(1)->hasVisual(visual));
    g->removeVisualFromViews(visual);
    EXPECT_TRUE(g->getView(0)->visuals.empty());
    EXPECT_TRUE(g->getView(1)->visuals.empty());
}

// After a track load the views draw in render order; equal orders keep the order they
// were added in, and the next frame hands the sorted list to the engine viewport.
TEST_F(gameTest, SortingTheViewsOrdersEveryListByRenderOrderStably) {
    gaGame* g = game();
    g->createViews(2, true, false, false);
    // Render orders 180, 8, 18, 8, 17 sort ascending to indices 1, 3, 4, 2, 0; the two 8s keep
    // index 1 ahead of index 3, which is what proves the sort stable.
    const int32_t orders[] = {180, 8, 18, 8, 17};
    std::vector<elSSP<elVisual3d>> visuals;
    for (int32_t order : orders) {
        visuals.emplace_back(new elVisual3d());
        visuals.back()->renderOrder = order;
        // With true every visual also goes to the reflection view, so both lists are sorted and
        // compared.
        g->addVisualToViews(visuals.back().get(), true);
    }
    g->sortViewVisuals();
    const std::vector<elVisual*> want = {visuals[1].get(), visuals[3].get(), visuals[4].get(), visuals[2].get(),
                                         visuals[0].get()};
    EXPECT_EQ(want, g->getView(0)->visuals);
    EXPECT_EQ(want, g->getView(1)->visuals);
    // The sorted list reaches the engine viewport only on the next update, in the same order.
    g->update(1, 1.0f / 60.0f);
    elViewport* engine = g->getView(0)->engineView();
    ASSERT_EQ(want.size(), engine->visuals.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], engine->visuals[i].get()) << i;
    // Views are released while the test's handles to the visuals still exist.
    g->releaseViews();
}

// A screen's held visuals stay in view 0 until released: the game keeps them counted,
// and releasing takes them out of the view before the last reference goes.
TEST_F(gameTest, HeldVisualsStayInViewZeroUntilReleased) {
    // Held slots 0 and 1 are filled, and slot 2 is out of range and ignored, so view 0 ends with
    // exactly two visuals.
    gaGame* g = game();
    g->createViews(1, false, false, false);
    elSSP<elVisual3d> caption(new elVisual3d());
    elSSP<elVisual3d> backdrop(new elVisual3d());
    g->setHeldVisual(0, caption.get());
    g->setHeldVisual(1, backdrop.get());
    g->setHeldVisual(2, backdrop.get());  // no such slot
    // Two references: the test's handle and the game's hold; the view's list holds plain pointers,
    // which add none.
    EXPECT_EQ(2, caption->useCount());
    EXPECT_TRUE(g->getView(0)->hasVisual(caption.get()));
    EXPECT_TRUE(g->getView(0)->hasVisual(backdrop.get()));
    EXPECT_EQ(2u, g->getView(0)->visuals.size());
    g->releaseHeldVisuals();
    EXPECT_TRUE(g->getView(0)->visuals.empty());
    // After release only the test's handles remain, and backdrop's count of 1 shows that the call
    // for slot 2 kept no reference.
    EXPECT_EQ(1, caption->useCount());
    EXPECT_EQ(1, backdrop->useCount());
    EXPECT_EQ(nullptr, g->heldVisual(0));
    // Releasing again, or with nothing held, does nothing.
    g->releaseHeldVisuals();
}

// The graphics device records only the engine viewports: every frame hands the
// game's on-screen views over to theirs, so what the game shows gets drawn.
TEST_F(gameTest, AFrameHandsTheOnScreenViewsOverToTheEngineViewports) {
    // The ground goes to the player view only and the car to both views, so the engine lists show
    // which views a visual was added to.
    gaGame* g = game();
    g->createViews(1, true, false, false);
    elSSP<elVisual3d> ground(new elVisual3d());
    elSSP<elVisual3d> car(new elVisual3d());
    g->addVisualToViews(ground.get(), false);
    g->addVisualToViews(car.get(), true);
    gaView& main = *g->getView(0);
    main.camera.transform.row[3] = elVec3(1.0f, 2.0f, -8.0f);
    main.camera.fov = 50.0f;
    g->update(1, 1.0f / 60.0f);

    elViewport* engine = main.engineView();
    ASSERT_NE(nullptr, engine);
    bool registered = false;
    // The engine viewport must be one the viewport manager lists, or the device would not record
    // it.
    for (elViewport* v : elViewportManager::instance().views()) registered = registered || v == engine;
    EXPECT_TRUE(registered);
    // The on-screen view's engine viewport has its first flag set to 1, while the off-screen
    // reflection's stays 0 below.
    EXPECT_EQ(1, engine->viewFlags[0]);
    ASSERT_EQ(2u, engine->visuals.size());
    // Engine visuals keep the order the game view added them in.
    EXPECT_EQ(ground.get(), engine->visuals[0].get());
    EXPECT_EQ(car.get(), engine->visuals[1].get());
    // The engine viewport gets the view's right and bottom bounds, camera translation, fov, aspect
    // and far plane (as farDistance) each frame.
    EXPECT_EQ(main.rect[2], engine->rect[2]);
    EXPECT_EQ(main.rect[3], engine->rect[3]);
    EXPECT_FLOAT_EQ(-8.0f, engine->camera->transform.row[3].z);
    EXPECT_FLOAT_EQ(50.0f, engine->camera->fov);
    EXPECT_FLOAT_EQ(main.camera.aspect, engine->camera->aspect);
    EXPECT_FLOAT_EQ(main.camera.farPlane, engine->camera->farDistance);
    // The off-screen reflection has no target on the device: never recorded.
    EXPECT_EQ(0, g->getView(1)->engineView()->viewFlags[0]);

    g->removeVisualFromViews(ground.get());
    // A removal reaches the engine viewport on the following update, leaving only the car.
    g->update(1, 1.0f / 60.0f);
    ASSERT_EQ(1u, engine->visuals.size());
    EXPECT_EQ(car.get(), engine->visuals[0].get());
}

TEST_F(gameTest, InitialisationStepsInOrder) {
    // The fake file store serves the version script, and the game takes its Version value into
    // g->version.
    world.files.add("scripts/version.luac", "Version = '1.2.3'");
    world.host.flags[0] = true;
    gaGame* g = game();
    EXPECT_TRUE(g->initialised);
    EXPECT_EQ("1.2.3", g->version);
    EXPECT_EQ("MainView1", viewName(g, 0));
    EXPECT_EQ(1, g->activeViewCount);
    // The call log is checked for size before the first three entries are read by index.
    ASSERT_GE(world.host.calls.size(), 3u);
    // First flag set: base 309, keep cleared; second flag clear: 0x40.
    EXPECT_EQ("mask " + std::to_string(309 + 0x40) + " 0", world.host.calls[0]);
    // The mask call, then the strings call, then the suffix call are expected as the first three
    // host calls, in that order.
    EXPECT_EQ("strings 1 18", world.host.calls[1]);
    EXPECT_EQ("suffix _PC", world.host.calls[2]);
    EXPECT_TRUE(gaUISpriteTable::instance() && gaSubtitle::instance() && gaAudioManager::instance() &&
                gaVoEventManager::instance() && gaStateManager::instance() && gaProgression::instance() &&
                gaLayoutManager::instance() && gaUnlockManager::instance() && gaRaceAchievementFlags::instance() &&
                gaPlayerSetup::instance() && gaSaveGame::instance() && gaEventSetup::instance() &&
                gaLoaderManager::instance() && gaAchievementManager::instance() && gaDataTracker::instance() &&
                gaHotSeatMultiplayerManager::instance());
    // Progression data is refreshed exactly once during startup.
    EXPECT_EQ(1u, gaProgression::instance()->refreshes);
    // The boot state is requested; the first update performs the change.
    gaStateManager* states = gaStateManager::instance();
    // Startup only requests the boot state; it becomes current on the first update.
    EXPECT_EQ(states->getState(kStateBoot), states->requested());
}

// Each case builds its own flowWorld so startup runs with that case's two flags; the whole call
// text, both numbers included, is compared.
TEST_F(gameTest, StringMaskFromThePlatformFlags) {
    const struct {
        bool first, second;
        const char* call;
    } cases[] = {{false, false, "mask 374 1"}, {false, true, "mask 2486 1"}, {true, true, "mask 2485 0"}};
    for (const auto& c : cases) {
        // The fixture's world is left unused here; a local world per case gives each startup clean
        // flags and an empty call log.
        flowWorld local;
        local.host.flags[0] = c.first;
        local.host.flags[1] = c.second;
        local.initGame();
        ASSERT_FALSE(local.host.calls.empty());
        EXPECT_EQ(c.call, local.host.calls[0]);
    }
}

TEST_F(gameTest, RegistriesHaveTheirRoomBeforeTheFirstLevelLoad) {
    game();
    // The token tables hold their pre-sizes.
    EXPECT_GE(elTextureResource::table().sparseCapacity(), 1500u);
    EXPECT_GE(elName::table().sparseCapacity(), 768u);
    EXPECT_GE(elAudioName::table().sparseCapacity(), 1024u);
    EXPECT_GE(elPhysName::table().sparseCapacity(), 1024u);
    EXPECT_GE(elLinkName::table().sparseCapacity(), 512u);
    EXPECT_GE(elAnimationResource::table().sparseCapacity(), 64u);
    // The script registry's entry store does not move while the first scripts arrive.
    elScriptRegistry& scripts = elScriptRegistry::instance();
    std::vector<elResourceHandle<elScript>> held;
    std::vector<elResource> names;
    // Twenty-four distinct resource names are made first, so each gets its own index before any
    // script is acquired.
    for (int i = 0; i < 24; ++i) names.emplace_back(("scripts/room" + std::to_string(i)).c_str());
    const elScriptRegistry::entry* first = nullptr;
    for (const elResource& name : names) {
        // The loop stops once a name's index plus one reaches 32, e.g. index 30 gives 31 and is
        // acquired, index 31 gives 32 and stops it.
        if (static_cast<uint32_t>(name.index()) + 1 >= 32u) break;
        // Keeping the handles alive keeps every acquired entry in the registry while later ones
        // arrive.
        held.push_back(scripts.acquire(name, false));
        // The address of entry 0 is taken once, the first time an entry exists, so any move of the
        // entry store after that shows as a changed address.
        if (!first && scripts.entryCount() > 0) first = &scripts.entryAt(0);
    }
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, &scripts.entryAt(0));
}

}  // namespace
