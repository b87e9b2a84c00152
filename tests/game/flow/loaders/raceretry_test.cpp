// A retry on the loaded drag strip starts a run like the first, whatever the
// event type and however the run before it ended: the race clocks run again,
// the countdown counts down from the time limit, and a finish counts the time
// left at the line. The results' retry and the pause's retry (the race
// manager's restart, as the pause menu asks for it) are both tried.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/base/raceclocks.h"
#include "game/base/steptime.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/race/race.h"
#include "game/race/racemanager.h"
#include "game/results/results.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/triggermanager.h"
#include "stripfixture.h"

namespace {

constexpr float kRetryStep = 1.0f / 60.0f;
constexpr float kRetryTimeLimit = 100.0f;

// How the first run ends: the finish line decides it (the line's own finish),
// an event-type rule ends it (the race state's go-to-results), or its time runs out.
enum class ending { finishLine, rule, timeUp };

struct retryCase {
    const char* what;
    int32_t type;
    ending end;
};

class RaceRetry : public StripLevelTest {
protected:
    void load(int32_t type) {
        gaEventSetup* setup = gaEventSetup::instance();
        setup->event.goals[0].type = type;
        setup->timeLimit = kRetryTimeLimit;
        loader.begin();
        loader.load();
        stepTimeScaled = stepTimeScaledPrevious = stepTimeUnscaled = stepSeconds = kRetryStep;
        race = gaRaceManager::instance();
        ASSERT_NE(nullptr, race);
        gaPlayerList* list = gaPlayerList::instance();
        ASSERT_TRUE(list && !list->allPlayers.empty());
        player = list->allPlayers[0];
        for (gaTriggerBase* t : gaTriggerManager::instance()->general)
            if (auto* line = dynamic_cast<gaTriggerFinishLine*>(t)) finishLine = line;
        ASSERT_NE(nullptr, finishLine);
    }
    void TearDown() override {
        loader.unload();
        StripLevelTest::TearDown();
    }
    // The race state's sub-steps while the race takes them.
    void run(float seconds) {
        const int n = int(std::lround(seconds / kRetryStep));
        for (int i = 0; i < n && !race->paused; ++i) race->update(true);
    }
    // Through the intro to the start of the race.
    void runToTheStart() {
        for (int i = 0; i < 60 * 30 && !race->raceStarted(); ++i) race->update(true);
        ASSERT_TRUE(race->raceStarted());
    }
    // The run ends as the event ends it; the race state then puts the race over.
    void endTheRun(ending end) {
        switch (end) {
            case ending::finishLine:
                finishLine->finish();
                break;
            case ending::rule:
                race->goToResults = 1;
                race->raceOver = 1;
                break;
            case ending::timeUp:
                countdownClock = 0.0f;
                break;
        }
        raceState.checkTimeLimit();
        ASSERT_TRUE(race->raceOver);
        ASSERT_TRUE(race->paused);
    }
    // A run just started: its clock at 0 (or the one step of the start) and the
    // countdown at the time limit less that.
    void expectAFreshStart(const std::string& what) {
        EXPECT_LE(raceClock, 1.5f * kRetryStep) << what;
        EXPECT_NEAR(kRetryTimeLimit - raceClock, countdownClock, 1e-3f) << what;
    }
    // Two seconds of a run: its clocks move on by them.
    void expectTheClocksRun(const std::string& what) {
        const float clock = raceClock;
        const float left = countdownClock;
        run(2.0f);
        EXPECT_NEAR(clock + 2.0f, raceClock, 0.05f) << what;
        EXPECT_NEAR(left - 2.0f, countdownClock, 0.05f) << what;
    }

    gaLoaderBE loader;
    gaRace raceState;
    gaRaceManager* race = nullptr;
    gaPlayerBase* player = nullptr;
    gaTriggerFinishLine* finishLine = nullptr;
};

const retryCase kRetryCases[] = {
    {"speed record, time up", 0, ending::timeUp},
    {"slalom, over the line", 1, ending::finishLine},
    {"drift slalom, over the line", 2, ending::finishLine},
    {"timed slalom, over the line", 3, ending::finishLine},
    {"crash course, over the line", 7, ending::finishLine},
    {"tyre burnout, by its rule", 13, ending::rule},
    {"drag race, by its rule", 14, ending::rule},
    {"ghost driver, time up", 22, ending::timeUp},
    {"time trial, over the line", 30, ending::finishLine},
};

class ResultsRetry : public RaceRetry, public ::testing::WithParamInterface<retryCase> {};

TEST_P(ResultsRetry, StartsARunLikeTheFirst) {
    const retryCase& c = GetParam();
    load(c.type);
    // The first run, as the race state starts it after the load.
    race->showIntro = 1;
    race->restart();
    runToTheStart();
    expectAFreshStart("the first run");
    expectTheClocksRun("the first run");
    endTheRun(c.end);

    gaResults results;
    results.retry();
    EXPECT_TRUE(results.retryRequested);
    runToTheStart();
    expectAFreshStart("the retried run");
    expectTheClocksRun("the retried run");
    // Its finish counts: over the line the result is the time left there.
    finishLine->finish();
    EXPECT_TRUE(race->goToResults);
    EXPECT_NEAR(kRetryTimeLimit - 2.0f, player->result, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(EventTypes, ResultsRetry, ::testing::ValuesIn(kRetryCases),
                         [](const ::testing::TestParamInfo<retryCase>& info) {
                             return "type" + std::to_string(info.param.type);
                         });

// Over a line that brings the car to a stop, the race goes on until it stands:
// a retry from the pause in that time starts a run whose clocks run.
TEST_F(RaceRetry, APauseRetryWhileTheCarIsStoppedAtTheLineStartsARunLikeTheFirst) {
    load(1);
    race->showIntro = 1;
    race->restart();
    runToTheStart();
    run(2.0f);
    finishLine->finishStyle = kFinishForceToStop;
    finishLine->finish();
    ASSERT_FALSE(race->raceOver) << "the car is still being stopped";
    // The pause's retry: no restart request left, then the manager's restart.
    race->restartRequested = 0;
    race->restart();
    runToTheStart();
    expectAFreshStart("the retried run");
    expectTheClocksRun("the retried run");
}

}  // namespace
