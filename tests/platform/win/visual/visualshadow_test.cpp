// Shadow snapshots of the model, custom and combined contexts, with models
// made by the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collision/collisionprimitive.h"
#include "platform/win/visual/contexts/combinedcontext.h"
#include "platform/win/visual/contexts/customcontext.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/bdaewriter.h"

namespace {

// Three nodes in a row, one mesh part each; node i's material has kind kinds[i].
std::vector<uint8_t> threeNodes(const std::vector<uint32_t>& kinds) {
    bdaeWriterFile f = bdaeCube("n0", "");
    // The materials are rebuilt so that material i has kinds[i].
    f.materials.clear();
    for (size_t i = 0; i < kinds.size(); ++i) {
        bdaeWriterMaterial m;
        m.name = "m" + std::to_string(i);
        m.kind = kinds[i];
        f.materials.push_back(m);
        // Each extra mesh copies the cube's first mesh and differs only in its word; mesh 0 is
        // left in place for node 0.
        bdaeWriterMesh mesh = f.meshes[0];
        mesh.word = 0x3000 | uint32_t(i);
        if (i > 0) f.meshes.push_back(mesh);
    }
    // Mesh 0's word is set after the loop because the loop only changes copies.
    f.meshes[0].word = 0x3000;
    for (uint32_t i = 1; i < kinds.size(); ++i) {
        bdaeWriterNode n;
        n.name = "n" + std::to_string(i);
        n.parent = 0;
        // Node i, for i greater than 0, is a child of node 0 that draws mesh i; node 0 keeps the
        // cube's mesh.
        n.meshes = {uint16_t(i)};
        f.nodes.push_back(n);
    }
    return writeBdaeFile(f);
}

class Shadows : public testing::Test {
protected:
    // The draw class comes from the shader choice; this chooser gives each
    // material the class written as its type, as the models here intend.
    void SetUp() override {
        savedChooser = wsModel::chooseMaterialShader;
        wsModel::chooseMaterialShader = [](uint32_t, wsModelMaterial& m) -> uint32_t {
            m.drawClass = m.kind;
            return 0;
        };
    }
    void TearDown() override {
        elResourceRegistry<wsModel>::instance().freeAll(true);
        wsModel::chooseMaterialShader = savedChooser;
    }
    // Restored in TearDown, so the kind-as-class chooser is installed only for these tests.
    wsModel::shaderChooser savedChooser = nullptr;

    elSSP<elVisual3d> shadowed(const char* model) {
        elSSP<elVisual3d> v(new elVisual3d());
        v->model = elModelResource(model);
        // With a shadow record, the snapshot settings come from that record rather than from the
        // defaults for no visual.
        v->setShadow(new elVisualShadow());
        return v;
    }
    elSSP<elViewport> view = gfxtest::makeView(0, 3);
    memoryFileManager files;
};

std::vector<std::pair<uint32_t, uint32_t>> itemsOf(const wsVisualShadowContext& c, uint32_t frame) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // Each item is reduced to its node and ordinal, in snapshot order.
    for (const wsShadowItem& i : c.snapshot(frame).items) out.push_back({i.node, i.ordinal});
    return out;
}

}  // namespace

TEST_F(Shadows, ItemsComeInNodeOrderWithBlendedPartsLastAndHiddenNodesLeftOut) {
    files.add("graphics/opaque.bdae", threeNodes({1, 1, 1}));
    files.add("graphics/mixed.bdae", threeNodes({3, 1, 0}));
    elSSP<elVisual3d> opaque = shadowed("opaque");
    wsVisual3dContext a(opaque->model, opaque.get(), false, false, false);
    // Contexts are built directly and snapshots filled by hand, with no frame recorded.
    EXPECT_TRUE(a.fillShadowSnapshot(1, *view, -1, -1));
    EXPECT_EQ(itemsOf(a, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_TRUE(a.snapshot(0).items.empty()) << "only the half asked for";

    elSSP<elVisual3d> mixed = shadowed("mixed");
    wsVisual3dContext b(mixed->model, mixed.get(), false, false, false);
    // Hides node 2 in half 0, which is the half filled below.
    b.records[0].nodeAlpha[0][2] = 0;
    EXPECT_TRUE(b.fillShadowSnapshot(0, *view, -1, -1));
    // Node 0 is blended (kind 3), so it comes after opaque node 1 and its node value has the top
    // bit set; hidden node 2 gives nothing.
    EXPECT_EQ(itemsOf(b, 0), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {0x80000000u, 0}}));
}

TEST_F(Shadows, SettingsComeFromTheShadowRecord) {
    files.add("graphics/cube.bdae", threeNodes({1}));
    elSSP<elVisual3d> v = shadowed("cube");
    elVisualShadow& shadow = *v->shadow;
    shadow.lightCount = 5;
    shadow.casterRange = 7;
    shadow.shadowGroup = 4;
    for (int i = 0; i < 4; ++i)
        view->setLight(i, elVec3(float(i + 1), 0, 0), elVec4(1, 1, 1, 1), elVec4(1, 1, 1, 1), elVec4(1, 1, 1, 1));
    wsVisual3dContext c(v->model, v.get(), false, false, false);
    // The record's group of 4 wins over the argument 9, while the caster group falls to -1 despite
    // its argument 9.
    ASSERT_TRUE(c.fillShadowSnapshot(0, *view, 9, 9));
    EXPECT_EQ(c.lightCount(0), 5);
    // The view's light directions have x values of 1, 2 and 3, yet each reads back with x equal to
    // 1.0.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(c.lightDirection(0, i)[0], 1.0f) << "light " << i;
    EXPECT_EQ(c.shadowGroup(0), 4);
    EXPECT_EQ(c.casterGroup(0), -1);
    EXPECT_FLOAT_EQ(c.casterRange(0), 7.0f);
    EXPECT_FLOAT_EQ(c.shadowColour(0, 0)[0], 0.1f);
    EXPECT_FLOAT_EQ(c.fadeFactor(0), 1.0f);
    // The worked number: the box's bottom at -1, plus 0.1, gives -0.9.
    EXPECT_FLOAT_EQ(c.baseHeight(0), -0.9f) << "bottom of the box plus 0.1";

    // A visual without a shadow record gets the defaults for no visual.
    elSSP<elVisual3d> bare(new elVisual3d());
    bare->model = elModelResource("cube");
    wsVisual3dContext d(bare->model, bare.get(), false, false, false);
    // Without a shadow record, the groups come straight from the arguments 3 and 6.
    ASSERT_TRUE(d.fillShadowSnapshot(1, *view, 3, 6));
    EXPECT_EQ(d.shadowGroup(1), 3);
    EXPECT_EQ(d.casterGroup(1), 6);
    EXPECT_FLOAT_EQ(d.casterRange(1), 300.0f);
    EXPECT_FLOAT_EQ(d.casterWeight(1), 25.0f);
}

TEST_F(Shadows, ReceiversWithoutReceiveAllAreTheRecordsOwnOnly) {
    files.add("graphics/cube.bdae", threeNodes({1}));
    elSSP<elVisual3d> v = shadowed("cube");
    wsVisual3dContext c(v->model, v.get(), false, false, false);
    ASSERT_TRUE(c.fillShadowSnapshot(0, *view, -1, -1));
    // The snapshot holds only the record's own receiver, so there is none to list without one.
    EXPECT_TRUE(c.receivers(0).empty()) << "no own receiver: none appended";
    elSSP<elCollisionPrimitive3d> own(new elPlane3dPrimitive(elVec3(0, 1, 0), 0, 1, 0));
    own->m_transform.row[3] = elVec3(0, 5, 0);
    v->shadow->ownReceiver = elSSP<elSSPBase>(own.get());
    // The snapshot is filled again after the receiver is set, because receivers are read at fill
    // time.
    ASSERT_TRUE(c.fillShadowSnapshot(0, *view, -1, -1));
    ASSERT_EQ(c.receivers(0).size(), 1u);
    EXPECT_EQ(c.receivers(0)[0].get(), static_cast<elSSPBase*>(own.get()));
    // The receiver's transform is copied into the snapshot, so y reads 5.
    EXPECT_FLOAT_EQ(c.receiverTransforms(0)[0].row[3].y, 5.0f);
    EXPECT_EQ(c.receiverFlags(0).size(), 1u);
}

TEST(ShadowDraw, ACasterBeyondTheShadowDistanceIsLeftOut) {
    struct Case {
        elVec3 position;
        float distance;
        bool beyond;
    };
    wsModelNode node;
    node.sphereRadius = 2;
    // With a radius of 2 and a distance of 20, the cases fit a test on x–z distance less the
    // radius. The case at (0,500,21) gives 21 - 2 = 19 and is kept despite y = 500; (16,0,12)
    // gives 20 - 2 = 18; (30,0,40) gives 50 - 2 = 48, which is beyond.
    for (const Case& c : {Case{{0, 0, 10}, 20, false}, Case{{0, 0, 30}, 20, true}, Case{{0, 500, 21}, 20, false},
                          Case{{16, 0, 12}, 20, false}, Case{{30, 0, 40}, 20, true}}) {
        elMatrix43 world;
        world.row[3] = c.position;
        EXPECT_EQ(wsVisual3dContext::casterBeyond(world, node, elVec3(0, 0, 0), c.distance), c.beyond)
            << c.position.x << " " << c.position.y << " " << c.position.z;
    }
}

TEST_F(Shadows, CustomVisualsNeedTrianglesAndTheViewFlagAndCastAtAFixedSize) {
    elSSP<elVisualCustom> custom(new elVisualCustom());
    custom->vertices.push_back({0, 0, 0, 0, 0, 0xFFFFFFFFu});
    custom->vertices.push_back({1, 0, 0, 0, 0, 0xFFFFFFFFu});
    custom->vertices.push_back({0, 1, 0, 0, 0, 0xFFFFFFFFu});
    custom->shadowRadius = 1;
    wsCustomContext context(custom.get());
    elSSP<elViewport> withFlag = gfxtest::makeView(0, 0x10);
    vectorfast<wsDrawItem> items;
    wsRenderView rv;
    // With three vertices but no triangles, the sync returns false even on a view that has flag
    // 0x10.
    EXPECT_FALSE(context.syncFrame(0, *withFlag, rv, items)) << "vertices without triangles";
    custom->triangles.push_back({{0, 1, 2}});
    // This triangle names vertex 3, which does not exist.
    custom->triangles.push_back({{0, 1, 3}});
    EXPECT_FALSE(context.syncFrame(0, *view, rv, items)) << "a view without flag 0x10";
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(context.syncFrame(0, *withFlag, rv, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].shaderKind(), 7u);
    EXPECT_TRUE(items[0].word[1] & wsDrawItem::blended);

    std::vector<uint32_t> indices(6);
    // With a base of 100, the one valid triangle writes 100, 101 and 102; the triangle naming
    // vertex 3 writes nothing.
    EXPECT_EQ(wsCustomContext::writeIndices(context.meshSnapshots[0], indices.data(), 100), 3u)
        << "a triangle naming a missing vertex is dropped";
    EXPECT_EQ(indices[2], 102u);

    ASSERT_TRUE(context.fillShadowSnapshot(1, *withFlag, 2, 3));
    // The shadow size and caster range are fixed for custom visuals, while the group comes from
    // the argument 2.
    EXPECT_FLOAT_EQ(context.shadowSize(1), 10.0f);
    EXPECT_FLOAT_EQ(context.casterRange(1), 250.0f);
    EXPECT_EQ(context.shadowGroup(1), 2);
}

TEST_F(Shadows, CombinedGroupsPartsByMaterial) {
    bdaeWriterFile f = bdaeCube("a", "");
    bdaeWriterMaterial second;
    second.name = "second";
    second.kind = 1;
    f.materials.push_back(second);
    bdaeWriterMesh mesh = f.meshes[0];
    // The second mesh's word differs from the first's only in its low bit, and node 0 draws both
    // meshes.
    mesh.word = 0x3001;
    f.meshes.push_back(mesh);
    f.nodes[0].meshes = {0, 1};
    files.add("graphics/two.bdae", writeBdaeFile(f));
    files.add("graphics/_combined.bdae", writeBdaeFile(f));
    vectorfast<elSSP<elVisual>> list;
    // "two" is listed twice, and "missing" has no file.
    for (const char* name : {"two", "two", "missing"}) {
        elVisual3d* v = new elVisual3d();
        v->model = elModelResource(name);
        list.push_back(elSSP<elVisual>(v));
    }
    elSSP<elVisual3d> combined(new elVisual3d());
    combined->model = elModelResource("_combined");
    elSSP<wsVisual3dContextCombined> context(new wsVisual3dContextCombined(combined.get(), list));
    // Two groups, one per material, across all entries.
    EXPECT_EQ(context->groupCount, 2u);
    EXPECT_EQ(context->parts.size(), 4u) << "both entries' parts; the missing model adds none";
    vectorfast<wsDrawItem> items;
    wsRenderView rv;
    EXPECT_TRUE(context->syncFrame(0, *view, rv, items));
    ASSERT_EQ(items.size(), 2u);
    // One item per group, with the group index in word[6].
    EXPECT_EQ(items[0].word[6], 0u);
    EXPECT_EQ(items[1].word[6], 1u);
    // Group 0's two parts come first in the sorted part list, so group 1's first part is at place
    // 2.
    EXPECT_EQ(items[1].word[0] & 0xFFu, 2u) << "the place of the group's first part in the sorted list";
}
