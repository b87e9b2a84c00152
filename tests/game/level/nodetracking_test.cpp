// Node tracking: laps around the start node, segment swaps, fork and hot-spot choices
// with the game's generator, the side of the track and the look-ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/level/path/nodetrackerstate.h"
#include "support/pathgraph.h"

using pathgraph::node;

namespace {

// Drives gaNodeTrackerState through a pathgraph::Owner over graphs built with the pathgraph
// helpers. The manager's random-word and race-clock hooks point at these two globals, so each test
// controls the draws and the time. A test builds a graph and calls onScenesLoaded, then init on
// the tracker, then alternates car.place with trackPosition (or resetProgress) and reads the
// tracker's fields. g_word is the generator state that the hook hands out: tests seed it, and they
// compare it before and after a call to tell whether a draw happened.
uint32_t g_word = 0;
float g_clock = 0.0f;

class NodeTracking : public ::testing::Test {
protected:
    // Reset both globals for every test so that a seed or clock value left by one test never
    // reaches the next.
    void SetUp() override {
        g_word = 12345;
        g_clock = 0.0f;
        gaNodeManager::randomWordHook = [] { return &g_word; };
        gaNodeManager::raceClockHook = [] { return g_clock; };
    }
    pathgraph::HookGuard hooks;
    gaNodeManager graph;
};

// Thirty nodes 10 apart: a 300-unit loop.
void buildLoop300(gaNodeManager& graph) {
    pathgraph::addLoop(graph, 30, 10.0f, 8.0f);
    graph.onScenesLoaded();
}

// Node 29 sits at distance 290, so before the start line the tracker reads 290 - 300 = -10 with
// lap -1. Reaching node 0 gives lap 0, and one full circuit back to node 0 gives lap 1 and a total
// of 300.
TEST_F(NodeTracking, StartingBehindTheStartNodeCountsLapMinusOneAndCrossingRaisesIt) {
    buildLoop300(graph);
    ASSERT_NEAR(graph.pathLength(), 300.0f, 1e-2f);
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();

    car.place(graph.findByPathIndex(29)->position);
    // The first argument is the look-ahead distance, as the look-point test shows with 25.
    tr.trackPosition(56, 90);
    EXPECT_EQ(tr.lapCounter, -1);
    EXPECT_NEAR(tr.totalDistance, -10.0f, 1e-2f);
    EXPECT_EQ(tr.laps, -1);

    car.place(graph.findByPathIndex(0)->position);
    tr.trackPosition(56, 90);
    EXPECT_EQ(tr.lapCounter, 0);
    EXPECT_NEAR(tr.totalDistance, 0.0f, 1e-2f);

    // Half way round and back to the start node: one lap.
    for (int i = 1; i <= 30; ++i) {
        car.place(graph.findByPathIndex(i % 30)->position);
        tr.trackPosition(56, 90);
    }
    EXPECT_EQ(tr.lapCounter, 1);
    EXPECT_EQ(tr.laps, 1);
    EXPECT_NEAR(tr.totalDistance, 300.0f, 1e-2f);
}

TEST_F(NodeTracking, AProjectionPastHalfWaySwapsToTheNextNode) {
    buildLoop300(graph);
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    gaPathNode* n5 = graph.findByPathIndex(5);
    gaPathNode* n6 = graph.findByPathIndex(6);
    car.place(n5->position);
    tr.trackPosition(0, 0);
    ASSERT_EQ(tr.currentNode, n5);
    ASSERT_EQ(tr.nextNode, n6);

    // At 0.6 of the way from node 5 (distance 50) to node 6 (60), the projection passes half way.
    // Current and next swap, and t is then measured from node 6 (0.4), while the lap distance
    // stays 56.
    car.place(elVec3::lerp(n5->position, n6->position, 0.6f));
    tr.trackPosition(0, 0);
    EXPECT_EQ(tr.currentNode, n6);
    EXPECT_EQ(tr.nextNode, n5);
    EXPECT_NEAR(tr.t, 0.4f, 1e-4f);
    EXPECT_NEAR(tr.distanceInLap, 56.0f, 1e-3f);
    EXPECT_NEAR(tr.getLateralPosition(), 0.0f, 1e-4f);
}

TEST_F(NodeTracking, TheSideSignFollowsTheSegmentDirection) {
    // A straight line along +x: by d.x (o.z - p.z) - d.z (o.x - p.x) < 0, the negative
    // side is -z.
    graph.addNode(node(0, elVec3(0, 0, 0), 4, 1));
    graph.addNode(node(1, elVec3(10, 0, 0), 4, 2));
    graph.addNode(node(2, elVec3(20, 0, 0), 4, -1));
    graph.onScenesLoaded();
    const struct {
        float z;
        float lateral;
        float side;
    } cases[] = {{2.0f, 0.5f, 2.0f}, {-2.0f, -0.5f, -2.0f}, {-9.0f, -1.0f, -9.0f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        pathgraph::Owner car;
        gaNodeTrackerState& tr = *car.getTracker();
        tr.init();
        car.place(elVec3(3, 0, c.z), elVec3(1, 0, 0));
        tr.trackPosition(0, 0);
        EXPECT_NEAR(tr.getLateralPosition(), c.lateral, 1e-4f) << c.z;
        EXPECT_NEAR(tr.getSideOffset(), c.side, 1e-4f) << c.z;
    }
}

// Half width 0: the tracker reports 0 for both the lateral position and the side offset.
TEST_F(NodeTracking, AZeroHalfWidthGivesNoLateralPosition) {
    graph.addNode(node(0, elVec3(0, 0, 0), 0, 1));
    graph.addNode(node(1, elVec3(10, 0, 0), 0, -1));
    graph.onScenesLoaded();
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    car.place(elVec3(3, 0, 2));
    tr.trackPosition(0, 0);
    EXPECT_EQ(tr.halfWidth, 0.0f);
    EXPECT_EQ(tr.getLateralPosition(), 0.0f);
    EXPECT_EQ(tr.getSideOffset(), 0.0f);
}

// A line 0 -> 1 -> 2 (fork) with link 0 straight on to 3 and link 1 to 13.
void buildFork(gaNodeManager& graph, float alt1) {
    graph.addNode(node(0, elVec3(0, 0, 0), 5, 1));
    graph.addNode(node(1, elVec3(10, 0, 0), 5, 2));
    gaPathNode fork = node(2, elVec3(20, 0, 0), 5, 3, 13);
    fork.altProbabilities[0] = alt1;
    graph.addNode(fork);
    graph.addNode(node(3, elVec3(30, 0, 0), 5, 4));
    graph.addNode(node(4, elVec3(40, 0, 0), 5, -1));
    graph.addNode(node(13, elVec3(30, 0, 10), 5, 4));
    graph.onScenesLoaded();
}

// chooseBranch returns 1 for the alternative link. Over 4000 draws from each of three seeds, that
// share must land within 0.03 of the 0.25 chance.
TEST_F(NodeTracking, ForkChoiceFollowsTheAlternativeChance) {
    buildFork(graph, 0.25f);
    pathgraph::Owner car;
    const gaPathNode& fork = *graph.findByPathIndex(2);
    for (uint32_t seed : {1u, 777u, 0xdeadbeefu}) {
        g_word = seed;
        int alt = 0;
        const int draws = 4000;
        for (int i = 0; i < draws; ++i) alt += car.chooseBranch(fork) == 1 ? 1 : 0;
        EXPECT_NEAR(double(alt) / draws, 0.25, 0.03) << seed;
    }
}

// Once the fork is the branch node, its choice is kept. An unchanged g_word across the positions x
// = 6 to 18 shows that no further draw was made.
TEST_F(NodeTracking, AForkDecisionIsReusedWhileItStaysTheBranchNode) {
    buildFork(graph, 0.5f);
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    car.place(elVec3(5, 0, 0), elVec3(1, 0, 0));
    tr.trackPosition(56, 90);
    ASSERT_EQ(tr.branchNode, graph.findByPathIndex(2));
    const gaPathNode* choice = tr.branchChoice;
    ASSERT_NE(choice, nullptr);
    const uint32_t word = g_word;
    for (float x = 6; x < 19; x += 1.0f) {
        car.place(elVec3(x, 0, 0), elVec3(1, 0, 0));
        tr.trackPosition(56, 90);
        EXPECT_EQ(tr.branchChoice, choice);
    }
    EXPECT_EQ(g_word, word) << "no new draw while the fork is the branch node";
}

TEST_F(NodeTracking, TheLookPointLiesTheLookDistanceAhead) {
    buildLoop300(graph);
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    gaPathNode* n3 = graph.findByPathIndex(3);
    gaPathNode* n4 = graph.findByPathIndex(4);
    car.place(elVec3::lerp(n3->position, n4->position, 0.25f), n3->linkDirections[0]);
    tr.trackPosition(25, 90);
    // 2.5 + 25 along the path from node 3: 7.5 past node 5.
    const gaPathNode* n5 = graph.findByPathIndex(5);
    const gaPathNode* n6 = graph.findByPathIndex(6);
    const elVec3 expected = elVec3::lerp(n5->position, n6->position, 0.75f);
    EXPECT_NEAR(elVec3::distance(tr.lookPoint, expected), 0.0f, 1e-3f);
    // The loop turns 12 degrees per node: 9 segments ahead turn by up to 108 degrees.
    EXPECT_LT(tr.alignment, 0.0f);
}

// A node with two hot spots 0.5 and 0.5, the owner at the far negative side.
struct HotSpotGraph {
    // Node 1 carries two hot spots of weight 0.5, at z = -2 and z = +2, and is linked in a
    // straight line along +x.
    explicit HotSpotGraph(gaNodeManager& graph) {
        graph.addNode(node(0, elVec3(0, 0, 0), 4, 1));
        gaPathNode n = node(1, elVec3(10, 0, 0), 4, 2);
        n.hotSpots[0] = graph.addHotSpot({0.5f, elVec3(10, 0, -2)});
        n.hotSpots[1] = graph.addHotSpot({0.5f, elVec3(10, 0, 2)});
        graph.addNode(n);
        graph.addNode(node(2, elVec3(20, 0, 0), 4, 3));
        graph.addNode(node(3, elVec3(30, 0, 0), 4, -1));
        graph.onScenesLoaded();
    }
};

TEST_F(NodeTracking, HotSpotDrawsWeighTheSideTheOwnerIsOn) {
    HotSpotGraph g(graph);
    // At lateral -1: weights 1.5 and 0.5 against s = 2u, so about 3:1, never none.
    int counts[3] = {};
    for (int i = 0; i < 2000; ++i) {
        pathgraph::Owner car;
        gaNodeTrackerState& tr = *car.getTracker();
        tr.init();
        // At z = -4 with half width 4, the lateral position is exactly -1.
        car.place(elVec3(2, 0, -4), elVec3(1, 0, 0));
        tr.trackPosition(56, 90);
        ASSERT_NEAR(tr.getLateralPosition(), -1.0f, 1e-5f);
        // counts[2] records the calls where no hot spot was chosen; at most 2 of the 2000 may fall
        // there.
        if (!tr.hotSpotChosen) ++counts[2];
        else ++counts[tr.hotSpotIndex];
    }
    EXPECT_NEAR(counts[0] / 2000.0, 0.75, 0.04);
    EXPECT_NEAR(counts[1] / 2000.0, 0.25, 0.04);
    EXPECT_LE(counts[2], 2);
}

TEST_F(NodeTracking, AHotSpotChoiceStandsForTenSecondsOfRaceClock) {
    HotSpotGraph g(graph);
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    car.place(elVec3(2, 0, 0), elVec3(1, 0, 0));
    const struct {
        float clock;
        bool redrawn;
    } steps[] = {{0.0f, true}, {5.0f, false}, {10.0f, false}, {10.5f, true}, {20.5f, false}, {20.6f, true}};
    for (const auto& s : steps) {
        g_clock = s.clock;
        const uint32_t before = g_word;
        tr.trackPosition(56, 90);
        EXPECT_EQ(g_word != before, s.redrawn) << s.clock;
        EXPECT_TRUE(tr.hotSpotChosen) << s.clock;
    }
}

TEST_F(NodeTracking, RespawnKeepsTheLapCountAndFindsTheSegmentAgain) {
    buildLoop300(graph);
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    // Iterating up to i = 31 ends at node 1 of the second lap, a total of 310.
    for (int i = 0; i <= 31; ++i) {
        car.place(graph.findByPathIndex(i % 30)->position);
        tr.trackPosition(0, 90);
    }
    ASSERT_EQ(tr.lapCounter, 1);
    car.place(graph.findByPathIndex(3)->position);
    // After the put-back to node 3, the lap count of 1 is kept and the total becomes 300 + 30 =
    // 330.
    tr.resetProgress();
    EXPECT_EQ(tr.currentNode, graph.findByPathIndex(3));
    EXPECT_EQ(tr.lapCounter, 1);
    EXPECT_NEAR(tr.totalDistance, 330.0f, 1e-2f);
}

// A car driven along a 240-unit loop (24 nodes 10 apart) and put back (respawned or
// placed on the grid) now and then. Driving across the start line forwards counts a
// lap and driving back across it takes the lap back; a put-back moves the car without
// driving it, so it never counts a lap, however far back it lands.
struct LapStep {
    bool putBack;  // false: drive there in 2-unit steps; true: put the car there at once
    float to;      // race distance, 0 at the start line
};

struct LapCase {
    const char* name;
    std::vector<LapStep> steps;
    float total;
    int32_t laps;
};

TEST_F(NodeTracking, LapsCountOnlyWhenTheLineIsDrivenAcross) {
    pathgraph::addLoop(graph, 24, 10.0f, 8.0f);
    graph.onScenesLoaded();
    ASSERT_NEAR(graph.pathLength(), 240.0f, 1e-2f);
    // Maps a race distance to a point on the 240-unit loop.
    const auto at = [&](float distance) {
        // The double fmod wraps negative distances too. For example, -5 becomes 235, which is half
        // way from node 23 to node 0.
        const float d = std::fmod(std::fmod(distance, 240.0f) + 240.0f, 240.0f);
        const int i = static_cast<int>(d / 10.0f) % 24;
        const float f = (d - 10.0f * static_cast<float>(i)) / 10.0f;
        return elVec3::lerp(graph.findByPathIndex(i)->position, graph.findByPathIndex((i + 1) % 24)->position, f);
    };
    const LapCase cases[] = {
        {"driven forwards across the line", {{false, 245}}, 245, 1},
        {"driven back across the line after crossing it", {{false, 245}, {false, 235}}, 235, 0},
        {"driven back across the line from the grid", {{false, -5}}, -5, -1},
        {"put back from 153 to the grid", {{false, 153}, {true, 0}}, 0, 0},
        {"put back from 153 to just past the line", {{false, 153}, {true, 2}}, 2, 0},
        {"put back from 153 to just behind the line", {{false, 153}, {true, -2}}, -2, -1},
        {"put back from 153 to the grid, then a lap driven", {{false, 153}, {true, 0}, {false, 241}}, 241, 1},
        {"put back to the line just after crossing it", {{false, 245}, {true, 240}}, 240, 1},
        {"put back from just past the line to behind it", {{false, 245}, {true, 230}}, 230, 0},
        {"put back to the line from 153 into the second lap", {{false, 393}, {true, 240}}, 240, 1},
    };
    for (const LapCase& c : cases) {
        SCOPED_TRACE(c.name);
        pathgraph::Owner car;
        gaNodeTrackerState& tr = *car.getTracker();
        tr.init();
        float now = 0.0f;
        car.place(at(now));
        tr.trackPosition(56, 90);
        for (const LapStep& s : c.steps) {
            // A put-back calls only resetProgress, with no trackPosition afterwards, so the
            // expectations read what resetProgress alone leaves.
            if (s.putBack) {
                now = s.to;
                car.place(at(now));
                tr.resetProgress();
                continue;
            }
            // Drive in 2-unit steps towards the target. The last step snaps exactly onto it, so a
            // target such as 245 from 0 is never overshot.
            const float step = s.to > now ? 2.0f : -2.0f;
            while (std::fabs(s.to - now) > 1e-3f) {
                now = std::fabs(s.to - now) < 2.0f ? s.to : now + step;
                car.place(at(now));
                tr.trackPosition(56, 90);
            }
        }
        EXPECT_NEAR(tr.totalDistance, c.total, 1e-2f);
        EXPECT_EQ(tr.laps, c.laps);
    }
}

// Node ids 1 and 2 only, so there is no start node, no next node and a total distance of 0.
TEST_F(NodeTracking, AGraphWithoutStartNodeTracksNothing) {
    graph.addNode(node(1, elVec3(0, 0, 0), 4, 2));
    graph.addNode(node(2, elVec3(10, 0, 0), 4, 1));
    graph.onScenesLoaded();
    pathgraph::Owner car;
    gaNodeTrackerState& tr = *car.getTracker();
    tr.init();
    car.place(elVec3(3, 0, 0));
    tr.trackPosition(56, 90);
    EXPECT_EQ(tr.nextNode, nullptr);
    EXPECT_EQ(tr.totalDistance, 0.0f);
}

TEST_F(NodeTracking, TheLinkPassGivesEveryTrackerTheFinishOffset) {
    // The cars are static because the hooks are lambdas without captures, which can still reach
    // static locals.
    static pathgraph::Owner* cars[2];
    pathgraph::Owner a, b;
    cars[0] = &a;
    cars[1] = &b;
    // The hook reports the origin as the finish start, which after the shift below is node 25's
    // position.
    gaNodeManager::finishStartHook = [](elVec3& start) {
        start = elVec3(0, 0, 0);  // is node 25's position below
        return true;
    };
    gaNodeManager::forEachTrackerHook = [](void (*visit)(gaNodeTrackerState&, void*), void* context) {
        for (pathgraph::Owner* c : cars) visit(*c->getTracker(), context);
    };
    // A lap counter of 7 on one tracker shows that the link pass sets every visited tracker's lap
    // counter to 0.
    a.getTracker()->lapCounter = 7;
    // A 300-unit loop whose node 25 sits at the origin.
    pathgraph::addLoop(graph, 30, 10.0f, 8.0f);
    const elVec3 shift = graph.findByPathIndex(25)->position;
    // Shift every node before onScenesLoaded so that the link pass measures the moved positions.
    for (gaPathNode& n : graph.nodes()) n.position -= shift;
    graph.onScenesLoaded();
    // The finish lies at node 25, at distance 250. Each tracker's offset is 250 - 300 = -50, and
    // finishOffsetSet is 1 for both cars.
    EXPECT_NEAR(graph.finishDistance(), 250.0f, 1e-2f);
    for (pathgraph::Owner* c : cars) {
        EXPECT_NEAR(c->getTracker()->finishOffset, -50.0f, 1e-2f);
        EXPECT_EQ(c->getTracker()->finishOffsetSet, 1);
        EXPECT_EQ(c->getTracker()->lapCounter, 0);
    }
}

}  // namespace
