// Player base and player list: results, finishes, respawns, the fall test,
// the health and respawn-delay tables, the speed-dependent collision box,
// the ranking, the race reset and explosions.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <vector>

#include "game/base/raceachievementflags.h"
#include "game/base/startinggrid.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "support/flowworld.h"
#include "support/pathgraph.h"

namespace {

class GhostPlayer : public gaPlayerBase {
public:
    using gaPlayerBase::gaPlayerBase;
    bool isGhost() const override { return true; }
};

// A level with a kill height and one respawn point.
class FallLevel : public gaRaceLevel {
public:
    float killHeight() override { return -10.0f; }
    bool respawnTransform(const elVec3&, elMatrix43& out) override {
        out = elMatrix43();
        out.row[3] = elVec3(0.0f, 0.0f, 100.0f);
        return true;
    }
    void markFellOut(int32_t player) override { fellOut.push_back(player); }
    std::vector<int32_t> fellOut;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gaGameHost::install(&host);
        gaRaceLevel::install(&level);
        gaEventSetup::create();
        raceClock = 0.0f;
    }
    void TearDown() override {
        gaPlayerList::destroy();
        delete gaVehicleManager::instance();
        gaStartingGrid::destroy();
        gaRaceManager::destroy();
        gaRaceLevel::install(nullptr);
        destroyGameWorld();
        gaGameHost::install(nullptr);
    }
    recordingHost host;
    FallLevel level;
};

TEST_F(PlayerTest, SetResultMinusOneNeverLocks) {
    gaPlayerBase p(0);
    p.setResult(-1.0f, true);
    EXPECT_EQ(0, p.resultLocked);
    EXPECT_FLOAT_EQ(-1.0f, p.result);
    p.setResult(12.5f, false);
    EXPECT_FLOAT_EQ(12.5f, p.result);
    p.setResult(20.0f, true);
    EXPECT_EQ(1, p.resultLocked);
    // Locked: an unlocked write is refused, -1 as well.
    p.setResult(30.0f, false);
    EXPECT_FLOAT_EQ(20.0f, p.result);
    p.setResult(-1.0f, true);
    EXPECT_FLOAT_EQ(20.0f, p.result);
}

TEST_F(PlayerTest, FinishRecordedOnlyWhenTheLastLapOfALappedEventIsDone) {
    struct Case {
        int32_t laps;
        int32_t trackerLap;
        float result;
    } cases[] = {{0, 0, -1.0f}, {0, 1, -1.0f}, {2, 1, -1.0f}, {2, 2, 33.0f}, {1, 1, 33.0f}};
    for (const Case& c : cases) {
        gaEventSetup::instance()->lapCount = c.laps;
        gaPlayerBase p(0);
        p.trackerLap = c.trackerLap;
        raceClock = 33.0f;
        p.recordFinish();
        EXPECT_FLOAT_EQ(c.result, p.result) << c.laps << " " << c.trackerLap;
    }
}

TEST_F(PlayerTest, GhostRespawnStartsNoGhostOrImmunityTime) {
    GhostPlayer ghost(1);
    gaPlayerBase plain(2);
    for (gaPlayerBase* p : {static_cast<gaPlayerBase*>(&ghost), &plain}) p->respawnAtNearestPoint();
    EXPECT_FLOAT_EQ(0.0f, ghost.ghostTime);
    EXPECT_FLOAT_EQ(0.0f, ghost.immuneTime);
    EXPECT_FLOAT_EQ(2.0f, plain.ghostTime);
    EXPECT_FLOAT_EQ(2.0f, plain.immuneTime);
    // Both are placed at the nearest respawn point; a ghost keeps driving at 60 mph.
    EXPECT_FLOAT_EQ(100.0f, ghost.transform.row[3].z);
    EXPECT_FLOAT_EQ(100.0f, plain.transform.row[3].z);
}

// A straight line of five nodes 10 m apart along +x (0 -> 1 -> 2 -> 3 -> 4) or the
// same nodes closed into a loop: respawning at a node marked against it walks on
// along the next links to the first unmarked node, and falls back to the
// nearest respawn point when the walk meets the end of the line or comes round.
TEST_F(PlayerTest, RespawnPassesOverMarkedNodesAlongTheTrackAndFallsBackWhenNoneIsLeft) {
    struct Case {
        const char* what;
        bool loop;
        std::vector<int32_t> marked;
        int32_t respawnAt;
        float expectedX;  // -1: the nearest respawn point at z 100
    } cases[] = {
        {"unmarked node: the respawn point", false, {}, 1, -1.0f},
        {"two marked nodes passed over", false, {1, 2}, 1, 30.0f},
        {"marked to the end of the line", false, {3, 4}, 3, -1.0f},
        {"a loop marked all round", true, {0, 1, 2, 3, 4}, 2, -1.0f},
        {"a loop passed over across the start", true, {3, 4}, 3, 0.0f},
    };
    for (const Case& c : cases) {
        pathgraph::HookGuard hooks;
        gaNodeManager graph;
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t next = i < 4 ? i + 1 : (c.loop ? 0 : -1);
            graph.addNode(pathgraph::node(i, elVec3(10.0f * static_cast<float>(i), 0.0f, 0.0f), 4.0f, next));
        }
        graph.onScenesLoaded();
        for (int32_t i : c.marked) graph.findByPathIndex(i)->disableSpawn = 1;
        gaPlayerBase p(0);
        p.setRespawnNode(graph.findByPathIndex(c.respawnAt));
        EXPECT_EQ(1, p.respawnNodeLocked) << c.what;
        if (c.expectedX < 0.0f) {
            EXPECT_FLOAT_EQ(100.0f, p.transform.row[3].z) << c.what;
        } else {
            EXPECT_FLOAT_EQ(c.expectedX, p.transform.row[3].x) << c.what;
            EXPECT_FLOAT_EQ(0.0f, p.transform.row[3].z) << c.what;
            // Facing along the track: toward the next node, +x on these nodes.
            EXPECT_NEAR(1.0f, p.transform.row[2].x, 1e-5f) << c.what;
            EXPECT_NEAR(1.0f, p.transform.row[1].y, 1e-5f) << c.what;
        }
    }
}

TEST_F(PlayerTest, KillHeightFallFailsAPlainEventWithoutTheFlagInTypesZeroAndTwentyFive) {
    for (int32_t type : {14, 0, 25}) {
        gaEventSetup* setup = gaEventSetup::instance();
        setup->event.goals[0].type = type;
        setup->event.respawnAllowed = 0;
        setup->event.respawnAsRestart = 0;
        level.fellOut.clear();
        gaRaceManager& race = *gaRaceManager::create();
        race.goToResults = race.raceOver = 0;
        gaRaceAchievementFlags* flags = gaRaceAchievementFlags::create();
        flags->clear();
        gaPlayerLocal p(0);
        p.vehicle = nullptr;  // no handling model: the test moves the player itself
        p.car = new gaCar();
        p.transform.row[3] = elVec3(0.0f, -11.0f, 0.0f);
        p.update(1.0f / 60.0f);
        EXPECT_EQ(1, race.goToResults) << type;
        EXPECT_EQ(1, race.raceOver) << type;
        EXPECT_EQ(type == 14 ? 1u : 0u, level.fellOut.size()) << type;
        EXPECT_EQ(0, flags->recoveryUsed) << "a failed run put no car back on its wheels";
        // With respawns allowed the player respawns by reset instead.
        race.goToResults = race.raceOver = 0;
        setup->event.respawnAllowed = 1;
        p.transform.row[3] = elVec3(0.0f, -11.0f, 0.0f);
        p.update(1.0f / 60.0f);
        EXPECT_EQ(0, race.raceOver) << type;
        EXPECT_EQ(1, p.respawnByReset) << type;
        // A fall is no car righted: the event's achievement for that waits.
        EXPECT_EQ(0, flags->recoveryUsed) << type;
        EXPECT_FLOAT_EQ(100.0f, p.position().z) << type;
        p.releaseVehicle();
        gaRaceManager::destroy();
    }
}

// Of the ways back onto the track only the recovery of a car stuck on its side
// or roof (the handling asks the player to right it) is noted for the event's
// achievement, and only for the player's own car; the car is respawned all the same.
TEST_F(PlayerTest, OnlyAPlayersCarRightedIsNotedForItsAchievement) {
    gaEventSetup* setup = gaEventSetup::instance();
    setup->event.respawnAllowed = 1;
    setup->event.respawnAsRestart = 0;
    gaRaceAchievementFlags* flags = gaRaceAchievementFlags::create();
    const struct {
        const char* what;
        bool local;
        bool righted;
        bool noted;
    } cases[] = {
        {"the player's car stuck on its roof", true, true, true},
        {"the player's reset", true, false, false},
        {"another player's car stuck on its roof", false, true, false},
    };
    for (const auto& c : cases) {
        flags->clear();
        std::unique_ptr<gaPlayerBase> p(c.local ? new gaPlayerLocal(0) : new gaPlayerBase(1));
        if (c.righted)
            static_cast<gaVehicleOwner&>(*p).rightCar();
        else
            p->requestRespawn(true);
        EXPECT_EQ(c.noted ? 1 : 0, flags->recoveryUsed) << c.what;
        if (!c.local) EXPECT_EQ(1, p->respawnRequested) << c.what;
        p->releaseVehicle();
    }
}

TEST_F(PlayerTest, HealthAndRespawnDelayTables) {
    struct Health {
        int32_t vehicleClass;
        float health;
    } health[] = {{0, 500.0f}, {1, 400.0f}, {2, 300.0f}, {3, 400.0f}, {-1, 400.0f}};
    for (const Health& h : health) EXPECT_FLOAT_EQ(h.health, gaPlayerBase::healthMaxForClass(h.vehicleClass));
    gaPlayerBase p(0);
    p.healthMax = 400.0f;
    p.setHealth(-5.0f);
    EXPECT_FLOAT_EQ(0.0f, p.health());
    p.setHealth(900.0f);
    EXPECT_FLOAT_EQ(400.0f, p.health());
    struct Delay {
        int32_t raceState;
        bool fast;
        float delay;
    } delays[] = {{1, false, 1.0f}, {6, true, 1.0f}, {4, false, 1.0f}, {0, false, 3.5f},
                  {0, true, 2.0f},  {7, false, 3.5f}, {7, true, 2.0f}};
    for (const Delay& d : delays) {
        p.raceState = d.raceState;
        p.fastRespawn = d.fast ? 1 : 0;
        EXPECT_FLOAT_EQ(d.delay, p.getRespawnDelay()) << d.raceState << " " << d.fast;
    }
}

// A player whose speed is set by the test, with a car and a collision box.
class MovingPlayer : public gaPlayerBase {
public:
    using gaPlayerBase::gaPlayerBase;
    float speed() const override { return speedValue; }
    float speedValue = 0.0f;
};

TEST_F(PlayerTest, CollisionBoxGrowsSidewaysBetweenOneTwentyAndTwoTwentyMph) {
    MovingPlayer p(0);
    p.car = new gaCar();
    p.car->bodyExtent = elVec3(2.0f, 1.0f, 4.0f);
    p.collisionBox = std::make_unique<gaCollCar>(&p, nullptr, p.car->bodyExtent * 0.5f);
    struct Case {
        float speed;
        float grow;
    } cases[] = {{0.0f, 0.0f}, {53.6448f, 0.0f}, {76.0f, 0.15f}, {98.3488f, 0.3f}, {150.0f, 0.3f}};
    for (const Case& c : cases) {
        p.speedValue = c.speed;
        p.updateSpeedEffects();
        EXPECT_NEAR(1.0f + c.grow, p.collisionBox->halfExtents.x, 1e-3f) << c.speed;
        EXPECT_NEAR(0.5f, p.collisionBox->halfExtents.y, 1e-6f) << c.speed;
        EXPECT_NEAR(2.0f + c.grow, p.collisionBox->halfExtents.z, 1e-3f) << c.speed;
        EXPECT_NEAR(p.collisionBox->halfExtents.length(), p.collisionBox->radius, 1e-5f);
    }
    p.collisionBox.reset();
    delete p.car;
    p.car = nullptr;
}

// The ranking: list of (index, visible, result, distance) -> ranked indices.
TEST_F(PlayerTest, RankingKeepsEqualResultsInTheirOrderAndPutsInvisiblePlayersLast) {
    gaPlayerList& list = *gaPlayerList::create();
    struct Spec {
        bool visible;
        float result;
        float distance;
    } specs[] = {{true, 20.0f, 0.0f}, {true, 10.0f, 0.0f}, {true, 10.0f, 0.0f},
                 {false, 5.0f, 0.0f}, {true, -1.0f, 50.0f}, {true, -1.0f, 80.0f}};
    for (int32_t i = 0; i < 6; ++i) {
        gaPlayerBase* p = new gaPlayerBase(i);
        p->visible = specs[i].visible;
        p->result = specs[i].result;
        p->pathDistance = specs[i].distance;
        list.allPlayers.push_back(p);
        list.ranking.push_back(p);
    }
    // Equal results keep the previous frame's order: put 2 before 1 first.
    std::swap(list.ranking[1], list.ranking[2]);
    list.sortRanking();
    std::vector<int32_t> order;
    for (gaPlayerBase* p : list.ranking) order.push_back(p->index);
    EXPECT_EQ((std::vector<int32_t>{2, 1, 0, 5, 4, 3}), order);
    for (size_t i = 0; i < list.ranking.size(); ++i) EXPECT_EQ(int32_t(i), list.ranking[i]->rank);
    // Sorted again, the order stays.
    list.sortRanking();
    std::vector<int32_t> again;
    for (gaPlayerBase* p : list.ranking) again.push_back(p->index);
    EXPECT_EQ(order, again);
}

TEST_F(PlayerTest, ResetPutsTheListsInIndexOrder) {
    gaPlayerList& list = *gaPlayerList::create();
    for (int32_t i : {3, 0, 2, 1}) {
        gaPlayerBase* p = new gaPlayerBase(i);
        list.allPlayers.push_back(p);
        list.ranking.insert(list.ranking.begin(), p);
    }
    list.distance[1][2] = 7.0f;
    list.leaderIndex = 2;
    list.resetForRace();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(int32_t(i), list.allPlayers[i]->index);
        EXPECT_EQ(int32_t(i), list.ranking[i]->index);
        EXPECT_FLOAT_EQ(-1.0f, list.allPlayers[i]->result);
    }
    EXPECT_FLOAT_EQ(0.0f, list.distance[1][2]);
    EXPECT_EQ(-1, list.leaderIndex);
}

TEST_F(PlayerTest, BuildsAtMostEightPlayersRefusesBadPadsAndGivesGhostsTheDefaultVehicle) {
    gaEventSetup* setup = gaEventSetup::instance();
    setup->players.clear();
    for (int i = 0; i < 11; ++i) {
        gaPlayerRecord r;
        r.zero = i == 2 ? 4 : (i == 3 ? -1 : 0);  // two pads outside 0..3
        setup->players.push_back(r);
    }
    setup->event.opponents = 200;
    gaPlayerList& list = *gaPlayerList::create();
    EXPECT_STREQ("qmx", list.ghostVehicleId());
    list.buildPlayers();
    EXPECT_EQ(8u, list.allPlayers.size());
    EXPECT_EQ(8, list.localCount);
    EXPECT_EQ(gaPlayerList::kMaxGhosts, list.ghostsSkipped);
    for (size_t i = 0; i < list.allPlayers.size(); ++i) EXPECT_EQ(int32_t(i), list.allPlayers[i]->index);
}

}  // namespace
