// Boost pads and tokens through the game's wiring: a boost pad driven over is a
// boost used, counted toward the career's boost achievement; a token goes to the
// race's token count and never toward that achievement.
#include <gtest/gtest.h>

#include "game/props/pickup.h"
#include "game/props/propfactory.h"
#include "support/flowworld.h"

namespace {

class PickupBoosts : public ::testing::Test {
protected:
    void SetUp() override {
        gaInstallPropWiring();
        gaEventSetup::create()->mode = 1;
        save = gaSaveGame::create();
        gaAchievementManager::create();
        flags = gaRaceAchievementFlags::create();
        tracker = gaDataTracker::create();
        tracker->claimStats(0);
        gaPickupCounts::create();
    }
    void TearDown() override {
        gaPickupCounts::destroy();
        destroyGameWorld();
    }
    gaSaveGame* save = nullptr;
    gaRaceAchievementFlags* flags = nullptr;
    gaDataTracker* tracker = nullptr;
};

TEST_F(PickupBoosts, OnlyBoostPadsCountTowardTheBoostAchievement) {
    using stat = gaSaveGameChunkStats;
    struct Case {
        const char* what;
        int32_t kind;  // the pickup kind collected
        int32_t boosts, tokens;
        bool awarded;
    } cases[] = {
        {"boost pad", 0, 1, 0, true},
        {"small token", 1, 0, 1, false},
        {"large token", 3, 0, 1, false},
        {"small boost pad", 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        // One short of 5000 on both career counters.
        save->stats.counters[stat::STAT_BoostsUsed].value = 4999.0f;
        save->stats.counters[stat::STAT_TokensCollect].value = 4999.0f;
        tracker->stats.reset();
        tracker->claimStats(0);
        flags->clear();
        // A token's pickup adds to the race's tokens, then its kind is counted.
        if (c.kind >= 1 && c.kind <= 3 && gaPickupServices::addRaceToken) gaPickupServices::addRaceToken();
        gaPickupCounts::instance()->collect(c.kind);
        EXPECT_EQ(c.boosts, tracker->stats.boostsUsed) << c.what;
        EXPECT_EQ(c.tokens, tracker->stats.tokenPickups) << c.what;
        EXPECT_EQ(c.awarded, flags->awardedThisRace[37] != 0) << c.what;
    }
}

}  // namespace
