// What a snapshot keeps of the main view's visuals: 3D visuals with their clock and
// blend layers, decals and groups are copied in walk order and written back as they
// stood; a visual whose clocks run apart keeps its clocks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualgroup.h"
#include "engine/visual/visualkinds.h"
#include "game/results/snapshotvisuals.h"

namespace {

TEST(snapshotVisualCopies, CapturedVisualsAreWrittenBackAsTheyStood) {
    elSSP<elVisual3d> model(new elVisual3d());
    model->transform.row[3] = elVec3(1.0f, 2.0f, 3.0f);
    model->alpha = 200;
    model->clocks[0] = 12.0f;
    // One clock for all: the clock is taken.
    model->flags &= uint8_t(~elVisual3d::kFlagThreeClocks);
    elSSP<elSkeletal> skeleton(new elSkeletal());
    skeleton->createBlendLayer()->weight = 0.75f;
    model->setSkeletal(skeleton.get());
    elSSP<elVisualDecal> decal(new elVisualDecal());
    decal->colour[3] = 0.5f;
    decal->factor = 3.0f;
    elSSP<elVisualGroup> group(new elVisualGroup());
    elSSP<elVisual3d> child(new elVisual3d());
    child->flags |= elVisual3d::kFlagThreeClocks;
    child->clocks[0] = 4.0f;
    group->add(child.get());
    elVisual* roots[] = {model.get(), group.get(), decal.get()};

    std::vector<gaSnapshotVisualCopy> copies;
    gaSnapshotCaptureVisuals(roots, 3, copies);
    ASSERT_EQ(4u, copies.size());
    const int32_t kinds[] = {kVisualKind3d, kVisualKindGroup, kVisualKind3d, kVisualKindDecal};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(kinds[i], copies[i].kind) << i;
    EXPECT_FLOAT_EQ(12.0f, copies[0].clock);
    EXPECT_FLOAT_EQ(-1.0f, copies[2].clock) << "clocks running apart are not taken";
    EXPECT_EQ(128, copies[3].alpha);
    ASSERT_EQ(1u, copies[0].layers.size());

    // The live scene moves on; the moment puts it back.
    model->transform.row[3] = elVec3(9.0f, 9.0f, 9.0f);
    model->alpha = 10;
    model->clocks[0] = 30.0f;
    model->shown = 0;
    skeleton->layers[0]->weight = 0.1f;
    decal->colour[3] = 1.0f;
    decal->factor = 0.0f;
    child->clocks[0] = 7.0f;
    gaSnapshotRestoreVisuals(copies);
    EXPECT_FLOAT_EQ(2.0f, model->transform.row[3].y);
    EXPECT_EQ(200, model->alpha);
    EXPECT_FLOAT_EQ(12.0f, model->clocks[3]);
    EXPECT_EQ(1, model->shown);
    EXPECT_FLOAT_EQ(0.75f, skeleton->layers[0]->weight);
    EXPECT_NEAR(0.5f, decal->colour[3], 0.01f);
    EXPECT_FLOAT_EQ(3.0f, decal->factor);
    EXPECT_FLOAT_EQ(7.0f, child->clocks[0]);
}



TEST(snapshotVisualCopies, TheHudsSpritesAreNoPartOfAMomentAndStayHiddenWhenItIsShown) {
    elSSP<elVisual3d> model(new elVisual3d());
    elSSP<elVisual2d> hudSprite(new elVisual2d());
    elSSP<elVisualGroup> group(new elVisualGroup());
    elSSP<elVisual2d> groupedSprite(new elVisual2d());
    group->add(groupedSprite.get());
    for (elVisual* v : {static_cast<elVisual*>(hudSprite.get()), static_cast<elVisual*>(groupedSprite.get())}) {
        v->shown = 1;
        v->setVisible(true);
    }
    elVisual* roots[] = {model.get(), hudSprite.get(), group.get()};
    std::vector<gaSnapshotVisualCopy> copies;
    gaSnapshotCaptureVisuals(roots, 3, copies);
    ASSERT_EQ(2u, copies.size());
    EXPECT_EQ(kVisualKind3d, copies[0].kind);
    EXPECT_EQ(kVisualKindGroup, copies[1].kind);
    // The race's end hides the HUD; showing the moment leaves it hidden.
    for (elVisual* v : {static_cast<elVisual*>(hudSprite.get()), static_cast<elVisual*>(groupedSprite.get())}) {
        v->shown = 0;
        v->setVisible(false);
    }
    gaSnapshotRestoreVisuals(copies);
    EXPECT_EQ(0, hudSprite->shown);
    EXPECT_EQ(0, groupedSprite->shown);
}

}  // namespace
