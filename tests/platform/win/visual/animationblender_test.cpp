/*
 * Tests wsAnimationBlender on a two-node model with hip animations written in memory. The fixture
 * registers three animation files, adds blend layers to a visual's skeleton, and frees the
 * animation registry after each test. Each test builds a blender over the model, calls blend, then
 * reads its per-layer slots, its local and world matrices, or its skin palette. The cases cover
 * weight normalisation, bind-pose fallback, slots prepared once, masked and disabled layers,
 * callback order, playing a model's own animation without a skeleton, and the skin palette layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/visual/resources/animationblender.h"
#include "support/memoryfiles.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"

namespace {

// A two-node model: "hip" at the origin, "knee" (child of hip) at (0, 5, 0).
elSSP<wsModel> twoNodeModel() {
    bdaeWriterFile f = bdaeCube("hip", "");
    bdaeWriterNode knee;
    knee.name = "knee";
    knee.parent = 0;
    // Node matrices are twelve floats with the translation at indices 9 to 11, so local[10] = 5
    // places knee at (0, 5, 0).
    knee.local[10] = 5;
    f.nodes.push_back(knee);
    elSSP<wsModel> m(new wsModel());
    const std::vector<uint8_t> bytes = writeBdaeFile(f);
    EXPECT_TRUE(m->bind(bytes.data(), bytes.size()));
    m->finishLoad();
    return m;
}

// An animation of "hip": translation X constant at `x`, uniform scale `s`.
std::vector<uint8_t> hipAnimation(float x, float s = 1) {
    animWriterFile f;
    f.lengthSeconds = 2;
    animWriterChannel ch;
    ch.name = "hip";
    ch.tracks[12].times = {0, 2};
    ch.tracks[12].values = {x, x};
    ch.tracks[7].times = {0, 2};
    ch.tracks[7].values = {s, s, s, s, s, s};
    f.channels.push_back(ch);
    animWriterJoint j;
    // The joint is named "HIP" while the channel and the model node are "hip"; the tests expect
    // this to animate hip, so the names match regardless of case.
    j.name = "HIP";
    f.joints.push_back(j);
    return writeAnimFile(f);
}

class Blender : public testing::Test {
protected:
    void SetUp() override {
        // a moves hip to x 3 and scales it by 2; b and c only translate it, to 6 and 9.
        files.add("graphics/a.anim.bdae", hipAnimation(3, 2));
        files.add("graphics/b.anim.bdae", hipAnimation(6));
        files.add("graphics/c.anim.bdae", hipAnimation(9));
    }
    // Freeing the animation registry keeps animations loaded in one test from being reused by the
    // next.
    void TearDown() override { elResourceRegistry<wsAnimation>::instance().freeAll(true); }

    elSkeletalBlendLayer* addLayer(const char* animation, float weight) {
        // The skeleton is created with the first layer and later layers join it, so layers[i] is
        // the one made by the i-th addLayer call.
        if (!visual->skeleton) visual->setSkeletal(new elSkeletal());
        elSSP<elSkeletalBlendLayer> layer = visual->skeleton->createBlendLayer();
        layer->animation = animation;
        layer->weight = weight;
        layer->enabled = 1;
        layer->loop = 1;
        return layer.get();
    }

    memoryFileManager files;
    elSSP<wsModel> model = twoNodeModel();
    elSSP<elVisual3d> visual{new elVisual3d()};
};

TEST_F(Blender, OneFullLayerPassesThroughUnchanged) {
    addLayer("a", 1);
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    const elMatrix43& hip = blender.localMatrices()[0];
    EXPECT_EQ(hip.row[0], elVec3(2, 0, 0)) << "scaled rows are not re-orthonormalised";
    EXPECT_EQ(hip.row[3], elVec3(3, 0, 0));
    EXPECT_EQ(visual->skeleton->layers[0]->length, 60u) << "two seconds at 30 frames";
}

TEST_F(Blender, PartialWeightsAreNormalised) {
    addLayer("b", 0.5f);
    addLayer("c", 0.25f);
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    // Weights 0.5 and 0.25 are divided by their sum 0.75, giving 2/3 and 1/3, so hip's x is 6 ×
    // 2/3 + 9 × 1/3 = 7.
    EXPECT_NEAR(blender.slots()[0].weights[0], 2.0f / 3, 1e-6);
    EXPECT_NEAR(blender.slots()[1].weights[0], 1.0f / 3, 1e-6);
    EXPECT_NEAR(blender.localMatrices()[0].row[3].x, 6 * 2.0f / 3 + 9 * 1.0f / 3, 1e-5);
}

TEST_F(Blender, UnanimatedNodeKeepsItsBindMatrixAndChainsToItsParent) {
    addLayer("b", 1);
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    // No channel names knee, so its local matrix stays the bind matrix, and its world position is
    // hip's (6, 0, 0) plus its own (0, 5, 0).
    EXPECT_EQ(blender.localMatrices()[1], model->node(1).local);
    EXPECT_EQ(blender.worldMatrices()[1].row[3], elVec3(6, 5, 0));
}

TEST_F(Blender, FailedAnimationNeverBecomesActive) {
    addLayer("missing", 1);
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    ASSERT_EQ(blender.slots().size(), 1u);
    // The missing file leaves its slot with no animation, and hip keeps the model's bind matrix.
    EXPECT_EQ(blender.slots()[0].animation, nullptr);
    EXPECT_EQ(blender.localMatrices()[0], model->node(0).local);
    // Adding the file later changes nothing: the slot was prepared once.
    files.add("graphics/missing.anim.bdae", hipAnimation(1));
    blender.blend(visual.get(), nullptr, 0);
    EXPECT_EQ(blender.localMatrices()[0], model->node(0).local);
}

TEST_F(Blender, PreparedSlotIgnoresTokenChanges) {
    elSkeletalBlendLayer* layer = addLayer("b", 1);
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    // The slot was bound to b during the first blend, so renaming the layer's animation afterward
    // still gives b's x of 6.
    layer->animation = "c";
    blender.blend(visual.get(), nullptr, 0);
    EXPECT_EQ(blender.localMatrices()[0].row[3].x, 6);
}

TEST_F(Blender, MaskedAndDisabledLayersAreSkipped) {
    elSkeletalBlendLayer* a = addLayer("b", 1);
    addLayer("c", 1);
    // Masking node 0 on layer b leaves only c driving hip (x 9); disabling c then leaves no layer
    // for hip, which falls back to its bind matrix.
    a->setMask(0, true);
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    EXPECT_EQ(blender.localMatrices()[0].row[3].x, 9);
    visual->skeleton->layers[1]->enabled = 0;
    blender.blend(visual.get(), nullptr, 0);
    EXPECT_EQ(blender.localMatrices()[0], model->node(0).local);
}

// Logs every callback with its arguments and answers yes to every wants query; both recorders in a
// test share one log, so the interleaving of their calls shows.
struct Recorder : elSkeletalCallback {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    bool wantsLayerBone() override { log->push_back("wantsLayer"); return true; }
    bool adjustLayerBone(int32_t layer, const elModelNodeRecord* bone, int32_t i, elMatrix43&) override {
        log->push_back("layer " + std::to_string(layer) + " " + bone->name + " " + std::to_string(i));
        return true;
    }
    bool wantsLocal() override { log->push_back("wantsLocal"); return true; }
    bool adjustLocalBone(const elModelNodeRecord* bone, int32_t i, elMatrix43&) override {
        log->push_back(std::string("local ") + bone->name);
        return true;
    }
    bool wantsWorld() override { log->push_back("wantsWorld"); return true; }
    bool adjustWorldBone(const elModelNodeRecord* bone, int32_t i, elMatrix43& m) override {
        log->push_back(std::string("world ") + bone->name);
        m.row[3].z = 100;  // the adjustment is kept
        return true;
    }
    bool wantsFinal() override { log->push_back("wantsFinal"); return true; }
    void finalPass(elMatrix43* world, const int32_t* parents, uint32_t count) override {
        // parents[1] is knee's parent index, so the two-node model logs "final 2 0".
        log->push_back("final " + std::to_string(count) + " " + std::to_string(parents[1]));
    }
};

TEST_F(Blender, CallbacksAreCalledInOrder) {
    std::vector<std::string> log;
    Recorder layerCb(&log), skeletonCb(&log);
    elSkeletalBlendLayer* layer = addLayer("b", 1);
    layer->callback = &layerCb;
    visual->skeleton->callback = &skeletonCb;
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    // For each node the layer callback is first asked whether it wants to adjust, and
    // adjustLayerBone runs only for nodes its animation drives; then come the local pass over all
    // nodes, the world pass over all nodes, and one final pass over the whole array.
    const std::vector<std::string> expected = {
        "wantsLayer", "layer 0 hip 0", "wantsLayer",  // asked for "knee" too, which has no channel
        "wantsLocal", "local hip", "local knee", "wantsWorld", "world hip", "world knee", "wantsFinal", "final 2 0"};
    EXPECT_EQ(log, expected);
    // The world callback's z of 100 survives into the blender's world matrices.
    EXPECT_EQ(blender.worldMatrices()[0].row[3].z, 100);
}

TEST_F(Blender, BaseCallbackIsNeverCalled) {
    // Strict overrides only the adjust and final methods and leaves the wants queries to the base
    // class; the test expects no calls at all, so the inherited answers must decline.
    struct Strict : elSkeletalCallback {
        int calls = 0;
        bool adjustLocalBone(const elModelNodeRecord*, int32_t, elMatrix43&) override { return ++calls, false; }
        void finalPass(elMatrix43*, const int32_t*, uint32_t) override { ++calls; }
    } strict;
    addLayer("b", 1)->callback = &strict;
    visual->skeleton->callback = &strict;
    wsAnimationBlender blender(model.get());
    blender.blend(visual.get(), nullptr, 0);
    EXPECT_EQ(strict.calls, 0);
}

TEST_F(Blender, WithoutSkeletonTheModelAnimationPlays) {
    // The model and an animation file of the same name are registered; the acquired model exposes
    // that animation, which is blended at time 1 with no visual.
    files.add("graphics/hipmodel.anim.bdae", hipAnimation(4));
    files.add("graphics/hipmodel.bdae", writeBdaeFile(bdaeCube("hip", "")));
    {
        wsModelHandle loaded = elResourceRegistry<wsModel>::instance().acquire(elModelResource("hipmodel"), false);
        ASSERT_TRUE(loaded.isLoaded());
        ASSERT_TRUE(loaded->animation());
        wsAnimationBlender blender(loaded.get());
        blender.blend(nullptr, loaded->animation(), 1.0f);
        EXPECT_EQ(blender.worldMatrices()[0].row[3].x, 4);
    }
    // The handle goes out of scope first, then the model and texture-set registries are emptied so
    // the loaded model does not outlive the test.
    elResourceRegistry<wsModel>::instance().freeAll(true);
    elResourceRegistry<wsTextureSet>::instance().freeAll(true);
}

TEST_F(Blender, SkinPaletteIsInverseBindThenWorldTransposed) {
    bdaeWriterFile f = bdaeCube("hip", "");
    f.nodes[0].local[9] = 2;  // translation x 2
    // The skin has one bone, node 0, with an inverse bind of identity rotation and translation (0,
    // 0, 1); with hip's world translation of x 2 the product translates by (2, 0, 1), and the
    // palette stores it transposed as a row-major 4 × 4 with the translation in the last column.
    f.skins.push_back(bdaeWriterSkin{{0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}}});
    elSSP<wsModel> m(new wsModel());
    const std::vector<uint8_t> bytes = writeBdaeFile(f);
    ASSERT_TRUE(m->bind(bytes.data(), bytes.size()));
    wsAnimationBlender blender(m.get());
    // With no visual and no animation, every node stays at its bind matrix.
    blender.blend(nullptr, nullptr, 0);
    float palette[16];
    blender.buildSkinPalette(0, palette);
    const float expected[16] = {1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[i], expected[i]) << i;
}

}  // namespace
