// The scene-link state: its view, light and camera, the factories it makes,
// and the link list it writes each update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/link/enginelistener.h"
#include "engine/link/linkmanager.h"
#include "engine/link/visuallink.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiscreenlink.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "game/dev/scenelinkstate.h"
#include "game/base/steptime.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakeinput.h"
#include "support/fakescenelink.h"

namespace {

// SetUp holds the particle seed at 5 so particles repeat, and places the link manager as
// scene-link listener 0. It then enters the state and merges pending viewports so the state's view
// becomes the default one.
class SceneLinkState : public ::testing::Test {
protected:
    void SetUp() override {
        elParticleEmitter::holdSeed(5);
        elSceneLink::placeListener(&manager, 0);
        state.enter(0);
        elViewportManager::instance().mergePending();
    }
    // TearDown exits first, then frees the particle emitters' visuals and clears the particle
    // manager. The visual links are swapped into a local vector, which empties the manager's list
    // and destroys them at the end of scope. Only then is the seed released.
    void TearDown() override {
        state.exit(0);
        for (const elSSP<elParticleEmitterLink>& l : elParticleManager::instance().links)
            if (l->emitter) l->emitter->releaseVisual();
        elParticleManager::instance().clear();
        std::vector<elSSP<elLink>> gone;
        gone.swap(elVisualLinkManager::instance()->links);
        elParticleEmitter::releaseSeed();
    }
    // Clears earlier replies, dispatches one command line and joins every reply sent, so the
    // result holds only this command's answer.
    std::string run(const char* line) {
        link.sent.clear();
        elSceneLink::dispatch(line);
        std::string all;
        for (const std::string& s : link.sent) all += s;
        return all;
    }

    FakeGraphicsDevice device;
    FakeInputManager input;
    FakeSceneLink link;
    elLinkManager manager;
    gaSceneLink state;
};

TEST_F(SceneLinkState, EnterMakesTheViewAndTheFactories) {
    ASSERT_TRUE(state.view);
    EXPECT_EQ(elViewportManager::instance().getDefaultViewport(), state.view.get());
    EXPECT_EQ(state.view->camera->transform.row[3], elVec3(0, 0, 5));
    EXPECT_NEAR(state.view->camera->transform.row[2].z, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(state.view->camera->fov, 60.0f);
    EXPECT_FLOAT_EQ(state.view->camera->nearDistance, 0.01f);
    // The light direction is normalised from components of magnitude 0.5, 0.7 and 0.8, with length
    // sqrt(1.38) ≈ 1.175, so x ≈ -0.426.
    const float length = std::sqrt(0.25f + 0.49f + 0.64f);
    EXPECT_NEAR(state.lightDirection.x, -0.5f / length, 1e-6f);
    // Factory names are space-separated and end with CRLF and a semicolon.
    EXPECT_EQ(run("GETFACTORIES"), "PARTICLE MODEL \r\n;");
    // The fly camera answers after the link manager.
    EXPECT_EQ(run("camPosGet"), "0.00,0.00,5.00,0.00,0.00,-1.00;");
}

TEST_F(SceneLinkState, TheListShowsTheCameraAndTheLinkTree) {
    // With no links the list holds only the camera line, a blank line and the header.
    state.update();
    EXPECT_EQ(state.debugLines, (std::vector<std::string>{"Cam Pos: (0.00, 0.00, 5.00)", "", "Links:"}));

    // A child made before its parent is listed under it once the parent exists.
    run("CREATE MODEL wheel");
    run("SETPARENT wheel car");
    run("CREATE PARTICLE smoke");
    run("CREATE MODEL car");
    run("CREATE MODEL bolt");
    run("SETPARENT bolt wheel");
    state.update();
    EXPECT_EQ(state.debugLines, (std::vector<std::string>{"Cam Pos: (0.00, 0.00, 5.00)", "", "Links:",
                                                          "link: smoke (peak: 0)", "link: car ()", "\tlink: wheel ()",
                                                          "\t\tlink: bolt ()"}));
    // The editor moves the camera; the list follows.
    run("SETCAMTRANSFORM 1 2 3 0 0 0");
    state.update();
    state.update();
    EXPECT_EQ(state.debugLines[0], "Cam Pos: (1.00, 2.00, 3.00)");
}

// A screen link made through the screen manager uses the state's view and camera. The update
// advances item moves by unscaled step time: 0.5 s of a 1 s move puts x strictly between 0 and
// 100. The saved step time is restored so other tests see the old value.
TEST_F(SceneLinkState, ScreenLinksShowOnTheViewAndUpdateEachFrame) {
    elUIScreenManager* screens = elUIScreenManager::instance();
    ASSERT_NE(screens, nullptr);
    auto* link = static_cast<elUIScreenLink*>(screens->create("menu"));
    ASSERT_TRUE(link->screen);
    EXPECT_EQ(link->screen->view.get(), state.view.get());
    EXPECT_EQ(link->group->camera.get(), state.view->camera.get());
    elSSP<elUIItem> item(new elUIItem(1, kUIItemPlain, 0, 0, 10, 10));
    link->screen->addItem(item);
    item->moveTo(elVec2(100.0f, 0.0f), 1.0f, 0.0f);
    const float saved = stepTimeUnscaled;
    stepTimeUnscaled = 0.5f;
    state.update();
    stepTimeUnscaled = saved;
    EXPECT_GT(item->position.x, 0.0f);
    EXPECT_LT(item->position.x, 100.0f);
    run("DESTROY menu");
    EXPECT_TRUE(screens->links.empty());
}

}  // namespace
