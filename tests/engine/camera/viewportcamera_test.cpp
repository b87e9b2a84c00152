// Every view holds its own projection camera, shaped by the display.

#include <gtest/gtest.h>

#include "engine/visual/viewports/viewport.h"
#include "support/fakegraphicsdevice.h"

namespace {

TEST(ViewportCamera, EveryViewHoldsItsOwnCamera) {
    FakeGraphicsDevice device(1280, 1024);
    elSSP<elViewport> a(new elViewport("a", 0, 4, 0, 0));
    elSSP<elViewport> b(new elViewport("b", 0, 4, 1, 0));
    ASSERT_TRUE(a->camera);
    ASSERT_TRUE(b->camera);
    EXPECT_NE(a->camera.get(), b->camera.get());
    EXPECT_FLOAT_EQ(a->camera->aspect, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(a->camera->farDistance, 800.0f);
    // A controller holding the camera keeps it past the view.
    elSSP<elCamera> held = a->camera;
    a.reset();
    EXPECT_EQ(held->useCount(), 1);
}

}  // namespace
