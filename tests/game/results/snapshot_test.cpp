// Race snapshots: the 4 s gap and the periodic first capture, room and eviction,
// the viewer's wrap, orbit sign and stick, surface segments, emitters and node poses.
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/particle.h"
#include "game/results/snapshot.h"

namespace {

uint32_t g_next = 0;
uint32_t scriptedRandom() { return g_next; }

class snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        snap.random = scriptedRandom;
        snap.start(true, "quontel", true);
        snap.reset();
    }
    // Fills all eight entries with the given reasons, 4 s apart.
    void fill(const std::vector<int32_t>& reasons) {
        for (int32_t r : reasons) {
            snap.captureTimer = 5.0f;
            ASSERT_TRUE(snap.request(r)) << r;
            snap.capture(snap.pendingReason);
        }
    }
    std::vector<int32_t> reasons() const {
        std::vector<int32_t> out;
        for (int32_t i : snap.captured) out.push_back(snap.entries[i].reason);
        return out;
    }
    ga3dSnapShot snap;
};

TEST_F(snapshots, FirstLiveFrameCapturesAndTheNextFourSecondsDoNot) {
    ga3dSnapShot::RaceFrame frame;
    frame.dt = 1.0f / 60.0f;
    frame.raceStarted = true;
    snap.update(frame);
    ASSERT_EQ(1u, snap.captured.size());
    EXPECT_EQ(ga3dSnapShot::kPeriodicReason, snap.entries[snap.captured[0]].reason);
    frame.airTime = 1.0f;
    for (int i = 0; i < 230; ++i) snap.update(frame);
    EXPECT_EQ(1u, snap.captured.size()) << "no capture within 4 s";
    for (int i = 0; i < 20; ++i) snap.update(frame);
    ASSERT_EQ(2u, snap.captured.size());
    EXPECT_EQ(ga3dSnapShot::kJumpReason, snap.entries[snap.captured[1]].reason);
}

TEST_F(snapshots, FullSetRefusesAHeldReasonAndEvictsForANewOne) {
    fill({3, 4, 5, 6, 7, 8, 9, 10});
    snap.captureTimer = 5.0f;
    EXPECT_FALSE(snap.request(4));
    EXPECT_FALSE(snap.request(ga3dSnapShot::kPeriodicReason)) << "a periodic request never evicts";
    EXPECT_EQ(8u, snap.captured.size());
    g_next = 3;
    ASSERT_TRUE(snap.request(11));
    // Capture 3 (reason 6) traded places with the oldest and was dropped.
    EXPECT_EQ((std::vector<int32_t>{4, 5, 3, 7, 8, 9, 10}), reasons());
    snap.capture(snap.pendingReason);
    EXPECT_EQ(11, reasons().back());
}

TEST_F(snapshots, PeriodicCaptureMakesRoomFirst) {
    fill({3, 4, 2, 5, 6, 7, 8, 9});
    snap.captureTimer = 5.0f;
    ASSERT_TRUE(snap.request(4)) << "the periodic capture goes, even for a held reason";
    EXPECT_EQ((std::vector<int32_t>{4, 3, 5, 6, 7, 8, 9}), reasons());
}

TEST_F(snapshots, ViewerWrapsAndAlternatesTheOrbit) {
    ga3dSnapShot empty;
    empty.showNextSnapshot();
    EXPECT_EQ(-1, empty.viewIndex) << "nothing to show";
    fill({3, 4, 5});
    std::vector<int32_t> shown;
    std::vector<float> signs;
    for (int i = 0; i < 4; ++i) {
        snap.showNextSnapshot();
        shown.push_back(snap.viewIndex);
        signs.push_back(snap.orbitSign);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0}), shown);
    EXPECT_EQ((std::vector<float>{-1.0f, 1.0f, -1.0f, 1.0f}), signs);
    snap.captureTimer = 20.0f;
    EXPECT_FALSE(snap.request(9)) << "no captures while showing";
}

TEST_F(snapshots, StickRestartsTheTenSeconds) {
    fill({3, 4});
    snap.showNextSnapshot();
    const float dt = 0.5f;
    for (int i = 0; i < 19; ++i) snap.updateViewer(dt, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, snap.viewIndex);
    snap.updateViewer(dt, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(1.0f, snap.orbitSign);
    for (int i = 0; i < 18; ++i) snap.updateViewer(dt, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, snap.viewIndex) << "the stick started the 10 s again";
    snap.updateViewer(dt, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(1, snap.viewIndex);
    // Zooming stays between the near limit and 10.
    for (int i = 0; i < 40; ++i) snap.updateViewer(dt, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(3.0f, snap.viewDistance);
}

TEST_F(snapshots, FullSurfaceSegmentListDropsItsOldest) {
    for (int i = 0; i < 1001; ++i) {
        gaSurfaceSegment s;
        s.kind = i;
        snap.addSurfaceSegment(s);
    }
    ASSERT_EQ(1000u, snap.surfaceSegments.size());
    EXPECT_EQ(1, snap.surfaceSegments.front().kind);
    EXPECT_EQ(1000, snap.surfaceSegments.back().kind);
}

TEST_F(snapshots, EmittersAreKeptOnceAndDroppedWithTheirSystem) {
    elSSP<elParticleSystem> a(new elParticleSystem());
    elSSP<elParticleSystem> b(new elParticleSystem());
    snap.registerEmitter(a.get());
    snap.registerEmitter(a.get());
    snap.registerEmitter(b.get());
    EXPECT_EQ(2u, snap.emitters.size());
    fill({3});
    snap.unregisterEmitter(a.get());
    ASSERT_EQ(1u, snap.emitters.size());
    EXPECT_EQ(b.get(), snap.emitters[0].system.get());
    ASSERT_EQ(1u, snap.entries[snap.captured[0]].emitters.size());
    EXPECT_EQ(b.get(), snap.entries[snap.captured[0]].emitters[0].system.get());
    ga3dSnapShot outside;
    outside.start(false, "quontel", true);
    outside.registerEmitter(a.get());
    EXPECT_TRUE(outside.emitters.empty());
}

TEST_F(snapshots, ShownMomentPutsItsParticlesBackAndAnEmptyOneClearsTheSystem) {
    elSSP<elParticleSystem> sparks(new elParticleSystem());
    sparks->resizeParticles(64);
    sparks->resizeBits(64);
    sparks->setAlive(3, true);
    sparks->setAlive(40, true);
    sparks->particles[3].position = elVec3(1.0f, 2.0f, 3.0f);
    snap.registerEmitter(sparks.get());
    fill({3});
    // Later the sparks die out and a moment without any is taken.
    sparks->clearAllAlive();
    sparks->particles[3].position = elVec3(9.0f, 9.0f, 9.0f);
    fill({4});
    // The race goes on with a new spark.
    sparks->setAlive(7, true);

    snap.showNextSnapshot();  // the first moment
    EXPECT_EQ(2, sparks->aliveCount);
    EXPECT_TRUE(sparks->isAlive(3));
    EXPECT_TRUE(sparks->isAlive(40));
    EXPECT_FALSE(sparks->isAlive(7));
    EXPECT_FLOAT_EQ(2.0f, sparks->particles[3].position.y);
    snap.showNextSnapshot();  // the second: nothing alive
    EXPECT_EQ(0, sparks->aliveCount);
    EXPECT_FALSE(sparks->isAlive(3));
    // A race reset drops the registration's copies but keeps the registration.
    snap.reset();
    ASSERT_EQ(1u, snap.emitters.size());
    EXPECT_TRUE(snap.emitters[0].particles.empty());
    snap.unload();
    EXPECT_TRUE(snap.emitters.empty());
}

TEST_F(snapshots, NodePosesAreStoredAfterACaptureAndShownLater) {
    snapshotNodeCallback car;
    elMatrix43 nodes[2];
    uint8_t visible[2] = {1, 1};
    nodes[0].row[3] = elVec3(1.0f, 2.0f, 3.0f);
    fill({3});
    car.onNodes(0.5f, nodes, visible, 2);
    nodes[0].row[3] = elVec3(9.0f, 9.0f, 9.0f);
    visible[1] = 0;
    snap.showNextSnapshot();
    car.onNodes(0.7f, nodes, visible, 2);
    EXPECT_FLOAT_EQ(1.0f, nodes[0].row[3].x);
    EXPECT_EQ(1, visible[1]);
    // A visual without stored poses is hidden while a moment is shown.
    snapshotNodeCallback other;
    other.onNodes(0.7f, nodes, visible, 2);
    EXPECT_EQ(0, visible[0]);
}

}  // namespace

namespace {

std::vector<char> g_propCalls;

TEST_F(snapshots, PropsGetTheirTreeDetailShowAllAndClearedTrees) {
    ga3dSnapShot::propsBeforeCapture = [] { g_propCalls.push_back('c'); };
    ga3dSnapShot::propsShowAll = [] { g_propCalls.push_back('s'); };
    ga3dSnapShot::propsClearTrees = [] { g_propCalls.push_back('x'); };
    ga3dSnapShot::propsClassify = [] { g_propCalls.push_back('p'); };
    g_propCalls.clear();
    snap.reset();  // nothing captured: the trees stay
    snap.showNextSnapshot();  // nothing to show: the props stay hidden as they are
    snap.updateViewer(0.1f, 0.0f, 0.0f, 0.0f);  // nothing shown: no viewer frame
    EXPECT_TRUE(g_propCalls.empty());
    fill({3, 4});
    // A shown moment shows every prop and ranks their visuals against its
    // camera, and so does every viewer frame.
    snap.showNextSnapshot();
    snap.updateViewer(0.1f, 0.0f, 0.0f, 0.0f);
    snap.reset();
    EXPECT_EQ((std::vector<char>{'c', 'c', 's', 'p', 'p', 'x'}), g_propCalls);
    ga3dSnapShot::propsBeforeCapture = nullptr;
    ga3dSnapShot::propsShowAll = nullptr;
    ga3dSnapShot::propsClearTrees = nullptr;
    ga3dSnapShot::propsClassify = nullptr;
}

}  // namespace

namespace {

// A scene that answers scripted input and keeps fire trails in a plain list.
class ScriptedScene : public gaSnapshotScene {
public:
    float a = 0.0f, b = 0.0f, c = 0.0f;
    bool capturePressed = false, nextPressed = false;
    std::vector<gaFireTreadManager::FireTreadSegment> live;
    std::vector<size_t> restored;
    void viewerInput(float& oa, float& ob, float& oc) override {
        oa = a;
        ob = b;
        oc = c;
    }
    void viewerButtons(bool& capture, bool& next) override {
        capture = capturePressed;
        next = nextPressed;
    }
    void captureFireTrails(gaSnapshotEntry& entry) override { entry.fireSegments = live; }
    void restoreFireTrails(const gaSnapshotEntry& entry) override { restored.push_back(entry.fireSegments.size()); }
};

TEST_F(snapshots, TheViewersInputComesFromTheScene) {
    ScriptedScene scene;
    snap.scene = &scene;
    fill({3, 4});
    snap.showNextSnapshot();
    // The stick restarts the 10 s and turns the orbit its way.
    for (int i = 0; i < 19; ++i) snap.updateViewer(0.5f);
    scene.a = -0.5f;
    snap.updateViewer(0.5f);
    EXPECT_EQ(-1.0f, snap.orbitSign);
    scene.a = 0.0f;
    for (int i = 0; i < 18; ++i) snap.updateViewer(0.5f);
    EXPECT_EQ(0, snap.viewIndex) << "still the first moment";
    // Button 8 shows the next moment; button 4 asks for a capture, refused while showing.
    scene.nextPressed = true;
    snap.updateInput();
    EXPECT_EQ(1, snap.viewIndex);
    scene.nextPressed = false;
    scene.capturePressed = true;
    snap.captureTimer = 20.0f;
    snap.updateInput();
    EXPECT_EQ(0, snap.capturePending);
    snap.scene = nullptr;
}

TEST_F(snapshots, AMomentKeepsItsFireTrailsAndGivesThemBackWhenShown) {
    ScriptedScene scene;
    snap.scene = &scene;
    scene.live.resize(3);
    fill({3});
    scene.live.clear();
    fill({4});
    EXPECT_EQ(3u, snap.entries[snap.captured[0]].fireSegments.size());
    snap.showNextSnapshot();
    snap.showNextSnapshot();
    EXPECT_EQ((std::vector<size_t>{3, 0}), scene.restored);
    // A reset drops the moments with their trails.
    snap.reset();
    for (const gaSnapshotEntry& entry : snap.entries) EXPECT_TRUE(entry.fireSegments.empty());
    snap.scene = nullptr;
}

}  // namespace
