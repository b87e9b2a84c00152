// The default game host reaches the UI manager: the "ui" view is made with the
// views and dropped with them, and the sprite table's build hands its rows and
// the UI configuration to the manager.
#include <gtest/gtest.h>

#include "engine/ui/uiitem.h"
#include "engine/ui/uimanager.h"
#include "game/base/gamehost.h"
#include "game/ui/uispritetable.h"

namespace {

class UIHooks : public ::testing::Test {
protected:
    void SetUp() override { ui = elUIManager::createInstance(); }
    void TearDown() override {
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
    }
    elUIManager* ui = nullptr;
};

}  // namespace

TEST_F(UIHooks, TheDefaultHostMakesAndDropsTheUIView) {
    gaGameHost& host = gaGameHost::current();
    host.attachUICursors();
    ASSERT_TRUE(ui->getUIView());
    host.updateUI();
    EXPECT_EQ(ui->cursorMask, 0u);
    host.releaseUIViewport();
    EXPECT_FALSE(ui->getUIView());
}

TEST_F(UIHooks, TheSpriteTableBuildsTheManager) {
    gaUISpriteTable* table = gaUISpriteTable::create();
    ASSERT_TRUE(table);
    EXPECT_EQ(ui->spriteEntries, table->rows);
    EXPECT_EQ(ui->spriteEntryCount, 594);
    EXPECT_TRUE(ui->getUIView());
    EXPECT_TRUE(ui->getFont(9));
    EXPECT_FALSE(table->rows[0].textureSet.isValid());
    gaUISpriteTable::destroy();
    EXPECT_EQ(ui->spriteEntries, nullptr);
    EXPECT_FALSE(ui->createSprite(elVec2(0, 0), 3, 0, 1)->visuals[0].spriteDef);
}
