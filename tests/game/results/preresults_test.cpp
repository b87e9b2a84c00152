// Settling a race: result values and rounding, goals and grades, best values, the
// high-score table, invalid and missing records, the grade promotion and hub stages.
#include <gtest/gtest.h>

#include "game/base/raceachievementflags.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerghost.h"
#include "game/players/playerlist.h"
#include "resultsworld.h"

namespace {

using settling = resultsWorld;

TEST_F(settling, TimesAreRoundedToTenthsAndStoredAsTheBest) {
    const struct {
        float time;
        float stored;
    } cases[] = {{61.349f, 61.3f}, {61.35f, 61.4f}, {45.0f, 45.0f}};
    for (const auto& c : cases) {
        save->sizeEvents(kEvents);
        save->highScores.reset();
        setGoals(30, {{70.0f, 1}, {60.0f, 2}, {50.0f, 3}});
        stats().raceTime = c.time;
        preResults->enter(28);
        EXPECT_FLOAT_EQ(c.stored, preResults->resultValue) << c.time;
        EXPECT_FLOAT_EQ(c.stored, record().bestValue) << c.time;
        EXPECT_FLOAT_EQ(c.stored, score(0).score) << c.time;
        EXPECT_EQ(kStateResults, requested());
    }
}

TEST_F(settling, GoalsRaiseTheGradeToTheLastGoalReached) {
    setGoals(1, {{100.0f, 1}, {200.0f, 2}, {300.0f, 3}});
    const struct {
        int32_t points;
        int32_t grade;
        int32_t state;
    } cases[] = {{50, 0, 3}, {100, 1, 4}, {250, 2, 4}, {300, 4, 4}};
    for (const auto& c : cases) {
        save->sizeEvents(kEvents);
        stats().reset();
        stats().banked = c.points;
        race->restartedFromPause = 0;
        preResults->enter(28);
        // Grade 3 becomes 4 for a race not restarted from the pause menu.
        EXPECT_EQ(uint32_t(c.grade), record().grade()) << c.points;
        EXPECT_EQ(uint32_t(c.state), record().state()) << c.points;
        EXPECT_EQ(c.grade == 4 ? 3 : c.grade, preResults->goalGrade) << c.points;
    }
}

TEST_F(settling, GradeThreeStaysAfterARestartFromThePauseMenu) {
    setGoals(1, {{100.0f, 1}, {200.0f, 2}, {300.0f, 3}});
    stats().banked = 300;
    race->restartedFromPause = 1;
    preResults->enter(28);
    EXPECT_EQ(3u, record().grade());
}

TEST_F(settling, EliminationWinReachesEveryGoalAndCountsAWin) {
    setGoals(10, {{3.0f, 1}, {2.0f, 2}, {1.0f, 3}});
    race->restartedFromPause = 1;
    stats().finishPosition = 0;
    stats().baseResult = 0.0f;
    preResults->enter(28);
    EXPECT_EQ(3u, record().grade());
    // An empty table counts no wins: the first win stores 1.
    EXPECT_FLOAT_EQ(1.0f, score(0).score);
    preResults->enter(28);
    EXPECT_FLOAT_EQ(2.0f, score(0).score);
    // A lost race counts nothing.
    stats().finishPosition = 2;
    preResults->enter(28);
    EXPECT_FLOAT_EQ(2.0f, score(0).score);
}

TEST_F(settling, HigherIsBetterWithABestOfZeroRecordsANewRecord) {
    setGoals(1, {{0.0f, 1}, {500.0f, 2}, {600.0f, 3}});
    stats().banked = 0;
    preResults->enter(28);
    EXPECT_TRUE(preResults->newRecord);
    EXPECT_TRUE(resultsState->newRecord);
    EXPECT_EQ(1u, record().grade());
}

TEST_F(settling, FirstLowerIsBetterPassStoresItsResultOverASmallerBest) {
    setGoals(30, {{70.0f, 1}, {60.0f, 2}, {50.0f, 3}});
    record().bestValue = 10.0f;
    stats().raceTime = 65.0f;
    preResults->enter(28);
    EXPECT_FLOAT_EQ(65.0f, record().bestValue);
    EXPECT_TRUE(preResults->newRecord);
    // Once passed, a slower time keeps the best.
    stats().raceTime = 68.0f;
    preResults->enter(28);
    EXPECT_FLOAT_EQ(65.0f, record().bestValue);
    EXPECT_FALSE(preResults->newRecord);
}

// Once an event is passed, a new record beats the best: a result equal to it
// (a drag race stopped on the line again, the same top speed) is none, in
// either direction; a better one is.
TEST_F(settling, AResultEqualToTheBestIsNoNewRecord) {
    const struct {
        int32_t type;
        float best;
        float result;
        bool record;
    } cases[] = {
        {30, 45.0f, 45.0f, false}, {30, 45.0f, 44.0f, true}, {30, 45.0f, 46.0f, false},
        {1, 300.0f, 300.0f, false}, {1, 300.0f, 350.0f, true}, {1, 300.0f, 250.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " best " << c.best << " result " << c.result);
        save->sizeEvents(kEvents);
        stats().reset();
        if (c.type == 30)
            setGoals(30, {{70.0f, 1}, {60.0f, 2}, {50.0f, 3}});
        else
            setGoals(1, {{100.0f, 1}, {200.0f, 2}, {400.0f, 3}});
        record().setGrade(1);
        record().bestValue = c.best;
        if (c.type == 30)
            stats().raceTime = c.result;
        else
            stats().banked = int32_t(c.result);
        resultsState->newRecord = false;
        preResults->enter(28);
        EXPECT_EQ(c.record, preResults->newRecord);
        EXPECT_EQ(c.record, resultsState->newRecord);
    }
}

TEST_F(settling, InvalidResultWritesNothingAndStillShowsTheResults) {
    setGoals(1, {{0.0f, 1}, {10.0f, 2}, {20.0f, 3}});
    stats().banked = 100;
    stats().resultInvalid = 1;
    save->progression->dirty = 0;
    save->highScores.dirty = 0;
    preResults->enter(28);
    EXPECT_TRUE(preResults->resultInvalid);
    EXPECT_EQ(0u, record().grade());
    EXPECT_EQ(0u, record().state());
    EXPECT_FLOAT_EQ(gaSaveGameChunkHighScores::kEmpty, score(0).score);
    EXPECT_EQ(0, save->progression->dirty);
    EXPECT_EQ(0, save->highScores.dirty);
    EXPECT_EQ(kStateResults, requested());
}

TEST_F(settling, MissingRecordReadsZerosWithTimesAtMinusOne) {
    // Outside event mode the record belongs to another player.
    setup->mode = 1;
    stats().owner = 5;
    const struct {
        int32_t type;
        float result;
    } cases[] = {{1, 0.0f}, {30, -1.0f}, {25, -1.0f}, {10, -1.0f}, {6, 0.0f}};
    for (const auto& c : cases) {
        save->sizeEvents(kEvents);
        setGoals(c.type, {{1000.0f, 1}, {2000.0f, 2}, {3000.0f, 3}});
        preResults->enter(28);
        EXPECT_FLOAT_EQ(c.result, preResults->resultValue) << c.type;
        // A negative result never becomes the best.
        EXPECT_FLOAT_EQ(0.0f, record().bestValue) << c.type;
    }
}

TEST_F(settling, TimeBonusIsAddedToPointsAndKeptApartInTheTable) {
    setGoals(1, {{10.0f, 1}, {2000.0f, 2}, {3000.0f, 3}});
    setup->event.timeBonusPtsPerSec = 10.0f;
    countdownClock = 5.04f;
    stats().banked = 100;
    preResults->enter(28);
    EXPECT_FLOAT_EQ(150.0f, preResults->resultValue);
    EXPECT_FLOAT_EQ(50.0f, stats().timeBonusPoints);
    EXPECT_FLOAT_EQ(100.0f, stats().baseResult);
    EXPECT_FLOAT_EQ(100.0f, score(0).score);
    EXPECT_FLOAT_EQ(50.0f, score(0).secondary);
    // A countdown run out gives no bonus.
    countdownClock = -3.0f;
    preResults->enter(28);
    EXPECT_FLOAT_EQ(100.0f, preResults->resultValue);
}

TEST_F(settling, HubStageBeforeAndAfterGoToTheUnlockScreen) {
    // Eight events at grade 4 give 24 points (stage 0); one more point opens stage 1.
    save->sizeEvents(16);
    for (int i = 8; i < 16; ++i) save->progression->eventRecords[size_t(i)].setGrade(4);
    setGoals(1, {{0.0f, 1}, {2000.0f, 2}, {3000.0f, 3}});
    preResults->enter(28);
    EXPECT_EQ(0, unlock->previousHubStage);
    EXPECT_EQ(1, unlock->hubStage);
    EXPECT_EQ(1, preResults->hubStage);
}

TEST_F(settling, ResultValueByRaceType) {
    stats().banked = 120;
    stats().specialResult = 7.26f;
    stats().goalDistance = 3.04f;
    stats().raceTime = 12.34f;
    stats().finishPosition = 2;
    const struct {
        int32_t type;
        float result;
        bool lower;
    } cases[] = {{0, 67.0f, false},  {2, 120.0f, false}, {3, 12.3f, true},   {5, 120.0f, false},
                 {6, 7.3f, false},   {10, 2.0f, true},   {14, 3.0f, true},   {17, 12.3f, true},
                 {25, 12.3f, false}, {8, 0.0f, false},   {13, 0.0f, false}};
    for (const auto& c : cases) {
        // 30 m/s is 67.1 mph.
        EXPECT_FLOAT_EQ(c.result, preResults->resultFor(c.type, &stats(), 30.0f, 0.0f)) << c.type;
        EXPECT_EQ(c.lower, preResults->lowerIsBetter) << c.type;
    }
}

}  // namespace

namespace {

// An event passed after the car was put back on its wheels earns its
// achievement; a run without that, or a failed one, does not.
TEST_F(settling, PassingAfterTheCarWasPutBackOnItsWheelsAwardsItsAchievement) {
    gaAchievementManager::create();
    gaRaceAchievementFlags* flags = gaRaceAchievementFlags::create();
    setup->mode = 1;
    setGoals(1, {{100.0f, 1}, {200.0f, 2}, {300.0f, 3}});
    const struct {
        bool putBack;
        int32_t points;
        bool awarded;
    } cases[] = {{true, 150, true}, {false, 150, false}, {true, 50, false}};
    for (const auto& c : cases) {
        save->sizeEvents(kEvents);
        stats().reset();
        tracker->claimStats(0);
        stats().banked = c.points;
        flags->clear();
        flags->recoveryUsed = c.putBack ? 1 : 0;
        preResults->enter(28);
        EXPECT_EQ(c.awarded, flags->awardedThisRace[35] != 0) << c.putBack << " " << c.points;
    }
    gaRaceAchievementFlags::destroy();
    gaAchievementManager::destroy();
}

}  // namespace

namespace {

// A race with a ghost settles the driver's own run: the ghost, whose statistics
// are nobody's, neither sets the result nor grades a time it never drove.
TEST_F(settling, AGhostInTheRaceLeavesTheDriversResultAndGrade) {
    setup->mode = 1;
    gaPlayerList* list = gaPlayerList::create();
    list->allPlayers.push_back(new gaPlayerBase(0));
    list->allPlayers.push_back(new gaPlayerGhost(1, 0));
    const struct {
        int32_t type;
        float drove;
        float result;
        uint32_t grade;
    } cases[] = {
        // A time trial: 65 s meets no goal, 45 s all three.
        {30, 65.0f, 65.0f, 0},
        {30, 45.0f, 45.0f, 4},
        // Points: 150 meet the first goal only.
        {1, 150.0f, 150.0f, 1},
    };
    for (const auto& c : cases) {
        save->sizeEvents(kEvents);
        stats().reset();
        tracker->claimStats(0);
        if (c.type == 30) {
            setGoals(30, {{60.0f, 1}, {55.0f, 2}, {50.0f, 3}});
            stats().raceTime = c.drove;
        } else {
            setGoals(1, {{100.0f, 1}, {200.0f, 2}, {300.0f, 3}});
            stats().banked = int32_t(c.drove);
        }
        race->restartedFromPause = 0;
        preResults->enter(28);
        EXPECT_FLOAT_EQ(c.result, preResults->resultValue) << c.type << " " << c.drove;
        EXPECT_EQ(c.grade, record().grade()) << c.type << " " << c.drove;
    }
    gaPlayerList::destroy();
}

}  // namespace
