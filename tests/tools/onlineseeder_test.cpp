/*
 * Writes every fixture folder with the seeder, then for each named fixture brings the online
 * client and network up afresh, loads that folder's statistics through the leaderboard service and
 * checks its friend, achieved and achievement counts. Each case clears the client's faults, starts
 * the client and creates the network before loading, and deletes the network and service and shuts
 * the client down before the next case. A fixture name the seeder lacks is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/online/client.h"
#include "support/onlineworld.h"
#include "tools/onlineseeder.h"

namespace {

TEST(OnlineSeeder, EveryFixtureIsWrittenAndReadsBackThroughTheService) {
    TempFolder folder;
    ASSERT_TRUE(onlineseeder::writeFixtures(folder.path, "racer"));
    struct Case {
        const char* name;
        size_t friends;
        int achieved;
        size_t achievements;
    } cases[] = {
        {"empty", 0, 0, 50},           {"achievements-earned", 0, 4, 50}, {"friends-fourteen", 14, 0, 50},
        {"awkward-names", 2, 0, 50},   {"achievements-300", 0, 0, 256},
    };
    for (const Case& c : cases) {
        hostonline::faults() = {};
        hostonline::Client::start("Racer", "racer");
        wsNetwork::create();
        wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance();
        ASSERT_TRUE(service->initStatistics((folder.path + "/" + c.name).c_str())) << c.name;
        // The counts are checked only after the pending callbacks have run.
        runOnlineCallbacks();
        EXPECT_TRUE(service->isStatsReceived()) << c.name;
        EXPECT_EQ(service->friends.size(), c.friends) << c.name;
        EXPECT_EQ(service->countAchievedAchievements(), c.achieved) << c.name;
        EXPECT_EQ(service->achievements.size(), c.achievements) << c.name;
        delete wsNetwork::instance();
        delete service;
        hostonline::Client::shutdown();
    }
    EXPECT_FALSE(onlineseeder::writeFixture("no-such-fixture", folder.path + "/x", "racer"));
}

}  // namespace
