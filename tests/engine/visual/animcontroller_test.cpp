/*
 * Tests the animation controller, where each added animation becomes a blend layer on the visual's
 * skeleton and the controller drives that layer's time, markers and weight. Rig pairs a fresh
 * visual with a controller and gives each layer a known length in frames. Each update advances
 * time by seconds at 30 frames per second, then wraps or clamps the time by play mode, fires
 * markers crossed on the way and moves weights toward fade targets. The tests read both the
 * controller's layer and its blend layer, because the time is expected to match on both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/visual/animation/animcontroller.h"

namespace {

// With update(step × kFrame), layer time moves by step frames.
constexpr float kFrame = 1.0f / 30;  // one animation frame of game time

struct Recorder : elAnimMarkerTarget {
    std::vector<int32_t> calls;
    void onMarker(int32_t direction) override { calls.push_back(direction); }
};

struct Rig {
    elSSP<elVisual3d> visual{new elVisual3d()};
    elSSP<elAnimController> controller{new elAnimController(visual.get())};
    // Sets the blend layer's length directly so the wrap cases below work against a known length.
    int32_t add(int32_t mode, uint32_t length) {
        const int32_t i = controller->addAnimation(elAnimationResource("walk"), mode);
        controller->layer(i)->blendLayer->length = length;
        return i;
    }
};

TEST(AnimController, AddAnimationMakesABlendLayerOnTheSkeleton) {
    Rig rig;
    ASSERT_TRUE(rig.visual->skeleton);
    const int32_t a = rig.controller->addAnimation(elAnimationResource("run"), elAnimLayer::kOnce);
    const int32_t b = rig.controller->addAnimation(elAnimationResource("run"), elAnimLayer::kLoop);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    ASSERT_EQ(rig.visual->skeleton->layers.size(), 2u);
    EXPECT_EQ(rig.visual->skeleton->layers[0]->loop, 0);
    EXPECT_EQ(rig.visual->skeleton->layers[1]->loop, 1);
    EXPECT_STREQ(rig.visual->skeleton->layers[1]->animation.c_str(), "run");
    // A new layer starts with its blend layer disabled until it is played.
    EXPECT_EQ(rig.visual->skeleton->layers[1]->enabled, 0);
}

// One wrap case: the layer starts at start frames moving in direction (0 forward, 1 backward),
// steps by step frames, and must end at time with the given direction and playing flag.
struct WrapCase {
    const char* name;
    int32_t mode;
    uint8_t direction;
    float start;  // frames before the step
    float step;   // frames moved by one update (sign by direction)
    float time;
    uint8_t directionAfter;
    int32_t playingAfter;
};

TEST(AnimController, PlayModesWrapTheTime) {
    const uint32_t L = 20;
    // Traces with L = 20: loop 19 + 3 = 22 → 2; ping-pong 19 + 4 = 23 reflects to 17 and turns
    // back; loop 1 − 3 = −2 → 18; once clamps at 20 or 0 and stops; a step of 47 leaves 47 − 2 ×
    // 20 = 7, and ping-pong's two reflections leave it moving forward.
    const WrapCase cases[] = {
        {"loop past the end by 2", elAnimLayer::kLoop, 0, 19, 3, 2, 0, 1},
        {"ping-pong at L+3", elAnimLayer::kPingPong, 0, 19, 4, 17, 1, 1},
        {"ping-pong at -1", elAnimLayer::kPingPong, 1, 1, 2, 1, 0, 1},
        {"loop backward at -2", elAnimLayer::kLoop, 1, 1, 3, 18, 1, 1},
        {"once past the end", elAnimLayer::kOnce, 0, 19, 3, 20, 0, 0},
        {"once backward past 0", elAnimLayer::kOnce, 1, 1, 3, 0, 1, 0},
        {"loop step longer than the layer", elAnimLayer::kLoop, 0, 0, 47, 7, 0, 1},
        {"ping-pong step longer than the layer", elAnimLayer::kPingPong, 0, 0, 47, 7, 0, 1},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const int32_t i = rig.add(c.mode, L);
        rig.controller->playLayerNow(i, false);
        elAnimLayer* layer = rig.controller->layer(i);
        layer->time = c.start;
        layer->direction = c.direction;
        rig.controller->update(c.step * kFrame);
        EXPECT_NEAR(layer->time, c.time, 1e-3);
        EXPECT_NEAR(layer->blendLayer->time, c.time, 1e-3);
        EXPECT_EQ(layer->direction, c.directionAfter);
        EXPECT_EQ(layer->playing, c.playingAfter);
    }
}

TEST(AnimController, LoopReArmsMarkersAndKindsFireByDirection) {
    Rig rig;
    const int32_t i = rig.add(elAnimLayer::kLoop, 20);
    Recorder forward, backward, both;
    elAnimLayer* layer = rig.controller->layer(i);
    // Each marker names its kind first, then the target and frame 5; the kinds differ only in
    // which directions fire them.
    layer->markers.push_back({0, &forward, 5, 0});
    layer->markers.push_back({1, &backward, 5, 0});
    layer->markers.push_back({2, &both, 5, 0});
    rig.controller->playLayerNow(i, true);
    // 50 forward frames cross frame 5 at 5, 25 and 45, so three calls each carry direction 0.
    for (int step = 0; step < 50; ++step) rig.controller->update(kFrame);  // 2.5 passes
    EXPECT_EQ(forward.calls, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(backward.calls.empty()) << "a kind-1 marker never fires forwards";
    EXPECT_EQ(both.calls, (std::vector<int32_t>{0, 0, 0})) << "kind 2 fires once per pass";

    // A disabled target is skipped.
    forward.enabled = 0;
    // Twenty more frames cross frame 5 again, but the disabled target gets no call.
    for (int step = 0; step < 20; ++step) rig.controller->update(kFrame);
    EXPECT_EQ(forward.calls.size(), 3u);
}

TEST(AnimController, PlayingBackwardFiresBackwardMarkers) {
    Rig rig;
    const int32_t i = rig.add(elAnimLayer::kOnce, 20);
    Recorder r;
    elAnimLayer* layer = rig.controller->layer(i);
    layer->markers.push_back({1, &r, 10, 0});
    layer->direction = 1;
    layer->time = 15;
    rig.controller->playLayerNow(i, false);
    EXPECT_EQ(layer->markers[0].fired, 0);
    // Moving backward from 15 for 8 frames ends at 7, crossing frame 10 once, so the kind-1 marker
    // fires with direction 1.
    for (int step = 0; step < 8; ++step) rig.controller->update(kFrame);
    EXPECT_EQ(r.calls, (std::vector<int32_t>{1}));
}

TEST(AnimController, FadesFollowTheirZeroTimeRules) {
    Rig rig;
    const int32_t i = rig.add(elAnimLayer::kLoop, 20);
    elAnimLayer* layer = rig.controller->layer(i);
    elSkeletalBlendLayer* blend = layer->blendLayer.get();

    // A zero fade time on playLayer becomes a rate of 0.001 per second, so one second later the
    // weight is 0.001, not 1.
    rig.controller->playLayer(0, i, 0, true);
    EXPECT_FLOAT_EQ(layer->fadeRate, 0.001f);
    EXPECT_EQ(blend->enabled, 1);
    rig.controller->update(1.0f);
    EXPECT_NEAR(blend->weight, 0.001f, 1e-6);

    rig.controller->setBlendWeight(i, 0.5f);
    // A zero-time fadeLayerTo sets the rate to 0 instead of jumping to the target.
    rig.controller->fadeLayerTo(i, 1.0f, 0);
    EXPECT_EQ(layer->fadeRate, 0);
    rig.controller->update(1.0f);
    EXPECT_EQ(blend->weight, 0.5f) << "a zero-time fadeLayerTo keeps the weight";

    // A zero-time fadeOutLayer stops the layer at once, with weight 0 and the blend layer
    // disabled.
    rig.controller->fadeOutLayer(i, 0);
    EXPECT_EQ(layer->playing, 0);
    EXPECT_EQ(blend->weight, 0);
    EXPECT_EQ(blend->enabled, 0);
}

TEST(AnimController, FadeReachesItsTargetAndStopAtZeroStops) {
    Rig rig;
    const int32_t i = rig.add(elAnimLayer::kLoop, 20);
    elSkeletalBlendLayer* blend = rig.controller->layer(i)->blendLayer.get();
    // Fading to 0.6 over 1 second gives 0.3 after 0.5 seconds; further updates clamp the weight at
    // 0.6 and clear the target to −1.
    rig.controller->fadeLayerTo(i, 0.6f, 1.0f);
    rig.controller->update(0.5f);
    EXPECT_NEAR(blend->weight, 0.3f, 1e-6);
    rig.controller->update(0.5f);
    rig.controller->update(0.5f);
    EXPECT_FLOAT_EQ(blend->weight, 0.6f);
    EXPECT_EQ(rig.controller->layer(i)->fadeTarget, -1);

    rig.controller->playLayerNow(i, true);
    // The fade-out reaches zero between 0.3 and 0.6 seconds, and the layer stops playing only once
    // the weight hits zero.
    rig.controller->fadeOutLayer(i, 0.5f);
    rig.controller->update(0.3f);
    EXPECT_EQ(rig.controller->layer(i)->playing, 1);
    rig.controller->update(0.3f);
    EXPECT_EQ(blend->weight, 0);
    EXPECT_EQ(blend->enabled, 0);
    EXPECT_EQ(rig.controller->layer(i)->playing, 0);
}

TEST(AnimController, CrossFadeModesChooseWhichLayersFadeOut) {
    // Mode 0 fades no other layer, mode 1 fades layers in the same group and mode 2 fades every
    // other group too, each at −2 per second, which takes weight 1 to 0 in the 0.5 seconds given.
    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Rig rig;
        const int32_t a = rig.add(elAnimLayer::kLoop, 20);
        const int32_t sameGroup = rig.add(elAnimLayer::kLoop, 20);
        const int32_t otherGroup = rig.add(elAnimLayer::kLoop, 20);
        rig.controller->layer(otherGroup)->group = 1;
        rig.controller->setBlendWeight(sameGroup, 1);
        rig.controller->setBlendWeight(otherGroup, 1);
        rig.controller->playLayer(mode, a, 0.5f, true);
        EXPECT_EQ(rig.controller->layer(sameGroup)->fadeRate, mode == 0 ? 0.0f : -2.0f);
        EXPECT_EQ(rig.controller->layer(otherGroup)->fadeRate, mode == 2 ? -2.0f : 0.0f);
        EXPECT_EQ(rig.controller->currentLayer, a);
    }
}

TEST(AnimController, BadIndicesDoNothing) {
    Rig rig;
    const int32_t i = rig.add(elAnimLayer::kLoop, 20);
    // Only index 0 exists, so 1 is as far out of range as −1 and 1000.
    for (int32_t bad : {-1, 1, 1000}) {
        rig.controller->playLayer(2, bad, 1, true);
        rig.controller->fadeOutLayer(bad, 0);
        rig.controller->playLayerNow(bad, true);
        rig.controller->stopLayer(bad, false);
        rig.controller->setLayerTime(bad, 3);
        rig.controller->setBlendWeight(bad, 1);
        EXPECT_EQ(rig.controller->getLayerLength(bad), 0u);
    }
    EXPECT_EQ(rig.controller->layer(i)->blendLayer->weight, 0);
    EXPECT_EQ(rig.controller->getLayerLength(i), 20u);
    // 20 frames at 30 frames per second.
    EXPECT_FLOAT_EQ(rig.controller->getLengthSeconds(), 20.0f / 30);
}

TEST(AnimController, StopKeepAndCopyLayerStates) {
    Rig rig;
    const int32_t i = rig.add(elAnimLayer::kLoop, 20);
    rig.controller->playLayerNow(i, true);
    rig.controller->setLayerTime(i, 5);
    rig.controller->stopLayer(i, true);
    elSkeletalBlendLayer* blend = rig.controller->layer(i)->blendLayer.get();
    EXPECT_EQ(rig.controller->layer(i)->time, 5);
    EXPECT_EQ(blend->enabled, 1);

    Rig other;
    other.add(elAnimLayer::kOnce, 3);
    // Masks 2 and 7 are set; after the copy only 2 survives, together with length, loop and the
    // weight of 1 that the earlier playLayerNow left.
    blend->setMask(2, true);
    blend->setMask(7, true);
    blend->callback = nullptr;
    elSkeletal::copyLayerStates(rig.visual->skeleton.get(), other.visual->skeleton.get());
    elSkeletalBlendLayer* copy = other.visual->skeleton->layers[0].get();
    EXPECT_EQ(copy->length, 20u);
    EXPECT_EQ(copy->loop, 1);
    EXPECT_EQ(copy->weight, 1);
    EXPECT_TRUE(copy->masks(2));
    EXPECT_FALSE(copy->masks(7)) << "only mask bits 0..3 are copied";

    rig.controller->stopLayer(i, false);
    EXPECT_EQ(rig.controller->layer(i)->time, 0);
    EXPECT_EQ(blend->weight, 0);
    EXPECT_EQ(blend->enabled, 0);
}

}  // namespace
