// Cullable props in culling volumes: a prop joins the first volume that
// contains it, follows the volume's views and activity, sits in the volume's
// visual group while linked, and lets go at race begin.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/visual/visual3d.h"
#include "engine/visual/visualgroup.h"
#include "game/base/steptime.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// The prop as a volume sees it, kept apart from the props of the game.
struct FakeProp {
    elVec3 at;
    int32_t links = 0;
    int32_t viewCount[kTriggerMaxViews] = {};
    int32_t activeVolumes = 0;
    elSSP<elVisual3d> visual{new elVisual3d()};
};
FakeProp* fake(gaPropBase* p) { return reinterpret_cast<FakeProp*>(p); }
gaPropBase* asProp(FakeProp& p) { return reinterpret_cast<gaPropBase*>(&p); }

gaCullingPropOps fakeOps() {
    gaCullingPropOps ops;
    ops.position = [](gaPropBase* p) { return fake(p)->at; };
    ops.changeCullingCount = [](gaPropBase* p, int32_t view, bool on) { fake(p)->viewCount[view] = on ? 1 : 0; };
    ops.changeVolumeCount = [](gaPropBase* p, bool raise) {
        fake(p)->activeVolumes = raise ? fake(p)->activeVolumes + 1 : std::max(0, fake(p)->activeVolumes - 1);
    };
    ops.addVolumeLink = [](gaPropBase* p, int32_t delta) { return fake(p)->links += delta; };
    ops.volumeLinks = [](gaPropBase* p) { return fake(p)->links; };
    ops.visual = [](gaPropBase* p) -> elVisual* { return fake(p)->visual.get(); };
    return ops;
}

elMatrix43 box(float size, const elVec3& p) {
    return elMatrix43(elVec3(size, 0, 0), elVec3(0, size, 0), elVec3(0, 0, size), p);
}

class CullingProps : public ::testing::Test {
protected:
    void SetUp() override {
        gaTriggerCullingVolume::propOps = fakeOps();
        manager = gaTriggerManager::create();
        stepTimeScaled = 1.0f / 60.0f;
        a = volume("A", elVec3());
        b = volume("B", elVec3(100, 0, 0));
        manager->onScenesLoaded();
        race.addCar(elVec3(), true).view = 0;
        manager->resetForRace();
    }
    void TearDown() override {
        gaTriggerManager::destroy();
        gaTriggerCullingVolume::propOps = {};
    }
    gaTriggerCullingVolume* volume(const char* name, const elVec3& p) {
        auto* v = new gaTriggerCullingVolume(name, box(20, p), "");
        manager->addCullingVolume(v);
        return v;
    }
    void drive(const elVec3& to) {
        race.place(0, to);
        manager->update();
    }
    bool inGroup(const gaTriggerCullingVolume* v, const FakeProp& p) const {
        for (const elSSP<elVisual>& child : v->group->children)
            if (child.get() == p.visual.get()) return true;
        return false;
    }
    TriggerRaceDouble race;
    gaTriggerManager* manager = nullptr;
    gaTriggerCullingVolume* a = nullptr;
    gaTriggerCullingVolume* b = nullptr;
};

TEST_F(CullingProps, APropJoinsTheFirstVolumeThatHoldsItAndFollowsItsViews) {
    FakeProp inB{elVec3(101, 1, 0)}, nowhere{elVec3(500, 0, 0)};
    EXPECT_TRUE(manager->linkPropToCullingVolume(asProp(inB)));
    EXPECT_FALSE(manager->linkPropToCullingVolume(asProp(nowhere)));
    EXPECT_EQ(1, inB.links);
    EXPECT_EQ(0, nowhere.links);
    ASSERT_EQ(1u, b->props.size());
    EXPECT_TRUE(a->props.empty());
    EXPECT_TRUE(inGroup(b, inB));
    // The car is in A: B is neither live nor active, its group hidden.
    EXPECT_EQ(0, inB.viewCount[0]);
    EXPECT_EQ(0, inB.activeVolumes);
    EXPECT_EQ(0, b->group->shown);
    EXPECT_EQ(1, a->group->shown);

    drive(elVec3(100, 0, 0));
    EXPECT_EQ(1, inB.viewCount[0]);
    EXPECT_EQ(1, inB.activeVolumes);
    EXPECT_EQ(1, b->group->shown);
    EXPECT_EQ(0, a->group->shown);

    // Out of every volume: B stays live (pending) but is no longer active.
    drive(elVec3(300, 0, 0));
    EXPECT_EQ(1, inB.viewCount[0]);
    EXPECT_EQ(0, inB.activeVolumes);

    // Into A: B lets go of the view.
    drive(elVec3());
    EXPECT_EQ(0, inB.viewCount[0]);
    EXPECT_EQ(0, b->group->shown);

    manager->unlinkPropFromCullingVolumes(asProp(inB));
    EXPECT_EQ(0, inB.links);
    EXPECT_TRUE(b->props.empty());
    EXPECT_FALSE(inGroup(b, inB));
    // Unlinking again changes nothing.
    manager->unlinkPropFromCullingVolumes(asProp(inB));
    EXPECT_EQ(0, inB.links);
}

TEST_F(CullingProps, APropLinkedIntoALiveActiveVolumeIsCountedAtOnce) {
    FakeProp inA{elVec3(1, 0, 1)};
    ASSERT_TRUE(manager->linkPropToCullingVolume(asProp(inA)));
    EXPECT_EQ(1, inA.viewCount[0]);
    EXPECT_EQ(0, inA.viewCount[1]);
    EXPECT_EQ(1, inA.activeVolumes);
    // Unlinked, the live view and the activity are taken back.
    manager->unlinkPropFromCullingVolumes(asProp(inA));
    EXPECT_EQ(0, inA.viewCount[0]);
    EXPECT_EQ(0, inA.activeVolumes);
}

TEST_F(CullingProps, RaceBeginLetsGoOfEveryProp) {
    FakeProp inA{elVec3(1, 0, 1)}, inB{elVec3(99, 0, 0)};
    manager->linkPropToCullingVolume(asProp(inA));
    manager->linkPropToCullingVolume(asProp(inB));
    manager->resetForRace();
    for (FakeProp* p : {&inA, &inB}) {
        EXPECT_EQ(0, p->links);
        EXPECT_EQ(0, p->viewCount[0]);
        EXPECT_EQ(0, p->activeVolumes);
    }
    EXPECT_TRUE(a->props.empty());
    EXPECT_TRUE(b->props.empty());
    EXPECT_FALSE(inGroup(a, inA));
    // The props' race-begin pass links them again.
    EXPECT_TRUE(manager->linkPropToCullingVolume(asProp(inA)));
    EXPECT_EQ(1, inA.links);
}

// Race begin: once the volumes let go, the props' culling pass links them
// again before the volumes are tested against the cars, so a prop in the
// volume a car starts in is shown to that car's view at once.
std::vector<FakeProp*> g_culledProps;

TEST_F(CullingProps, RaceBeginLinksThePropsBeforeTheCarsAreTested) {
    FakeProp inA{elVec3(1, 0, 1)}, inB{elVec3(99, 0, 0)};
    g_culledProps = {&inA, &inB};
    gaTriggerManager::propCullingPass = [] {
        for (FakeProp* p : g_culledProps) gaTriggerManager::instance()->linkPropToCullingVolume(asProp(*p));
    };
    manager->resetForRace();
    EXPECT_EQ(1, inA.links);
    EXPECT_EQ(1, inB.links);
    EXPECT_EQ(1, inA.viewCount[0]) << "the car starts in A";
    EXPECT_EQ(0, inB.viewCount[0]);
    EXPECT_TRUE(inGroup(a, inA));
    // Without culling the pass does not run.
    manager->cullingActive = 0;
    manager->resetForRace();
    EXPECT_EQ(0, inA.links);
    gaTriggerManager::propCullingPass = nullptr;
}

TEST_F(CullingProps, WithoutThePropSideNothingIsLinked) {
    gaTriggerCullingVolume::propOps = {};
    FakeProp inA{elVec3(1, 0, 1)};
    EXPECT_FALSE(manager->linkPropToCullingVolume(asProp(inA)));
    EXPECT_TRUE(a->props.empty());
    manager->resetForRace();
}

}  // namespace
