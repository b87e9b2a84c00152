// The helicopter events: level names, choosing nodes, the route's mine drops,
// the chopper and the hover's decision.
#include <gtest/gtest.h>

#include "game/events/helicopter.h"

namespace {

// Nodes 1..n every 50 m along the track, on a straight line.
std::vector<gaHeliNode> line(int n) {
    // Unit tests for the helicopter event's free functions and small state machines: matching
    // level names, choosing the target node, stepping the route with its mine drops, the chopper's
    // contact rule and the hover's decision. Most tests share the straight node list built here.
    // In it, index i has id i + 1 and lies 50 * i metres along the track, so ids, indices and
    // distances convert into one another exactly. gaChooseHelicopterTarget answers an index and
    // writes the chosen node's id into its last argument, which is why each test checks the two
    // separately.
    std::vector<gaHeliNode> nodes;
    // Height 20, and both z and track distance are 50 * i; for example index 4 is id 5 at 200 m.
    for (int i = 0; i < n; ++i) nodes.push_back({i + 1, elVec3(0.0f, 20.0f, 50.0f * float(i)), 50.0f * float(i)});
    return nodes;
}

TEST(HelicopterLevelTest, LevelNamesMatchAsParts) {
    struct Case {
        const char* name;
        gaHelicopterLevel kind;
    };
    // The tag can sit anywhere inside a longer name. A bare "y21", an empty string and a null
    // pointer all give none.
    const Case cases[] = {{"y21_event", gaHelicopterLevel::y21},        {"xx_y21_event_night", gaHelicopterLevel::y21},
                          {"y25_event", gaHelicopterLevel::y25},        {"y29_event", gaHelicopterLevel::y29},
                          {"y21", gaHelicopterLevel::none},             {"", gaHelicopterLevel::none},
                          {nullptr, gaHelicopterLevel::none}};
    for (const Case& c : cases) EXPECT_EQ(gaHelicopterLevelOf(c.name), c.kind) << (c.name ? c.name : "null");
}

TEST(HelicopterTargetTest, NodesWithinTheSafeDistanceAreNeverChosen) {
    const std::vector<gaHeliNode> nodes = line(10);
    int32_t last = 0;
    // Player at 100 m, safe distance 120: nodes at 0..200 m are too close.
    const int32_t chosen = gaChooseHelicopterTarget(nodes, 2, 0, 100.0f, 120.0f, last);
    EXPECT_EQ(chosen, 5);  // 250 m
    EXPECT_EQ(last, 6);
    // Everything after the current node too close: nothing.
    int32_t none = 0;
    // Nodes 8 and 9 sit at 400 and 450 m, both within 500 m of the player at 400. The call answers
    // -1 and leaves last as it was.
    EXPECT_EQ(gaChooseHelicopterTarget(nodes, 8, 7, 400.0f, 500.0f, none), -1);
    EXPECT_EQ(none, 0);
}

TEST(HelicopterTargetTest, NodeIdsNeverGoBack) {
    const std::vector<gaHeliNode> nodes = line(10);
    int32_t last = 5;
    // Node 4 (index 3) is nearest the player and far enough, but its id is below 5.
    const int32_t chosen = gaChooseHelicopterTarget(nodes, 3, 1, 400.0f, 100.0f, last);
    EXPECT_EQ(chosen, 5);  // id 6
    EXPECT_EQ(last, 6);
}

TEST(HelicopterTargetTest, NearestToThePlayerIsPreferred) {
    const std::vector<gaHeliNode> nodes = line(10);
    int32_t last = 0;
    // With the player at 0, both index 8 (400 m) and index 9 (450 m) clear 100 m, and the nearer
    // one, 8, wins.
    EXPECT_EQ(gaChooseHelicopterTarget(nodes, 8, 1, 0.0f, 100.0f, last), 8);
}

TEST(HelicopterRouteTest, FliesNodeToNodeDroppingMinesAndFinishesAtTheLastNode) {
    gaHelicopterRoute route;
    route.nodes = line(6);
    route.config.minSafeDistance = 60.0f;
    route.config.lastNodeId = 6;
    // Node id 3 carries two mine entries, detach points 0 and 1. The route must release both on
    // its way to the last node, id 6.
    route.config.nodes[3] = {{0, elVec3(0.0f, 0.0f, 100.0f)}, {1, elVec3(5.0f, 0.0f, 100.0f)}};
    route.restart();
    const float player = 0.0f;
    elVec3 heli = route.nodes[0].position;
    // The first update, made with the helicopter sitting on node 0, only moves the route from its
    // start state to kFirstTarget.
    route.update(heli, 0.0f, player, 0, 0);
    ASSERT_EQ(route.state, gaHelicopterRoute::kFirstTarget);
    int guard = 0;
    // The guard caps the loop at 50 frames, so a route that never reaches kFacing or kDone fails
    // the test instead of hanging it.
    while (route.state != gaHelicopterRoute::kFacing && route.state != gaHelicopterRoute::kDone && ++guard < 50) {
        if (route.target >= 0) heli = route.targetPosition;  // arrives each frame
        int32_t nearest = 0;
        // The nearest node is the one within 1 m (squared distance below 1). When no node is that
        // close, index 0 is passed.
        for (size_t i = 0; i < route.nodes.size(); ++i)
            if (elVec3::distanceSquared(route.nodes[i].position, heli) < 1.0f) nearest = int32_t(i);
        // The track distance passed is heli.z, since the line's track distance equals its z.
        route.update(heli, heli.z, player, 0, nearest);
    }
    EXPECT_EQ(route.state, gaHelicopterRoute::kFacing);
    EXPECT_EQ(route.finished, 1);
    int32_t falling = 0;
    for (const gaProximityMineDrop& m : route.pool.mines) falling += m.state == gaProximityMineDrop::kFalling;
    EXPECT_EQ(falling, 2);
}

TEST(ChopperRuleTest, CrashesThePlayerFirstAndEndsTheRaceOnALaterFrame) {
    gaChopperRule rule;
    // Contact alone first answers kCrashPlayer with no outcome yet. The next frame, with the
    // second flag also set, answers kPlayerCrushed and sets outcome to 1. After that, further
    // contact frames answer nothing.
    EXPECT_EQ(rule.update(true, false, false, false, false), gaChopperRule::kCrashPlayer);
    EXPECT_EQ(rule.outcome, 0);
    EXPECT_EQ(rule.update(true, true, false, false, false), gaChopperRule::kPlayerCrushed);
    EXPECT_EQ(rule.outcome, 1);
    EXPECT_EQ(rule.update(true, true, true, false, false), gaChopperRule::kNothing);
    // Not touching: the end of the route with the chopper stopped fails the event.
    gaChopperRule done;
    // Either of the last two flags alone does nothing; only both together answer kChopperFinished.
    EXPECT_EQ(done.update(false, false, false, false, true), gaChopperRule::kNothing);
    EXPECT_EQ(done.update(false, false, false, true, false), gaChopperRule::kNothing);
    EXPECT_EQ(done.update(false, false, false, true, true), gaChopperRule::kChopperFinished);
}

TEST(HoverDecisionTest, CloseToTheAnchorPausesTwentyFrames) {
    struct Case {
        float angle, distance;
        bool returns;
        int32_t frames;
    };
    // Only the first case, with a small angle and a distance under 1, pauses for 20 frames without
    // returning. Every other case returns, over the frame count listed with it.
    const Case cases[] = {{0.19f, 0.99f, false, 20},
                          {0.2f, 0.5f, true, 61},
                          {0.1f, 1.0f, true, 31},
                          {0.05f, 2.0f, true, 60},
                          {0.7853982f, 0.0f, true, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        bool returns = false;
        EXPECT_EQ(gaHoverDecision(c.angle, c.distance, returns), c.frames);
        EXPECT_EQ(returns, c.returns);
    }
}

}  // namespace
