// Race statistics: the points table, combos and their multiplier, banking, claims, hub
// mode, fixed messages, the career commit and the multiplier's achievements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "tests/support/msggroups.h"
#include "game/stats/datatrackertimerobserver.h"
#include "game/stats/timersubject.h"
#include "support/flowworld.h"

namespace {

TEST(messagePointsTest, TableRuleCapAndIdsOutsideTheTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int32_t id;
        float value;
        int32_t points;
    } cases[] = {
        {5, 2.0f, 6750},     {5, 0.0f, 750},      {5, -1.0f, 250},     {0, 0.0f, 500},     {0, 5.0f, 500},
        {1, 9.0f, 200},      {2, 0.0f, 10000},    {3, 0.0f, 25000},    {4, 0.0f, 1000},    {6, 0.0f, 50000},
        {7, 1.0f, 2500},     {7, 2.0f, 6250},     {8, 0.0f, 125},      {13, 0.0f, 4000},   {17, 0.0f, 100},
        {16, 0.0f, 500},     {18, 0.0f, 2000},    {23, 0.0f, 1000},    {29, 0.0f, 1000},   {35, 0.0f, 1500},
        {38, 3.0f, 0},       {43, 0.0f, 5000},    {49, 3.0f, 800},     {50, 2.0f, 900},    {53, 1.0f, 200},
        {54, 0.0f, 0},       {71, 0.0f, 6000},    {79, 0.0f, 7000},    {87, 0.0f, 2000},   {104, 0.0f, 1000},
        {106, 0.0f, 0},      {-1, 0.0f, 0},       {107, 0.0f, 0},      {1000, 0.0f, 0},    {7, 1.5f, 3952},
        // Saturated instead of an undefined conversion; NaN scores nothing.
        {5, 100.0f, std::numeric_limits<int32_t>::max()}, {5, nan, 0}, {5, -100.0f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.points, gaDataTracker::getMessagePoints(c.id, c.value)) << c.id << " " << c.value;
}

class dataTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gaTestAllMessages();
        setup = gaEventSetup::create();
        setup->mode = 1;
        setup->event.goals[0].type = 30;
        gaAchievementManager::create();
        gaRaceAchievementFlags::create();
        gaVoEventManager::create();
        gaSaveGame::create();
        tracker = gaDataTracker::create();
        tracker->claimStats(0);
        tracker->recording = 1;
    }
    gaRaceStats& stats() { return tracker->stats; }
    // The achievements awarded in this race.
    std::set<int32_t> awarded() {
        std::set<int32_t> ids;
        const gaRaceAchievementFlags* race = gaRaceAchievementFlags::create();
        for (int32_t id = 0; id < gaRaceAchievementFlags::kAchievementCount; ++id)
            if (race->awardedThisRace[id]) ids.insert(id);
        return ids;
    }
    flowWorld world;
    gaEventSetup* setup = nullptr;
    gaDataTracker* tracker = nullptr;
};

TEST_F(dataTrackerTest, SameNonRepeatableIdWithinEightSecondsJoinsTheComboOnce) {
    g_chainDuration = 100.0f;
    EXPECT_EQ(125, tracker->scoreMessage(8, 0, 0.0f));
    EXPECT_EQ(125, tracker->scoreMessage(8, 0, 0.0f));
    EXPECT_EQ(1u, stats().active.size());
    EXPECT_EQ(1, stats().multiplier);
    EXPECT_EQ(250, stats().pending);
    EXPECT_EQ(2, stats().raceCounts[8]);
    tracker->scoreMessage(9, 0, 0.0f);
    EXPECT_EQ(2, stats().multiplier);
    // Once its entry is 8 s old the same id joins again.
    stepTimeScaled = 8.0f;
    tracker->update();
    tracker->scoreMessage(8, 0, 0.0f);
    EXPECT_EQ(3, stats().multiplier);
    EXPECT_EQ(3, stats().highestMultiplier);
}

TEST_F(dataTrackerTest, RepeatableIdsAlwaysCount) {
    for (int32_t id : {0, 4, 55, 58, 103}) {
        SCOPED_TRACE(id);
        tracker->bankCombo(0);
        tracker->scoreMessage(id, 0, 0.0f);
        tracker->scoreMessage(id, 0, 0.0f);
        EXPECT_EQ(2u, stats().active.size());
        EXPECT_EQ(2, stats().multiplier);
    }
    // Ids 0, 55, 58 and 103 count once more in their tally when they extend the combo.
    EXPECT_EQ(4, stats().tallies[0].count);
    EXPECT_EQ(2, stats().tallies[4].count);
    EXPECT_EQ(4, stats().tallies[103].count);
}

TEST_F(dataTrackerTest, ScoredPointsGoToBankedOrPendingByIdAndRaceCountsStopAtTheirTop) {
    // 65 and 104 are banked at once; every other id waits in the pending points.
    const struct {
        int32_t id;
        int32_t points;
        bool banked;
    } cases[] = {{104, 1000, true}, {65, 0, true}, {4, 1000, false}, {8, 125, false}, {71, 6000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        tracker->bankCombo(0);
        const int32_t banked = stats().banked;
        EXPECT_EQ(c.points, tracker->scoreMessage(c.id, 0, 0.0f));
        EXPECT_EQ(c.banked ? 0 : c.points, stats().pending);
        EXPECT_EQ(banked + (c.banked ? c.points : 0), stats().banked);
        EXPECT_EQ(1, stats().raceCounts[c.id]);
        EXPECT_EQ(1, stats().tallies[c.id].count);
    }
    stats().raceCounts[8] = 0xFFFE;
    tracker->scoreMessage(8, 0, 0.0f);
    tracker->scoreMessage(8, 0, 0.0f);
    EXPECT_EQ(0xFFFF, stats().raceCounts[8]);
}

TEST_F(dataTrackerTest, LowPriorityMessagesOnlyTouchTheTimer) {
    gaTestSetMessage(8, true, 1);
    stats().comboTimer = 0.0f;
    tracker->scoreFixedMessage(300, 8, 0, false);
    EXPECT_TRUE(stats().active.empty());
    EXPECT_FLOAT_EQ(g_chainDuration, stats().comboTimer);
    EXPECT_EQ(300, stats().pending);
    // scoreMessage of a low-priority id does not extend either.
    tracker->scoreMessage(8, 0, 0.0f);
    EXPECT_TRUE(stats().active.empty());
}

TEST_F(dataTrackerTest, BankingMultipliesThePendingPointsAndEndsTheCombo) {
    tracker->addMessageScore(0, 8, 1200, false, true);
    tracker->setComboMultiplier(0, 3, true);
    stats().active.push_back(gaComboMessage{8, 1.0f});
    tracker->bankCombo(0);
    EXPECT_EQ(3600, stats().banked);
    EXPECT_EQ(0, stats().pending);
    EXPECT_EQ(1, stats().multiplier);
    EXPECT_EQ(3, stats().highestMultiplier);
    EXPECT_TRUE(stats().active.empty());
    EXPECT_FLOAT_EQ(gaRaceStats::kExpired, stats().comboTimer);
    EXPECT_EQ(0, stats().tallies[8].comboCount);
    EXPECT_EQ(1, stats().tallies[8].count);
}

TEST_F(dataTrackerTest, ComboTimerRunningOutBanksTheCombo) {
    g_chainDuration = 7.0f;
    tracker->scoreMessage(8, 0, 0.0f);
    tracker->scoreMessage(9, 0, 0.0f);
    EXPECT_FLOAT_EQ(7.0f, stats().comboTimer);
    stepTimeScaled = 4.0f;
    tracker->update();
    EXPECT_EQ(0, stats().banked);
    tracker->update();
    EXPECT_EQ((125 + 250) * 2, stats().banked);
    EXPECT_EQ(1, stats().multiplier);
}

// With a HUD combo display for the owner, the display plays the end and banks; the
// tracker leaves the combo to it. Hiding the display reaches the HUD's stop.
TEST_F(dataTrackerTest, AComboDisplayEndsTheComboInPlaceOfTheTracker) {
    static std::vector<int32_t> asked;
    static int stops = 0;
    asked.clear();
    stops = 0;
    gaDataTracker::comboDisplayEnds = [](int32_t player) {
        asked.push_back(player);
        return true;
    };
    gaDataTracker::comboDisplayStop = [] { ++stops; };
    g_chainDuration = 1.0f;
    tracker->scoreMessage(8, 0, 0.0f);
    stepTimeScaled = 2.0f;
    tracker->update();
    EXPECT_EQ(std::vector<int32_t>{0}, asked);
    EXPECT_EQ(0, stats().banked);
    EXPECT_EQ(125, stats().pending);
    tracker->hideComboDisplay();
    EXPECT_EQ(1, stops);
    gaDataTracker::comboDisplayEnds = nullptr;
    gaDataTracker::comboDisplayStop = nullptr;
    tracker->hideComboDisplay();
    EXPECT_EQ(1, stops);
}

TEST_F(dataTrackerTest, EndingACombo) {
    tracker->scoreMessage(8, 0, 0.0f);
    tracker->scoreMessage(9, 0, 0.0f);
    tracker->endCombo(0, true);
    EXPECT_EQ(750, stats().banked);
    const std::vector<int32_t>& events = gaVoEventManager::instance()->requestLog;
    EXPECT_EQ(17, events.back());
    // At multiplier 1 no voice is asked for.
    const size_t before = events.size();
    tracker->scoreMessage(8, 0, 0.0f);
    tracker->endCombo(0, true);
    EXPECT_EQ(before, gaVoEventManager::instance()->requestLog.size());
    EXPECT_EQ(875, stats().banked);
}

TEST_F(dataTrackerTest, CrashCourseBankAboveTheLimitAwards) {
    setup->event.goals[0].type = 7;
    tracker->addMessageScore(0, 8, 50000, false, true);
    tracker->setComboMultiplier(0, 2, true);
    tracker->bankCombo(0);
    EXPECT_EQ(100000, stats().banked);
    EXPECT_TRUE(awarded().count(22));
}

TEST_F(dataTrackerTest, ASecondPlayersClaimIsIgnoredAndHubModeAlwaysAnswers) {
    tracker->scoreMessage(8, 0, 0.0f);
    tracker->claimStats(1);
    EXPECT_EQ(0, stats().owner);
    EXPECT_EQ(125, stats().pending);
    EXPECT_EQ(nullptr, tracker->getPlayerStats(1));
    EXPECT_EQ(0, tracker->scoreMessage(8, 1, 0.0f));
    EXPECT_EQ(0, tracker->scoreFixedMessage(100, 9, 1, false));
    setup->mode = 0;
    EXPECT_EQ(&stats(), tracker->getPlayerStats(1));
    EXPECT_EQ(&stats(), tracker->getPlayerStats(-1));
    EXPECT_EQ(250, tracker->scoreMessage(9, 3, 0.0f));
    // A free record is reset by the first claim.
    stats().owner = -1;
    tracker->claimStats(2);
    EXPECT_EQ(2, stats().owner);
    EXPECT_EQ(0, stats().pending);
    EXPECT_TRUE(stats().messages.empty());
}

TEST_F(dataTrackerTest, NothingScoresWhileMessagesAreOffOrNotRecording) {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    const struct {
        uint8_t enabled;
        uint8_t recording;
        uint8_t allowed;
        int32_t points;
    } cases[] = {{1, 1, 1, 125}, {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}};
    for (const auto& c : cases) {
        gaTestSetMessage(8, c.allowed != 0, 2);
        // No enabled type at all: nothing is scored or shown in the event.
        if (!c.enabled) groups->enabledCount = 0;
        tracker->recording = c.recording;
        EXPECT_EQ(c.points, tracker->scoreMessage(8, 0, 0.0f));
        EXPECT_EQ(c.points, tracker->scoreFixedMessage(125, 8, 0, false));
    }
    EXPECT_EQ(0, tracker->scoreMessage(-1, 0, 0.0f));
    EXPECT_EQ(0, tracker->scoreMessage(107, 0, 0.0f));
}

TEST_F(dataTrackerTest, FixedMessages) {
    // Kept as is: smash points outside the crash course score nothing.
    EXPECT_EQ(0, tracker->scoreFixedMessage(500, 67, 0, false));
    EXPECT_EQ(0, stats().crashDamage);
    setup->event.goals[0].type = 7;
    EXPECT_EQ(500, tracker->scoreFixedMessage(500, 67, 0, false));
    EXPECT_EQ(500, stats().crashDamage);
    EXPECT_EQ(40, tracker->scoreFixedMessage(40, 66, 0, false));
    EXPECT_EQ(540, stats().crashDamage);
    // 65 and 104 go to the banked points only when asked.
    EXPECT_EQ(1000, tracker->scoreFixedMessage(1000, 65, 0, true));
    EXPECT_EQ(1000, stats().banked);
    tracker->scoreFixedMessage(1000, 104, 0, false);
    EXPECT_EQ(1000, stats().banked);
    // Id 0 raises the multiplier by one after joining the combo.
    tracker->bankCombo(0);
    tracker->scoreFixedMessage(10, 0, 0, false);
    EXPECT_EQ(2, stats().multiplier);
    EXPECT_EQ(10, tracker->scoreFixedMessageWithVoice(10, 0, 0, false));
    EXPECT_EQ(13, gaVoEventManager::instance()->requestLog.back());
}

TEST_F(dataTrackerTest, CrashDamagePastTheCareerLimitAwards) {
    gaSaveGame::instance()->stats.counters[gaSaveGameChunkStats::STAT_DamageCaused].value = 99990.0f;
    tracker->addCrashDamage(0, 9);
    EXPECT_FALSE(awarded().count(22));
    tracker->addCrashDamage(0, 1);
    EXPECT_TRUE(awarded().count(22));
}

TEST_F(dataTrackerTest, MultiplierAchievementThresholds) {
    const struct {
        int32_t n;
        int32_t stored;
        std::set<int32_t> ids;
    } cases[] = {
        {9, 9, {}},          {10, 10, {24}},         {20, 20, {24, 25}},          {50, 50, {24, 25, 40}},
        {98, 98, {24, 25, 40}}, {99, 99, {24, 25, 40, 44}}, {120, 99, {24, 25, 40, 44}}, {-5, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        gaRaceAchievementFlags::create()->clear();
        stats().multiplier = 1;
        tracker->setComboMultiplier(0, c.n, true);
        EXPECT_EQ(c.stored, stats().multiplier);
        EXPECT_EQ(c.ids, awarded());
    }
    EXPECT_EQ(99, stats().highestMultiplier);
    // Relative: clamped as well.
    stats().multiplier = 98;
    tracker->setComboMultiplier(0, 5, false);
    EXPECT_EQ(99, stats().multiplier);
    tracker->addComboBonus();
    EXPECT_EQ(99, stats().multiplier);
    EXPECT_EQ(5u, std::count_if(stats().active.begin(), stats().active.end(),
                                [](const gaComboMessage& m) { return m.id == -1; }));
}

// Each message that joins the combo raises the multiplier to the combo's length
// (at most 99): the highest is kept, a rise asks for the voice, and the marks
// award their achievements, as setting the multiplier directly does.
TEST_F(dataTrackerTest, ScoredMessagesRaiseTheMultiplierWithItsVoiceAndAwards) {
    const struct {
        int32_t messages;
        int32_t multiplier;
        std::set<int32_t> ids;
    } cases[] = {{1, 1, {}}, {9, 9, {}}, {10, 10, {24}}, {20, 20, {24, 25}}, {50, 50, {24, 25, 40}},
                 {99, 99, {24, 25, 40, 44}}, {130, 99, {24, 25, 40, 44}}};
    // The voice log keeps the latest requests only: each message's own are read.
    const std::vector<int32_t>& voices = gaVoEventManager::instance()->requestLog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages);
        stats().reset();
        tracker->claimStats(0);
        gaRaceAchievementFlags::create()->clear();
        int32_t rises = 0;
        for (int32_t i = 0; i < c.messages; ++i) {
            gaVoEventManager::instance()->requestLog.clear();
            tracker->scoreMessage(i % 2 ? 0 : 55, 0, 0.0f);  // both repeat
            rises += int32_t(std::count(voices.begin(), voices.end(), 16));
        }
        EXPECT_EQ(c.multiplier, stats().multiplier);
        EXPECT_EQ(c.multiplier, stats().highestMultiplier);
        EXPECT_EQ(c.ids, awarded());
        EXPECT_EQ(size_t(c.messages), stats().active.size());
        EXPECT_EQ(c.multiplier - 1, rises);
        EXPECT_EQ(stats().latestActiveOf(c.messages % 2 ? 55 : 0), &stats().active.back());
        if (c.messages > 1) EXPECT_EQ(stats().latestActiveOf(c.messages % 2 ? 0 : 55), &stats().active.end()[-2]);
    }
}

TEST_F(dataTrackerTest, CommitAddsEachRaceOnceAndNothingInHotSeatPlay) {
    gaSaveGame* save = gaSaveGame::instance();
    setup->driverColour = kDriverBlue;
    setup->event.game = 1;
    setup->event.goals[0].type = 14;
    save->settings.chosenVehicle[1] = 2;
    save->stats.dirty = 0;
    auto race = [&]() {
        tracker->claimStats(0);
        tracker->scoreMessage(8, 0, 0.0f);
        stats().distance = 100.0f;
        stats().longestAirTime = 2.0f;
        stats().specialsUsed = 2;
        stats().highestMultiplier = 4;
    };
    race();
    tracker->commitCareerStats(30.0f);
    stats().reset();
    using stat = gaSaveGameChunkStats;
    auto value = [&](int id) { return save->stats.counters[id].value; };
    EXPECT_FLOAT_EQ(30.0f, value(stat::STAT_TotalTime));
    EXPECT_FLOAT_EQ(100.0f, value(stat::STAT_DistTravelled));
    EXPECT_FLOAT_EQ(2.0f, value(stat::STAT_LongestAirTime));
    EXPECT_FLOAT_EQ(4.0f, value(stat::STAT_HighestCombo));
    EXPECT_FLOAT_EQ(2.0f, value(stat::STAT_SpecialsUsed));
    EXPECT_EQ(1, save->stats.driverUse[1]);
    EXPECT_EQ(1, save->stats.vehicleUse[1 * 6 + 2]);
    EXPECT_EQ(1, save->stats.challengeUse[14]);
    EXPECT_EQ(1, save->stats.trickUse[8]);
    EXPECT_TRUE(save->stats.dirty);
    // The reset record adds only the time of a second commit; with no run
    // behind it (the clock never ran) it adds no use either.
    tracker->commitCareerStats(0.0f);
    EXPECT_FLOAT_EQ(100.0f, value(stat::STAT_DistTravelled));
    EXPECT_EQ(1, save->stats.trickUse[8]);
    EXPECT_EQ(1, save->stats.driverUse[1]);
    EXPECT_EQ(1, save->stats.vehicleUse[1 * 6 + 2]);
    EXPECT_EQ(1, save->stats.challengeUse[14]);
    // Hot-seat play commits nothing.
    gaHotSeatMultiplayerManager::create()->start(2);
    race();
    tracker->commitCareerStats(30.0f);
    EXPECT_FLOAT_EQ(30.0f, value(stat::STAT_TotalTime));
    EXPECT_EQ(1, save->stats.driverUse[1]);
}

// The uses of the driver, the vehicle and the challenge count the runs raced:
// an event whose clock ran. A commit with no run behind it (a level's first
// start, a restart before the go) and the hub's commits (its zones, its
// travel) add time but no use, so the favourites follow what was raced.
TEST_F(dataTrackerTest, OnlyARunOfAnEventAddsTheUsesOfDriverVehicleAndChallenge) {
    gaSaveGame* save = gaSaveGame::instance();
    setup->driverColour = kDriverBlue;
    setup->event.game = 1;
    setup->event.goals[0].type = 14;
    save->settings.chosenVehicle[1] = 2;
    const struct {
        int32_t mode;
        float clock;
        int expectedUses;
    } cases[] = {
        {1, 12.5f, 1},  // an event's run
        {1, 0.0f, 0},   // an event's start with no run behind it
        {0, 40.0f, 0},  // the hub's clock, committed by a zone or on the way to an event
        {0, 0.0f, 0},   // the hub's first start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " clock " << c.clock);
        save->stats.driverUse[1] = 0;
        save->stats.vehicleUse[1 * 6 + 2] = 0;
        save->stats.challengeUse[14] = 0;
        const float before = save->stats.counters[gaSaveGameChunkStats::STAT_TotalTime].value;
        setup->mode = c.mode;
        tracker->commitCareerStats(c.clock);
        stats().reset();
        EXPECT_EQ(c.expectedUses, save->stats.driverUse[1]);
        EXPECT_EQ(c.expectedUses, save->stats.vehicleUse[1 * 6 + 2]);
        EXPECT_EQ(c.expectedUses, save->stats.challengeUse[14]);
        EXPECT_FLOAT_EQ(before + c.clock, save->stats.counters[gaSaveGameChunkStats::STAT_TotalTime].value);
    }
}

TEST_F(dataTrackerTest, CareerCountersStopAtTheirTop) {
    gaSaveGame* save = gaSaveGame::instance();
    save->stats.trickUse[8] = 65534;
    stats().raceCounts[8] = 10;
    tracker->commitCareerStats(0.0f);
    EXPECT_EQ(65535, save->stats.trickUse[8]);
}

TEST_F(dataTrackerTest, ObserverDrivesTheComboTimer) {
    class countdown : public gaTimerSubject {
    public:
        void expire() override {
            left = 0.0f;
            notifyObservers();
        }
        float remaining() const override { return left; }
        float left = 3.0f;
    } subject;
    setup->driverColour = kDriverBlue;
    tracker->attachComboTimer(&subject);
    ASSERT_NE(nullptr, stats().observer());
    g_chainDuration = 7.0f;
    tracker->scoreMessage(8, 0, 0.0f);
    // The tracker neither sets nor counts the timer: the subject does.
    EXPECT_FLOAT_EQ(0.0f, stats().comboTimer);
    subject.notifyObservers();
    EXPECT_FLOAT_EQ(3.0f, stats().comboTimer);
    stepTimeScaled = 1.0f;
    tracker->update();
    EXPECT_FLOAT_EQ(3.0f, stats().comboTimer);
    tracker->bankCombo(0);
    EXPECT_FLOAT_EQ(0.0f, stats().comboTimer);
    // Another driver drops the observer.
    setup->driverColour = kDriverGreen;
    tracker->attachComboTimer(&subject);
    EXPECT_EQ(nullptr, stats().observer());
    EXPECT_TRUE(subject.observers().empty());
}

TEST_F(dataTrackerTest, MessageListAndMaxima) {
    EXPECT_EQ(-1, tracker->getFirstMessageId());
    tracker->scoreMessage(9, 0, 0.0f);
    tracker->scoreMessage(8, 0, 0.0f);
    EXPECT_EQ(2, tracker->getMessageCount());
    EXPECT_EQ(9, tracker->getFirstMessageId());
    tracker->recordLongestWheelie(0, 3.0f);
    tracker->recordLongestWheelie(0, 2.0f);
    EXPECT_FLOAT_EQ(3.0f, stats().longestWheelie);
    tracker->setFinishValue(0, 12.5f);
    EXPECT_EQ(1, stats().resultFlag);
    EXPECT_FLOAT_EQ(12.5f, stats().finishValue);
}

}  // namespace
