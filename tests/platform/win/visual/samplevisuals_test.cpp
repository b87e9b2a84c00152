/*
 * Loads the sample data the build packs under PELMAR_BINARY_DIR/run and checks what each asset
 * carries: the cube models' textures, the cube-map and particle texture sets, a shiny cube's
 * shader parameters, a two-bone skinned model posed by its animation, a track visibility set split
 * into objects, a sprite sheet's frame UVs and the pause pictures. The fixture mounts the packs
 * before each test. Afterwards it calls freeAll(true) on the model, animation, texture-set and PVS
 * registries, so what one test loaded is released before the next. The pause-picture test sets up
 * its own file manager and frees only texture sets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/visual/viewports/viewport.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/visual/contexts/visual2dcontext.h"
#include "platform/win/visual/resources/animationblender.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/pvs.h"

namespace {

// The sample visuals the build packs into the game's data folder.
class SampleVisuals : public testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        // Without the variable no data root can be built, and a fatal failure in SetUp stops the
        // test before its body runs.
        ASSERT_TRUE(binary);
        fm = new wsFileManager();
        // The data root is the binary directory plus "/run", so "/out" gives "/out/run"; the packs
        // are mounted from there.
        fm->setDataRoot(std::string(binary) + "/run");
        // Mounting has to succeed before any acquire below, since every asset is read through the
        // packs.
        ASSERT_TRUE(fm->mountPacks());
    }
    void TearDown() override {
        // The registries are emptied while fm still exists; it is deleted last.
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
        elResourceRegistry<wsPVS>::instance().freeAll(true);
        delete fm;
    }
    // Owned by the fixture: created in SetUp and deleted in TearDown.
    wsFileManager* fm = nullptr;
};

TEST_F(SampleVisuals, CubeAndTextMeshCubeLoadWithTheirTextures) {
    // Both models must pass the same checks; SCOPED_TRACE tags each failure with the name being
    // loaded.
    for (const char* name : {"test/cube", "test/xcube"}) {
        SCOPED_TRACE(name);
        wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource(name), false);
        ASSERT_TRUE(m.isLoaded());
        // Slot (0, 0) of materialTexture must resolve to a texture; the message says where the
        // crate texture comes from.
        EXPECT_TRUE(m->materialTexture(0, 0)) << "crate from graphics/test/textures";
        EXPECT_GT(m->boundingRadius(), 1.0f);
    }
}

// The cube maps of the reflective shaders are in the packs, one cube texture
// each; the empty set is there and holds nothing.
TEST_F(SampleVisuals, CubeMapSetsAndTheEmptySetAreInThePacks) {
    // Each cube-map set with the number of textures it must hold; "empty" must still load, with a
    // count of 0.
    struct Case {
        const char* set;
        uint32_t textures;
    } cases[] = {{"default", 1}, {"fe", 1}, {"tst", 1}, {"tstWater", 1}, {"shinycube", 1}, {"empty", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // For "fe" this is "graphics/misc/cubemaps/fe/batchTextures.brres". The existence check
        // asks the file manager directly, so a missing file is told apart from one that fails to
        // load.
        const std::string path = std::string("graphics/misc/cubemaps/") + c.set + "/batchTextures.brres";
        EXPECT_TRUE(fm->exists(path.c_str()));
        wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path.c_str()), false);
        ASSERT_TRUE(set.isLoaded());
        EXPECT_EQ(set->textureCount(), c.textures);
    }
}

// The smoke and dust sheets are soft puffs that thin to nothing at their
// edges, drawn blended: flat opaque cells would stand in the air as squares.
// So are the flames' and sparks' glows, drawn added to the scene.
TEST_F(SampleVisuals, SmokeSheetsAreSoftPuffsDrawnBlended) {
    for (const char* name : {"particles/smoke", "particles/sideSkid", "particles/fireSpout", "particles/TreadFlames",
                             "particles/alphaball"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("graphics/") + name + "/batchTextures.brres";
        wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path.c_str()), false);
        ASSERT_TRUE(set.isLoaded());
        // Without this, an empty set would pass the loop below with nothing checked.
        ASSERT_GT(set->textureCount(), 0u);
        // Every texture's blend flag must be set; the failing index is streamed into the message.
        for (uint32_t i = 0; i < set->textureCount(); ++i) EXPECT_TRUE(set->getTexture(i)->blend) << i;
    }
}

TEST_F(SampleVisuals, ShinyCubeCarriesItsMaterialParameters) {
    wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource("test/shinycube"), false);
    ASSERT_TRUE(m.isLoaded());
    const wsShaderMaterial* material = m->shaderMaterial(0);
    ASSERT_TRUE(material);
    // Fatal, so parameters[0] and parameters[1] are only read when both are there.
    ASSERT_EQ(material->parameterCount, 2u);
    EXPECT_STREQ(material->parameters[0].name, "g_specularPower");
    EXPECT_EQ(material->parameters[0].type, 2);
    EXPECT_EQ(material->parameters[0].value[0], 16.0f);
    EXPECT_STREQ(material->parameters[1].name, "g_specularColor");
    EXPECT_EQ(material->parameters[1].type, 4);
    // Only the last of the colour's four values is checked.
    EXPECT_EQ(material->parameters[1].value[3], 1.0f);
    // The plain sample cube stays without parameters.
    wsModelHandle plain = elResourceRegistry<wsModel>::instance().acquire(elModelResource("test/cube"), false);
    ASSERT_TRUE(plain.isLoaded());
    EXPECT_EQ(plain->shaderMaterial(0)->parameterCount, 0u);
}

TEST_F(SampleVisuals, SkinnedModelBendsWithItsAnimation) {
    wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource("test/twobone"), false);
    ASSERT_TRUE(m.isLoaded());
    ASSERT_TRUE(m->animation());
    EXPECT_EQ(m->getSkinBoneCount(0), 2u);
    EXPECT_EQ(m->meshDeclaration(0), 9u);
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->setSkeletal(new elSkeletal());
    // The layer comes from the skeleton the visual was just given, so setSkeletal has to run
    // first.
    elSSP<elSkeletalBlendLayer> layer = visual->skeleton->createBlendLayer();
    layer->animation = "test/twobone";
    layer->enabled = 1;
    layer->weight = 1;
    layer->time = 15;  // half a second: the tip is bent by 90 degrees
    wsAnimationBlender blender(m.get());
    blender.blend(visual.get(), nullptr, 0);
    // The length is filled in by blend, so it is read only after the call; time 15 of a length of
    // 30 is halfway, matching the comment above.
    EXPECT_EQ(layer->length, 30u);
    // Index 1 is the second bone, the tip; its local matrix holds the bend.
    const elMatrix43& tip = blender.localMatrices()[1];
    EXPECT_NEAR(tip.row[1].z, 1.0f, 1e-5) << "rotation X of 90 degrees";
    float palette[32];
    // The palette is sized 32 floats for mesh 0's two skin bones; entry 15 must come out exactly
    // 1.
    blender.buildSkinPalette(0, palette);
    EXPECT_EQ(palette[15], 1.0f);
}

TEST_F(SampleVisuals, TrackIsSplitIntoThreeObjects) {
    wsPVSHandle p = elResourceRegistry<wsPVS>::instance().acquire(elModelResource("test/track"), false);
    ASSERT_TRUE(p.isLoaded());
    // Fatal, so the loop below can index objects 0 to 2.
    ASSERT_EQ(p->objectCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // Each object names its own model resource, which loads through the model registry like
        // any other model.
        wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(p->objectModel(i), false);
        EXPECT_TRUE(m.isLoaded()) << p->objectModel(i).c_str();
    }
    // isVisible reads what findVisibleAt worked out, so this call comes first; from the origin,
    // objects 0 and 1 show and object 2 does not.
    p->findVisibleAt(0, elVec3(0, 0, 0));
    EXPECT_TRUE(p->isVisible(0, 0));
    EXPECT_TRUE(p->isVisible(0, 1));
    EXPECT_FALSE(p->isVisible(0, 2));
}

}  // namespace

TEST_F(SampleVisuals, SpriteSheetOfFourByTwoCellsDrawsItsFrames) {
    elSSP<elVisual2d> sprite(new elVisual2d(elTextureResource("test"), elTextureResource("sprites")));
    // Four columns across the 64-pixel width and two rows down the 32 pixels give 16 x 16 cells;
    // frame 5 is row 1, column 1.
    sprite->setFrameGrid(2, 4);
    sprite->setFrame(5);
    wsVisual2dContext context(sprite.get());
    ASSERT_TRUE(context.texture) << "graphics/test/batchTextures.brres holds the sheet";
    EXPECT_FLOAT_EQ(context.texture->width, 64.0f);
    EXPECT_FLOAT_EQ(context.texture->height, 32.0f);
    elSSP<elViewport> view(new elViewport("sheet", 0, 4, 0, 3));
    view->flags = 0x4;
    vectorfast<wsDrawItem> items;
    wsRenderView rv;
    // syncFrame records the sprite into half 0 and must report success before its snapshot is
    // read.
    ASSERT_TRUE(context.syncFrame(0, *view, rv, items));
    // Column 1 starts at u 0.25 and row 1 at v 0.5; each is shifted by half a texel, 0.5 / 64
    // across and 0.5 / 32 down.
    EXPECT_FLOAT_EQ(context.snapshots[0].uv[0], 0.25f + 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(context.snapshots[0].uv[1], 0.5f + 0.5f / 32.0f);
}

// The pause pictures: every driver's pause sheet is large enough for the regions the
// pause cuts from it, and the controls page finds its pad picture for each colour and
// aspect, and both layouts' label lines.
TEST(SamplePausePictures, SheetsAndPadPicturesOfEveryColourAndAspect) {
    // A plain TEST has no fixture, so the environment check, the data root and the mounting are
    // repeated here.
    const char* binary = std::getenv("PELMAR_BINARY_DIR");
    ASSERT_TRUE(binary);
    wsFileManager fm;
    fm.setDataRoot(std::string(binary) + "/run");
    ASSERT_TRUE(fm.mountPacks());
    // Returns false when the set lacks the texture; otherwise it writes the size to w and h, which
    // each call overwrites.
    const auto size = [](const char* set, const char* texture, float& w, float& h) {
        elSSP<elVisual2d> v(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
        wsVisual2dContext context(v.get());
        if (!context.texture) return false;
        w = context.texture->width;
        h = context.texture->height;
        return true;
    };
    float w = 0.0f, h = 0.0f;
    for (const char* colour : {"Green", "Blue", "Yellow", "Red"}) {
        SCOPED_TRACE(colour);
        const std::string sheet = std::string("BE/PauseMenu/driver") + colour;
        ASSERT_TRUE(size(sheet.c_str(), "Pause_Sheet", w, h));
        // The pause cuts its regions from this sheet, so it must be at least 213 by 218 pixels.
        EXPECT_GE(w, 213.0f);
        EXPECT_GE(h, 218.0f);
        for (const char* aspect : {"HD", "4_3"}) {
            const std::string pad = std::string("Common/ControllerGraphics/") + aspect + "/x360/" + colour;
            // Only presence is checked; the size written to w and h is not used.
            EXPECT_TRUE(size(pad.c_str(), "controller_layout", w, h)) << pad;
        }
    }
    for (const char* aspect : {"HD", "4_3"})
        for (const char* lines : {"layout_1", "layout_2"}) {
            const std::string set = std::string("Common/ControllerGraphics/") + aspect + "/x360/Layout_Lines";
            EXPECT_TRUE(size(set.c_str(), lines, w, h)) << set << " " << lines;
        }
    EXPECT_TRUE(size("Misc/invisibleBox", "invisibleBox", w, h));
    EXPECT_TRUE(size("FE/Common/Arrows/Wii_Arrows", "wiiarrow_left", w, h));
    EXPECT_TRUE(size("FE/Common/Arrows/Wii_Arrows", "wiiarrow_right", w, h));
    // With no fixture TearDown, texture sets are freed here, while fm is still in scope.
    elResourceRegistry<wsTextureSet>::instance().freeAll(true);
}
