// A game view hands its visual list to its engine view on every publish. What
// others attached to the engine view themselves (the items of a UI screen made
// on the view, as the pause screens make theirs) must stay drawn; what the game
// view itself stopped holding must go.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/gameview.h"

namespace {

bool inEngineView(const gaView& view, const elVisual* visual) {
    const auto& list = view.engineView()->visuals;
    return std::any_of(list.begin(), list.end(), [&](const elSSP<elVisual>& v) { return v.get() == visual; });
}

class gameView : public ::testing::Test {
protected:
    gameView() : view(new gaView("main", 0, 16, 0, 0)) {}
    elSSP<gaView> view;
};

TEST_F(gameView, AScreensTextOnTheViewStaysDrawnAcrossPublishes) {
    elSSP<elVisual2d> own(new elVisual2d());
    view->addVisual(own.get());
    view->publishToEngine();
    elSSP<elUIScreen> screen(new elUIScreen(view->engineView(), 100, nullptr));
    elSSP<elUIItemText> text = elUIItemText::create("Resume", 100.0f, 100.0f, 5, 0, 0, 608.0f, -1.0f);
    ASSERT_TRUE(text && text->glyphGroup);
    screen->addItem(elSSP<elUIItem>(text.get()));
    text->setVisible(true);
    ASSERT_TRUE(inEngineView(*view, text->glyphGroup.get()));
    for (int frame = 0; frame < 3; ++frame) {
        view->publishToEngine();
        EXPECT_TRUE(inEngineView(*view, text->glyphGroup.get())) << frame;
        EXPECT_TRUE(inEngineView(*view, own.get())) << frame;
    }
    // The view's own visuals come first, in their order.
    EXPECT_EQ(view->engineView()->visuals.front().get(), own.get());
    // Leaving the screen takes the text away, and no publish brings it back.
    screen->removeItem(elSSP<elUIItem>(text.get()));
    screen->detachView();
    view->publishToEngine();
    EXPECT_FALSE(inEngineView(*view, text->glyphGroup.get()));
}

TEST_F(gameView, WhatTheViewStopsHoldingLeavesTheEngineView) {
    elSSP<elVisual2d> a(new elVisual2d()), b(new elVisual2d()), direct(new elVisual2d());
    view->addVisual(a.get());
    view->addVisual(b.get());
    view->publishToEngine();
    view->engineView()->addVisual(direct.get());
    view->removeVisual(a.get());
    view->publishToEngine();
    EXPECT_FALSE(inEngineView(*view, a.get()));
    EXPECT_TRUE(inEngineView(*view, b.get()));
    EXPECT_TRUE(inEngineView(*view, direct.get()));
    // A visual both lists held goes with the view's own removal once its owner
    // takes it from the engine view too.
    view->addVisual(direct.get());
    view->publishToEngine();
    view->removeVisual(direct.get());
    view->engineView()->removeVisual(direct.get());
    view->publishToEngine();
    EXPECT_FALSE(inEngineView(*view, direct.get()));
    EXPECT_EQ(view->engineView()->visuals.size(), 1u);
}

}  // namespace
