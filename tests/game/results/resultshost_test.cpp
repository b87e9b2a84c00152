// The default results host's view dimming darkens the game's view 0 through that
// view's own screen fade (drawn over the 3-D scene, under the view's 2-D layer),
// and nothing else: the other player views and the UI view keep their brightness.
#include <gtest/gtest.h>

#include <memory>

#include "engine/visual/viewports/viewport.h"
#include "game/base/game.h"
#include "game/results/resultshost.h"

namespace {

TEST(resultsHostDimming, DarkensOnlyViewZerosSceneAndClearsAgain) {
    std::unique_ptr<gaGame> game(new gaGame());
    game->createViews(2, false, false, false);
    elViewport* main = game->getView(0)->engineView();
    elViewport* second = game->getView(1)->engineView();
    ASSERT_NE(nullptr, main);
    ASSERT_NE(nullptr, second);
    gaResultsHost& host = gaResultsHost::current();

    const struct {
        float value;
        bool on;
        uint8_t enabled;
        float fade;
    } cases[] = {
        {-0.8f, true, 1, -0.8f},  // the results sheet's dim
        {-1.0f, true, 1, -1.0f},  // dimmed to black (the replay loop's turn)
        {-0.3f, true, 1, -0.3f},  // on the way
        {-0.8f, false, 0, 0.0f},  // switched off: nothing left over the scene
        {0.0f, false, 0, 0.0f},   // cleared on leaving
    };
    for (const auto& c : cases) {
        host.setViewDimming(c.value, c.on);
        EXPECT_EQ(c.enabled, main->fadeEnabled) << c.value << " " << c.on;
        EXPECT_FLOAT_EQ(c.fade, main->fadeValue) << c.value << " " << c.on;
        EXPECT_FLOAT_EQ(c.value, host.dimming);
        EXPECT_EQ(c.on, host.dimmingOn);
        EXPECT_EQ(0, second->fadeEnabled);
        EXPECT_FLOAT_EQ(0.0f, second->fadeValue);
    }
}

TEST(resultsHostDimming, WithoutAGameOnlyTheValueIsKept) {
    if (gaGame::instance()) GTEST_SKIP() << "a game object is left from an earlier test";
    gaResultsHost& host = gaResultsHost::current();
    host.setViewDimming(-0.8f, true);
    EXPECT_FLOAT_EQ(-0.8f, host.dimming);
    EXPECT_TRUE(host.dimmingOn);
    host.setViewDimming(0.0f, false);
}

}  // namespace
