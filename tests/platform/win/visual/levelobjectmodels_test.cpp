// The sample models, animations and physics files the build packs for the
// level's drift zones, pads, physics piece, props, mines and destructible
// scenery: the nodes each kind binds by name, the animations by their length
// and tracks, and the physics files and shapes by name.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/files/physfile.h"
#include "engine/physics/physbody.h"
#include "platform/win/support/samplepacks.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"

namespace {

class LevelObjectModels : public SamplePacksTest {};

TEST_F(LevelObjectModels, EachModelCarriesTheNodesItsKindBinds) {
    struct Case {
        const char* model;
        std::vector<const char*> nodes;
    } cases[] = {
        // Drift zones light "segment<n>" nodes; the donut pad also its glow ring.
        {"misc/donutpad/donutpad", {"segment0", "segment7", "Glow_Segment_0", "Glow_Segment_3"}},
        {"misc/donutpad/donutpad_Comp", {"segment0", "segment7"}},
        {"misc/railslide/railslide", {"segment0", "segment3"}},
        {"misc/railslide/railslide_Comp", {"segment3"}},
        {"misc/driftgate/driftgate", {"segment0", "segment3"}},
        {"misc/driftgate/driftgate_Comp", {"segment0"}},
        {"misc/hotspot/hotspot", {}},
        {"misc/hotspot/hotspot_inactive", {}},
        {"misc/hotspot/hotspot_active", {}},
        {"misc/flamegate/flamegate", {}},
        // Boost pads fit their trigger to the node file's collision cube.
        {"misc/boost_hotspot/boost_hotspot", {}},
        {"misc/boost_hotspot/boost_hotspot_node", {"collision_cube"}},
        {"misc/boost_hotspot_SM/boost_hotspot_SM_node", {"collision_cube"}},
        {"misc/UniversalPickup/UniversalPickup", {}},
        // The physics piece's collider follows "body".
        {"misc/wallpiece", {"body"}},
        // A prop piece with a twin of the same name and a particle spot.
        {"misc/props/fence", {"collision_box", "plank_a", "Plank_A", "dust_Particle"}},
        {"misc/props/proxmine", {"legs", "explosion"}},
        // Destructibles: damage bones, loose parts, anchors.
        {"misc/destructibles/smashcar/smashcar", {"bonnet_damageBone", "door", "door_damage", "window_damage"}},
        {"misc/destructibles/smashcar/nodes", {"glass_node", "sparks_node"}},
        {"misc/destructibles/smash_cablecar/cablecar", {"cabin_damageBone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource(c.model), false);
        ASSERT_TRUE(m.isLoaded());
        for (const char* node : c.nodes) EXPECT_GE(m->findNode(node), 0) << node;
    }
    // The twin is a second node of the same name, not the same node.
    wsModelHandle fence = elResourceRegistry<wsModel>::instance().acquire(elModelResource("misc/props/fence"), false);
    ASSERT_TRUE(fence.isLoaded());
    EXPECT_GE(fence->nodeCount(), 6u);
}

TEST_F(LevelObjectModels, AnimationsHaveTheirLengthsAndTracks) {
    struct Case {
        const char* animation;
        uint32_t frames;
        const char* track;
    } cases[] = {
        {"misc/wallpiece", 61, "body"},  // played 0 to 60 in 2.0 s
        {"misc/destructibles/smashcar/smashcar_damage", 30, "bonnet_damageBone"},
        {"misc/destructibles/smash_cablecar/cablecar_damage", 30, "cabin_damageBone"},
        {"misc/destructibles/proxMine/proxMineLegs", 15, "legs"},
        // The blasts of the props that explode, named as their models.
        {"misc/props/proxmine", 15, "explosion"},
        {"misc/props/boombarrel", 15, "explosion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        wsAnimationHandle a = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(c.animation), false);
        ASSERT_TRUE(a.isLoaded());
        EXPECT_EQ(a->lengthFrames(), c.frames);
        EXPECT_GE(a->findChannel(c.track), 0);
    }
}

TEST_F(LevelObjectModels, PhysicsFilesAndShapesAreWhereTheirUsersLook) {
    // The physics piece's collision resource and the cable car cabin's part.
    EXPECT_TRUE(elPhysFile::exists(elPhysResource("misc/wallpiece")));
    EXPECT_TRUE(elPhysFile::exists(elPhysResource("misc/destructibles/smash_cablecar/cabin_col")));
    // The fence's first piece names its body shape.
    EXPECT_TRUE(elPhysBody::physFileHasShape(elPhysResource("misc/props/fence"), "plank_a_bShape"));
    EXPECT_FALSE(elPhysBody::physFileHasShape(elPhysResource("misc/props/fence"), "plank_b_bShape"));
    // The parked car's collision mesh and the mine ring's texture set.
    EXPECT_TRUE(fm->exists("graphics/misc/destructibles/smashcar/collision.hzc"));
    EXPECT_TRUE(fm->exists("graphics/Misc/Destructibles/ProxMineDecal/batchTextures.brres") ||
                fm->exists("graphics/misc/destructibles/proxminedecal/batchtextures.brres"));
}

}  // namespace
