// A race HUD's speedometer drawn by the real render device under the offscreen
// driver and read back: the dial shows the colour of the sheet's background
// texture and the digits and mark, drawn additively, the colour of its cut-up
// texture on top of it.
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/visual/viewports/viewport.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/flow/flowservices.h"
#include "game/hud/hud.h"
#include "game/hud/meters/huditemspeedo.h"
#include "game/hud/meters/meterreadings.h"
#include "platform/host/gpu/device.h"
#include "platform/win/support/pixelscene.h"
#include "support/memoryfiles.h"
#include "tools/brreswriter.h"

using namespace hostgpu;

namespace {

constexpr uint32_t kSize = 128;
constexpr uint32_t kClear = 0xFF000000u;
constexpr uint32_t kSheet = 1024;  // the design size: sheet scale 1

std::vector<uint8_t> solid(uint32_t side, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

class fastCar : public gaHUDMeterReadings {
public:
    float speed(int32_t) override { return 27.8f; }
    bool imperialUnits() override { return false; }
};

class HudMeterPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        brresWriterFile sheet;
        sheet.textures.push_back({"ui_cutup", kSheet, kSheet, 2, ddsFromRgba(kSheet, kSheet, solid(kSheet, 230, 40, 30))});
        sheet.textures.push_back({"ui_cutup_bg", kSheet, kSheet, 2, ddsFromRgba(kSheet, kSheet, solid(kSheet, 20, 40, 200))});
        files.add("graphics/BE/HUD/driverGreen/batchTextures.brres", writeBrresFile(sheet));
        startScene({kSize, kClear, true, true});
        if (HasFatalFailure()) return;
        gaEventSetup::create()->driverColour = 0;
        // As the start-up: what the game object asks of the flow.
        gaInstallFlowServices();
        gaGame::create()->createViews(1, false, false, false);
        gaHUDMeterReadings::install(&readings);
    }
    void TearDown() override {
        gaHUDMeterReadings::install(nullptr);
        delete gaGame::instance();
        gaGame::levelReflectionMode = nullptr;
        gaEventSetup::destroy();
        stopScene();
    }

    // Records the frame twice (textures arrive through the device's queue) and
    // draws the 2D layer of the main view.
    void draw(gaView& view) {
        rd->areaX = rd->areaY = 0;
        rd->areaWidth = rd->areaHeight = kSize;
        uint32_t half = 0;
        for (int frame = 0; frame < 2; ++frame) {
            view.publishToEngine();
            half = recordFrame();
        }
        wsRenderView* rv = nullptr;
        for (wsRenderView* v : graphics.frameRecords[half].views)
            if (strcasecmp(v->name, view.name.c_str()) == 0) rv = v;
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

    memoryFileManager files;
    fastCar readings;
};

TEST_F(HudMeterPixels, TheSpeedometerShowsItsDialAndDigitsInTheSheetsColours) {
    elSSP<gaView> view = gaGame::instance()->getView(0);
    ASSERT_TRUE(view);
    view->setRect(0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    // The HUD's placement puts the meter in the middle of the UI screen, which
    // the target shows at a tenth.
    gaHUD hud(0);
    hud.origin = elVec2(640.0f, 360.0f);
    gaHUDItemSpeedo speedo(&hud, 0);
    speedo.create();
    speedo.setActive(true);
    speedo.update();
    EXPECT_EQ(100, speedo.lastReadout);
    draw(*view);
    if (HasFatalFailure()) {
        speedo.destroy();
        return;
    }
    size_t dial = 0, lit = 0;
    for (uint32_t p : pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        if (b > 150 && r < 60 && g < 80) ++dial;         // the background texture alone
        if (r > 150 && b > 150) ++lit;                   // the cut-up drawn over it
    }
    // The dial: 227 x 155 UI units, about 23 x 15 pixels, partly under the
    // digits and the mark, which light up on it.
    EXPECT_GT(dial, 150u);
    EXPECT_GT(lit, 30u);
    speedo.destroy();
}

}  // namespace
