// The tutorials page: the last page's blank tiles, paging past either end,
// watching a tutorial (seen flag, badge, page kept, the list's prompts off
// the screen while it plays), pausing a movie that has
// not ended, a blank tile ignored, and the option's badge over all tutorials.
#include <gtest/gtest.h>

#include <string>

#include "game/hub/archives/archivetutorials.h"
#include "game/menus/loading/tutorialmanager.h"
#include "tests/game/hub/archivesworld.h"

namespace {

// A movie that plays until it is stopped.
class unfinishedMovie : public gaArchiveTutorials {
public:
    using gaArchiveTutorials::gaArchiveTutorials;
    bool movieEnded() const override { return false; }
};

class TutorialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu.init(false);
        menu.build();
        menu.layout();
        tutorials = static_cast<gaArchiveTutorials*>(menu.subMenus[1]);
    }
    void TearDown() override {
        menu.release();
        menu.shutdown();
    }
    void openPage(gaArchiveTutorials& page) {
        page.open();
        for (int i = 0; i < 600 && page.state != gaArchiveTutorials::kIdle; ++i) page.update();
        ASSERT_EQ(gaArchiveTutorials::kIdle, page.state);
        page.update();
    }
    void shoulder(unsigned bit) {
        world.pad().shoulders.pressed = bit;
        tutorials->update();
        world.pad().shoulders.pressed = 0;
    }
    uint8_t* seen() { return world.save->progression->tutorialSeen; }

    archiveWorld world;
    gaArchiveMenu menu;
    gaArchiveTutorials* tutorials = nullptr;
};

// Built with the hub but not opened, the page shows nothing of itself (its
// "new" badges would stand as specks over the hub); opening shows the unseen
// tutorials' badges.
TEST_F(TutorialsTest, BuiltButNotOpenedShowsNothing) {
    for (int32_t i = 0; i < gaArchiveTutorials::kTiles; ++i) {
        EXPECT_FALSE(tutorials->tiles[i]->isVisible()) << i;
        EXPECT_FALSE(tutorials->tileTexts[i][0]->isVisible()) << i;
        EXPECT_FALSE(tutorials->tileTexts[i][1]->isVisible()) << i;
        EXPECT_FALSE(tutorials->tileBadges[i]->isVisible()) << i;
    }
    // The first page's texts are in place for the opening.
    EXPECT_EQ(gaArchiveTutorials::kTable[0].titleKey, tutorials->tileTexts[0][0]->key);
    openPage(*tutorials);
    for (int32_t i = 0; i < gaArchiveTutorials::kTiles; ++i) EXPECT_TRUE(tutorials->tileBadges[i]->isVisible()) << i;
}

TEST_F(TutorialsTest, TheLastPageAndPagingPastItsEnds) {
    openPage(*tutorials);
    const struct {
        unsigned bit;
        int32_t page;
    } steps[] = {
        {gaArchiveTutorials::kLeftShoulder, 0},   // previous on page 0: unchanged
        {gaArchiveTutorials::kRightShoulder, 1},
        {gaArchiveTutorials::kRightShoulder, 2},
        {gaArchiveTutorials::kRightShoulder, 2},  // next on page 2: unchanged
    };
    int cycles = world.sound("UI/MenuNav");
    for (const auto& s : steps) {
        shoulder(s.bit);
        EXPECT_EQ(s.page, tutorials->page);
        EXPECT_EQ(++cycles, world.sound("UI/MenuNav"));
        for (int32_t p = 0; p <= tutorials->lastPage; ++p)
            EXPECT_EQ(p == s.page ? 0 : 1, tutorials->pips[p]->frame) << "page " << s.page << " pip " << p;
    }
    tutorials->update();
    for (int32_t i = 0; i < gaArchiveTutorials::kTiles; ++i) {
        const bool blank = i >= 3;
        if (!blank) {
            EXPECT_EQ(gaArchiveTutorials::kTable[16 + i].titleKey, tutorials->tileTexts[i][0]->key) << i;
            EXPECT_EQ(gaArchiveTutorials::kTable[16 + i].titleKey, tutorials->tileTexts[i][1]->key) << i;
        } else {
            EXPECT_TRUE(tutorials->tiles[i]->isVisible()) << i;  // the blank tile itself stays
            EXPECT_FALSE(tutorials->tileTexts[i][0]->isVisible()) << i;
            EXPECT_FALSE(tutorials->tileTexts[i][1]->isVisible()) << i;
            EXPECT_FALSE(tutorials->tileBadges[i]->isVisible()) << i;
        }
    }
    // Unseen tutorials 16..18 carry their badges.
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(tutorials->tileBadges[i]->isVisible()) << i;
}

TEST_F(TutorialsTest, ABlankTileIsIgnored) {
    openPage(*tutorials);
    shoulder(gaArchiveTutorials::kRightShoulder);
    shoulder(gaArchiveTutorials::kRightShoulder);
    world.settle();
    tutorials->tileScreen->selectItem(tutorials->tiles[5].get());
    const int sounds = world.sound("UI/MenuSelect");
    tutorials->onConfirm();
    EXPECT_EQ(gaArchiveTutorials::kIdle, tutorials->state);
    EXPECT_FALSE(world.fade.isFading());
    EXPECT_EQ(sounds, world.sound("UI/MenuSelect"));
    EXPECT_FALSE(tutorials->playing);
}

TEST_F(TutorialsTest, WatchingATutorialMarksItSeenAndKeepsThePage) {
    openPage(*tutorials);
    ASSERT_TRUE(tutorials->tileBadges[1]->isVisible());
    world.settle();
    tutorials->tileScreen->selectItem(tutorials->tiles[1].get());
    tutorials->onConfirm();
    EXPECT_EQ(gaArchiveTutorials::kStartMovie, tutorials->state);
    EXPECT_EQ(1, tutorials->selectedTutorial);
    EXPECT_TRUE(world.fade.isFading());
    world.settle();
    tutorials->update();
    EXPECT_TRUE(tutorials->playing);
    EXPECT_TRUE(tutorials->tutorialStarted);
    EXPECT_TRUE(tutorials->movieVisual->shown);
    EXPECT_STREQ(elTextureResource("movies/VOGMT8").c_str(), tutorials->movieVisual->texture.c_str());
    EXPECT_EQ(1, seen()[7]);
    // The list's "Watch" and "Back" prompts leave the screen to the lesson's
    // captions.
    for (const gaButtonPromptBar* prompt : {&menu.confirmPrompt, &menu.backPrompt}) {
        ASSERT_TRUE(prompt->label);
        EXPECT_FALSE(prompt->label->isVisible());
    }
    // The pages hang in view 0 and the overlay view.
    EXPECT_EQ(world.game->getView(0)->engineView(), gaTutorialManager::existing()->pageView.get());
    // The movie picture does not end the lesson: its pages and voice-over run
    // until the tutorial manager reports it finished.
    for (int i = 0; i < 30; ++i) {
        world.fade.update(1, 1.0f / 60.0f);
        tutorials->update();
    }
    ASSERT_TRUE(tutorials->playing);
    EXPECT_TRUE(tutorials->tutorialStarted);
    EXPECT_FALSE(gaTutorialManager::existing()->isFinished());
    EXPECT_EQ(gaArchiveTutorials::kIdle, tutorials->state);
    // It ends by itself once the pictures are in and the remaining time has run.
    int frames = 30;
    for (; frames < 60 * 600 && tutorials->state == gaArchiveTutorials::kIdle; ++frames) {
        world.fade.update(1, 1.0f / 60.0f);
        tutorials->update();
    }
    EXPECT_EQ(gaArchiveTutorials::kStopMovie, tutorials->state);
    EXPECT_GT(frames, 3 * 60);
    // Then the page goes back to its grid.
    for (int i = 0; i < 200 && (tutorials->playing || world.fade.isFading()); ++i) {
        world.fade.update(1, 1.0f / 60.0f);
        tutorials->update();
    }
    EXPECT_FALSE(tutorials->playing);
    EXPECT_FALSE(tutorials->tutorialStarted);
    EXPECT_EQ(0, tutorials->page);
    EXPECT_FALSE(tutorials->movieVisual->shown);
    EXPECT_TRUE(tutorials->tiles[1]->isVisible());
    for (const gaButtonPromptBar* prompt : {&menu.confirmPrompt, &menu.backPrompt})
        EXPECT_TRUE(prompt->label->isVisible());
    EXPECT_FALSE(tutorials->tileBadges[1]->isVisible());
    EXPECT_TRUE(tutorials->tileBadges[0]->isVisible());
}

TEST_F(TutorialsTest, ConfirmPausesAndResumesAMovieThatHasNotEnded) {
    unfinishedMovie page(&menu);
    page.init();
    page.build();
    openPage(page);
    world.settle();
    page.tileScreen->selectItem(page.tiles[0].get());
    page.onConfirm();
    world.settle();
    page.update();
    ASSERT_TRUE(page.playing);
    world.settle();
    page.onConfirm();
    EXPECT_TRUE(page.moviePaused);
    page.onConfirm();
    EXPECT_FALSE(page.moviePaused);
    EXPECT_TRUE(page.playing);
    // Back stops it at once and returns to the same page.
    page.onBack();
    EXPECT_EQ(gaArchiveTutorials::kStopMovie, page.state);
    page.update();
    EXPECT_FALSE(page.playing);
    page.release();
}

TEST_F(TutorialsTest, NewContentCoversEveryTutorial) {
    for (int32_t t = 0; t < gaArchiveTutorials::kRows; ++t) seen()[t] = 1;
    EXPECT_FALSE(tutorials->hasNewContent());
    // Only the last page's last tutorial is unseen.
    seen()[gaArchiveTutorials::kTable[18].tutorial] = 0;
    EXPECT_TRUE(tutorials->hasNewContent());
    menu.setVisible(true);
    EXPECT_TRUE(menu.badges[1]->isVisible());
}

}  // namespace
