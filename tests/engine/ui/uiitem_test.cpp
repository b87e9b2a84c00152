// UI items: layout against parents (anchors, scale and rotation), layers, the
// hidden flag, lookups, attaching sprites to a view, select states and their
// looks, and the self-driven tweens.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/uiitem.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/viewports/viewport.h"

namespace {

elSSP<elUIItem> item(int32_t id, float x, float y, float w, float h) {
    return elSSP<elUIItem>(new elUIItem(id, kUIItemPlain, x, y, w, h));
}

// Four state cells across a 4 x 1 sheet.
elUISpriteDef stateCells() {
    elUISpriteDef d;
    d.setFromGrid("ui/test", "cells", 4, 1, 32, 32, 0, 1, 2, 3);
    return d;
}

}  // namespace

TEST(UIItem, AnchoredLayoutAndChildUnderScaleAndRotation) {
    elSSP<elUIItem> a = item(1, 640, 360, 100, 50);
    a->setAnchor(4);
    EXPECT_FLOAT_EQ(a->topLeft.x, 590.0f);
    EXPECT_FLOAT_EQ(a->topLeft.y, 335.0f);

    elSSP<elUIItem> parent = item(1, 0, 0, 0, 0);
    elSSP<elUIItem> child = item(2, 10, 0, 0, 0);
    parent->addChild(child);
    parent->setScale(elVec2(2, 2));
    parent->setRotationDegrees(90.0f);
    // d = (-10, 20): the child ends 20 units along the turned axis.
    EXPECT_NEAR(child->topLeft.x, 0.0f, 1e-4f);
    EXPECT_NEAR(child->topLeft.y, 20.0f, 1e-4f);

    // From the grandparent: the parent's own scale is ignored, its anchor point kept.
    elSSP<elUIItem> grandchild = item(3, 5, 0, 0, 0);
    grandchild->flags2 |= elUIItem::kTransformFromGrandparent;
    child->addChild(grandchild);
    child->setScale(elVec2(3, 3));
    EXPECT_NEAR(grandchild->topLeft.x, child->topLeft.x, 1e-4f);
    EXPECT_NEAR(grandchild->topLeft.y, child->topLeft.y + 10.0f, 1e-4f);
}

TEST(UIItem, LayersHiddenFlagFindAndDestructor) {
    elSSP<elUIItem> root = item(1, 0, 0, 0, 0);
    elSSP<elUIItem> mid = item(2, 0, 0, 0, 0);
    elSSP<elUIItem> leaf = item(3, 0, 0, 0, 0);
    root->addChild(mid);
    mid->addChild(leaf);
    EXPECT_EQ(leaf->effectiveLayer(), 3);
    leaf->layer = -5;
    EXPECT_LT(leaf->effectiveLayer(), mid->effectiveLayer());

    root->flags |= elUIItem::kHiddenFlag;
    elSSP<elUIItem> added = item(4, 0, 0, 0, 0);
    root->addChild(added);
    EXPECT_TRUE(added->flags & elUIItem::kHiddenFlag);
    root->removeChild(added);
    EXPECT_FALSE(added->flags & elUIItem::kHiddenFlag);
    EXPECT_EQ(added->parent, nullptr);

    // An invisible item with the id is passed over; its subtree still searched.
    elSSP<elUIItem> twin = item(3, 0, 0, 0, 0);
    leaf->addChild(twin);
    leaf->setVisible(false);
    twin->setVisible(true);
    EXPECT_EQ(root->findById(3).get(), twin.get());
    EXPECT_FALSE(root->findById(99));

    // A child kept past its parent no longer points at it.
    root.reset();
    mid.reset();
    EXPECT_EQ(leaf->parent, nullptr);
}

TEST(UIItem, AttachMakesSpriteVisualsInTheViewAndDetachDropsThem) {
    elSSP<elViewport> view(new elViewport("test", 0, 4, 0, 0));
    elUISpriteDef cells = stateCells();
    elUISpriteDef bare;  // no texture set: made but never added
    elSSP<elUIItem> a = item(1, 100, 100, 32, 32);
    a->addSprite(&cells);
    a->addSprite(&bare);
    a->attach(view.get());
    ASSERT_TRUE(a->visuals[0].visual);
    ASSERT_TRUE(a->visuals[1].visual);
    EXPECT_EQ(view->visuals.size(), 1u);
    EXPECT_FLOAT_EQ(a->visuals[0].visual->uvMax.x, 0.25f);
    EXPECT_EQ(a->visuals[0].visual->renderOrder, 1);
    // setAnchor on an attached item keeps it in the view.
    a->setAnchor(4);
    EXPECT_EQ(a->viewport.get(), view.get());
    EXPECT_EQ(view->visuals.size(), 1u);
    EXPECT_FLOAT_EQ(a->visuals[0].visual->position.x, 100.0f);
    a->detach();
    EXPECT_TRUE(view->visuals.empty());
    EXPECT_FALSE(a->visuals[0].visual);
    EXPECT_EQ(a->visuals[0].spriteDef, &cells);
}

TEST(UIItem, SelectStatesAndLooks) {
    elSSP<elViewport> view(new elViewport("test", 0, 4, 0, 0));
    elUISpriteDef cells = stateCells();
    elSSP<elUIItem> parent = item(0, 0, 0, 0, 0);
    elSSP<elUIItem> a = item(1, 0, 0, 32, 32), b = item(2, 40, 0, 32, 32);
    a->addSprite(&cells);
    parent->addChild(a);
    parent->addChild(b);
    parent->attach(view.get());
    a->disabledColour = elColour(0.5f, 0.5f, 0.5f, 1);

    a->setSelectState(kSelectFocused);
    EXPECT_FLOAT_EQ(a->visuals[0].visual->uvMin.x, 0.25f);
    b->setSelectState(kSelectPressed);  // pressing a selectable item returns its focused sibling to normal
    EXPECT_EQ(a->selectState, kSelectNormal);
    EXPECT_FLOAT_EQ(a->visuals[0].visual->uvMin.x, 0.0f);
    a->setSelectState(kSelectFocused);  // focusing leaves a pressed sibling pressed
    EXPECT_EQ(b->selectState, kSelectPressed);

    a->setDisabled(true);
    EXPECT_FLOAT_EQ(a->visuals[0].visual->uvMin.x, 0.75f);
    EXPECT_FLOAT_EQ(a->visuals[0].visual->colour.x, 0.5f);
    a->setSelectState(kSelectFocused);
    EXPECT_EQ(a->selectState, kSelectDisabled);
    a->setDisabled(false);
    EXPECT_EQ(a->selectState, kSelectNormal);

    // Not selectable: focusing sets the normal look.
    a->flags &= uint8_t(~elUIItem::kSelectable);
    a->setSelectState(kSelectFocused);
    EXPECT_EQ(a->selectState, kSelectNormal);

    // The except-child keeps its state.
    parent->setSelectState(kSelectPressed, 2);
    EXPECT_EQ(a->selectState, kSelectPressed);
    EXPECT_EQ(b->selectState, kSelectPressed);
    parent->setSelectState(kSelectNormal, 2);
    EXPECT_EQ(a->selectState, kSelectNormal);
    EXPECT_EQ(b->selectState, kSelectPressed);
    parent->detach();
}

TEST(UIItem, AZeroWidthStateRectangleHidesTheSpriteInThatState) {
    elSSP<elViewport> view(new elViewport("test", 0, 4, 0, 0));
    elUISpriteDef d;
    const float shown[4] = {0, 0, 1, 1}, none[4] = {0.5f, 0, 0.5f, 1};
    d.setFromCorners("ui/test", "cells", 10, 10, shown, shown, none, shown);
    elSSP<elUIItem> a = item(1, 0, 0, 10, 10);
    a->addSprite(&d);
    a->attach(view.get());
    a->setSelectState(kSelectPressed);
    EXPECT_EQ(a->visuals[0].visual->shown, 0);
    a->setSelectState(kSelectNormal);
    EXPECT_EQ(a->visuals[0].visual->shown, 1);
    a->detach();
}

TEST(UIItem, MovesSkipSlowAxesAndWaitForTheirDelay) {
    elSSP<elUIItem> a = item(1, 0, 0, 0, 0);
    a->moveTo(elVec2(100, 0.005f), 1.0f, 0.0f);
    EXPECT_TRUE(a->isAnimating());
    for (int i = 0; i < 20; ++i) a->update(0.1f);
    EXPECT_FLOAT_EQ(a->position.x, 100.0f);
    EXPECT_FLOAT_EQ(a->position.y, 0.0f);
    EXPECT_FALSE(a->isAnimating());

    elSSP<elUIItem> b = item(1, 0, 0, 0, 0);
    b->moveTo(elVec2(0.004f, 0.004f), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(b->position.x, 0.004f);
    EXPECT_FALSE(b->isAnimating());

    elSSP<elUIItem> c = item(1, 0, 0, 0, 0);
    c->moveTo(elVec2(10, 0), 1.0f, 0.5f);
    for (int frame = 1; frame <= 3; ++frame) {
        c->update(0.2f);
        EXPECT_EQ(c->position.x, 0.0f) << frame;
    }
    c->update(0.2f);
    EXPECT_GT(c->position.x, 0.0f);
}

TEST(UIItem, ScaleAlphaAndTextureTweensStopOnTheirTargets) {
    elSSP<elUIItem> a = item(1, 0, 0, 0, 0);
    a->scaleTo(elVec2(2, 2), 0.5f, 0.0f);
    a->fadeTo(0.0f, 1.0f, 0.0f);
    a->rotateTextureTo(90.0f, 1.0f, 0.0f);
    for (int i = 0; i < 15; ++i) a->update(0.1f);
    EXPECT_FLOAT_EQ(a->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(a->colour.a, 0.0f);
    EXPECT_NEAR(a->rotation, 90.0f * elUIItem::kDegToRad, 1e-5f);
    EXPECT_EQ(a->alphaVelocity, 0.0f);
    // A fade to the alpha it has does nothing.
    a->fadeTo(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(a->alphaVelocity, 0.0f);
}
