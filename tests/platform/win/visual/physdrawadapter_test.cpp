// Physics debug drawing reaches the debug primitive drawer through the adapter.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "engine/visual/viewports/viewportmanager.h"
#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/visual/physdrawadapter.h"
#include "support/fakegraphicsdevice.h"
#include "support/graphicsdoubles.h"

namespace {

// Records the format string and the first variadic argument, read as a C string, of each 3D text
// call, and counts calls that arrive with a viewport.
struct TextDevice : FakeGraphicsDevice {
    void drawText3d(elViewport* view, const elVec3&, int32_t, const char* format, ...) override {
        va_list args;
        va_start(args, format);
        formats += format;
        texts += va_arg(args, const char*);
        va_end(args);
        views += view ? 1 : 0;
    }
    std::string formats, texts;
    int views = 0;
};

}  // namespace

TEST(PhysDrawAdapter, LinesSpheresAndTrianglesBecomeDrawerRecords) {
    wsDrawPrim drawer;
    // Installing the drawer as the global instance is what routes the adapter's calls into its
    // blocks.
    elDrawPrim::setInstance(&drawer);
    elPhysDrawSink& sink = wsPhysDrawAdapter::instance();
    sink.setColour(elColour(0, 1, 0, 1));
    sink.line(elVec3(0, 0, 0), elVec3(1, 2, 3));
    sink.sphere(elVec3(0, 0, 0), 2);
    sink.triangle(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0), elColour(), elColour(), elColour());
    const wsDrawPrimBlock& block = drawer.blocks[drawer.frameBlock];
    ASSERT_EQ(block.lines.size(), 1u);
    EXPECT_EQ(block.lines[0].colour[0], 0.0f);
    EXPECT_EQ(block.lines[0].b[2], 3.0f);
    // One sphere becomes three circle records.
    EXPECT_EQ(block.circles.size(), 3u);
    EXPECT_EQ(block.triangles.size(), 1u);
    elDrawPrim::setInstance(nullptr);
    // With no drawer instance set, the call must simply be dropped.
    sink.line(elVec3(), elVec3());  // no drawer: nothing, no crash
}

TEST(PhysDrawAdapter, TextIsDataNeverAFormat) {
    TextDevice device;
    elPhysDrawSink& sink = wsPhysDrawAdapter::instance();
    // With no viewport yet, the text is not drawn.
    sink.text3d(elVec3(), "no view yet");
    EXPECT_TRUE(device.texts.empty());
    elSSP<elViewport> view = gfxtest::makeView(0, 3);
    // The text arrives as the argument to the format "%s", so its percent signs reach the device
    // as plain characters.
    sink.text3d(elVec3(), "100%s%n");
    EXPECT_EQ(device.formats, "%s");
    EXPECT_EQ(device.texts, "100%s%n");
    EXPECT_EQ(device.views, 1);
}
