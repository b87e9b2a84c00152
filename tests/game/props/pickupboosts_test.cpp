// Boost pads and tokens through the game's wiring: a boost pad driven over is a
// boost used, counted toward the career's boost achievement; a token the car
// collects goes to the race's token count and never toward that achievement.
// The pads are the level's pickup triggers, entered by the car as the trigger
// manager sees it; the tokens are the token props, collected as a car's hit
// collects them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/loaders/triggerrace.h"
#include "game/props/pickup.h"
#include "game/props/propfactory.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerproperties.h"
#include "propfixture.h"
#include "support/flowworld.h"
#include "support/triggerracedouble.h"

namespace {

class PickupBoosts : public PropWorld {
protected:
    void SetUp() override {
        PropWorld::SetUp();
        gaInstallPropWiring();
        gaInstallPropTriggers();
        gaEventSetup::create()->mode = 1;
        save = gaSaveGame::create();
        gaAchievementManager::create();
        flags = gaRaceAchievementFlags::create();
        tracker = gaDataTracker::create();
        tracker->claimStats(0);
        gaPickupCounts::create();
        gaTriggerManager::create();
        factories = makeTriggerFactories();
        for (auto& e : factories)
            if (std::string(e.type) == "Pickup") pickupFactory = e.factory.get();
        props = load("Props = { tokensm = { }, tokenmd = { }, tokenlg = { } }");
        race.addCar(elVec3(0, 0, -200), true);
    }
    void TearDown() override {
        gaTriggerPickupServices::clear();
        gaTriggerManager::destroy();
        factories.clear();
        destroyGameWorld();
        PropWorld::TearDown();
    }
    // A pickup of the kind the level names, met by the player's car the way a
    // race meets it.
    void meet(const char* what) {
        if (gaPickupKindOfType(what) >= 0) {
            // A pad of its own lane: the car drives from far behind onto it.
            ASSERT_TRUE(pickupFactory);
            const float lane = 100.0f * float(pads++);
            const elMatrix43 at(elVec3(4, 0, 0), elVec3(0, 4, 0), elVec3(0, 0, 4), elVec3(lane, 0, 50));
            gaTriggerPropertyList p;
            p.add("Type", what);
            ASSERT_EQ(pickupFactory->create("Pickup", "pad", &at, &p), 0) << what;
            gaTriggerManager* manager = gaTriggerManager::instance();
            race.place(0, elVec3(lane, 0, -200));
            manager->update();
            race.place(0, elVec3(lane, 0, 50));
            manager->update();
            return;
        }
        // A token prop: the car's hit collects it.
        const gaPropConfig* record = props->findPropConfig(what);
        ASSERT_TRUE(record) << what;
        auto* token = new gaPickup("token", elMatrix43(), record, false, false);
        ASSERT_TRUE(props->registerProp(token)) << what;
        token->smash(0);
    }
    gaSaveGame* save = nullptr;
    gaRaceAchievementFlags* flags = nullptr;
    gaDataTracker* tracker = nullptr;
    gaPropManager* props = nullptr;
    TriggerRaceDouble race;
    std::vector<gaTriggerFactoryEntry> factories;
    gaTriggerEntityFactory* pickupFactory = nullptr;
    int pads = 0;
};

TEST_F(PickupBoosts, OnlyBoostPadsCountTowardTheBoostAchievement) {
    using stat = gaSaveGameChunkStats;
    struct Case {
        const char* what;  // a pad's "Type" or a token's prop record
        int32_t boosts, tokens;
        bool awarded;
    } cases[] = {
        {"boost", 1, 0, true},
        {"boostsmall", 0, 0, false},
        {"tokensm", 0, 1, false},
        {"tokenlg", 0, 1, false},
    };
    for (const Case& c : cases) {
        // One short of 5000 on both career counters.
        save->stats.counters[stat::STAT_BoostsUsed].value = 4999.0f;
        save->stats.counters[stat::STAT_TokensCollect].value = 4999.0f;
        tracker->stats.reset();
        tracker->claimStats(0);
        flags->clear();
        meet(c.what);
        EXPECT_EQ(c.boosts, tracker->stats.boostsUsed) << c.what;
        EXPECT_EQ(c.tokens, tracker->stats.tokenPickups) << c.what;
        EXPECT_EQ(c.awarded, flags->awardedThisRace[37] != 0) << c.what;
    }
}

}  // namespace
