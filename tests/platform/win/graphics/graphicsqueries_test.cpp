// Screen, projection and PC-interface answers of the graphics device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/graphicsdoubles.h"
#include "support/settingsowners.h"

using gfxtest::RenderThread;

namespace {

// A device reading the given render device's fields, with no render thread.
struct DeviceOnFields {
    // The render device is declared before the graphics device, so it is destroyed after it, since
    // members are destroyed in reverse order of declaration.
    wsRenderDevice rd;
    wsGraphicsDevice device;
    DeviceOnFields() {
        // Attaching a null hand-over leaves the device with no render thread, so each query reads
        // the public fields of rd that the test set just before.
        device.attachRenderDevice(&rd);
        device.attachRenderer(nullptr, 0.5f);
    }
};

}  // namespace

// Each row sets the window size and the letterbox flag, then checks the reported screen size and
// narrow flag. With letterbox on, 1920x1200 must report a height of 1080, which is 1920 / 16 * 9.
// Asking with true instead must give a zero size and never narrow, whatever the window.
TEST(GraphicsQueries, ScreenSizeAndNarrowAspect) {
    struct Case {
        uint32_t w, h;
        bool letterbox;
        float sw, sh;
        bool narrow;
    } cases[] = {
        {1920, 1200, false, 1920, 1200, false},
        {1920, 1200, true, 1920, 1080, false},
        {1280, 1024, false, 1280, 1024, true},
        {1400, 900, false, 1400, 900, true},  // 1.5556: exactly 14:9 counts as narrow
    };
    for (const Case& c : cases) {
        DeviceOnFields d;
        d.rd.windowWidth = c.w;
        d.rd.windowHeight = c.h;
        d.device.setLetterbox(c.letterbox);
        // The window fields are written after construction, so the size must be read from rd at
        // query time.
        const elVec2 s = d.device.getScreenSize(false);
        EXPECT_EQ(s.x, c.sw) << c.w << "x" << c.h;
        EXPECT_EQ(s.y, c.sh) << c.w << "x" << c.h;
        EXPECT_EQ(d.device.isNarrowAspect(false), c.narrow) << c.w << "x" << c.h;
        const elVec2 z = d.device.getScreenSize(true);
        EXPECT_EQ(z.x, 0.0f);
        EXPECT_EQ(z.y, 0.0f);
        EXPECT_FALSE(d.device.isNarrowAspect(true));
    }
}

// The view from makeView(0, 0) and its camera are used unchanged. The rows imply three things: a
// point on the axis at depth 10 lands at 50, 50; x from 10 to -10 at that depth spans the whole
// width; and world +x goes to screen left while world -y goes down.
TEST(GraphicsQueries, WorldToScreenThroughTheFixedCamera) {
    wsGraphicsDevice device;
    elSSP<elViewport> view = gfxtest::makeView(0, 0);
    const elCamera& camera = *view->camera;
    struct Case {
        elVec3 p;
        bool in;
        float x, y;
    } cases[] = {
        {{0, 0, 10}, true, 50, 50},
        {{5, -5, 10}, true, 25, 75},
        {{-10, 0, 10}, true, 100, 50},   // right edge of the view
        {{10, 0, 10}, true, 0, 50},      // left edge
        {{30, 0, 10}, false, -100, 50},  // outside: written, but false
    };
    for (const Case& c : cases) {
        // The outputs start at -1 so that a row whose expected value happens to match the seed
        // can't pass unless the call wrote it.
        float x = -1.0f, y = -1.0f;
        EXPECT_EQ(device.worldToScreen(camera, c.p, x, y, *view), c.in) << c.p.x;
        EXPECT_NEAR(x, c.x, 1e-3f) << c.p.x;
        EXPECT_NEAR(y, c.y, 1e-3f) << c.p.x;
    }
    // Unlike the off-screen row at x 30, which still writes its position, a point behind the eye
    // returns false before anything is written.
    float x = 123.0f, y = 456.0f;
    EXPECT_FALSE(device.worldToScreen(camera, elVec3(0, 0, -10), x, y, *view));
    EXPECT_EQ(x, 123.0f) << "behind the camera leaves the outputs alone";
    EXPECT_EQ(y, 456.0f);
    EXPECT_FALSE(device.worldToScreen(camera, elVec3(0, 0, 0), x, y, *view)) << "w = 0 is not in front";
}

// Each step changes the camera on top of the previous steps, and the same point (5, -5, 10) is
// projected after every change. Moving the eye to x 5 centres the point, giving x 50. The fov step
// doubles the half-angle tangent, so the vertical offset from centre halves from 25 to 12.5.
// Aspect 2 leaves y as it was. Moving the eye back then gives an x offset of 25 / 2 / 2 = 6.25, so
// x is 50 - 6.25 = 43.75.
TEST(GraphicsQueries, WorldToScreenFollowsEveryChangeOfTheCamera) {
    wsGraphicsDevice device;
    elSSP<elViewport> view = gfxtest::makeView(0, 0);
    elCamera& camera = *view->camera;
    struct Step {
        void (*change)(elCamera&);
        float x, y;
    } steps[] = {
        {[](elCamera&) {}, 25, 75},
        {[](elCamera& c) { c.transform.row[3] = elVec3(5, 0, 0); }, 50, 75},
        {[](elCamera& c) { c.fov = 2.0f * 63.434948f; }, 50, 62.5f},  // tan(fov / 2) = 2
        {[](elCamera& c) { c.aspect = 2.0f; }, 50, 62.5f},
        {[](elCamera& c) { c.transform.row[3] = elVec3(0, 0, 0); }, 43.75f, 62.5f},
    };
    for (const Step& s : steps) {
        // The step edits the view's own camera, so the device must notice field changes on the
        // same camera object between calls.
        s.change(camera);
        float x = 0, y = 0;
        device.worldToScreen(camera, elVec3(5, -5, 10), x, y, *view);
        EXPECT_NEAR(x, s.x, 1e-2f);
        EXPECT_NEAR(y, s.y, 1e-2f);
    }
}

// Every input of the projection changed in turn: the kept device answers bit for
// bit as a device meeting the camera for the first time, and the position moves
// for every input it depends on (near and far only shape depth).
TEST(GraphicsQueries, WorldToScreenFollowsEachProjectionInputAlone) {
    elSSP<elViewport> view = gfxtest::makeView(0, 0, 10, 20, 650, 500);
    elCamera& camera = *view->camera;
    // The up and forward rows are not axis-aligned and the eye is offset, so each component of
    // them enters the projected position of the point.
    camera.transform.row[1] = elVec3(0.1f, 1.0f, 0.2f);
    camera.transform.row[2] = elVec3(0.2f, 0.1f, 1.0f);
    camera.transform.row[3] = elVec3(1.0f, 2.0f, -3.0f);
    camera.aspect = 1.5f;
    camera.fov = 70.0f;
    struct Step {
        const char* input;
        void (*change)(elCamera&);
        bool moves;
    } steps[] = {
        {"up x", [](elCamera& c) { c.transform.row[1].x += 0.05f; }, true},
        {"up y", [](elCamera& c) { c.transform.row[1].y += 0.05f; }, true},
        {"up z", [](elCamera& c) { c.transform.row[1].z += 0.05f; }, true},
        {"forward x", [](elCamera& c) { c.transform.row[2].x += 0.05f; }, true},
        {"forward y", [](elCamera& c) { c.transform.row[2].y += 0.05f; }, true},
        {"forward z", [](elCamera& c) { c.transform.row[2].z += 0.05f; }, true},
        {"eye x", [](elCamera& c) { c.transform.row[3].x += 0.05f; }, true},
        {"eye y", [](elCamera& c) { c.transform.row[3].y += 0.05f; }, true},
        {"eye z", [](elCamera& c) { c.transform.row[3].z += 0.05f; }, true},
        {"aspect", [](elCamera& c) { c.aspect += 0.05f; }, true},
        {"near", [](elCamera& c) { c.nearDistance += 0.05f; }, false},
        {"far", [](elCamera& c) { c.farDistance += 5.0f; }, false},
        {"fov", [](elCamera& c) { c.fov += 1.0f; }, true},
        {"orthographic on", [](elCamera& c) { c.orthographic = true; }, true},
        {"orthographic scale", [](elCamera& c) { c.orthographicScale += 0.5f; }, true},
        {"orthographic aspect", [](elCamera& c) { c.aspect += 0.05f; }, true},
        {"orthographic near", [](elCamera& c) { c.nearDistance += 0.05f; }, false},
        {"orthographic off", [](elCamera& c) { c.orthographic = false; }, true},
        {"right row (not an input)", [](elCamera& c) { c.transform.row[0] = elVec3(9, 9, 9); }, false},
    };
    struct Answer {
        bool in;
        float x, y;
    };
    // One fixed point is asked about for the whole test; only the camera changes between answers.
    const elVec3 point(1.5f, 1.0f, 2.0f);
    const auto ask = [&](wsGraphicsDevice& device) {
        Answer a{false, -1.0f, -1.0f};
        a.in = device.worldToScreen(camera, point, a.x, a.y, *view);
        return a;
    };
    // The kept device answers at every step, so anything it keeps from earlier calls must follow
    // each change. The fresh device is built per step and has only ever seen the current camera.
    wsGraphicsDevice kept;
    Answer before = ask(kept);
    ASSERT_TRUE(before.in);
    for (const Step& s : steps) {
        s.change(camera);
        const Answer now = ask(kept);
        wsGraphicsDevice fresh;
        const Answer first = ask(fresh);
        EXPECT_EQ(now.in, first.in) << s.input;
        // memcmp compares the raw float bits, so the check fails on a one-ulp difference. It also
        // fails where +0 and -0 differ, which == would accept.
        EXPECT_EQ(std::memcmp(&now.x, &first.x, sizeof(float)), 0) << s.input << ": " << now.x << " vs " << first.x;
        EXPECT_EQ(std::memcmp(&now.y, &first.y, sizeof(float)), 0) << s.input << ": " << now.y << " vs " << first.y;
        // The movement check compares with the previous step's answer, so the near, far and
        // right-row steps must leave x and y exactly equal to the step before.
        EXPECT_EQ(now.x != before.x || now.y != before.y, s.moves) << s.input;
        before = now;
    }
}

// Orthographic scale 5 is the half height, so the volume spans y -5 to 5. Aspect 0.5 gives a half
// width of 2.5. The point has the eye's x and y 5, the top of the volume, so it must land at the
// view's horizontal centre and top row, here 60 and 20. Its depth of 50 plays no part in the
// position.
TEST(GraphicsQueries, WorldToScreenWithAMovedOrthographicCamera) {
    wsGraphicsDevice device;
    elSSP<elViewport> view = gfxtest::makeView(0, 0, 10, 20, 110, 220);
    elCamera& camera = *view->camera;
    camera.orthographic = true;
    camera.orthographicScale = 5.0f;  // half height
    camera.aspect = 0.5f;
    camera.transform.row[3] = elVec3(100, 0, 0);
    float x = 0, y = 0;
    ASSERT_TRUE(device.worldToScreen(camera, elVec3(100, 5, 50), x, y, *view));
    EXPECT_NEAR(x, 60.0f, 1e-3f);
    EXPECT_NEAR(y, 20.0f, 1e-3f) << "the top of the volume is the view's top";
}

// Each row picks a pixel and expects the ray's ends at depths 1 and 100 along the camera axis. The
// corner 0, 0 gives (1, 1, 1) and (100, 100, 100), which matches the forward mapping, where +x and
// +y of the world go to the screen's left and top.
TEST(GraphicsQueries, ScreenToRayGivesNearAndFarPointsThatMapBack) {
    wsGraphicsDevice device;
    elSSP<elViewport> view = gfxtest::makeView(0, 0);
    const elCamera& camera = *view->camera;
    struct Case {
        float px, py;
        elVec3 nearP, farP;
    } cases[] = {
        {50, 50, {0, 0, 1}, {0, 0, 100}},
        {0, 0, {1, 1, 1}, {100, 100, 100}},
        {25, 75, {0.5f, -0.5f, 1}, {50, -50, 100}},
    };
    for (const Case& c : cases) {
        elVec3 n, f;
        EXPECT_TRUE(device.screenToRay(camera, c.px, c.py, n, f, *view));
        EXPECT_NEAR(n.x, c.nearP.x, 1e-4f);
        EXPECT_NEAR(n.y, c.nearP.y, 1e-4f);
        EXPECT_NEAR(n.z, c.nearP.z, 1e-4f);
        EXPECT_NEAR(f.x, c.farP.x, 1e-3f);
        EXPECT_NEAR(f.y, c.farP.y, 1e-3f);
        EXPECT_NEAR(f.z, c.farP.z, 1e-3f);
    }
    // As a round trip, the far end of the ray through 25, 75 must project back onto the same
    // pixel.
    elVec3 n, f;
    device.screenToRay(camera, 25, 75, n, f, *view);
    float x = 0, y = 0;
    EXPECT_TRUE(device.worldToScreen(camera, f, x, y, *view));
    EXPECT_NEAR(x, 25.0f, 1e-3f);
    EXPECT_NEAR(y, 75.0f, 1e-3f);
}

// The ray must be finite for any pixel on this view, here 17, 3. Its near end is the eye (1, 2, 3)
// plus 1 along z and its far end is the eye plus 100, the same depths the unmoved camera gave
// above.
TEST(GraphicsQueries, ScreenToRayOnAnEmptyViewGivesTheCentreRay) {
    wsGraphicsDevice device;
    elSSP<elViewport> view = gfxtest::makeView(0, 0, 40, 40, 40, 40);
    view->camera->transform.row[3] = elVec3(1, 2, 3);
    elVec3 n, f;
    EXPECT_TRUE(device.screenToRay(*view->camera, 17, 3, n, f, *view));
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(f.x) && std::isfinite(f.y));
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_FLOAT_EQ(n.y, 2.0f);
    EXPECT_FLOAT_EQ(n.z, 4.0f);
    EXPECT_FLOAT_EQ(f.z, 103.0f);
}

// Only target 0 stores the colour; target 1 leaves the initial 0. Red with full alpha packs as
// 0xFFFF0000: alpha in the top byte, then red.
TEST(GraphicsQueries, ClearColourIgnoresTargetOne) {
    wsGraphicsDevice device;
    device.setClearColour(elColour(1.0f, 0.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(device.clearColour, 0u);
    device.setClearColour(elColour(1.0f, 0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(device.clearColour, 0xFFFF0000u);
}

// getDisplayMode bounds-checks the index against rd's list. Index 2, which equals the count,
// answers null, and so does 0xFFFFFFFF, which must not wrap into range. Without an attached render
// device the count is 0, index 0 answers null and no display device is reported.
TEST(GraphicsQueries, DisplayModesAreSixteenByteEntriesAndOutOfRangeIsNull) {
    DeviceOnFields d;
    d.rd.displayModes.push_back({1280, 720, 60});
    d.rd.displayModes.push_back({1920, 1080, 144});
    EXPECT_EQ(d.device.getDisplayModeCount(), 2u);
    const elGraphicsDevicePC::DisplayMode* m = d.device.getDisplayMode(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->width, 1920u);
    EXPECT_EQ(m->height, 1080u);
    EXPECT_EQ(m->refreshRate, 144u);
    EXPECT_EQ(m->reserved, 0u);
    EXPECT_EQ(d.device.getDisplayMode(2), nullptr);
    EXPECT_EQ(d.device.getDisplayMode(0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(d.device.hasDisplayDevice());
    wsGraphicsDevice alone;
    EXPECT_EQ(alone.getDisplayMode(0), nullptr);
    EXPECT_EQ(alone.getDisplayModeCount(), 0u);
    EXPECT_FALSE(alone.hasDisplayDevice());
}

// The render-thread double runs on rd.handOver, logs each command the device sends and answers
// with commandResult. Anisotropy first reads as rd's limit of 4, below the caps value of 8.
TEST(GraphicsQueries, QualitySettingsAndCommandsThroughTheRenderThread) {
    wsRenderDevice rd;
    rd.caps.maxAnisotropy = 8;
    rd.maxAnisotropyLimit = 4;
    gfxtest::QualityOwner quality;
    gfxtest::ScaleOwner scale;
    gfxtest::seatSettingsOwners(rd, quality, scale);
    quality.value = 2;
    RenderThread render(rd.handOver);
    wsGraphicsDevice device;
    device.attachRenderDevice(&rd);
    EXPECT_EQ(device.getMaxAnisotropy(), 4u);
    EXPECT_EQ(device.getPostEffectQuality(), 2);

    // The request of 16 is clamped to the caps value of 8, not to the limit of 4. With the flag
    // false the setting is not applied, so no command goes out.
    device.setMaxAnisotropy(16, false);
    EXPECT_EQ(device.getMaxAnisotropy(), 8u);
    EXPECT_TRUE(render.commands().empty()) << "not applied: nothing sent";
    device.setHalfSpeedOption(false, true);
    ASSERT_EQ(render.commands().size(), 1u);
    EXPECT_EQ(render.commands()[0].kind, wsRenderCommand::quality);

    // Each shadow index call sends a command whether it succeeds or fails. A failed one leaves the
    // stored index at 3.
    device.setShadowScaleIndex(3);
    EXPECT_EQ(device.getShadowScaleIndex(), 3);
    render.commandResult = false;
    EXPECT_FALSE(device.setShadowScaleIndex(1));
    EXPECT_EQ(device.getShadowScaleIndex(), 3) << "a failed command keeps the old index";

    render.commandResult = true;
    elGraphicsDevicePC::DisplaySettings s;
    s.width = 1600;
    s.height = 900;
    s.refreshRate = 75;
    s.multisampleCount = 4;
    // The commands so far are quality, shadow 3 and shadow 1, so the two display-settings commands
    // land at entries 3 and 4. Their bytes are copied into the command struct to read the fields.
    EXPECT_TRUE(device.applyDisplaySettings(s, true, false));
    EXPECT_TRUE(device.applyDisplaySettings(s, false, true));
    std::vector<RenderThread::Command> sent = render.commands();
    ASSERT_EQ(sent.size(), 5u);
    wsDisplaySettingsCommand full, windowed;
    std::memcpy(&full, sent[3].bytes.data(), sizeof full);
    std::memcpy(&windowed, sent[4].bytes.data(), sizeof windowed);
    EXPECT_EQ(full.width, 1600u);
    EXPECT_EQ(full.refreshRate, 75);
    EXPECT_EQ(full.multisampleCount, 0) << "full screen sends no multisampling";
    EXPECT_EQ(full.fullScreen, 1);
    EXPECT_EQ(full.displayFlag, 0);
    EXPECT_EQ(windowed.multisampleCount, 4);
    EXPECT_EQ(windowed.fullScreen, 0);
    // After shutdown the command cannot reach the render thread: the call answers false and the
    // index stays 3.
    device.shutdown();
    EXPECT_FALSE(device.setShadowScaleIndex(0)) << "after shutdown a command fails";
    EXPECT_EQ(device.getShadowScaleIndex(), 3);
}

// The starting index comes from rd's scale owner, so the device reports 4 before any set call;
// render.stop() ends the thread double explicitly.
TEST(GraphicsQueries, ShadowScaleIndexStartsFromTheRenderDevice) {
    wsRenderDevice rd;
    gfxtest::QualityOwner quality;
    gfxtest::ScaleOwner scale;
    gfxtest::seatSettingsOwners(rd, quality, scale);
    scale.scale = 4.0f;  // index 4 of the scale table
    RenderThread render(rd.handOver);
    wsGraphicsDevice device;
    device.attachRenderDevice(&rd);
    EXPECT_EQ(device.getShadowScaleIndex(), 4);
    EXPECT_TRUE(device.setShadowScaleIndex(1));
    render.stop();
}
