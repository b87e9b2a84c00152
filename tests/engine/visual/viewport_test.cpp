/*
 * Tests the viewport and its manager against a fake graphics device that reports a 1280 by 720
 * screen, or a zero size when asked, and a frame time of one sixtieth of a second. The viewport
 * cases cover how the kind picks the screen size, inclusive rectangles, the two fog records, light
 * normalisation, the visual set and its stable sort, and parent chains. The manager cases check
 * that views stay sorted by priority and leave the list when released. They also check that views
 * made while the loading renderer runs wait in a pending list until stopLoadingRenderer merges
 * them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualgroup.h"

namespace {

class FakeDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    // Handing this to the singleton base registers the fake as the elGraphicsDevice singleton
    // instance.
    FakeDevice() : elSingleton<elGraphicsDevice>(this) {}
    float getFrameSeconds() override { return 1.0f / 60; }
    void startLoadingRenderer(asyncRenderCallback*) override { loading = true; }
    void stopLoadingRenderer() override {
        loading = false;
        // Stopping the fake's loading renderer is what moves pending views into the manager's
        // list, as the pending test below relies on.
        elViewportManager::instance().mergePending();
    }
    bool isLoadingRendererRunning() override { return loading; }
    elVec2 getScreenSize(bool zero) override { return zero ? elVec2(0.0f, 0.0f) : elVec2(1280.0f, 720.0f); }
    bool loading = false;
};

// The rectangle is inclusive, so right is width minus one: kind 0 gives 1280 by 720 and right
// 1279, kind 1 gives 0 by 0 and right -1, kind 3 gives 2 by 2 and right 1.
TEST(Viewport, ConstructorTakesTheScreenSizeOfItsKind) {
    FakeDevice device;
    struct Case {
        int32_t kind;
        int32_t right, bottom;
        float width, height;
    } cases[] = {{0, 1279, 719, 1280, 720}, {1, -1, -1, 0, 0}, {3, 1, 1, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        elSSP<elViewport> v(new elViewport("main", 0, 4, 0, c.kind));
        EXPECT_EQ(v->rect[2], c.right);
        EXPECT_EQ(v->rect[3], c.bottom);
        EXPECT_EQ(v->width, c.width);
        EXPECT_EQ(v->height, c.height);
    }
}

TEST(Viewport, Defaults) {
    elSSP<elViewport> v(new elViewport("View", 5, 4, 2, 1));
    EXPECT_EQ(v->flags, 0x26FFu);
    EXPECT_EQ(v->playerIndex, 2);
    EXPECT_EQ(v->word2, 12);
    // The name is kept lower-cased, so "View" reads back as "view".
    EXPECT_STREQ(v->getName().c_str(), "view");
    EXPECT_EQ(v->lights[3].direction.y, -1.0f);
    EXPECT_EQ(v->fogs[1].farDistance, 1000.0f);
    EXPECT_EQ(v->fogs[1].limits[0], 0.0f);
    EXPECT_EQ(v->viewFlags[0], 1);
}

TEST(Viewport, SetRectGivesInclusiveSizes) {
    elSSP<elViewport> v(new elViewport("v", 0, 0, 0, 3));
    v->setRect(0, 0, 639, 479);
    EXPECT_EQ(v->width, 640.0f);
    EXPECT_EQ(v->height, 480.0f);
    EXPECT_EQ(v->left, 0.0f);
    EXPECT_EQ(v->top, 0.0f);
    v->setRect(100, 50, 199, 149);
    EXPECT_EQ(v->width, 100.0f);
    EXPECT_EQ(v->left, 100.0f);
    EXPECT_EQ(v->rectCopy[3], 149);
}

TEST(Viewport, FogRecordsAndTheFogFlag) {
    elSSP<elViewport> v(new elViewport("v", 0, 0, 0, 3));
    const elVec4 red(1, 0, 0, 1);
    // Index 2 is past the two fog records, so the call returns false and leaves both records at
    // their 100 near distance with the fog flag clear.
    EXPECT_FALSE(v->setFog(red, true, 2, 1, 2, 3, 1));
    EXPECT_EQ(v->flags & elViewport::kFlagFog, 0u);
    EXPECT_EQ(v->fogs[0].nearDistance, 100.0f);
    EXPECT_EQ(v->fogs[1].nearDistance, 100.0f);

    // Enabling record 1 sets the fog flag and stores the fifth argument, 20, as the far distance,
    // with the last argument as the mode.
    EXPECT_TRUE(v->setFog(red, true, 1, 10, 20, 30, 2));
    EXPECT_NE(v->flags & elViewport::kFlagFog, 0u);
    EXPECT_EQ(v->fogs[1].limits[1], FLT_MAX);
    EXPECT_EQ(v->fogs[1].farDistance, 20.0f);
    EXPECT_EQ(v->fogs[1].mode, 2);
    EXPECT_TRUE(v->setFog(red, false, 1, 10, 20, 30, 2));
    EXPECT_EQ(v->flags & elViewport::kFlagFog, 0u);
    EXPECT_EQ(v->flags, 0x26FFu & ~elViewport::kFlagFog);
}

TEST(Viewport, GetFogReadsBackWhatSetFogWrote) {
    elSSP<elViewport> v(new elViewport("v", 0, 0, 0, 3));
    const elVec4 grey(0.2f, 0.3f, 0.4f, 1);
    ASSERT_TRUE(v->setFog(grey, true, 0, 20, 28, 100, 0));
    ASSERT_TRUE(v->setFog(grey, false, 1, 5, 6, 7, 3));
    elVec4 colour;
    float a = 0, b = 0, c = 0;
    int32_t mode = -1;
    // getFog returns the record's enabled state, true for record 0 and false for record 1, but
    // copies the values out in both cases.
    EXPECT_TRUE(v->getFog(0, colour, a, b, c, mode));
    EXPECT_EQ(colour.y, 0.3f);
    EXPECT_EQ(a, 20.0f);
    EXPECT_EQ(b, 28.0f);
    EXPECT_EQ(c, 100.0f);
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(v->getFog(1, colour, a, b, c, mode));
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(mode, 3);
    // An index beyond the two records copies nothing.
    for (int32_t n : {-1, 2}) {
        a = -9.0f;
        EXPECT_FALSE(v->getFog(n, colour, a, b, c, mode));
        EXPECT_EQ(a, -9.0f);
    }
}

TEST(Viewport, SetLightNormalisesAndReplacesZero) {
    elSSP<elViewport> v(new elViewport("v", 0, 0, 0, 3));
    const elVec4 c(0.5f, 0.5f, 0.5f, 1);
    // A direction this short is replaced by (0, 0, 1) instead of being normalised.
    v->setLight(1, elVec3(0, 0, 1e-7f), c, c, c);
    EXPECT_EQ(v->getLight(1).direction.z, 1.0f);
    // Other directions are scaled to unit length: (3, 0, 4) has length 5, giving (0.6, 0, 0.8).
    v->setLight(2, elVec3(3, 0, 4), c, c, c);
    EXPECT_FLOAT_EQ(v->getLight(2).direction.x, 0.6f);
    EXPECT_FLOAT_EQ(v->getLight(2).direction.z, 0.8f);
}

TEST(Viewport, VisualListIsASetAndSortsStably) {
    elSSP<elViewport> v(new elViewport("v", 0, 4, 0, 3));
    std::vector<elSSP<elVisual3d>> visuals;
    const int32_t orders[] = {20, 18, 20, 5, 18};
    for (int32_t order : orders) {
        visuals.emplace_back(new elVisual3d());
        visuals.back()->renderOrder = order;
        v->addVisual(visuals.back().get());
    }
    // Adding a visual already in the list is ignored and takes no reference, so the count stays 2:
    // the vector's and the list's.
    v->addVisual(visuals[0].get());
    ASSERT_EQ(v->visuals.size(), 5u);
    EXPECT_EQ(visuals[0]->useCount(), 2);
    // The sort is ascending by renderOrder and keeps insertion order among equals, so orders 20,
    // 18, 20, 5, 18 become 5, then 18 (second), 18 (fifth), 20 (first), 20 (third).
    v->sortVisuals();
    const elVisual* expected[] = {visuals[3].get(), visuals[1].get(), visuals[4].get(), visuals[0].get(),
                                  visuals[2].get()};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(v->visuals[i].get(), expected[i]) << i;
    v->removeVisual(visuals[1].get());
    EXPECT_EQ(v->visuals.size(), 4u);
    EXPECT_EQ(visuals[1]->useCount(), 1);
}

TEST(Viewport, RootVisualListFollowsParentsAndSurvivesACycle) {
    elSSP<elViewport> root(new elViewport("root", 0, 0, 0, 3));
    elSSP<elViewport> child(new elViewport("child", 0, 0, 0, 3));
    child->parentView = root;
    // The root list is found by following parentView up to a view with no parent; when the chain
    // loops, the view's own list is returned.
    EXPECT_EQ(&child->getRootVisualList(), &root->visuals);
    root->parentView = child;  // a cycle: the view's own list
    EXPECT_EQ(&child->getRootVisualList(), &child->visuals);
    // Clearing the link breaks the cycle, so the two reference-counted views can be freed when the
    // test ends.
    root->parentView.reset();
}

TEST(ViewportManager, SortsByPriorityAndUnregisters) {
    elViewportManager& mgr = elViewportManager::instance();
    const uint32_t before = mgr.views().size();
    // Views register with the manager on construction; creating them with priorities 20, 10, 30
    // checks that the list is ordered by priority and not by creation.
    elSSP<elViewport> b(new elViewport("b", 20, 0, 1, 3));
    elSSP<elViewport> a(new elViewport("a", 10, 0, 1, 3));
    elSSP<elViewport> c(new elViewport("c", 30, 0, 1, 3));
    ASSERT_EQ(mgr.views().size(), before + 3);
    for (uint32_t i = 1; i < mgr.views().size(); ++i)
        EXPECT_LE(mgr.views()[i - 1]->priority, mgr.views()[i]->priority);
    b.reset();
    EXPECT_EQ(mgr.views().size(), before + 2);
    for (elViewport* v : mgr.views()) EXPECT_NE(v->priority, 20);
}

TEST(ViewportManager, ViewMadeWhileLoadingIsPendingUntilMerged) {
    FakeDevice device;
    elViewportManager& mgr = elViewportManager::instance();
    device.startLoadingRenderer(nullptr);
    // The fourth argument is the player index, and the default viewport is the player 0 view,
    // found even while both views are still pending.
    elSSP<elViewport> other(new elViewport("other", 0, 0, 3, 3));
    elSSP<elViewport> view(new elViewport("player", 0, 0, 0, 3));
    ASSERT_EQ(mgr.pendingViews().size(), 2u);
    EXPECT_EQ(mgr.getDefaultViewport(), view.get());
    device.stopLoadingRenderer();
    // The view stays the default after the merge and stops being reported once it is released.
    EXPECT_TRUE(mgr.pendingViews().empty());
    EXPECT_EQ(mgr.getDefaultViewport(), view.get());
    view.reset();
    EXPECT_EQ(mgr.getDefaultViewport(), nullptr);
}

}  // namespace
