// The hub locator drawn by the real render device under the offscreen driver
// and read back: the hub's zones beside the drag strip, as the hub registers
// them (position plus the zone's label offset), each get a marker at its
// projected point, the one beyond the view's side at the clamped edge.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/flow/flowservices.h"
#include "game/hud/huditemlocator.h"
#include "platform/host/gpu/device.h"
#include "platform/win/support/pixelscene.h"
#include "support/memoryfiles.h"
#include "tools/brreswriter.h"

using namespace hostgpu;

namespace {

constexpr uint32_t kSize = 96;
constexpr uint32_t kClear = 0xFF000000u;
constexpr uint32_t kSheet = 256;

std::vector<uint8_t> solid(uint32_t rgba) {
    std::vector<uint8_t> out(size_t(kSheet) * kSheet * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i] = uint8_t(rgba >> 24);
        out[i + 1] = uint8_t(rgba >> 16);
        out[i + 2] = uint8_t(rgba >> 8);
        out[i + 3] = uint8_t(rgba);
    }
    return out;
}

// The drag strip's hub zones (their positions in the sample level) with the
// offset the hub adds for the label.
struct Zone {
    elVec3 position;
    const char* label;
    int32_t kind;
};
const Zone kZones[] = {
    {{300, 0, 400}, "EnvSelectLabel", 0},  // beyond the view's side: the clamped edge
    {{300, 0, 440}, "GreenDriverLabel", 2},
    {{300, 0, 450}, "BlueDriverLabel", 2},
    {{300, 0, 470}, "YellowDriverLabel", 2},
};
const elVec3 kLabelOffset(0.0f, 2.0f, 0.0f);

class HudPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        brresWriterFile sheet;
        sheet.textures.push_back({"ui_cutup", kSheet, kSheet, 0, ddsFromRgba(kSheet, kSheet, solid(0xFF2020FFu))});
        sheet.textures.push_back({"ui_cutup_bg", kSheet, kSheet, 0, ddsFromRgba(kSheet, kSheet, solid(0x2020FFFFu))});
        files.add("graphics/be/hud/drivergreen/batchTextures.brres", writeBrresFile(sheet));
        startScene({kSize, kClear, true, true});
        if (HasFatalFailure()) return;
        gaEventSetup* setup = gaEventSetup::create();
        setup->mode = 0;
        setup->driverColour = 0;
        // As the start-up: what the game object asks of the flow.
        gaInstallFlowServices();
        gaGame::create()->createViews(1, false, false, false);
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
    }
    void TearDown() override {
        locator = elSSP<gaHUDItemLocator>();
        gaEventSetup::destroy();
        delete gaGame::instance();
        stepTimeUnscaled = stepTimeScaled = 0.0f;
        stopScene();
    }

    void draw(gaView& view) {
        rd->areaX = rd->areaY = 0;
        rd->areaWidth = rd->areaHeight = kSize;
        uint32_t half = 0;
        for (int frame = 0; frame < 2; ++frame) {
            view.publishToEngine();
            half = recordFrame();
        }
        wsRenderView* rv = nullptr;
        for (wsRenderView* r : graphics.frameRecords[half].views)
            if (strcasecmp(r->name, view.name.c_str()) == 0) rv = r;
        ASSERT_TRUE(rv);
        Device& d = *rd->device;
        d.beginScene();
        d.setRenderTarget(0, surface);
        d.setDepthStencilSurface(nullptr);
        d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
        d.clear(0, nullptr, CLEAR_TARGET, kClear, 1.0f, 0);
        rd->drawLayer2d(*rv, false, false, half);
        d.endScene();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(d.readSurface(surface, bytes), kOk);
        pixels.assign(bytes.size() / 4, 0);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    }
    bool litNear(float x, float y) const {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = int(x) + dx, py = int(y) + dy;
                if (px < 0 || py < 0 || px >= int(kSize) || py >= int(kSize)) continue;
                if ((pixels[size_t(py) * kSize + size_t(px)] & 0xFFFFFFu) != (kClear & 0xFFFFFFu)) return true;
            }
        return false;
    }

    memoryFileManager files;
    elSSP<gaHUDItemLocator> locator;
};

TEST_F(HudPixels, LocatorMarksEachHubZoneAtItsPointOrTheEdge) {
    elSSP<gaView> view = gaGame::instance()->getView(0);
    ASSERT_TRUE(view);
    view->setRect(0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    // Beside the strip, 50 units from the zones (no sight test), looking across them.
    view->camera.transform.setPositionAndLookDirection(elVec3(250, 2, 445), elVec3(1, 0, 0), elVec3(0, 1, 0));
    view->camera.fov = 60.0f;
    view->camera.aspect = 1.0f;
    view->publishToEngine();

    locator = elSSP<gaHUDItemLocator>(new gaHUDItemLocator(nullptr, 0));
    for (const Zone& z : kZones) gaHUDItemLocator::addTarget(z.position + kLabelOffset, z.label, z.kind);
    locator->create();
    locator->update();
    // The HUD shows its items once the targets are known.
    locator->setActive(true);
    for (int i = 0; i < 3; ++i) locator->update();

    // Where the device projects each zone, clamped to the screen.
    elCamera camera;
    camera.transform = view->camera.transform;
    camera.setFov(view->camera.fov);
    camera.aspect = view->camera.aspect;
    camera.nearDistance = view->camera.nearPlane;
    camera.farDistance = view->camera.farPlane;
    const elVec2 screen = graphics.getScreenSize(false);
    int clamped = 0;
    for (size_t i = 0; i < std::size(kZones); ++i) {
        float x = -1.0f, y = -1.0f;
        const bool inside = graphics.worldToScreen(camera, kZones[i].position + kLabelOffset, x, y, *view->engineView());
        if (!inside) ++clamped;
        x = std::clamp(x, 0.0f, screen.x);
        y = std::clamp(y, 0.0f, screen.y);
        const gaHUDItemLocator::Target& t = locator->targets[i];
        EXPECT_FLOAT_EQ(t.marker[0]->position.x, x) << i;
        EXPECT_FLOAT_EQ(t.marker[0]->position.y, y) << i;
        EXPECT_EQ(t.marker[0]->shown, 1) << i;
    }
    EXPECT_EQ(clamped, 1);
    EXPECT_FLOAT_EQ(locator->targets[0].marker[0]->position.x, 0.0f);

    draw(*view);
    if (HasFatalFailure()) return;
    for (size_t i = 0; i < std::size(kZones); ++i) {
        const elVec2 at = locator->targets[i].marker[0]->position;
        EXPECT_TRUE(litNear(std::min(at.x, float(kSize - 1)), std::min(at.y, float(kSize - 1)))) << i;
    }
    // Below the markers' row nothing is drawn.
    EXPECT_FALSE(litNear(48.0f, 90.0f));
}

}  // namespace
