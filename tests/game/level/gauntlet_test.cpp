// Gauntlet objects: transform layouts, playing, looping and cue sounds, inert objects,
// lookups and the kinematic collider from a ".bullet" file.
#include <gtest/gtest.h>

#include <btBulletWorldImporter.h>

#include "engine/physics/gaanimphys.h"
#include "engine/physics/physfixture.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/level/factories/levelviews.h"
#include "tools/bulletwriter.h"

namespace {

// Both counters are reset in SetUp and counted by the hooks installed there.
int g_gauntletShadows = 0;
int g_cuePlays = 0;

// Cue sound that only counts its plays, so a test can see on which update a cue fired.
struct CountingCue : gaGauntletObject::CueSound {
    void moveTo(const elVec3&) override {}
    void play() override { ++g_cuePlays; }
    void stop() override {}
};

class Gauntlet : public PhysWorldTest {
protected:
    void SetUp() override {
        PhysWorldTest::SetUp();
        g_gauntletShadows = 0;
        g_cuePlays = 0;
        // Every animation reports 60 frames, so a half-second step at 30 frames per second moves
        // 15 frames and a loop lasts two seconds.
        gaLevelAnimations::frameCountHook = [](const elAnimationResource&) { return int32_t(60); };
        gaLevelViews::addShadow = [](elVisual3d*, int) { ++g_gauntletShadows; };
        // Only "thud" gets a sound, cued at frame 0; any other name gets null, which the object
        // keeps as a cue with no sound.
        gaGauntletObject::makeCueSound = [](const char* name, float& frame) {
            frame = 0.0f;
            return std::unique_ptr<gaGauntletObject::CueSound>(std::string(name) == "thud" ? new CountingCue() : nullptr);
        };
    }
    // The hooks are cleared so tests outside this fixture run without them.
    void TearDown() override {
        gaLevelAnimations::frameCountHook = nullptr;
        gaLevelViews::addShadow = nullptr;
        gaGauntletObject::makeCueSound = nullptr;
        PhysWorldTest::TearDown();
    }
    static gaGauntletDesc desc(const char* resource, bool loop, const char* name = "g") {
        gaGauntletDesc d;
        d.effectName = name;
        d.resourceName = resource;
        d.animationLoop = loop ? 1 : 0;
        return d;
    }
};

TEST(GauntletTransforms, MatrixToBulletAndBackIsUnchanged) {
    elMatrix43 rotated;
    rotated.setYawPitchRoll(0.3f, -1.1f, 2.0f);
    rotated.row[3] = elVec3(1.5f, -2.25f, 300.0f);
    elMatrix43 scaled = rotated;
    scaled.scaleAxes(2.0f, 0.5f, 3.0f);
    // An identity, a rotated and a non-uniformly scaled matrix must each come back exactly equal,
    // not just close.
    for (const elMatrix43& m : {elMatrix43(), rotated, scaled}) {
        btTransform t;
        copyMatrixToBulletTransform(t, m);
        elMatrix43 back;
        copyBulletTransformToMatrix(back, t);
        EXPECT_EQ(back, m);
    }
    // Basis row i holds component i of every engine axis.
    btTransform t;
    copyMatrixToBulletTransform(t, rotated);
    EXPECT_EQ(float(t.getBasis()[0][1]), rotated.row[1].x);
    EXPECT_EQ(float(t.getBasis()[2][0]), rotated.row[0].z);
    EXPECT_EQ(toEngineTransform(t), rotated) << "the same layout as the physics layer's own copy";
}

TEST_F(Gauntlet, ALoopingObjectWrapsAfterTwoSecondsAndItsFrameZeroCueFiresOnEveryWrap) {
    gaGauntletDesc d = desc("props/spinner01", true);
    d.soundNames[0] = "thud";
    d.soundNames[1] = "unknown";
    gaGauntletObject g(d);
    ASSERT_FALSE(g.isInert());
    EXPECT_EQ(g.length, 60.0f);
    EXPECT_EQ(g.stopped, 0);
    EXPECT_EQ(g.cues[1].sound, nullptr);
    // Half-second steps at speed 1: 15 frames each.
    const float frames[] = {15, 30, 45, 60, 15, 30, 45, 60, 15};
    // The cue fires on the first update and on each wrap (steps 0, 4 and 8), since each of those
    // passes frame 0.
    const int plays[] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (size_t i = 0; i < std::size(frames); ++i) {
        g.update(0.5f);
        EXPECT_EQ(g.currentFrame(), frames[i]) << i;
        EXPECT_EQ(g_cuePlays, plays[i]) << i;
    }
    // The looping spinner adds no shadow; the non-looping swing below adds one.
    EXPECT_EQ(g_gauntletShadows, 0) << "spinners cast no shadow";
}

TEST_F(Gauntlet, ANonLoopingObjectStopsOnItsLastPoseAndPlayResumesThere) {
    gaGauntletDesc d = desc("props/swing", false);
    d.frameOffset = 5.0f;
    gaGauntletObject g(d);
    // A non-looping object starts stopped, so updates leave it at frame 0 until play().
    EXPECT_EQ(g.stopped, 1);
    EXPECT_EQ(g_gauntletShadows, 1);
    g.update(0.5f);
    EXPECT_EQ(g.currentFrame(), 0.0f) << "a stopped object does not advance";
    g.play();
    EXPECT_EQ(g.currentFrame(), 5.0f);
    // From 5, steps of 15 reach 20, 35 and 50; the next step would pass 60, so the object stops at
    // 50.
    for (int i = 0; i < 10; ++i) g.update(0.5f);
    EXPECT_EQ(g.stopped, 1);
    EXPECT_EQ(g.currentFrame(), 50.0f) << "the last frame below the end";
    g.play();
    EXPECT_EQ(g.currentFrame(), 50.0f);
    g.update(0.5f);
    EXPECT_EQ(g.stopped, 1);
    EXPECT_EQ(g.currentFrame(), 50.0f);
    // play() resumes from where the object is; only after setFrame(0) does it start again at the
    // frame offset.
    g.setFrame(0.0f);
    g.play();
    EXPECT_EQ(g.currentFrame(), 5.0f);
    EXPECT_EQ(g.stopped, 0);
}

TEST_F(Gauntlet, AResourceWithoutFolderIsInertAndLookupsFindTheFirst) {
    gaGauntletManager manager;
    // Constructing the manager makes it the instance.
    EXPECT_EQ(gaGauntletManager::instance(), &manager);
    manager.add(new gaGauntletObject(desc("spinner", true, "a")));
    manager.add(new gaGauntletObject(desc("props/one", true, "b")));
    manager.add(new gaGauntletObject(desc("props/two", true, "b")));
    // A resource with no folder and one climbing out with "../" are both inert.
    manager.add(new gaGauntletObject(desc("../../etc/x", true, "c")));
    gaGauntletObject* inert = manager.findObject("a");
    ASSERT_NE(inert, nullptr);
    EXPECT_TRUE(inert->isInert());
    EXPECT_EQ(inert->visual, nullptr);
    inert->play();
    EXPECT_EQ(inert->stopped, 1);
    EXPECT_TRUE(manager.findObject("c")->isInert());
    // Names match exactly and the first object with a name wins; a null name finds nothing.
    EXPECT_EQ(manager.findObject("b"), manager.objects[1]);
    EXPECT_EQ(manager.findObject("B"), nullptr);
    EXPECT_EQ(manager.findObject(nullptr), nullptr);
    manager.update(0.5f);
    // manager.update advances its objects: "props/two" loops and is at frame 15 after half a
    // second.
    EXPECT_EQ(manager.objects[2]->currentFrame(), 15.0f);
}

TEST_F(Gauntlet, TheColliderComesFromTheCheckedPhysicsFileAndFollowsThePose) {
    elBulletFileDesc file;
    elBulletFileDesc::Shape box;
    // The box and the body's origin are in file units; an origin of 250 gives a collider height of
    // 2.5, so 100 file units make one world unit.
    box.size[0] = box.size[1] = box.size[2] = 100;
    file.shapes = {box};
    elBulletFileDesc::Body body;
    body.origin[1] = 250;
    body.name = "blade";
    file.bodies = {body};
    // The physics file is found at graphics/misc/bulletobjects/<name>/<name>.bullet, where <name>
    // is the part after the resource's folder.
    files.add("graphics/misc/bulletobjects/spin/spin.bullet", writeBulletFile(file));
    std::vector<uint8_t> damaged = writeBulletFile(file);
    damaged.resize(damaged.size() / 2);
    // Half a file, to check that a damaged physics file gives no collider.
    files.add("graphics/misc/bulletobjects/cut/cut.bullet", damaged);

    gaGauntletDesc d = desc("props/spin", false);
    d.transform.row[3] = elVec3(10, 0, 0);
    d.collisionOffset[1] = 1.0f;
    gaGauntletObject g(d);
    ASSERT_NE(g.collider, nullptr);
    EXPECT_EQ(g.collider->kind(), 12);
    EXPECT_EQ(g.collider->owner, nullptr);
    EXPECT_NEAR(g.collider->m_transform.row[3].y, 2.5f, 1e-5f) << "unposed: the file's place at world scale";
    ASSERT_NE(g.collider->rigidBody(), nullptr);
    EXPECT_TRUE(g.collider->rigidBody()->isKinematicObject());
    // Group 2 with mask 253, which has every bit of the low byte set except bit 1, so the collider
    // is filtered from its own group.
    EXPECT_EQ(g.collider->rigidBody()->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    EXPECT_EQ(g.collider->rigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 253);
    EXPECT_EQ(g.visual->transform.row[3], elVec3(10, 0, 0)) << "the visual stands where the entity does";
    g.setFrame(3.0f);
    // After the pose is set, the collider stands at the entity's position moved up by the
    // collision offset of 1.
    EXPECT_EQ(g.collider->m_transform.row[3], elVec3(10, 1, 0)) << "the pose, moved by the collision offset";

    // A damaged physics file or no file at all gives no collider, but the object still animates
    // rather than becoming inert.
    for (const char* missing : {"props/cut", "props/none"}) {
        gaGauntletObject none(desc(missing, true));
        EXPECT_EQ(none.collider, nullptr) << missing;
        EXPECT_FALSE(none.isInert()) << missing;
    }
}

}  // namespace
