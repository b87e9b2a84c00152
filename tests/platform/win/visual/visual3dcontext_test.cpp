// The 3D context: models turned into draw items through the graphics
// device's recording, with models made by the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/drawitemkey.h"
#include "platform/win/visual/contexts/lightcontext.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/resources/pvs.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/bdaewriter.h"
#include "tools/pwriter.h"

namespace {

// Builds a one-bit mask in the 64-bit sort key; for example, bit(55) is 1 << 55, and the key
// tables below are ORs of these masks and shifted bytes.
uint64_t bit(uint32_t position) { return uint64_t(1) << position; }
// Rebuilds the 64-bit sort key with word[1] as the high half and word[0] as the low half, so
// bit(55) of the key is bit 23 of word[1].
uint64_t keyOf(const wsDrawItem& item) { return (uint64_t(item.word[1]) << 32) | item.word[0]; }

// A cube whose one material has the given kind; `forceBlended` sets the
// mesh's force-blended bit.
std::vector<uint8_t> cubeOfKind(uint32_t kind, bool forceBlended = false, uint8_t priority = 0) {
    bdaeWriterFile f = bdaeCube("body", "");
    f.materials[0].kind = kind;
    f.materials[0].priority = priority;
    // The OR sets only the top bit and keeps the rest of the cube's mesh word as the writer made
    // it.
    if (forceBlended) f.meshes[0].word |= 0x80000000u;
    return writeBdaeFile(f);
}

// Counts the node callback's calls and may hide nodes.
struct NodeCounter : elVisual3dNodeCallback {
    // Counts every call. When hide is set it writes 0 to each of the count alpha entries, and the
    // hidden-node check in the fade test relies on that giving no item.
    void updateNodes(int32_t, elMatrix43*, uint8_t* alpha, uint32_t count) override {
        ++updates;
        if (hide)
            for (uint32_t i = 0; i < count; ++i) alpha[i] = 0;
    }
    // Keeps only the count of bound nodes; the two-view test expects 1 for the cube's single node.
    void bindNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t count, void*) override {
        bound = count;
    }
    int updates = 0;
    uint32_t bound = 0;
    bool hide = false;
};

// Each test gets fresh in-memory files and a fresh device. The installed shader hooks are copied
// in SetUp and written back in TearDown, so a test that replaces a hook cannot leak it into the
// next test.
class Visual3dContext : public testing::Test {
protected:
    void SetUp() override {
        device.attachRenderer(nullptr, 0.5f);
        // Without the makers, createVisualContext in contextOf would have nothing to build a
        // context for a visual.
        wsInstallVisualContextMakers(device);
        // The copy is taken before any test body changes a hook.
        hooks = wsContextShaderHooks::installed();
    }
    void TearDown() override {
        wsContextShaderHooks::installed() = hooks;
        // Frames still recorded on the device are drained before the model and visibility-set
        // registries are emptied.
        device.drainFrames();
        elResourceRegistry<wsPVS>::instance().freeAll(true);
        elResourceRegistry<wsModel>::instance().freeAll(true);
    }

    // A visual of `model` placed ten units in front of the fixed camera.
    elSSP<elVisual3d> placed(const char* model) {
        elSSP<elVisual3d> v(new elVisual3d());
        v->model = elModelResource(model);
        // Row 3 is the translation, so the visual sits at z = 10, and the first test expects a
        // depth of 10 × 10 = 100.
        v->transform.row[3] = elVec3(0, 0, 10);
        return v;
    }
    // The items one context records into a view with `flags`, in a new frame.
    std::vector<wsDrawItem> itemsOf(wsVisual3dContext& context, uint32_t flags) {
        elSSP<elViewport> view = gfxtest::makeView(0, flags);
        // Frustum planes are computed here because itemsOf calls syncFrame directly and skips
        // endFrame.
        view->camera->computeFrustumPlanes();
        // The counter is advanced by hand, and its low bit picks the half, so two calls in a row
        // fill half 0 and half 1 in turn.
        ++device.frameCounter;
        vectorfast<wsDrawItem> items;
        wsRenderView rv;
        context.syncFrame(device.frameCounter & 1, *view, rv, items);
        return std::vector<wsDrawItem>(items.begin(), items.end());
    }
    wsVisual3dContext& contextOf(const elSSP<elVisual3d>& v) {
        // The static_cast assumes the installed maker builds a wsVisual3dContext for an elVisual3d
        // and stores it in v->context.
        device.createVisualContext(v.get(), 0);
        return *static_cast<wsVisual3dContext*>(v->context.get());
    }

    memoryFileManager files;
    wsGraphicsDevice device;
    wsContextShaderHooks hooks;
};

}  // namespace

TEST_F(Visual3dContext, AVisualInAViewReachesTheRecordedFrameAsAnItemOfItsContext) {
    files.add("graphics/cube.bdae", cubeOfKind(1));
    elSSP<elViewport> view = gfxtest::makeView(0, 0x3);
    elSSP<elVisual3d> cube = placed("cube");
    view->addVisual(cube.get());
    // A full endFrame records the frame through the device, unlike itemsOf, which syncs one
    // context directly.
    device.endFrame();
    // After endFrame the test reads the buffer opposite bufferIndex.
    const wsFrameRecord& frame = device.frameRecords[1 - device.bufferIndex];
    ASSERT_EQ(frame.views.size(), 1u);
    const wsRenderView& rv = *frame.views[0];
    ASSERT_EQ(rv.drawItems3d.size(), 1u);
    const wsDrawItem& item = rv.drawItems3d[0];
    ASSERT_LT(item.contextIndex(), rv.contextList.size());
    EXPECT_EQ(rv.contextList[item.contextIndex()].get(), cube->context.get());
    EXPECT_TRUE(keyOf(item) & bit(55)) << "an opaque material draws in the opaque pass";
    EXPECT_FLOAT_EQ(item.depth(), 100.0f) << "squared distance from the eye";
    // For a single model with one part and no group, words 4 to 6 stay zero.
    EXPECT_EQ(item.word[4], 0u);
    EXPECT_EQ(item.word[5], 0u);
    EXPECT_EQ(item.word[6], 0u);
}

TEST_F(Visual3dContext, SortKeysFollowTheKeyTableOneRowPerPass) {
    struct Case {
        const char* name;
        uint32_t kind;
        bool forceBlended;
        uint8_t alpha;
        uint32_t viewFlags;
        bool writesDepth;
        std::vector<uint64_t> keys;
    };
    // Sort byte 0x5A, shader kind 0 (no chooser installed), render order 0x34,
    // priority 0x7C, one mesh part (ordinal 0) without texture.
    const uint64_t sort = uint64_t(0x5A) << 46;
    // Byte positions in the key: the render order takes bits 28 to 35, the priority bits 36 to 43,
    // the sort byte bits 46 to 53, and the pass bits sit at 44, 45 and 54 to 60.
    const uint64_t order = uint64_t(0x34) << 28, priority = uint64_t(0x7C) << 36;
    // Blended keys carry render order and priority in place of the sort byte, as the "blended" row
    // shows: bit 60 with 0x34 and 0x7C and no 0x5A.
    const uint64_t blended = bit(60) | order | priority;
    // Notable rows: a faded opaque visual is drawn blended, so it yields items even with view
    // flags 2, which refuse a plain opaque one. Kind 5 and depth-writing shaders add a second item
    // with bit 54 and a byte at bits 16 to 23. Refused or unknown kinds yield no key.
    const std::vector<Case> cases = {
        {"opaque", 1, false, 255, 3, false, {bit(55) | sort}},
        {"alpha-tested", 2, false, 255, 3, false, {bit(56) | sort}},
        {"blended", 3, false, 255, 3, false, {blended}},
        {"forced blended", 0, true, 255, 3, false, {blended}},
        {"plain kind 0", 0, false, 255, 3, false, {bit(55) | sort}},
        {"faded opaque", 1, false, 128, 2, false, {blended | bit(44) | sort, bit(59) | order | priority | bit(44) | sort}},
        {"faded blended", 3, false, 128, 3, false, {blended | bit(45) | sort}},
        {"kind 4", 4, false, 255, 0, false, {bit(57) | sort, bit(58) | sort}},
        {"kind 5", 5, false, 255, 3, false, {blended, bit(54) | order | priority | uint64_t(208) << 16}},
        {"depth-writing shader", 1, false, 255, 3, true, {bit(55) | sort, bit(54) | sort | uint64_t(207) << 16}},
        {"opaque refused without flag 1", 1, false, 255, 2, false, {}},
        {"alpha-tested refused without flag 2", 2, false, 255, 1, false, {}},
        {"unknown kind", 9, false, 255, 3, false, {}},
    };
    // Static so the capture-free lambda installed below can read the value that each case sets.
    static bool writesDepth = false;
    // The draw class comes from the shader choice; this chooser gives each
    // material the class written as its type, and shader kind 0.
    const wsModel::shaderChooser savedChooser = wsModel::chooseMaterialShader;
    wsModel::chooseMaterialShader = [](uint32_t, wsModelMaterial& m) -> uint32_t {
        m.drawClass = m.kind;
        return 0;
    };
    // These hook changes are undone by TearDown from the copy made in SetUp.
    wsContextShaderHooks::installed().sortByte = [](uint32_t) -> uint8_t { return 0x5A; };
    wsContextShaderHooks::installed().writesDepthSeparately = [](uint32_t) { return writesDepth; };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own file and model name, so the registry loads a model with that
        // case's kind instead of handing back an earlier case's model.
        const std::string name = "kind" + std::to_string(n++);
        files.add("graphics/" + name + ".bdae", cubeOfKind(c.kind, c.forceBlended, 0x7C));
        elSSP<elVisual3d> v = placed(name.c_str());
        v->renderOrder = 0x34;
        v->alpha = c.alpha;
        // Set before itemsOf because syncFrame consults the writesDepthSeparately hook while it
        // records.
        writesDepth = c.writesDepth;
        const std::vector<wsDrawItem> items = itemsOf(contextOf(v), c.viewFlags);
        std::vector<uint64_t> keys;
        for (const wsDrawItem& item : items) keys.push_back(keyOf(item));
        EXPECT_EQ(keys, c.keys) << c.name;
    }
    wsModel::chooseMaterialShader = savedChooser;
}

TEST_F(Visual3dContext, TheMaterialTypeDoesNotChooseThePass) {
    // Without a shader choice every material has draw class 0 and goes by its
    // textures: a sky (type 15) or car body (16, 41) material is opaque, not
    // left out.
    const uint64_t sort = uint64_t(0x5A) << 46;
    wsContextShaderHooks::installed().sortByte = [](uint32_t) -> uint8_t { return 0x5A; };
    // Types 15, 16, 41 and 89 all come out as one opaque item with the installed sort byte,
    // because the default chooser leaves draw class 0.
    for (uint32_t type : {15u, 16u, 41u, 89u}) {
        const std::string name = "type" + std::to_string(type);
        files.add("graphics/" + name + ".bdae", cubeOfKind(type));
        elSSP<elVisual3d> v = placed(name.c_str());
        const std::vector<wsDrawItem> items = itemsOf(contextOf(v), 3);
        ASSERT_EQ(items.size(), 1u) << name;
        EXPECT_EQ(keyOf(items[0]), bit(55) | sort) << name;
    }
    // The class the chooser gives decides: class 3 draws a type-1 material blended.
    const wsModel::shaderChooser savedChooser = wsModel::chooseMaterialShader;
    wsModel::chooseMaterialShader = [](uint32_t, wsModelMaterial& m) -> uint32_t {
        m.drawClass = 3;
        return 0;
    };
    files.add("graphics/classed.bdae", cubeOfKind(1));
    elSSP<elVisual3d> v = placed("classed");
    const std::vector<wsDrawItem> items = itemsOf(contextOf(v), 3);
    // Restored before the assertions, since an ASSERT failure returns from the test and would
    // otherwise leave the chooser installed.
    wsModel::chooseMaterialShader = savedChooser;
    ASSERT_EQ(items.size(), 1u);
    // Bit 60 marks the blended pass in the key table above.
    EXPECT_TRUE(keyOf(items[0]) & bit(60));
}

TEST_F(Visual3dContext, FadedNodesAreRefilledOnceWhenTheFadeEndsAndHiddenNodesGiveNoItem) {
    files.add("graphics/cube.bdae", cubeOfKind(1));
    elSSP<elVisual3d> v = placed("cube");
    wsVisual3dContext& context = contextOf(v);
    v->alpha = 128;
    // Two syncs at alpha 128 fill both halves, because the half alternates with the frame
    // counter's low bit.
    itemsOf(context, 3);
    itemsOf(context, 3);
    v->alpha = 255;
    itemsOf(context, 3);
    itemsOf(context, 3);
    // nodeAlpha is indexed by half and then by node; the cube has one node, node 0.
    wsModelRenderRecord& record = context.records[0];
    EXPECT_EQ(record.nodeAlpha[0][0], 255);
    EXPECT_EQ(record.nodeAlpha[1][0], 255);
    // Once back at 255, nothing refills the halves: a value the node
    // callback left stays.
    record.nodeAlpha[0][0] = 77;
    record.nodeAlpha[1][0] = 77;
    itemsOf(context, 3);
    itemsOf(context, 3);
    EXPECT_EQ(record.nodeAlpha[0][0], 77);
    EXPECT_EQ(record.nodeAlpha[1][0], 77);

    NodeCounter callback;
    callback.hide = true;
    // With hide set, the callback writes alpha 0 to every node during the sync.
    v->nodeCb = &callback;
    EXPECT_TRUE(itemsOf(context, 3).empty()) << "a node at alpha 0 gives no item";
    // The callback is declared after v and is destroyed first, so the pointer is cleared before
    // that happens.
    v->nodeCb = nullptr;
}

TEST_F(Visual3dContext, AVisualInTwoViewsIsComputedOncePerHalf) {
    files.add("graphics/cube.bdae", cubeOfKind(1));
    NodeCounter callback;
    elSSP<elVisual3d> v = placed("cube");
    v->nodeCb = &callback;
    elSSP<elViewport> v0 = gfxtest::makeView(0, 0x3);
    elSSP<elViewport> v1 = gfxtest::makeView(1, 0x3);
    v0->addVisual(v.get());
    v1->addVisual(v.get());
    device.endFrame();
    // Binding happens once the first frame is recorded, and the cube has one node.
    EXPECT_EQ(callback.bound, 1u) << "bound to the model's one node";
    const int first = callback.updates;
    device.endFrame();
    device.endFrame();
    // Two further endFrames give two updates even though the visual is in two views, so the node
    // computation is shared across views within a frame.
    EXPECT_EQ(callback.updates - first, 2) << "one computation per frame, not per view";
    const wsFrameRecord& frame = device.frameRecords[1 - device.bufferIndex];
    ASSERT_EQ(frame.views.size(), 2u);
    EXPECT_EQ(frame.views[0]->drawItems3d.size(), 1u);
    EXPECT_EQ(frame.views[1]->drawItems3d.size(), 1u);
    v->nodeCb = nullptr;
}

TEST_F(Visual3dContext, PausedTimeStandsStillWhileClocksFollowTheVisual) {
    files.add("graphics/cube.bdae", cubeOfKind(1));
    elSSP<elVisual3d> v = placed("cube");
    wsVisual3dContext& context = contextOf(v);
    // Turns on three-clock mode with clock one running and clock two stopped.
    v->flags |= elVisual3d::kFlagThreeClocks | elVisual3d::kFlagClock1Running;
    // The cast is needed because ~ promotes the flag to int, and flags is a uint8_t.
    v->flags &= uint8_t(~elVisual3d::kFlagClock2Running);
    device.stepCount = 2;
    itemsOf(context, 3);
    // stepCount 2 gives 1.0 of animation time: two steps at 60 Hz make one frame at 30 Hz.
    EXPECT_FLOAT_EQ(context.animationTime, 1.0f) << "two display intervals at 60 Hz are one frame at 30";
    // While time is frozen, the two syncs below leave animationTime at 1.0.
    device.timeFrozen = 1;
    v->clocks[2] = 45.0f;
    itemsOf(context, 3);
    itemsOf(context, 3);
    EXPECT_FLOAT_EQ(context.animationTime, 1.0f);
    // The half is read after the last sync, which is the half it wrote.
    const uint32_t half = device.frameCounter & 1;
    EXPECT_FLOAT_EQ(context.records[0].clockA[half], 1.0f / 30.0f) << "clock one runs with the context's time";
    // Clock two is stopped, so it takes the visual's own clocks[2] = 45; the expected 1.5 equals
    // 45 / 30.
    EXPECT_FLOAT_EQ(context.records[0].clockB[half], 1.5f) << "clock two is the visual's own";
    device.timeFrozen = 0;
}

TEST_F(Visual3dContext, SphereTestCases) {
    struct Case {
        const char* name;
        elVec3 position;
        float radiusFactor;
        uint8_t flags;
        uint8_t neverCull;
        float minPixelSize;
        bool culled;
    };
    // Flags 0x79 and 0x78 differ only in bit 0, and the cases show that without it a visual behind
    // the eye is kept. At z = -1.5 the bounding sphere still reaches the eye. A radius factor of
    // 10 makes the sphere at z = -10 reach forward too.
    const std::vector<Case> cases = {
        {"in front", {0, 0, 10}, 1, 0x79, 0, 1, false},
        {"behind the eye", {0, 0, -10}, 1, 0x79, 0, 1, true},
        {"touching the eye from behind", {0, 0, -1.5f}, 1, 0x79, 0, 1, false},
        {"right of the side plane", {100, 0, 10}, 1, 0x79, 0, 1, true},
        {"above the top plane", {0, 100, 10}, 1, 0x79, 0, 1, true},
        {"below the minimum pixel size", {0, 0, 10}, 1, 0x79, 0, 100, true},
        {"never-cull camera", {0, 0, -10}, 1, 0x79, 1, 1, false},
        {"visual without flag 0x01", {0, 0, -10}, 1, 0x78, 0, 1, false},
        {"large radius factor reaches back", {0, 0, -10}, 10, 0x79, 0, 1, false},
    };
    files.add("graphics/cube.bdae", cubeOfKind(1));
    for (const Case& c : cases) {
        elSSP<elViewport> view = gfxtest::makeView(0, 3);
        view->camera->neverCull = c.neverCull;
        view->camera->minPixelSize = c.minPixelSize;
        // The planes are recomputed after neverCull and minPixelSize are set, so each case's
        // camera settings take effect.
        view->camera->computeFrustumPlanes();
        elSSP<elVisual3d> v = placed("cube");
        v->transform.row[3] = c.position;
        v->radiusFactor = c.radiusFactor;
        v->flags = c.flags;
        // isCulledIn is asked directly, without recording a frame, so only the culling decision is
        // under test.
        EXPECT_EQ(contextOf(v).isCulledIn(*view), c.culled) << c.name;
    }
}

TEST_F(Visual3dContext, AMissingModelDrawsNothingAndAnObjectOutOfSightIsNotDrawn) {
    elSSP<elVisual3d> missing = placed("nothing/here");
    wsVisual3dContext& lost = contextOf(missing);
    // A model name with no file gives no items and marks the context's record as failed instead of
    // throwing.
    EXPECT_TRUE(itemsOf(lost, 3).empty());
    EXPECT_TRUE(lost.records[0].failed);

    pWriterFile set;
    set.objects = {"near", "far"};
    pWriterCell cell;
    cell.min[0] = cell.min[1] = cell.min[2] = -50;
    cell.max[0] = cell.max[1] = cell.max[2] = 50;
    // The cell's box spans -50 to 50 on every axis, so it holds the visual at z = 10. The visible
    // list has one entry per object, with 1 for the first and 0 for the second.
    cell.visible = {1, 0};
    set.cells = {cell};
    files.add("graphics/tracks/split.p", writePFile(set));
    files.add("graphics/tracks/near.bdae", cubeOfKind(1));
    files.add("graphics/tracks/far.bdae", cubeOfKind(1));
    elSSP<elVisual3d> track = placed("tracks/split");
    wsVisual3dContext& context = contextOf(track);
    ASSERT_TRUE(context.hasVisibilitySet);
    // A visibility set gives one record per object, so there are two records here, not one for the
    // set.
    ASSERT_EQ(context.records.size(), 2u);
    const std::vector<wsDrawItem> items = itemsOf(context, 3);
    ASSERT_EQ(items.size(), 1u);
    // word[4] identifies the object that the item belongs to.
    EXPECT_EQ(items[0].word[4], 0u) << "only the visible object";
}

TEST(VisualShadowContext, AFreshContextAnswersItsDefaults) {
    // Built directly with an empty model and no visual, so every answer below is a default.
    wsVisual3dContext context(elModelResource(), nullptr, false, false, false);
    for (uint32_t frame = 0; frame < 2; ++frame) {
        // Both halves, 0 and 1, start with the same defaults.
        EXPECT_EQ(context.lightCount(frame), 1);
        EXPECT_EQ(context.shadowGroup(frame), -1);
        EXPECT_EQ(context.casterGroup(frame), -1);
        EXPECT_EQ(context.shadowTag(frame), -1);
        EXPECT_FLOAT_EQ(context.shadowParamA(frame), 4.5f);
        EXPECT_FLOAT_EQ(context.shadowParamB(frame), 4.5f);
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(context.shadowColour(frame, i)[c], 1.0f);
    }
    // The stamp starts at the largest int32 value, 2147483647.
    EXPECT_EQ(context.shadowMapStamp(), 2147483647);
    EXPECT_EQ(context.shadowMapIndex(), -1);
    EXPECT_FLOAT_EQ(context.shadowMapExtent(), 1.0f);
}

TEST(LightContext, CopiesTheLightAndAddsNoItem) {
    elSSP<elVisualLight> light(new elVisualLight());
    light->colour[2] = 0.25f;
    wsLightContext context(light.get());
    elSSP<elViewport> view = gfxtest::makeView(0, 3);
    vectorfast<wsDrawItem> items;
    wsRenderView rv;
    // Syncing half 1 copies the light's colour into halves[1] and returns true, yet adds no draw
    // item.
    EXPECT_TRUE(context.syncFrame(1, *view, rv, items));
    EXPECT_TRUE(items.empty());
    EXPECT_FLOAT_EQ(context.halves[1].colour[2], 0.25f);
    EXPECT_FLOAT_EQ(context.halves[0].colour[2], 1.0f) << "the other half is untouched";
}
