// Animated level objects: advancing, looping, stopping, visibility, lookups, the
// no-shadow models and holding still while a snapshot is shown.
#include <gtest/gtest.h>

#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/level/factories/levelviews.h"

namespace {

// Counts calls of the addShadow hook set in SetUp; a model casts a shadow when exactly one call is
// seen after its construction.
int g_shadows = 0;
// Returned by the snapshotShown hook, so a test can freeze updates by setting it to true.
bool g_snapshot = false;

class AnimObjects : public ::testing::Test {
protected:
    void SetUp() override {
        g_shadows = 0;
        g_snapshot = false;
        // Every animation reports 100 frames here, so a loaded object's length is 100 and the wrap
        // point is fixed.
        gaLevelAnimations::frameCountHook = [](const elAnimationResource&) { return int32_t(100); };
        gaLevelViews::addShadow = [](elVisual3d*, int) { ++g_shadows; };
        gaAnimObject::snapshotShown = [] { return g_snapshot; };
    }
    // The hooks are static, so they are cleared to keep these lambdas out of tests of other
    // suites.
    void TearDown() override {
        gaLevelAnimations::frameCountHook = nullptr;
        gaLevelViews::addShadow = nullptr;
        gaAnimObject::snapshotShown = nullptr;
    }
    // Builds a descriptor on the flag model and its wave animation; the bools become the 0/1
    // fields the object reads.
    static gaAnimObjectDesc desc(const char* name, bool loop, bool start = true) {
        gaAnimObjectDesc d;
        d.name = name;
        d.modelName = "misc/flag";
        d.animationName = "misc/flag_wave";
        d.loop = loop ? 1 : 0;
        d.startOnLoad = start ? 1 : 0;
        return d;
    }
};

// Speed 2 and a 1/60 s step give 30 × 2 / 60 = 1 frame. At the default speed a 1/30 s step adds
// one frame from 99.5: a looping object wraps 100.5 to 0.5 of its 100-frame length, while a
// one-shot stays at 99.5 and sets stopped.
TEST_F(AnimObjects, FramesAdvanceThirtyPerSecondTimesTheSpeedAndWrapOrStop) {
    gaAnimObjectDesc d = desc("flag", true);
    d.speed = 2.0f;
    gaAnimObject looping(d);
    EXPECT_EQ(looping.length, 100.0f);
    looping.update(1.0f / 60);
    EXPECT_FLOAT_EQ(looping.currentFrame, 1.0f);
    const struct {
        bool loop;
        float after;
        uint8_t stopped;
    } cases[] = {{true, 0.5f, 0}, {false, 99.5f, 1}};
    for (const auto& c : cases) {
        gaAnimObject o(desc("x", c.loop));
        o.setFrame(99.5f);
        o.update(1.0f / 30);
        EXPECT_FLOAT_EQ(o.currentFrame, c.after) << c.loop;
        EXPECT_EQ(o.stopped, c.stopped) << c.loop;
    }
}

// With startOnLoad 0 and visibleWhenNotAnimating 0 the object starts hidden and stopped, an update
// leaves it at frame 0, and play both shows and starts it.
TEST_F(AnimObjects, HiddenUntilPlayedWhenNotVisibleWhileStill) {
    gaAnimObjectDesc d = desc("door", false, false);
    d.visibleWhenNotAnimating = 0;
    gaAnimObject o(d);
    EXPECT_EQ(o.visual->shown, 0);
    EXPECT_EQ(o.stopped, 1);
    o.update(1.0f);
    EXPECT_EQ(o.currentFrame, 0.0f);
    o.play();
    EXPECT_EQ(o.visual->shown, 1);
    EXPECT_EQ(o.stopped, 0);
}

// Once the snapshot hook returns false again, 0.5 s at 30 frames a second advances 15 frames.
TEST_F(AnimObjects, NoAdvanceWhileASnapshotIsShown) {
    gaAnimObject o(desc("flag", true));
    g_snapshot = true;
    o.update(0.5f);
    EXPECT_EQ(o.currentFrame, 0.0f);
    g_snapshot = false;
    o.update(0.5f);
    EXPECT_EQ(o.currentFrame, 15.0f);
}

// Model names are compared with their case: "air/JetAnim01" and "air/hawkanim" get no shadow while
// "air/jetanim01" and "air/HawkAnim" do, and noShadows 1 suppresses the shadow on any model.
TEST_F(AnimObjects, JetAndHawkModelsCastNoShadow) {
    const struct {
        const char* model;
        uint8_t disable;
        bool shadow;
    } cases[] = {{"misc/flag", 0, true},          {"misc/flag", 1, false},     {"air/JetAnim01", 0, false},
                 {"air/hawkanim", 0, false},      {"air/jetanim01", 0, true},  {"air/HawkAnim", 0, true}};
    for (const auto& c : cases) {
        g_shadows = 0;
        gaAnimObjectDesc d = desc("x", false, false);
        d.modelName = c.model;
        d.noShadows = c.disable;
        gaAnimObject o(d);
        EXPECT_EQ(g_shadows == 1, c.shadow) << c.model;
    }
}

// Constructing the manager makes it the instance. find and findEntry return the first of the two
// "a" entries, match case exactly, and answer nullptr or -1 when nothing matches; update advances
// every object, so the third reaches 15 frames after 0.5 s.
TEST_F(AnimObjects, LookupsFindTheFirstOfEqualNames) {
    gaEntityAnimObjManager manager;
    EXPECT_EQ(gaEntityAnimObjManager::instance(), &manager);
    manager.add(new gaAnimObject(desc("a", true)));
    manager.add(new gaAnimObject(desc("b", true)));
    manager.add(new gaAnimObject(desc("a", true)));
    EXPECT_EQ(manager.find("a"), manager.objects[0]);
    EXPECT_EQ(manager.findEntry("b"), 1);
    EXPECT_EQ(manager.find("A"), nullptr);
    EXPECT_EQ(manager.findEntry("zzz"), -1);
    manager.update(0.5f);
    EXPECT_EQ(manager.objects[2]->currentFrame, 15.0f);
}

// A model name climbing out with ".." and an absolute animation path load no resources, leaving
// the length at 0.
TEST_F(AnimObjects, NamesThatLeaveTheDataFoldersLoadNothing) {
    gaAnimObjectDesc d = desc("x", true);
    d.modelName = "../../secret";
    d.animationName = "/abs/anim";
    gaAnimObject o(d);
    EXPECT_FALSE(o.model.isValid());
    EXPECT_FALSE(o.animation.isValid());
    EXPECT_EQ(o.length, 0.0f);
}

}  // namespace
