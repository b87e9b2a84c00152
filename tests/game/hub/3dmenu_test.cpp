// The 3D menu base: the prompts' corners, the sheet rectangle and cut-up scale
// with and without their textures, and a pending state change that waits for
// the screen fade.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/visual/viewports/screenfade.h"
#include "game/flow/states/standinstate.h"
#include "game/hub/3dmenu.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"

namespace {

// Gives the abstract base menu the archives' id so its shared helpers and pending-change logic can
// be driven without any concrete menu.
class TestMenu : public ga3DMenu {
public:
    int32_t getMenuId() const override { return kArchives; }
};

// Answers the archives' sheet and the HUD cut-up with fixed pixel sizes.
class SheetDevice : public FakeGraphicsDevice {
public:
    // Only the archives' sheet and the HUD cut-up are known, both 512 x 256; any other name, or
    // every name once haveSheets is cleared, is reported as missing.
    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        if (!haveSheets) return false;
        if (std::strcmp(name, "Sheet1_Add") == 0 || std::strcmp(name, "UI_Cutup") == 0) {
            w = 512.0f;
            h = 256.0f;
            return true;
        }
        return false;
    }
    // Cleared mid-test to make the same device report the cut-ups as missing without swapping
    // devices.
    bool haveSheets = true;
};

TEST(ThreeDMenu, PromptCornersOfTheScreen) {
    const struct {
        float w, h;
        elVec2 confirm, back;
    } cases[] = {{1280.0f, 720.0f, {1184.0f, 630.0f}, {96.0f, 630.0f}},
                 {1920.0f, 1080.0f, {1776.0f, 945.0f}, {144.0f, 945.0f}}};
    for (const auto& c : cases) {
        const elVec2 confirm = ga3DMenu::confirmAnchor(c.w, c.h), back = ga3DMenu::backAnchor(c.w, c.h);
        EXPECT_FLOAT_EQ(c.confirm.x, confirm.x);
        EXPECT_FLOAT_EQ(c.confirm.y, confirm.y);
        EXPECT_FLOAT_EQ(c.back.x, back.x);
        EXPECT_FLOAT_EQ(c.back.y, back.y);
    }
    // The texts stand 35 units inside the sprites: the confirm text ends at 1149,
    // the back text starts at 131.
    EXPECT_FLOAT_EQ(1149.0f, ga3DMenu::confirmAnchor(1280.0f, 720.0f).x - ga3DMenu::kPromptTextGap);
    EXPECT_FLOAT_EQ(131.0f, ga3DMenu::backAnchor(1280.0f, 720.0f).x + ga3DMenu::kPromptTextGap);
}

TEST(ThreeDMenu, SheetRectangleAndCutupScale) {
    {
        // Creating the device is the only setup the static helpers need; once it leaves this scope
        // at the closing brace, the last two checks run with no device at all.
        SheetDevice device;
        // The rectangle is the pixel box over the reference size: 544/1024 = 0.53125, 416/512 =
        // 0.8125, (544 + 216)/1024 = 0.74219 and (416 + 96)/512 = 1.
        const ga3DMenuRect r = ga3DMenu::getArchiveSheetRect(544.0f, 416.0f, 216.0f, 96.0f, 1024.0f, 512.0f);
        EXPECT_NEAR(0.53125f, r.left, 1e-5f);
        EXPECT_NEAR(0.8125f, r.top, 1e-5f);
        EXPECT_NEAR(0.74219f, r.right, 1e-5f);
        EXPECT_NEAR(1.0f, r.bottom, 1e-5f);
        // A reference of 0 x 0 stands for 1024 x 1024.
        const ga3DMenuRect square = ga3DMenu::getArchiveSheetRect(512.0f, 256.0f, 256.0f, 256.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(0.5f, square.left);
        EXPECT_FLOAT_EQ(0.25f, square.top);
        EXPECT_FLOAT_EQ(0.75f, square.right);
        EXPECT_FLOAT_EQ(0.5f, square.bottom);
        // The cut-up's 512 x 256 over the 1024 x 1024 that a zero reference stands for gives 0.5 x
        // 0.25.
        const elVec2 scale = ga3DMenu::getUICutupScale(0.0f, 0.0f);
        EXPECT_FLOAT_EQ(0.5f, scale.x);
        EXPECT_FLOAT_EQ(0.25f, scale.y);
        // Missing cut-ups.
        device.haveSheets = false;
        // With the sheet missing the full texture 0..1 is used and the cut-up scale falls back to
        // 1, whatever the reference.
        const ga3DMenuRect whole = ga3DMenu::getArchiveSheetRect(544.0f, 416.0f, 216.0f, 96.0f, 1024.0f, 512.0f);
        EXPECT_FLOAT_EQ(0.0f, whole.left);
        EXPECT_FLOAT_EQ(0.0f, whole.top);
        EXPECT_FLOAT_EQ(1.0f, whole.right);
        EXPECT_FLOAT_EQ(1.0f, whole.bottom);
        EXPECT_FLOAT_EQ(1.0f, ga3DMenu::getUICutupScale(1024.0f, 1024.0f).x);
        EXPECT_FLOAT_EQ(1.0f, ga3DMenu::getUICutupScale(1024.0f, 1024.0f).y);
    }
    // No device at all.
    EXPECT_FLOAT_EQ(1.0f, ga3DMenu::getArchiveSheetRect(1, 2, 3, 4, 5, 6).right);
    EXPECT_FLOAT_EQ(1.0f, ga3DMenu::getUICutupScale(5.0f, 6.0f).y);
}

TEST(ThreeDMenu, APendingChangeWaitsForTheFade) {
    flowWorld world;
    gaStateManager* states = gaStateManager::create();
    elScreenFade fade;
    TestMenu menu;
    menu.changeViaLoadSave = 0;
    menu.changeTarget = kStateConfirm;
    menu.changeRequested = 1;
    // Five calls during the fade each report the change as still pending, keep changeRequested set
    // and leave the state manager with no request.
    fade.startFade(0, -1.0f, 0.3f, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(menu.runPendingChange());
        EXPECT_EQ(1, menu.changeRequested);
        EXPECT_EQ(nullptr, states->requested());
    }
    // The 60-step cap only keeps the loop finite; the assert below confirms the fade ended before
    // the change is expected to go through.
    for (int i = 0; i < 60 && fade.isFading(); ++i) fade.update(1, 1.0f / 60.0f);
    ASSERT_FALSE(fade.isFading());
    EXPECT_TRUE(menu.runPendingChange());
    EXPECT_EQ(0, menu.changeRequested);
    EXPECT_EQ(states->getState(kStateConfirm), states->requested());
    // Nothing pending: nothing happens.
    EXPECT_FALSE(menu.runPendingChange());
}

// Runs the layout, update, save and release paths on a menu that was never initialised or built,
// with a null back text; the only effects checked are the two flags.
TEST(ThreeDMenu, NullItemsAreSkipped) {
    TestMenu menu;
    menu.setVisible(true);
    menu.setActive(true);
    menu.setPromptTexts("selectButtonText", nullptr);
    menu.savePromptPositions();
    menu.restorePromptPositions();
    menu.layout();
    menu.update();
    menu.releasePrompts();
    menu.releaseBottomScreen();
    EXPECT_EQ(1, menu.visible);
    EXPECT_EQ(1, menu.active);
    // Without a second prompt screen the first one's result counts.
    menu.promptResult = ga3DMenu::kBackId;
    EXPECT_TRUE(menu.isPromptPressed(ga3DMenu::kBackId));
    // Once the second prompt screen has a result, that result is the one compared, so the first
    // screen's back no longer counts.
    menu.altPromptResult = ga3DMenu::kConfirmId;
    EXPECT_FALSE(menu.isPromptPressed(ga3DMenu::kBackId));
    EXPECT_TRUE(menu.isPromptPressed(ga3DMenu::kConfirmId));
}

TEST(ThreeDMenu, AnOwnCameraIsMadeAndDeleted) {
    TestMenu menu;
    EXPECT_EQ(-1, menu.init(true));
    EXPECT_NE(nullptr, menu.camera);
    EXPECT_EQ(1, menu.ownsCamera);
    // Shutdown both deletes the own camera and clears ownsCamera, so the later init(false) starts
    // from no camera.
    menu.shutdown();
    EXPECT_EQ(nullptr, menu.camera);
    EXPECT_EQ(0, menu.ownsCamera);
    // Borrowing without a camera set leaves none.
    menu.init(false);
    EXPECT_EQ(nullptr, menu.camera);
}

}  // namespace
