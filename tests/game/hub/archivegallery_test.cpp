// The gallery: a locked grid, a new unlock's badges until it is viewed, the
// pop-in order from the shared random word, clip tiles, the viewer's zoom and
// pan limits, and an image without its cut-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/math/random.h"
#include "game/hub/archives/archivegallery.h"
#include "tests/game/hub/archivesworld.h"

namespace {

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override { build(); }
    void TearDown() override {
        menu.release();
        menu.shutdown();
    }
    void build() {
        menu.init(false);
        menu.build();
        menu.layout();
        gallery = static_cast<gaArchiveGallery*>(menu.subMenus[0]);
    }
    void rebuild() {
        menu.release();
        menu.shutdown();
        build();
    }
    // Opens the grid and lets every tile pop in.
    void openGrid() {
        gallery->open();
        for (int i = 0; i < 600 && gallery->state != gaArchiveGallery::kIdle; ++i) gallery->update();
        ASSERT_EQ(gaArchiveGallery::kIdle, gallery->state);
    }
    // Confirms the tile of entry k and waits until the viewer shows it.
    void view(int32_t k) {
        world.settle();
        gallery->gridScreen->selectItem(gallery->tiles[k].get());
        gallery->onConfirm();
        ASSERT_EQ(gaArchiveGallery::kOpeningViewer, gallery->state);
        world.settle();
        gallery->update();
        ASSERT_TRUE(gallery->examining);
    }
    void leaveViewer() {
        world.settle();
        gallery->onBack();
        ASSERT_EQ(gaArchiveGallery::kClosingViewer, gallery->state);
        world.settle();
        gallery->update();
        ASSERT_FALSE(gallery->examining);
    }
    const elUISpriteDef* spriteOf(int32_t k) const { return gallery->tiles[k]->visuals[0].spriteDef; }

    archiveWorld world;
    gaArchiveMenu menu;
    gaArchiveGallery* gallery = nullptr;
};

TEST_F(GalleryTest, EverythingLocked) {
    for (int32_t k = 0; k < gaArchiveGallery::kEntries; ++k) {
        EXPECT_EQ(-1, gallery->tiles[k]->id) << k;
        EXPECT_EQ(&world.ui->spriteEntries[k < 10 ? 85 : 96], spriteOf(k)) << k;
        EXPECT_FALSE(gallery->badges[k]) << k;
    }
    EXPECT_FALSE(gallery->hasNewContent());
    openGrid();
    world.hold(0);
    world.hold(gaArchiveMenu::kConfirmButton);
    gallery->onConfirm();
    gallery->update();
    EXPECT_EQ(gaArchiveGallery::kIdle, gallery->state);
    EXPECT_EQ(-1, gallery->entry);
    EXPECT_FALSE(world.fade.isFading());
    EXPECT_EQ(0, world.sound("UI/MenuSelect"));
}

TEST_F(GalleryTest, ANewUnlockCarriesBadgesUntilViewed) {
    world.unlocks->unlock(elName("CON03"));
    rebuild();
    menu.setVisible(true);
    EXPECT_TRUE(gallery->hasNewContent());
    EXPECT_TRUE(menu.badges[0]->isVisible());
    ASSERT_TRUE(gallery->badges[2]);
    EXPECT_EQ(2, gallery->tiles[2]->id);
    EXPECT_EQ(&world.ui->spriteEntries[88], spriteOf(2));
    for (int32_t k = 0; k < gaArchiveGallery::kEntries; ++k)
        if (k != 2) EXPECT_FALSE(gallery->badges[k]) << k;
    openGrid();
    // The grid selects the only open tile.
    EXPECT_EQ(2, gallery->gridScreen->getSelectedItemId());
    view(2);
    EXPECT_EQ(2, gallery->entry);
    EXPECT_TRUE(world.unlocks->wasUnlockShown(elName("CON03")));
    EXPECT_TRUE(world.save->progression->dirty);
    EXPECT_FALSE(gallery->badges[2]);
    EXPECT_TRUE(gallery->tiles[2]->children.empty());
    EXPECT_FALSE(gallery->hasNewContent());
    leaveViewer();
    // Back on the grid hands back to the list, whose gallery badge is gone.
    world.settle();
    gallery->onBack();
    EXPECT_EQ(gaArchiveGallery::kClosing, gallery->state);
    for (int i = 0; i < 120 && menu.transition != gaArchiveMenu::kReturning; ++i) {
        menu.controller.update();
        gallery->update();
    }
    EXPECT_EQ(gaArchiveMenu::kReturning, menu.transition);
    EXPECT_FALSE(menu.badges[0]->isVisible());
}

TEST_F(GalleryTest, TilesPopInThreeAtATimeInTheSharedRandomOrder) {
    world.game->randomWord = 0x1234567u;
    // The order the shared word gives, by the gallery's rule.
    uint32_t word = world.game->randomWord;
    std::vector<int32_t> pool, queue;
    for (int32_t i = 0; i < gaArchiveGallery::kEntries; ++i) pool.push_back(i);
    while (!pool.empty()) {
        const uint32_t s = elRandom::step(word);
        word = s;
        const size_t at = (s & 0x7FFFFFFFu) % pool.size();
        queue.push_back(pool[at]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::vector<int32_t> expected(queue.rbegin(), queue.rend());

    gallery->open();
    EXPECT_EQ(word, world.game->randomWord);
    std::vector<int32_t> order;
    std::vector<int> shownAt(gaArchiveGallery::kEntries, -1), fullAt(gaArchiveGallery::kEntries, -1);
    for (int frame = 0; frame < 600 && gallery->state == gaArchiveGallery::kRevealing; ++frame) {
        gallery->update();
        int growing = 0;
        for (int32_t k = 0; k < gaArchiveGallery::kEntries; ++k) {
            const elUIItem* tile = gallery->tiles[k].get();
            if (tile->isVisible() && shownAt[k] < 0) {
                shownAt[k] = frame;
                order.push_back(k);
            }
            if (tile->isVisible() && tile->scale.x < 1.0f) ++growing;
            if (tile->isVisible() && tile->scale.x >= 1.0f && fullAt[k] < 0) fullAt[k] = frame;
        }
        EXPECT_LE(growing, 3) << frame;
        if (frame == 0) EXPECT_EQ(3, growing);
    }
    // The first three start together; then each tile starts no earlier than the one before it.
    ASSERT_EQ(expected.size(), order.size());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(0, shownAt[expected[i]]) << expected[i];
    for (size_t i = 3; i < expected.size(); ++i)
        EXPECT_GE(shownAt[expected[i]], shownAt[expected[i - 1]]) << i;
    // Later tiles start only as a slot frees up: never two frames before a slot's tile is full.
    EXPECT_GT(shownAt[expected[3]], 0);
    // 0.075 s at 60 updates a second: full size within five updates of showing.
    for (int32_t k = 0; k < gaArchiveGallery::kEntries; ++k) {
        EXPECT_GE(fullAt[k] - shownAt[k], 3) << k;
        EXPECT_LE(fullAt[k] - shownAt[k], 6) << k;
    }
}

TEST_F(GalleryTest, AClipTileOpensItsEntryAndTheViewerKeepsTheImageOnScreen) {
    world.unlocks->unlock(elName("VCBINK03"));
    world.unlocks->unlock(elName("CON03"));
    rebuild();
    EXPECT_EQ(2, gallery->tiles[12]->id);
    EXPECT_EQ(&world.ui->spriteEntries[99], spriteOf(12));
    openGrid();
    view(12);
    EXPECT_EQ(12, gallery->entry);
    EXPECT_STREQ("vcbink03", gallery->viewer->texture.c_str());
    EXPECT_FLOAT_EQ(1600.0f, gallery->imageSize.x);
    EXPECT_FLOAT_EQ(1000.0f, gallery->imageSize.y);
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) gallery->update();
    };
    // Zoom stays between 1x and 2x.
    world.pad().axes[0] = 1.0f;
    run(200);
    EXPECT_FLOAT_EQ(2.0f, gallery->viewer->scale.x);
    world.pad().axes[0] = 0.0f;
    world.pad().axes[1] = 1.0f;
    run(200);
    EXPECT_FLOAT_EQ(1.0f, gallery->viewer->scale.x);
    world.pad().axes[1] = 0.0f;
    // Panning stops where an image edge would come onto the screen (half size 800 x 500).
    const struct {
        elVec2 stick;
        float x, y;
    } cases[] = {
        {{1.0f, 0.0f}, 800.0f, 360.0f},   // left edge at 0
        {{-1.0f, 0.0f}, 480.0f, 360.0f},  // right edge at 1280
        {{0.0f, 1.0f}, 480.0f, 220.0f},   // bottom edge at 720
        {{0.0f, -1.0f}, 480.0f, 500.0f},  // top edge at 0
    };
    for (const auto& c : cases) {
        world.pad().stick = c.stick;
        run(300);
        EXPECT_NEAR(c.x, gallery->viewer->position.x, 1e-3f) << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(c.y, gallery->viewer->position.y, 1e-3f) << c.stick.x << "," << c.stick.y;
    }
    world.pad().stick = elVec2(0, 0);
    leaveViewer();
    EXPECT_FALSE(gallery->viewer->shown);
}

TEST_F(GalleryTest, AnImageWithoutItsCutupCountsAsTheScreen) {
    world.unlocks->unlock(elName("CON01"));
    world.unlocks->unlock(elName("CON10"));  // the device has no cut-up for it
    rebuild();
    openGrid();
    view(0);
    EXPECT_FLOAT_EQ(1600.0f, gallery->imageSize.x);
    leaveViewer();
    view(9);
    EXPECT_FLOAT_EQ(1280.0f, gallery->imageSize.x);
    EXPECT_FLOAT_EQ(720.0f, gallery->imageSize.y);
    world.pad().stick = elVec2(1.0f, 1.0f);
    for (int i = 0; i < 100; ++i) gallery->update();
    EXPECT_NEAR(640.0f, gallery->viewer->position.x, 1e-3f);
    EXPECT_NEAR(360.0f, gallery->viewer->position.y, 1e-3f);
}

}  // namespace
