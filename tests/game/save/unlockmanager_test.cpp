#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scripts/scriptcontext.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "support/memoryfiles.h"
#include "support/memorysavedevice.h"

namespace {

std::vector<gaLockedItem> rows() {
    std::vector<gaLockedItem> out(4);
    const char* names[4] = {"quontel", "kq9", "quontel", "gallery1"};
    for (int i = 0; i < 4; ++i) {
        out[i].name = names[i];
        out[i].rowIndex = i;
    }
    out[1].cost = 250;
    out[3].unlockEvent = "g4_event";
    return out;
}

class UnlockManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        elScriptContext::initPool();
        // The game's table has three rows; the manager under test knows four.
        files.add("scripts/config/locked.luac", "items = { {'quontel', 0}, {'kq9', 250}, {'quontel', 1} }");
        gaUnlockManager::create();
    }
    void TearDown() override {
        gaSaveGame::destroy();
        gaUnlockManager::destroy();
    }
    memoryFileManager files;
    memorySaveDevice device;
    gaUnlockManager unlocks{rows()};
};

TEST_F(UnlockManagerTest, WithoutASaveGameEveryItemReadsLocked) {
    EXPECT_TRUE(unlocks.isLocked("kq9"));
    EXPECT_FALSE(unlocks.isLocked("nosuch"));
    unlocks.unlock("kq9");
    EXPECT_EQ(unlocks.countUnlocked(), 0);
}

TEST_F(UnlockManagerTest, LockStateLivesInTheProgressionChunk) {
    gaSaveGame::create();
    gaSaveGame* save = gaSaveGame::instance();
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(gaUnlockManager::instance()->items.size(), 3u);
    ASSERT_EQ(save->progression->itemStates.size(), 3u);
    save->progression->dirty = 0;

    EXPECT_EQ(unlocks.countUnlocked(), 0);
    EXPECT_FALSE(unlocks.isLocked("Nosuch"));
    unlocks.unlock("nosuch");
    EXPECT_FALSE(save->progression->dirty);

    unlocks.unlock("KQ9");
    EXPECT_FALSE(unlocks.isLocked("kq9"));
    EXPECT_TRUE(save->progression->dirty);
    EXPECT_EQ(unlocks.countUnlocked(), 1);
    save->progression->dirty = 0;
    unlocks.unlock("kq9");
    EXPECT_FALSE(save->progression->dirty);

    // The first row of a name decides.
    unlocks.unlock("quontel");
    EXPECT_EQ(save->progression->itemStates[0].locked, 0);
    EXPECT_EQ(save->progression->itemStates[2].locked, 1);
    EXPECT_EQ(unlocks.countUnlocked(), 3);

    // A row beyond the chunk stays locked and cannot be changed.
    EXPECT_TRUE(unlocks.isLocked("gallery1"));
    save->progression->dirty = 0;
    unlocks.unlock("gallery1");
    unlocks.markUnlockShown("gallery1");
    EXPECT_FALSE(unlocks.wasUnlockShown("gallery1"));
    EXPECT_FALSE(save->progression->dirty);

    EXPECT_FALSE(unlocks.wasUnlockShown("kq9"));
    unlocks.markUnlockShown("kq9");
    EXPECT_TRUE(unlocks.wasUnlockShown("kq9"));
    EXPECT_TRUE(save->progression->dirty);
    save->progression->dirty = 0;
    unlocks.markUnlockShown("kq9");
    EXPECT_FALSE(save->progression->dirty);

    save->resetProfile(0);
    EXPECT_EQ(unlocks.countUnlocked(), 0);
    EXPECT_FALSE(unlocks.wasUnlockShown("kq9"));
}

TEST_F(UnlockManagerTest, PlaceholderRowsAreNotItems) {
    std::vector<gaLockedItem> table = rows();
    table[1].name = elName();
    gaUnlockManager withHole(table);
    gaSaveGame::create();
    EXPECT_EQ(withHole.find(elName()), nullptr);
    EXPECT_EQ(withHole.countUnlocked(), 0);
}

}  // namespace
