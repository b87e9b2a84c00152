// The path-node graph: link pass, distances along the track, branches, nearest node
// and track distance of any point, including graphs that break the level-data rules.
#include <gtest/gtest.h>

#include "support/pathgraph.h"

using pathgraph::node;

namespace {

class NodeGraph : public ::testing::Test {
protected:
    pathgraph::HookGuard hooks;
    gaNodeManager graph;
};

TEST_F(NodeGraph, TriangleLoopDistancesAndTrackDistanceAcrossTheStart) {
    // Equilateral triangle with sides of 10 on flat ground.
    const elVec3 p0(0, 0, 0), p1(10, 0, 0), p2(5, 0, 8.660254f);
    graph.addNode(node(0, p0, 4, 1));
    graph.addNode(node(1, p1, 4, 2));
    graph.addNode(node(2, p2, 4, 0));
    graph.onScenesLoaded();

    EXPECT_FLOAT_EQ(graph.pathLength(), 30.0f);
    EXPECT_FLOAT_EQ(graph.findByPathIndex(0)->distance, 0.0f);
    EXPECT_NEAR(graph.findByPathIndex(1)->distance, 10.0f, 1e-4f);
    EXPECT_NEAR(graph.findByPathIndex(2)->distance, 20.0f, 1e-4f);
    // A quarter of the way from node 2 back to the start node.
    EXPECT_NEAR(graph.getTrackDistance(elVec3::lerp(p2, p0, 0.25f)), 22.5f, 1e-3f);
    // Back links: each node's predecessor.
    EXPECT_EQ(graph.findByPathIndex(0)->backLinks[0], graph.findByPathIndex(2));
    EXPECT_EQ(graph.findByPathIndex(0)->backLinkIds[0], 2);
    EXPECT_EQ(graph.findByPathIndex(2)->arrayIndex, 2);
}

TEST_F(NodeGraph, PointsOnTheClosingSegmentWrapIntoTheEndOfTheLap) {
    // Twelve nodes 10 apart: the last one is at distance 110 of a 120-unit loop.
    pathgraph::addLoop(graph, 12, 10.0f, 5.0f);
    graph.onScenesLoaded();
    ASSERT_NEAR(graph.pathLength(), 120.0f, 1e-3f);
    const gaPathNode* last = graph.findByPathIndex(11);
    const gaPathNode* start = graph.findByPathIndex(0);
    ASSERT_NEAR(last->distance, 110.0f, 1e-3f);
    const struct {
        float fraction;  // of the way from the last node to the start node
        float expected;
    } cases[] = {{0.1f, 111.0f}, {0.4f, 114.0f}, {0.6f, 116.0f}, {0.9f, 119.0f}};
    for (const auto& c : cases) {
        const elVec3 p = elVec3::lerp(last->position, start->position, c.fraction);
        EXPECT_NEAR(graph.getTrackDistance(p), c.expected, 1e-2f) << c.fraction;
    }
}

TEST_F(NodeGraph, BranchDistancesAreScaledOntoTheStretchTheyBypass) {
    // Main line 0 -> 1 -> 2 -> 3; from node 1 a branch 10 -> 11 of length 20 rejoins
    // node 2, bypassing a main stretch of 10.
    graph.addNode(node(0, elVec3(0, 0, 0), 4, 1));
    graph.addNode(node(1, elVec3(10, 0, 0), 4, 2, 10));
    graph.addNode(node(2, elVec3(20, 0, 0), 4, 3));
    graph.addNode(node(3, elVec3(30, 0, 0), 4, -1));
    graph.addNode(node(10, elVec3(10, 0, 5), 4, 11));
    graph.addNode(node(11, elVec3(20, 0, 5), 4, 2));
    graph.onScenesLoaded();

    EXPECT_FLOAT_EQ(graph.pathLength(), 30.0f);
    EXPECT_FLOAT_EQ(graph.findByPathIndex(10)->distance, 12.5f);
    EXPECT_FLOAT_EQ(graph.findByPathIndex(11)->distance, 17.5f);
    EXPECT_EQ(graph.findByPathIndex(10)->branchId, 1);
    EXPECT_EQ(graph.findByPathIndex(11)->branchId, 1);
    EXPECT_EQ(graph.findByPathIndex(2)->branchId, 0);
    // Node 2 has two predecessors: the main path and the branch.
    EXPECT_EQ(graph.findByPathIndex(2)->backLinkIds[0], 1);
    EXPECT_EQ(graph.findByPathIndex(2)->backLinkIds[1], 11);
}

TEST_F(NodeGraph, BranchesThatNeverRejoinTakeTheDistanceOfTheNodeTheyLeave) {
    const struct {
        const char* what;
        int32_t tailNext;  // where the last branch node leads
    } cases[] = {{"ends", -1}, {"loops on itself", 10}, {"names no node", 77}};
    for (const auto& c : cases) {
        gaNodeManager g;
        g.addNode(node(0, elVec3(0, 0, 0), 4, 1));
        g.addNode(node(1, elVec3(10, 0, 0), 4, 2, 10));
        g.addNode(node(2, elVec3(20, 0, 0), 4, -1));
        g.addNode(node(10, elVec3(10, 0, 5), 4, 11));
        g.addNode(node(11, elVec3(15, 0, 9), 4, c.tailNext));
        g.onScenesLoaded();
        EXPECT_FLOAT_EQ(g.findByPathIndex(10)->distance, 10.0f) << c.what;
        EXPECT_FLOAT_EQ(g.findByPathIndex(11)->distance, 10.0f) << c.what;
        EXPECT_EQ(g.findByPathIndex(11)->branchId, 1) << c.what;
    }
}

TEST_F(NodeGraph, NearestNodePrefersAHeightBandWithin35Units) {
    const struct {
        float bandNodeDistance;
        int32_t expected;
    } cases[] = {{34.0f, 1}, {40.0f, 2}};
    for (const auto& c : cases) {
        gaNodeManager g;
        // Node 1's band (height 0 +- 5) holds the point; node 2's (30 +- 5) does not.
        g.addNode(node(1, elVec3(c.bandNodeDistance, 0, 0), 5, -1));
        g.addNode(node(2, elVec3(0, 30, 0), 5, -1));
        const gaPathNode* n = g.findNearestNode(elVec3(0, 0, 0));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->pathIndex, c.expected) << c.bandNodeDistance;
    }
    gaNodeManager empty;
    EXPECT_EQ(empty.findNearestNode(elVec3()), nullptr);
    EXPECT_EQ(empty.getTrackDistance(elVec3(1, 2, 3)), 0.0f);
}

TEST_F(NodeGraph, WithoutStartNodeThereAreNoDistances) {
    graph.addNode(node(1, elVec3(0, 0, 0), 4, 2));
    graph.addNode(node(2, elVec3(10, 0, 0), 4, 1));
    graph.onScenesLoaded();
    EXPECT_EQ(graph.pathLength(), 0.0f);
    EXPECT_FALSE(graph.findByPathIndex(1)->hasDistance());
    EXPECT_EQ(graph.findByPathIndex(1)->backLinks[0], nullptr);
    EXPECT_EQ(graph.getTrackDistance(elVec3(5, 0, 0)), 0.0f);
}

TEST_F(NodeGraph, ANearestNodeWithoutLinksAnswersItsOwnDistance) {
    graph.addNode(node(0, elVec3(0, 0, 0), 4, 1));
    graph.addNode(node(1, elVec3(10, 0, 0), 4, 2));
    graph.addNode(node(2, elVec3(20, 0, 0), 4, -1));
    graph.addNode(node(5, elVec3(500, 0, 0), 4, 99));  // dangling link, no predecessor
    graph.onScenesLoaded();
    EXPECT_EQ(graph.findByPathIndex(5)->links[0], nullptr);
    EXPECT_EQ(graph.getTrackDistance(elVec3(501, 0, 0)), 0.0f);
    // The end of an open line has a predecessor: points past it extrapolate.
    EXPECT_NEAR(graph.getTrackDistance(elVec3(22, 0, 0)), 22.0f, 1e-4f);
}

TEST_F(NodeGraph, AFourthPredecessorIsNotRecorded) {
    graph.addNode(node(0, elVec3(0, 0, 0), 4, -1));
    for (int i = 1; i <= 4; ++i) graph.addNode(node(i, elVec3(float(i) * 10, 0, 0), 4, 0));
    graph.onScenesLoaded();
    const gaPathNode* start = graph.findByPathIndex(0);
    EXPECT_EQ(start->backLinkIds[0], 1);
    EXPECT_EQ(start->backLinkIds[1], 2);
    EXPECT_EQ(start->backLinkIds[2], 3);
}

TEST_F(NodeGraph, LastNodeIsTheGreatestPathIndexFirstAddedAmongEquals) {
    EXPECT_EQ(graph.getLastNode(), nullptr);
    graph.addNode(node(3, elVec3(0, 0, 0), 4, -1));
    graph.addNode(node(7, elVec3(1, 0, 0), 4, -1));
    graph.addNode(node(7, elVec3(2, 0, 0), 4, -1));
    graph.addNode(node(5, elVec3(3, 0, 0), 4, -1));
    ASSERT_NE(graph.getLastNode(), nullptr);
    EXPECT_EQ(graph.getLastNode()->position.x, 1.0f);
    // Lookups take the first match as well.
    EXPECT_EQ(graph.findByPathIndex(7)->position.x, 1.0f);
}

TEST_F(NodeGraph, FlatNodesAreDroppedOntoTheGroundAndSteepOnesAreNot) {
    gaNodeManager::groundSnapHook = [](elVec3& p) { p.y = -1.0f; };
    graph.addNode(node(0, elVec3(0, 3, 0), 4, 1));    // flat next segment
    graph.addNode(node(1, elVec3(10, 3, 0), 4, 2));   // rises steeply to node 2
    graph.addNode(node(2, elVec3(12, 20, 0), 4, -1)); // no next node: snapped
    graph.onScenesLoaded();
    EXPECT_EQ(graph.findByPathIndex(0)->position.y, -1.0f);
    EXPECT_EQ(graph.findByPathIndex(1)->position.y, 3.0f);
    EXPECT_EQ(graph.findByPathIndex(2)->position.y, -1.0f);
    // Links are measured again after the drop.
    EXPECT_FLOAT_EQ(graph.findByPathIndex(0)->linkLengths[0], std::sqrt(100.0f + 16.0f));
}

TEST_F(NodeGraph, HotSpotsAreOrderedAcrossTheTrack) {
    gaPathNode n = node(0, elVec3(0, 0, 0), 4, 1);
    // The track runs along +x, so the side vector is (0, 0, 1).
    const float sides[] = {3.0f, -2.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        n.hotSpots[i] = graph.addHotSpot({0.3f, elVec3(0, 0, sides[i])});
    }
    graph.addNode(n);
    graph.addNode(node(1, elVec3(10, 0, 0), 4, -1));
    graph.onScenesLoaded();
    const gaPathNode* start = graph.findByPathIndex(0);
    EXPECT_EQ(start->hotSpots[0], 1);
    EXPECT_EQ(start->hotSpots[1], 2);
    EXPECT_EQ(start->hotSpots[2], 0);
    EXPECT_EQ(start->hotSpots[3], -1);
}

}  // namespace
