// The shadow-map settings the shaders bind for a context: a model context's
// own, a custom visual's from the model context built for its model name,
// and none for a custom visual without one.
#include <gtest/gtest.h>

#include "engine/visual/visualcustom.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadersources.h"
#include "platform/win/visual/contexts/customcontext.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/resources/model.h"
#include "support/memoryfiles.h"
#include "tools/bdaewriter.h"

namespace {

class ShadowSource : public testing::Test {
protected:
    void SetUp() override {
        device.attachRenderer(nullptr, 0.5f);
        // Besides the context makers, this also sets wsShader::shadowObjectOf, which the test
        // checks first.
        wsInstallVisualContextMakers(device);
        // The "rock" models below load this cube mesh from memory.
        files.add("graphics/rock.bdae", writeBdaeFile(bdaeCube("body", "")));
    }
    void TearDown() override {
        // Frames are drained before the models are freed.
        device.drainFrames();
        elResourceRegistry<wsModel>::instance().freeAll(true);
    }
    // Maps onto the shadow object as position (x, 2, 3), radius extent, mapId stamp and mapIndex
    // index.
    static void setMap(wsVisualShadowContext& c, float x, float extent, int32_t stamp, int32_t index) {
        c.setShadowMapCentre(x, 2, 3);
        c.setShadowMapExtent(extent);
        c.setShadowMapStamp(stamp);
        c.setShadowMapIndex(index);
    }
    memoryFileManager files;
    wsGraphicsDevice device;
};

}  // namespace

TEST_F(ShadowSource, ShadersBindTheContextsOrItsShadowSourcesMap) {
    EXPECT_EQ(wsShader::shadowObjectOf, &wsShadowObjectOf) << "installed with the context makers";

    elSSP<elVisual3d> model(new elVisual3d());
    model->model = elModelResource("rock");
    device.createVisualContext(model.get(), 0);
    // The cast is null unless the model got a shadow context, which the assert catches.
    auto* own = dynamic_cast<wsVisualShadowContext*>(model->context.get());
    ASSERT_TRUE(own);
    // Expect position 1 and 3, radius 40, map 7 and index 2.
    setMap(*own, 1, 40, 7, 2);
    const wsShadowObject* o = wsShadowObjectOf(own);
    ASSERT_TRUE(o);
    EXPECT_FLOAT_EQ(o->position[0], 1);
    EXPECT_FLOAT_EQ(o->position[2], 3);
    EXPECT_FLOAT_EQ(o->radius, 40);
    EXPECT_EQ(o->mapId, 7);
    EXPECT_EQ(o->mapIndex, 2);

    elSSP<elVisualCustom> shaded(new elVisualCustom());
    shaded->model = elModelResource("rock");
    device.createVisualContext(shaded.get(), 0);
    auto* custom = dynamic_cast<wsCustomContextBase*>(shaded->context.get());
    ASSERT_TRUE(custom);
    // A custom visual given a model name gets a model context as its shadow source.
    ASSERT_TRUE(custom->shadowSource());
    setMap(*custom, 9, 99, 99, 9);  // the custom context's own settings are not used
    setMap(*dynamic_cast<wsVisualShadowContext*>(custom->shadowSource()), 5, 60, 11, 1);
    // The source's values must come back, not the custom context's own.
    o = wsShadowObjectOf(custom);
    ASSERT_TRUE(o);
    EXPECT_FLOAT_EQ(o->position[0], 5);
    EXPECT_FLOAT_EQ(o->radius, 60);
    EXPECT_EQ(o->mapId, 11);
    EXPECT_EQ(o->mapIndex, 1);

    elSSP<elVisualCustom> plain(new elVisualCustom());
    // With no model name there is no shadow source, and so no shadow object.
    device.createVisualContext(plain.get(), 0);
    auto* plainContext = dynamic_cast<wsCustomContextBase*>(plain->context.get());
    ASSERT_TRUE(plainContext);
    EXPECT_EQ(wsShadowObjectOf(plainContext), nullptr);
    // A null context also yields null.
    EXPECT_EQ(wsShadowObjectOf(nullptr), nullptr);
}
