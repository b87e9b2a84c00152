/*
 * Tests the achievement manager against the save-game statistics chunk, the per-race award flags,
 * the event setup and hot-seat state, and it tests the popup banner. Each test builds an
 * AchievementWorld, which creates the singletons it needs. Where a service is wanted, an
 * OnlineWorld is started first. award records an id locally and marks it in the race flags; only a
 * first award also counts it unseen, dirties the save and asks the service to store.
 * syncFromService replaces the local earned flags with the service's record, but only once the
 * service's statistics have arrived.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/raceachievementflags.h"
#include "game/online/achievementmanager.h"
#include "game/save/savegame.h"
#include "support/onlineworld.h"

namespace {

// The game-wide records the manager reads, in an event (mode 1) unless told otherwise.
struct AchievementWorld {
    // Members are created in declaration order, and the destructor destroys the same singletons in
    // reverse, so the manager is created first and destroyed last.
    gaAchievementManager* manager = gaAchievementManager::create();
    gaSaveGame* save = gaSaveGame::create();
    gaEventSetup* setup = gaEventSetup::create();
    gaRaceAchievementFlags* race = gaRaceAchievementFlags::create();
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::create();
    // Every case starts in mode 1; WhatIsDropped overwrites the mode after construction.
    AchievementWorld() { setup->mode = 1; }
    ~AchievementWorld() {
        gaHotSeatMultiplayerManager::destroy();
        gaRaceAchievementFlags::destroy();
        gaEventSetup::destroy();
        gaSaveGame::destroy();
        gaAchievementManager::destroy();
    }
    gaSaveGameChunkStats& stats() { return save->stats; }
};

// Awards stored by the service so far, read back through a new statistics request.
int storedAwards(OnlineWorld& online) {
    online.service->storeIfNeeded();
    online.service->initStatistics(online.folder.path.c_str());
    online.pump();
    return online.service->countAchievedAchievements();
}

TEST(AchievementManager, AFirstAwardIsRecordedAndToldOnce) {
    OnlineWorld online;
    ASSERT_TRUE(online.start());
    AchievementWorld world;
    world.manager->award(5);
    EXPECT_TRUE(world.manager->isEarned(5));
    EXPECT_EQ(world.stats().achievementsUnseen, 1);
    EXPECT_EQ(world.stats().dirty, 1);
    EXPECT_TRUE(online.service->storeNeeded);
    // The single local award reached the service's own record.
    EXPECT_EQ(storedAwards(online), 1);

    // These are reset so that a repeat award can be seen to leave them untouched. Only the race
    // flag is expected to come back on.
    world.stats().dirty = 0;
    world.stats().achievementsUnseen = 0;
    world.race->clear();
    world.manager->award(5);
    // A repeat award still marks the id for this race, although nothing else is written.
    EXPECT_EQ(world.race->awardedThisRace[5], 1);
    EXPECT_EQ(world.stats().dirty, 0);
    EXPECT_EQ(world.stats().achievementsUnseen, 0);
    EXPECT_FALSE(online.service->storeNeeded);
}

// A table of which awards are recorded. In mode 0 only ids 30 and 37 pass, mode -1 passes
// everything, hot-seat play drops even id 30, and id 50 lies past the last id.
TEST(AchievementManager, WhatIsDropped) {
    struct Case {
        const char* name;
        int32_t mode;
        bool hotSeat;
        uint32_t id;
        bool recorded;
    } cases[] = {
        {"hub drops other ids", 0, false, 12, false},
        {"hub keeps 30", 0, false, 30, true},
        {"hub keeps 37", 0, false, 37, true},
        {"no mode keeps all", -1, false, 12, true},
        {"hot-seat drops all", 1, true, 30, false},
        {"id 50 is outside", 1, false, 50, false},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so a recorded award shows as a count of exactly one.
        AchievementWorld world;
        world.setup->mode = c.mode;
        world.hotSeat->active = c.hotSeat ? 1 : 0;
        world.manager->award(c.id);
        EXPECT_EQ(world.manager->countEarned(), c.recorded ? 1 : 0) << c.name;
        EXPECT_EQ(world.stats().achievementsUnseen, c.recorded ? 1 : 0) << c.name;
        uint8_t any = 0;
        // ORing every per-race flag gives 1 exactly when some id was marked for this race.
        for (uint8_t f : world.race->awardedThisRace) any |= f;
        EXPECT_EQ(any, c.recorded ? 1 : 0) << c.name;
    }
}

// No OnlineWorld exists here, yet the award is still kept locally. Ids at 50 and above, up to the
// largest unsigned value, always read as not earned.
TEST(AchievementManager, WithoutAServiceTheAwardIsKeptLocally) {
    AchievementWorld world;
    world.manager->award(0);
    EXPECT_TRUE(world.manager->isEarned(0));
    EXPECT_EQ(world.stats().achievementsUnseen, 1);
    EXPECT_FALSE(world.manager->isEarned(50));
    EXPECT_FALSE(world.manager->isEarned(0xFFFFFFFFu));
}

TEST(AchievementManager, SynchronisingMakesTheServiceTheAuthority) {
    OnlineWorld online;
    {
        // The service's record: ids 0 to 9.
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) names.push_back("Achievement_" + std::to_string(i));
        ASSERT_TRUE(online.seed().unlock(online.client->userId(), names));
    }
    ASSERT_TRUE(online.start());
    AchievementWorld world;
    // Locally, ids 0 to 19 are earned and nothing is pending, so any dirty or unseen value after
    // the sync comes from the sync itself.
    for (int i = 0; i < 20; ++i) world.stats().achievementEarned[i] = 1;
    world.stats().dirty = 0;
    world.stats().achievementsUnseen = 0;
    world.manager->syncFromService(world.stats());
    // The service knows only ids 0 to 9, so the local ids 10 to 19 are cleared and 10 remain. The
    // save becomes dirty and is marked synced, but nothing counts as unseen.
    EXPECT_EQ(world.manager->countEarned(), 10);
    for (uint32_t id = 0; id < 20; ++id) EXPECT_EQ(world.manager->isEarned(id), id < 10) << id;
    EXPECT_EQ(world.stats().dirty, 1);
    EXPECT_EQ(world.stats().achievementsSynced, 1);
    EXPECT_EQ(world.stats().achievementsUnseen, 0);

    // A second exit from the start menu changes nothing.
    world.stats().dirty = 0;
    // With achievementsSynced already set, a second sync leaves this local-only id standing (11
    // earned) and does not dirty the save.
    world.stats().achievementEarned[30] = 1;
    world.manager->syncFromService(world.stats());
    EXPECT_EQ(world.stats().dirty, 0);
    EXPECT_EQ(world.manager->countEarned(), 11);
}

// Two cases show the sync holding back: statistics requested but never pumped, and a request
// answered with a not-ok notice. In both, the local id 3 survives, the save stays clean and it is
// not marked synced.
TEST(AchievementManager, SynchronisingWaitsForTheStatistics) {
    struct Case {
        const char* name;
        bool hostonline::Faults::*fault;
        bool pumped;
    } cases[] = {
        {"not yet received", nullptr, false},
        {"request failed", &hostonline::Faults::noticeNotOk, true},
    };
    for (const Case& c : cases) {
        OnlineWorld online;
        // The member pointer picks which hostonline fault flag to raise before the service starts.
        if (c.fault) hostonline::faults().*(c.fault) = true;
        wsNetwork::create();
        // The test creates the service itself instead of calling online.start, so that it controls
        // the statistics request and whether it is pumped.
        online.service = wsNetworkLeaderboard::instance();
        ASSERT_TRUE(online.service->initStatistics(online.folder.path.c_str()));
        if (c.pumped) online.pump();
        AchievementWorld world;
        world.stats().achievementEarned[3] = 1;
        world.stats().dirty = 0;
        world.manager->syncFromService(world.stats());
        EXPECT_EQ(world.stats().achievementsSynced, 0) << c.name;
        EXPECT_TRUE(world.manager->isEarned(3)) << c.name;
        EXPECT_EQ(world.stats().dirty, 0) << c.name;
    }
}

TEST(AchievementManager, KeysOfTheAchievements) {
    // Ids 0 to 49 have name and description keys that share a suffix. Any id outside that range
    // gives an empty string rather than null.
    EXPECT_STREQ(gaAchievementManager::nameKey(0), "ach_name_whatisthis");
    EXPECT_STREQ(gaAchievementManager::nameKey(1), "ach_name_provedyourworth");
    EXPECT_STREQ(gaAchievementManager::descriptionKey(1), "ach_desc_provedyourworth");
    EXPECT_STREQ(gaAchievementManager::descriptionKey(49), "ach_desc_bestofbest");
    EXPECT_STREQ(gaAchievementManager::nameKey(50), "");
    EXPECT_STREQ(gaAchievementManager::descriptionKey(0xFFFFFFFFu), "");
}

TEST(AchievementManager, ARaceResetClearsOnlyItsFields) {
    // The test fills each per-race field and one award mark, then checks that clear resets them
    // but leaves levelTokenCount at 17.
    gaRaceAchievementFlags flags;
    flags.recoveryUsed = 1;
    flags.parachuteUsed = 1;
    flags.partDamagedA = 1;
    flags.partDamagedB = 1;
    flags.levelTokenCount = 17;
    flags.mark(49);
    flags.clear();
    EXPECT_EQ(flags.levelTokenCount, 17u);
    EXPECT_EQ(flags.recoveryUsed + flags.parachuteUsed + flags.partDamagedA + flags.partDamagedB, 0);
    for (uint8_t f : flags.awardedThisRace) EXPECT_EQ(f, 0);
}

TEST(AchievementPopup, BuiltHiddenAndNeverShown) {
    gaAchievementManager manager;
    gaAchievementPopup& popup = manager.popup;
    // Destroying before anything is built must be harmless.
    manager.destroyPopupUi();  // nothing built: nothing to release
    EXPECT_FALSE(popup.isBuilt());
    manager.createPopupUi(0);
    ASSERT_TRUE(popup.isBuilt());
    EXPECT_FALSE(popup.bannerVisible);
    EXPECT_FLOAT_EQ(popup.bannerPosition.x, popup.hiddenPosition.x);
    // With nothing awarded, an update leaves the banner hidden and exactly at its hidden position.
    manager.updatePopup();
    EXPECT_FALSE(popup.bannerVisible);
    EXPECT_FLOAT_EQ(popup.bannerPosition.x, popup.hiddenPosition.x);
    EXPECT_FLOAT_EQ(popup.bannerPosition.y, popup.hiddenPosition.y);
    manager.destroyPopupUi();
    EXPECT_FALSE(popup.isBuilt());
    // The next load builds it again.
    manager.createPopupUi(1);
    EXPECT_TRUE(popup.isBuilt());
    EXPECT_EQ(popup.view, 1);
    EXPECT_EQ(popup.builds, 2u);
}

TEST(AchievementPopup, BuildsItsBannerInTheUIViewAndTakesItOut) {
    elUIManager* ui = elUIManager::createInstance();
    // The popup's banner needs a UI manager with a UI viewport to be added to.
    ui->createViewport(false);
    {
        gaAchievementPopup popup;
        popup.create(0);
        ASSERT_TRUE(popup.banner);
        EXPECT_EQ(popup.banner->viewport.get(), ui->getUIView());
        EXPECT_FALSE(popup.banner->isVisible());
        ASSERT_TRUE(popup.title);
        EXPECT_EQ(popup.title->key, gaAchievementPopup::kTitleKey);
        EXPECT_EQ(popup.title->parent, popup.banner.get());
        EXPECT_FALSE(ui->getUIView()->visuals.empty());
        // A second create replaces the first banner instead of adding another. So the size taken
        // next is that of a single banner, and destroy brings it back to empty.
        popup.create(0);  // again: the first banner leaves the view
        const size_t once = ui->getUIView()->visuals.size();
        popup.destroy();
        EXPECT_TRUE(ui->getUIView()->visuals.empty());
        EXPECT_GT(once, 0u);
    }
    // The manager is destroyed only after the popup's scope has closed, so the popup is gone while
    // the UI view still exists.
    elUIManager::destroyInstance();
}

TEST(AchievementPopup, LayoutFollowsTheScreenSize) {
    // With a 1000 by 500 screen, the hidden x is 1500, the shown x is 1000 and the y is 60.
    gaAchievementPopup popup(1000.0f, 500.0f);
    EXPECT_FLOAT_EQ(popup.hiddenPosition.x, 1500.0f);
    EXPECT_FLOAT_EQ(popup.hiddenPosition.y, 60.0f);
    EXPECT_FLOAT_EQ(popup.shownPosition.x, 1000.0f);
}

}  // namespace
