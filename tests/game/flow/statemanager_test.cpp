// The state machine: requests, the order of exit, enter and update, the boot state, the
// popup, refused requests and the walk to the sample event's race state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/stateboot.h"
#include "game/flow/states/standinstate.h"
#include "game/base/controllerpopup.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/flowworld.h"

namespace {

// This log is shared by every loggingState and cleared in SetUp. Tests compare the whole sequence
// of enter, update and exit lines.
std::vector<std::string> g_log;

// A state that logs its calls and may request another state from its enter.
class loggingState : public gaState {
public:
    // A requestOnEnter of -1 means no request. Any id of 0 or more is requested through the
    // manager singleton during enter.
    loggingState(int32_t id, int32_t requestOnEnter = -1) : gaState(id, 0), m_requestOnEnter(requestOnEnter) {}
    void enter(int32_t previousId) override {
        g_log.push_back("enter " + std::to_string(id) + " from " + std::to_string(previousId));
        if (m_requestOnEnter >= 0) gaStateManager::instance()->requestState(m_requestOnEnter);
    }
    void update() override { g_log.push_back("update " + std::to_string(id)); }
    // The line also logs what isChanging(nextId) reports while exit runs. In every sequence here
    // it is 0.
    void exit(int32_t nextId) override {
        g_log.push_back("exit " + std::to_string(id) + " to " + std::to_string(nextId) + " changing " +
                        std::to_string(gaStateManager::instance()->isChanging(nextId)));
    }
    const char* className() const override { return "loggingState"; }

private:
    int32_t m_requestOnEnter;
};

// A pop-up that is up while told so and counts its updates.
class countingPopup : public gaControllerPopup {
public:
    void createUI() override {}
    void destroyUI() override {}
    void update() override { ++updates; }
    // showing is a plain byte so a test can raise or drop the popup between updates. Any nonzero
    // value counts as showing.
    bool isShowing() const override { return showing != 0; }
    uint8_t showing = 0;
    uint32_t updates = 0;
};

class stateManagerTest : public ::testing::Test {
protected:
    // make is set before gaStateManager::create(), so the popup the manager builds comes from this
    // factory. That is what makes the static_cast in popup() valid. TearDown clears make again.
    void SetUp() override {
        g_log.clear();
        gaControllerPopup::make = []() -> gaControllerPopup* { return new countingPopup(); };
        states = gaStateManager::create();
    }
    void TearDown() override { gaControllerPopup::make = nullptr; }
    countingPopup* popup() { return static_cast<countingPopup*>(states->popup()); }
    // The fake world supplies the files, the host's fading flag and the host.calls log that the
    // boot tests read.
    flowWorld world;
    gaStateManager* states = nullptr;
};

TEST_F(stateManagerTest, TableHoldsTheThirtyThreeStatesByIdWithTheirNames) {
    const struct {
        int32_t id;
        const char* name;
    } expected[] = {
        {0, "gaStateBoot"}, {1, "gaLogos"}, {4, "gaStartMenu"}, {5, "gaWiiULoginPopup"}, {6, "gaDriverSelect"},
        {7, "gaVehicleSelect"}, {8, "gaDebugLaunchMenu"}, {9, "gaSimpleMenu"}, {10, "gaOptionsMenu"},
        {11, "gaOptionsControls"}, {12, "gaDisplayOptionsMenu"}, {15, "gaPreResults"}, {16, "gaResults"},
        {18, "gaUnlockScreen"}, {20, "gaPauseMenu"}, {21, "gaPauseOptionsMenu"}, {22, "gaPauseOptionsRedefineKeys"},
        {24, "gaControllerMap"}, {25, "gaConfirmMenu"}, {26, "gaCreditsMenu"}, {27, "gaLoadSaveScreen"},
        {28, "gaRace"}, {29, "gaRaceDuel"}, {30, "gaRaceFacility"}, {31, "gaRaceDuelG13"},
        {32, "gaRaceYellowVorgat"}, {33, "gaRaceRedVorgat"}, {35, "gaMenuMessage"}, {37, "gaVideoPlayer"},
        {38, "gaTestVehicleDamage"}, {39, "gaRaceHoloDeckTest"}, {49, "gaPs3Signin"}, {50, "gaSceneLink"},
    };
    // Every slot up to kSlots is counted, so an extra or a missing state changes the total of 33.
    int filled = 0;
    for (int32_t id = 0; id < gaStateManager::kSlots; ++id)
        if (states->getState(id)) ++filled;
    EXPECT_EQ(33, filled);
    for (const auto& e : expected) {
        gaState* s = states->getState(e.id);
        ASSERT_NE(nullptr, s) << e.id;
        EXPECT_EQ(e.id, s->id);
        EXPECT_STREQ(e.name, s->className());
    }
    // Only the boot state has a loaderMask of -1. The race states listed all have 2, and 30
    // (gaRaceFacility) is left out of that loop.
    EXPECT_EQ(-1, states->getState(0)->loaderMask);
    for (int32_t race : {28, 29, 31, 32, 33, 39}) EXPECT_EQ(2, states->getState(race)->loaderMask) << race;
    EXPECT_EQ(states->getState(0), states->current());
    EXPECT_EQ(nullptr, states->requested());
    EXPECT_TRUE(states->isSystemButtonEnabled());
}

TEST_F(stateManagerTest, RequestsOutsideTheTableOrForEmptySlotsAreRefused) {
    // Title is accepted first so there is a pending request. Each refused id must then leave that
    // same pending state in place.
    ASSERT_TRUE(states->requestState(kStateTitle));
    gaState* pending = states->requested();
    // The refused ids are the gaps in the table (2, 3, 13, 40, 48), ids past the last state 50
    // (51, 52, 1000) and a negative id.
    for (int32_t id : {-1, 2, 3, 13, 40, 48, 51, 52, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(states->requestState(id));
        EXPECT_EQ(pending, states->requested());
    }
    states->update();
    EXPECT_EQ(kStateTitle, states->currentId());
    EXPECT_FALSE(states->requestState(51));
    states->update();
    EXPECT_EQ(kStateTitle, states->currentId());
}

TEST_F(stateManagerTest, TwoRequestsInOneSubStepPerformOnlyTheLater) {
    // replaceState puts logging states into slots 4 and 6, so the log records the manager's calls
    // on them.
    states->replaceState(new loggingState(4));
    states->replaceState(new loggingState(6));
    states->requestState(4);
    states->requestState(6);
    states->update();
    EXPECT_EQ(6, states->currentId());
    // State 4 must never be entered or exited, so no log line may contain " 4": the second request
    // simply overwrites the first.
    for (const std::string& line : g_log) EXPECT_EQ(std::string::npos, line.find(" 4")) << line;
}

// State 4 requests 6 inside its enter. The first update only enters 4 and skips its update. The
// second update exits 4 (isChanging reads 0), enters 6 and updates it.
TEST_F(stateManagerTest, AStateRequestingFromItsEnterIsNotUpdatedBeforeTheChange) {
    states->replaceState(new loggingState(4, 6));
    states->replaceState(new loggingState(6));
    states->requestState(4);
    states->update();
    states->update();
    const std::vector<std::string> expected = {"enter 4 from 0", "exit 4 to 6 changing 0", "enter 6 from 4",
                                               "update 6"};
    EXPECT_EQ(expected, g_log);
}

TEST_F(stateManagerTest, ChangeCallsExitThenEnterThenUpdate) {
    states->replaceState(new loggingState(4));
    states->replaceState(new loggingState(6));
    states->requestState(4);
    states->update();
    states->requestState(6);
    states->update();
    // Exit of the old state, enter of the new one and update of the new one all happen in the same
    // update() call.
    const std::vector<std::string> expected = {"enter 4 from 0", "update 4", "exit 4 to 6 changing 0",
                                               "enter 6 from 4", "update 6"};
    EXPECT_EQ(expected, g_log);
    EXPECT_EQ(4, states->previousId());
    // After the change, nextId reports 51, not the 6 just entered, while previousId keeps 4.
    EXPECT_EQ(51, states->nextId());
}

TEST_F(stateManagerTest, PopupBlocksUpdatesButNotChangesWhileNoFadeRuns) {
    states->replaceState(new loggingState(4));
    states->replaceState(new loggingState(6));
    states->requestState(4);
    states->update();
    g_log.clear();
    // While the popup shows and no fade runs, state 4 gets no update, so the log stays empty. The
    // request to 6 still performs exit and enter.
    popup()->showing = 1;
    states->update();
    states->requestState(6);
    states->update();
    EXPECT_EQ((std::vector<std::string>{"exit 4 to 6 changing 0", "enter 6 from 4"}), g_log);
    EXPECT_EQ(6, states->currentId());
    // A running fade lets the state update under the popup.
    world.host.fading = true;
    states->update();
    EXPECT_EQ("update 6", g_log.back());
    // Each manager update also updates the popup once, whether or not the state is updated.
    const uint32_t popupUpdates = popup()->updates;
    states->update();
    EXPECT_EQ(popupUpdates + 1, popup()->updates);
}

TEST_F(stateManagerTest, AudioIsUpdatedExceptInTheVideoAndLoadingStates) {
    gaAudioManager* audio = gaAudioManager::create();
    const struct {
        int32_t id;
        uint32_t updates;
    // The video state runs the sound front itself (the front end's video state
    // does so once a step); the flow's own stand-in does not.
    } cases[] = {{kStateTitle, 1}, {kStateVideo, 0}, {kStateRace, 1}};
    // The first update of each round performs the change. Only the second update is measured,
    // which is one audio update for title and race and none for video.
    for (const auto& c : cases) {
        states->requestState(c.id);
        states->update();
        const uint32_t before = audio->updates;
        states->update();
        EXPECT_EQ(c.updates, audio->updates - before) << c.id;
    }
}

TEST_F(stateManagerTest, FirstChangeExitsAndEntersTheBootState) {
    auto* boot = static_cast<gaStateBoot*>(states->getState(kStateBoot));
    // At creation, boot is the current state but has not been entered. Requesting boot itself
    // performs an exit and an enter.
    EXPECT_EQ(0, boot->enterCount);
    states->requestState(kStateBoot);
    states->update();
    EXPECT_EQ(1, boot->enterCount);
    EXPECT_EQ(kStateBoot, states->currentId());
    // These eight host calls are the first ones, made by the boot state's enter in order: a clear,
    // two snaps and five binds.
    const std::vector<std::string> enterCalls = {"clear 0 0.000000 1.000000", "snap 0 0", "snap 0 1",
                                                 "bind 1 13",                 "bind 2 27", "bind 4 71",
                                                 "bind 8 72",                 "bind 16 27"};
    ASSERT_GE(world.host.calls.size(), enterCalls.size());
    EXPECT_EQ(enterCalls, std::vector<std::string>(world.host.calls.begin(), world.host.calls.begin() + 8));
    // Its update (same sub-step) loads the string groups and asks for the logos.
    EXPECT_EQ("strings 3 18", world.host.calls.back());
    EXPECT_EQ(states->getState(kStateLogos), states->requested());
    // After boot has run, the gaOnline::Requests singleton exists.
    EXPECT_NE(nullptr, gaOnline::Requests::instance());
}

TEST_F(stateManagerTest, BootWaitsForTheFadeAndBranchesToTheSceneLink) {
    const struct {
        bool sceneLink;
        int32_t next;
    } cases[] = {{false, kStateLogos}, {true, kStateSceneLink}};
    for (const auto& c : cases) {
        // The manager is rebuilt for each case so boot starts fresh. sceneLinkSwitch is set on the
        // class, not on the instance.
        gaStateManager::destroy();
        states = gaStateManager::create();
        gaStateBoot::sceneLinkSwitch = c.sceneLink;
        world.host.fading = true;
        states->requestState(kStateBoot);
        states->update();
        // While the host is fading, boot requests nothing. The first update after the fade
        // requests Logos or SceneLink, and the update after that enters it.
        EXPECT_EQ(nullptr, states->requested());
        world.host.fading = false;
        states->update();
        EXPECT_EQ(states->getState(c.next), states->requested());
        states->update();
        EXPECT_EQ(c.next, states->currentId());
    }
}

TEST_F(stateManagerTest, ReplacingTheCurrentStateKeepsTheMachineOnIt) {
    auto* replacement = new gaStandInState("gaStartMenu", kStateTitle, 1);
    states->requestState(kStateTitle);
    states->update();
    // Replacing the state in the current id's slot makes the replacement the current state. A
    // state whose id 51 is outside the table is refused.
    EXPECT_TRUE(states->replaceState(replacement));
    EXPECT_EQ(replacement, states->current());
    EXPECT_FALSE(states->replaceState(new gaStandInState("x", 51, 0)));
    states->update();
    // The next update reaches the replacement exactly once.
    EXPECT_EQ(1u, replacement->updates);
}

// The loading screen: unloads the previous loader, begins and loads the next, then asks
// for the target state.
TEST_F(stateManagerTest, LoadingScreenSwitchesLoadersAndHandsOver) {
    // A loader manager must exist before the screen runs. Loader mode 0 drives loader 0 and mode 1
    // drives loader 1.
    gaLoaderManager* loaders = gaLoaderManager::create();
    auto* screen = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
    screen->request(1, 0, kStateTitle, true, true);
    // Enter begins the loader; the update of the same sub-step loads it and asks for the
    // target, entered at the next sub-step.
    states->update();
    EXPECT_EQ(gaLoader::kLoaded, loaders->getLoader(0)->stage);
    EXPECT_EQ(kStateLoadSave, states->currentId());
    EXPECT_EQ(states->getState(kStateTitle), states->requested());
    states->update();
    EXPECT_EQ(kStateTitle, states->currentId());
    // Next: the level loader, unloading the front end first.
    screen->request(1, 1, kStateRace, true, true);
    // The screen records the mode of the earlier request (0) as previousLoaderMode before the next
    // change runs.
    EXPECT_EQ(0, screen->previousLoaderMode);
    states->update();
    // The first update of the level request unloads the front-end loader 0. The second update
    // loads loader 1 and enters the race.
    EXPECT_EQ(gaLoader::kIdle, loaders->getLoader(0)->stage);
    states->update();
    EXPECT_EQ(kStateRace, states->currentId());
    EXPECT_EQ(gaLoader::kLoaded, loaders->getLoader(1)->stage);
    // Loader mode 3: no loader runs and nothing is unloaded.
    screen->request(1, 3, kStateHub, false, true);
    states->update();
    states->update();
    EXPECT_EQ(kStateHub, states->currentId());
    // With mode 3 nothing is unloaded, so loader 1 stays loaded.
    EXPECT_EQ(gaLoader::kLoaded, loaders->getLoader(1)->stage);
}

}  // namespace
