// The UI manager: its "ui" view, sprite items by row, fonts by index, the UI
// screen size in both presentation modes and the safe area; and text items
// and their scene links.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/graphics/graphicsdevicepc.h"
#include "engine/link/link.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiitemtextlink.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/viewports/viewport.h"
#include "support/fakegraphicsdevice.h"
#include "uitestfont.h"

namespace {

// A device with the PC interface, for the fixed presentation flag.
class PCDevice : public FakeGraphicsDevice, public elGraphicsDevicePC {
public:
    using FakeGraphicsDevice::FakeGraphicsDevice;
    // Only `getPCInterface` matters here: it hands back this object as the PC interface, and every
    // other override returns a fixed zero, false or nothing.
    elGraphicsDevicePC* getPCInterface() override { return this; }
    uint32_t getDisplayModeCount() override { return 0; }
    const DisplayMode* getDisplayMode(uint32_t) override { return nullptr; }
    void getDisplaySettings(DisplaySettings&, bool&, bool&) override {}
    void getWindowSize(uint32_t&, uint32_t&) override {}
    uint32_t getMultisampleSupport() override { return 0; }
    bool applyDisplaySettings(const DisplaySettings&, bool, bool) override { return false; }
    void setPostEffectQuality(int32_t, bool) override {}
    int32_t getPostEffectQuality() override { return 0; }
    void setMaxAnisotropy(uint32_t, bool) override {}
    uint32_t getMaxAnisotropy() override { return 0; }
    void setHalfSpeedOption(bool, bool) override {}
    bool getHalfSpeedOption() override { return false; }
    bool setShadowScaleIndex(int32_t) override { return false; }
    int32_t getShadowScaleIndex() override { return 0; }
    bool isForeground() override { return true; }
    bool hasDisplayDevice() override { return true; }
    bool saveDisplaySettings() override { return false; }
    void setLetterbox(bool) override {}
    bool getLetterbox() override { return false; }
    void setContexts2dFlag(bool) override {}
    bool getContexts2dFlag() override { return false; }
    void requestScreenshot(const char*, int32_t, uint32_t) override {}
    void requestCapture(const char*, const elMatrix43&, int32_t, uint32_t, uint32_t) override {}
};

// Each test gets a new manager instance, initialised from a configuration that does not exist and
// from the fixture's `rows`. The manager keeps pointers into `rows`, so TearDown destroys it while
// the array still exists.
class UIManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = elUIManager::createInstance();
        ui->init(elResource("config/none"), rows);
    }
    void TearDown() override { elUIManager::destroyInstance(); }
    elUIManager* ui = nullptr;
    elUISpriteDef rows[elUIManager::kSpriteEntryCount];
};

}  // namespace

// The UI view has the highest priority, the name "ui" and room for at least four visuals. Valid
// font indices run from 0 to 9, so -1 and 10 give null.
TEST_F(UIManagerTest, TheUIViewAndFonts) {
    elViewport* view = ui->getUIView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->priority, INT_MAX);
    EXPECT_GE(view->visuals.capacity(), 4u);
    EXPECT_EQ(view->flags, 4u);
    EXPECT_STREQ(view->getName().c_str(), "ui");
    ASSERT_TRUE(ui->getFont(0));  // a missing configuration still gives ten fonts
    EXPECT_FALSE(ui->getFont(-1));
    EXPECT_FALSE(ui->getFont(10));
    // Once the view is released, a cursor made visible for player 2 still leaves `cursorMask` at 0
    // after `updateCursors`.
    ui->releaseViewport();
    EXPECT_FALSE(ui->getUIView());
    ui->setCursorVisible(2, true, 1.0f);
    ui->updateCursors();
    EXPECT_EQ(ui->cursorMask, 0u);
}

TEST_F(UIManagerTest, SpriteItemsByRow) {
    ui->confirmSound = "UI/confirm";
    ui->cycleSound = "UI/cycle";
    // Row 7 is filled after `init`. Because the manager refers to `rows` by address, the sprite
    // still picks it up; its width of 32 comes from the grid cell.
    rows[7].setFromGrid("ui/test", "cells", 4, 1, 32, 16, 0, 1, 2, 3);
    elSSP<elUIItem> s = ui->createSprite(elVec2(10, 20), 7, 4, 42);
    EXPECT_EQ(s->id, 42);
    EXPECT_EQ(s->size.x, 32.0f);
    EXPECT_EQ(s->anchor, 4);
    EXPECT_FALSE(s->flags & (elUIItem::kFocusable | elUIItem::kSelectable));
    EXPECT_TRUE(s->flags & elUIItem::kVisible);
    // Sound names come back lower-cased: "UI/confirm" reads as "ui/confirm".
    EXPECT_STREQ(s->confirmSound.c_str(), "ui/confirm");
    EXPECT_STREQ(s->focusSound.c_str(), "ui/cycle");
    ASSERT_EQ(s->visuals.size(), 1u);
    EXPECT_EQ(s->visuals[0].spriteDef, &rows[7]);
    // Rows that are negative or too large fall back to row 0, which has no texture, so the sprite
    // has zero size.
    for (int32_t row : {594, 1000, -1}) {
        elSSP<elUIItem> empty = ui->createSprite(elVec2(0, 0), row, 0, 1);
        EXPECT_EQ(empty->visuals[0].spriteDef, &rows[0]) << row;
        EXPECT_EQ(empty->size.x, 0.0f);
    }
    EXPECT_FALSE(rows[0].textureSet.isValid());
}

TEST_F(UIManagerTest, ScreenSizeAndSafeArea) {
    // The device is built at 1920 x 1080. The unfixed screen size follows it; with fixed UI size
    // it becomes 1280 x 720.
    PCDevice device(1920, 1080);
    EXPECT_EQ(getUIScreenSize().x, 1920.0f);
    EXPECT_EQ(getUIScreenSize(true).x, 0.0f);
    device.setFixedUiSize(true);
    EXPECT_EQ(getUIScreenSize().x, 1280.0f);
    EXPECT_EQ(getUIScreenSize().y, 720.0f);
    // The margin is 7.5% of each axis (1280 * 0.075 = 96 and 720 * 0.075 = 54), and the safe
    // corner is the size less the margin: 1280 - 96 = 1184 and 720 - 54 = 666.
    EXPECT_FLOAT_EQ(getUISafeMargin().x, 96.0f);
    EXPECT_FLOAT_EQ(getUISafeMargin().y, 54.0f);
    EXPECT_FLOAT_EQ(getUISafeCorner().x, 1184.0f);
    EXPECT_FLOAT_EQ(getUISafeCorner().y, 666.0f);
}

TEST_F(UIManagerTest, TextItemsFollowTheirTextColourAndState) {
    elSSP<elUIFont> font = uitest::font();
    elSSP<elUIItemText> t(new elUIItemText("ab", 100, 50, font, kTextAlignRight, kTextVAlignBottom, 0, false, -1,
                                           false, nullptr));
    // Right and bottom alignment give anchor 8, and justify with top gives anchor 0. With the test
    // font each glyph is 10 wide, so "ab" is 20 and "abcd" is 40.
    EXPECT_EQ(t->getAnchor(), 8);
    EXPECT_EQ(t->id, -1);
    EXPECT_EQ(t->kind, kUIItemText);
    EXPECT_EQ(t->playerMask, 0u);
    EXPECT_FALSE(t->flags & elUIItem::kFocusable);
    EXPECT_FLOAT_EQ(t->size.x, 20.0f);
    t->setText("abcd");
    EXPECT_FLOAT_EQ(t->size.x, 40.0f);
    EXPECT_EQ(t->text, "abcd");

    t->attach(ui->getUIView());
    EXPECT_EQ(ui->getUIView()->visuals.size(), 1u);
    t->setDisabledColour(elColour(0.25f, 0.25f, 0.25f, 1));
    // While disabled, the glyphs show the disabled colour: the later red colour and the 0.5 alpha
    // change neither x (0.25) nor w (1). Enabling brings the red back.
    t->setDisabled(true);
    t->setColour(elColour(1, 0, 0, 1));
    t->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(t->glyphGroup->colour.x, 0.25f);
    EXPECT_FLOAT_EQ(t->glyphGroup->colour.w, 1.0f);
    t->setDisabled(false);
    EXPECT_FLOAT_EQ(t->glyphGroup->colour.x, 1.0f);
    t->setVisible(false);
    EXPECT_FALSE(t->isTextShown());
    t->detach();
    EXPECT_TRUE(ui->getUIView()->visuals.empty());

    elSSP<elUIItemText> justified(new elUIItemText("x", 0, 0, font, kTextAlignJustify, kTextVAlignTop, 10, false, -1,
                                                   false, nullptr));
    EXPECT_EQ(justified->getAnchor(), 0);
}

TEST_F(UIManagerTest, FocusColourShowsOnlyWhenSet) {
    // Before a focus colour is set, focusing leaves green at 1. After setting blue, focusing shows
    // green 0.
    elSSP<elUIItemText> t(new elUIItemText("a", 0, 0, uitest::font(), 0, 0, 0, false, -1, true, nullptr));
    t->flags |= elUIItem::kFocusable;
    t->setSelectState(kSelectFocused);
    EXPECT_FLOAT_EQ(t->glyphGroup->colour.y, 1.0f);
    t->setSelectState(kSelectNormal);
    t->setFocusColour(elColour(0, 0, 1, 1));
    t->setSelectState(kSelectFocused);
    EXPECT_FLOAT_EQ(t->glyphGroup->colour.y, 0.0f);
}

TEST_F(UIManagerTest, TextLinksOfTheTextFactory) {
    // The factory makes text links of type "TEXT" in group "UI", each starting with a fixed
    // caption text.
    elUIItemTextManager factory;
    EXPECT_STREQ(factory.getType(), "TEXT");
    EXPECT_STREQ(factory.getGroup(), "UI");
    elLink* link = factory.create("caption");
    ASSERT_TRUE(link);
    elUIItemTextLink* textLink = static_cast<elUIItemTextLink*>(link);
    EXPECT_EQ(textLink->item->text, "This is a elUIItemTestLink test");
    const elLinkParam* param = link->findParam("Text");
    ASSERT_TRUE(param);
    EXPECT_EQ(param->type, elLinkParamType::String);
    EXPECT_EQ(param->flags, 0x200001u);

    ASSERT_TRUE(elLinkManager::writeParam(*link, "Text", "hello"));
    EXPECT_EQ(textLink->item->text, "hello");
    // The live link's line cuts a token at 255 bytes; a text written into the
    // parameter whole is still cut at 4 KB by the item.
    ASSERT_TRUE(elLinkManager::writeParam(*link, "Text", std::string(10000, 'a').c_str()));
    EXPECT_EQ(textLink->item->text.size(), 255u);
    *static_cast<std::string*>(param->value) = std::string(10000, 'b');
    link->onParamChanged(*param);
    EXPECT_EQ(textLink->item->text.size(), elUIItemText::kMaxLinkTextBytes);

    elMatrix43 m;
    m.setIdentity();
    m.row[3] = elVec3(30, 40, 5);
    // The link mirrors y: a translation of (30, 40) places the item at (30, -40), and reading the
    // transform back gives -40, not 40.
    link->setTransform(m);
    EXPECT_FLOAT_EQ(textLink->item->position.x, 30.0f);
    EXPECT_FLOAT_EQ(textLink->item->position.y, -40.0f);
    elMatrix43 back;
    link->getTransform(back);
    EXPECT_FLOAT_EQ(back.row[3].y, -40.0f);
    std::string label;
    link->getTypeName(label);
    EXPECT_EQ(label, "FixME");

    // Unregistering removes the link from the factory. Up to `kMaxLinks` creations then succeed,
    // and one more returns null.
    link->unregister();
    EXPECT_TRUE(factory.links.empty());
    // A peer cannot make links without end.
    for (size_t i = 0; i < elUIItemTextManager::kMaxLinks; ++i) ASSERT_TRUE(factory.create("x"));
    EXPECT_FALSE(factory.create("one too many"));
}
