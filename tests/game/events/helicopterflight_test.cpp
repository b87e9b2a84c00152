// The helicopter's flight along its route: it leaves the first node facing the
// second, flies leg by leg through the nodes, turns to face the player at the last
// one, then disappears or hovers there.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/visual/visual3d.h"
#include "game/events/helicopterflight.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class helicopterFlight : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < 3; ++i) {
            gaHeliNode node;
            node.id = i + 1;
            node.position = elVec3(0.0f, 20.0f, 100.0f * float(i));
            node.trackDistance = 100.0f * float(i);
            route.nodes.push_back(node);
        }
        route.config.lastNodeId = 3;
        route.config.minHelicopterSpeed = route.config.maxHelicopterSpeed = 30.0f;
        random.seed(5);
        flight.bind(heli.get(), &random);
        route.restart();
        flight.restart(route);
    }
    // Flies until the route reaches a state or the frames run out; answers the
    // frames taken and the nearest the helicopter came to each node.
    int32_t flyUntil(int32_t state, float nearest[3]) {
        for (int32_t frame = 0; frame < 3000; ++frame) {
            flight.update(route, flight.position().z, 0.0f, player, kStep);
            for (int32_t i = 0; i < 3; ++i)
                nearest[i] = std::fmin(nearest[i], (flight.position() - route.nodes[size_t(i)].position).length());
            if (route.state == state) return frame;
        }
        return -1;
    }
    elSSP<elVisual3d> heli{new elVisual3d()};
    elRandomMT random;
    gaHelicopterRoute route;
    gaHelicopterFlight flight;
    elVec3 player{40.0f, 0.0f, 150.0f};
};

TEST_F(helicopterFlight, StartsAtTheFirstNodeFacingTheSecond) {
    EXPECT_NEAR(0.0f, heli->transform.row[3].z, 1e-5f);
    EXPECT_NEAR(1.0f, heli->transform.row[2].z, 1e-5f);
    EXPECT_EQ(1, heli->shown);
}

TEST_F(helicopterFlight, FliesThroughTheNodesFacesThePlayerAndDisappears) {
    float nearest[3] = {1e9f, 1e9f, 1e9f};
    ASSERT_GE(flyUntil(gaHelicopterRoute::kDone, nearest), 0) << "state " << route.state;
    EXPECT_LT(nearest[1], 10.0f);
    EXPECT_LT(nearest[2], 10.0f);
    EXPECT_EQ(1, route.finished);
    // Turned level toward the player at the end.
    const elVec3 toPlayer = (elVec3(player.x, flight.position().y, player.z) - flight.position()).normalised();
    EXPECT_GT(elVec3::dot(heli->transform.row[2], toPlayer), 0.99f);
    flight.update(route, flight.position().z, 0.0f, player, kStep);
    EXPECT_EQ(0, heli->shown) << "without hovering at the last node it disappears";
}

TEST_F(helicopterFlight, HoversAtTheLastNodeWhenTheLevelAsksForIt) {
    flight.hoverAtLastNode = 1;
    float nearest[3] = {1e9f, 1e9f, 1e9f};
    ASSERT_GE(flyUntil(gaHelicopterRoute::kHovering, nearest), 0) << "state " << route.state;
    const elVec3 anchor = flight.position();
    // Sway segments follow one another from where the last one ended; once the
    // idle budget is spent the hover returns to its anchor.
    float farthest = 0.0f, closestLater = 1e9f;
    for (int32_t frame = 0; frame < 900; ++frame) {
        flight.update(route, flight.position().z, 0.0f, player, kStep);
        const float d = (flight.position() - anchor).length();
        farthest = std::fmax(farthest, d);
        if (frame > 60) closestLater = std::fmin(closestLater, d);
    }
    EXPECT_GT(farthest, 0.1f) << "it sways";
    EXPECT_LT(farthest, 4.0f) << "near its anchor";
    EXPECT_LT(closestLater, 0.01f) << "and returns to it";
    EXPECT_EQ(1, heli->shown);
    EXPECT_EQ(gaHelicopterRoute::kHovering, route.state);
}

TEST_F(helicopterFlight, WithoutAModelNothingMoves) {
    gaHelicopterFlight idle;
    gaHelicopterRoute other = route;
    idle.update(other, 0.0f, 0.0f, player, kStep);
    EXPECT_EQ(gaHelicopterRoute::kStart, other.state);
    EXPECT_TRUE(idle.manoeuvres.empty());
}

}  // namespace
