// The achievements list: each row's icon and earned mark from the sheets' grids,
// the window held and scrolled with one step per 0.15 s between its ends, the
// detail panel following the top row, and the completion line.
#include <gtest/gtest.h>

#include "tests/game/hub/careerworld.h"

namespace {

TEST(CareerAchievements, IconAndEarnedMarkFrames) {
    careerWorld w;
    for (uint32_t id : {9u, 10u, 37u}) w.save->stats.achievementEarned[id] = 1;
    openDept open(w);
    auto* page = static_cast<gaCareerAchievements*>(open.dept.subMenus[0].get());
    const struct {
        int32_t id;
        int32_t column, row;
        bool earned;
    } cases[] = {{0, 0, 0, false}, {9, 9, 0, true}, {10, 0, 1, true}, {37, 7, 3, true}, {49, 9, 4, false}};
    for (const auto& c : cases) {
        const gaCareerAchievements::Row& row = page->rows[c.id];
        ASSERT_TRUE(row.icon && row.mark) << c.id;
        EXPECT_EQ(c.column, gaCareerAchievements::iconColumn(c.id));
        EXPECT_EQ(c.row, gaCareerAchievements::iconRow(c.id));
        // The icon's cell of the 10 x 5 sheet.
        EXPECT_NEAR(0.1f * c.column, row.icon->uvMin.x, 1e-5f) << c.id;
        EXPECT_NEAR(0.2f * c.row, row.icon->uvMin.y, 1e-5f) << c.id;
        EXPECT_NEAR(0.1f * (c.column + 1), row.icon->uvMax.x, 1e-5f) << c.id;
        // The mark's lower cell when earned, the upper one otherwise.
        EXPECT_EQ(c.earned ? 1 : 0, row.mark->frame) << c.id;
        EXPECT_NEAR(c.earned ? 0.5f : 0.0f, row.mark->uvMin.y, 1e-5f) << c.id;
    }
}

TEST(CareerAchievements, HoldingDownAndUpStepsEveryFifteenHundredthsAndStopsAtTheEnds) {
    careerWorld w;
    openDept open(w);
    open.settle();
    open.frame(ga3DMenu::kConfirmButton);
    ASSERT_EQ(gaCareerDept::kAchievementsOpen, open.dept.menuState);
    open.settle();
    open.settlePage();
    auto* page = static_cast<gaCareerAchievements*>(open.dept.subMenus[0].get());
    ASSERT_EQ(gaCareerSubMenu::kOpen, page->state);
    ASSERT_EQ(2, page->cursor);
    // Held down for 1.5 s (90 frames): a step every 0.15 s or so.
    int steps = 0;
    for (int i = 0; i < 90; ++i) {
        const int32_t before = page->cursor;
        open.frame(gaCareerSubMenu::kButtonDown);
        steps += page->cursor != before;
        EXPECT_EQ(page->cursor - 2, page->highlightedId());
    }
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 10);
    // The detail panel shows the top row of the window.
    EXPECT_EQ(page->rows[page->highlightedId()].name->text, page->detail.name->text);
    EXPECT_EQ(page->highlightedId(), page->detail.icon->frame);
    // The window's rows are shown, the one above it not.
    EXPECT_TRUE(page->rows[page->cursor].name->isVisible());
    ASSERT_GE(page->cursor, 3);
    EXPECT_FALSE(page->rows[page->cursor - 3].name->isVisible());
    // Held on (the stick this time): it stops with the last achievement at the
    // window's top, so that the last two reach the detail panel too; the rows
    // past the end are none.
    for (int i = 0; i < 60 * 10; ++i) open.frame(0, -1.0f);
    EXPECT_EQ(gaCareerAchievements::kLastCursor, page->cursor);
    EXPECT_EQ(49, page->highlightedId());
    EXPECT_EQ(49, page->detail.icon->frame);
    EXPECT_EQ(page->rows[49].name->text, page->detail.name->text);
    EXPECT_TRUE(page->rows[49].name->isVisible());
    EXPECT_FALSE(page->rows[48].name->isVisible());
    // The scroll thumb has come down the track, and no further.
    ASSERT_TRUE(page->scrollThumb && page->scrollTrack);
    EXPECT_NEAR(page->scrollThumb->position.y - page->thumbStart, 300.0f * 0.68f, 0.5f);
    // One step back up shows 48 in the panel.
    for (int i = 0; i < 12; ++i) open.frame(0);
    open.frame(gaCareerSubMenu::kButtonUp);
    EXPECT_EQ(48, page->highlightedId());
    // Held up: it stops at 2.
    for (int i = 0; i < 60 * 10; ++i) open.frame(gaCareerSubMenu::kButtonUp);
    EXPECT_EQ(2, page->cursor);
    EXPECT_EQ(0, page->highlightedId());
    // Up wins when both are held.
    for (int i = 0; i < 30; ++i) open.frame(gaCareerSubMenu::kButtonUp | gaCareerSubMenu::kButtonDown);
    EXPECT_EQ(2, page->cursor);
}

TEST(CareerAchievements, TheCompletionLineCountsEarnedOverFifty) {
    careerWorld w;
    for (uint32_t id : {0u, 3u, 7u, 11u, 20u, 30u, 49u}) w.save->stats.achievementEarned[id] = 1;
    openDept open(w);
    auto* page = static_cast<gaCareerAchievements*>(open.dept.subMenus[0].get());
    ASSERT_TRUE(page->completion);
    EXPECT_EQ("7 of 50 done", page->completion->text);
    // Refreshed when the page is opened again.
    w.save->stats.achievementEarned[1] = 1;
    page->enter();
    EXPECT_EQ("8 of 50 done", page->completion->text);
    EXPECT_EQ("8 of 50 done", gaCareerAchievements::completionText(8));
}

}  // namespace
