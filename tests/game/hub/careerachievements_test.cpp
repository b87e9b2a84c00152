// The achievements list: each row's icon and earned mark from the sheets' grids,
// the window held and scrolled with one step per 0.15 s between its ends, the
// detail panel following the top row, and the completion line.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    // Held on (the stick this time): it stops with the last achievement in the
    // detail panel, the window holding the last three rows.
    for (int i = 0; i < 60 * 10; ++i) open.frame(0, -1.0f);
    EXPECT_EQ(gaCareerAchievements::kLastCursor, page->cursor);
    EXPECT_EQ(49, page->highlightedId());
    EXPECT_EQ(49, page->detail.icon->frame);
    EXPECT_EQ(page->rows[49].name->text, page->detail.name->text);
    for (int id : {47, 48, 49}) EXPECT_TRUE(page->rows[id].name->isVisible()) << id;
    EXPECT_FALSE(page->rows[46].name->isVisible());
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

// Walked from the first achievement to the last and back, the window always
// holds three whole rows, one row step apart, and the highlighted one among
// them: the list scrolls until its last three rows stand in the window, then
// the highlight walks down them (the window never scrolls past the end onto
// empty plates). The up arrow shows while there is an achievement above the
// highlighted one, the down arrow while there is one below.
TEST(CareerAchievements, TheWindowStopsAtTheLastThreeRowsAndTheArrowsFollowTheHighlight) {
    careerWorld w;
    openDept open(w);
    open.settle();
    open.frame(ga3DMenu::kConfirmButton);
    open.settle();
    open.settlePage();
    auto* page = static_cast<gaCareerAchievements*>(open.dept.subMenus[0].get());
    ASSERT_EQ(gaCareerSubMenu::kOpen, page->state);
    const float pitch = 0.7f * page->rowStep;
    auto checkWindow = [&](int highlighted) {
        SCOPED_TRACE(highlighted);
        ASSERT_EQ(highlighted, page->highlightedId());
        std::vector<int> shown;
        for (int id = 0; id < gaCareerAchievements::kRows; ++id)
            if (page->rows[id].name->isVisible() && page->rows[id].name->colour.a > 0.5f) shown.push_back(id);
        ASSERT_EQ(3u, shown.size());
        EXPECT_EQ(shown[0] + 2, shown[2]);
        EXPECT_EQ(std::min(highlighted, 47), shown[0]);
        for (int p = 0; p < 3; ++p) {
            const gaCareerAchievements::Row& row = page->rows[shown[size_t(p)]];
            EXPECT_NEAR(page->listOrigin.y + float(p) * pitch, row.name->position.y, 0.5f) << shown[size_t(p)];
        }
        EXPECT_EQ(page->rows[highlighted].name->text, page->detail.name->text);
    };
    // Each arrow's brightest alpha over a whole blink.
    auto arrowsOverABlink = [&](float& up, float& down) {
        up = down = 0.0f;
        for (int i = 0; i < 70; ++i) {
            open.frame();
            up = std::max(up, page->arrows[0]->colour.w);
            down = std::max(down, page->arrows[1]->colour.w);
        }
    };
    const struct {
        int highlighted;
        bool up, down;
    } arrowCases[] = {{0, false, true}, {1, true, true}, {47, true, true}, {48, true, true}, {49, true, false}};
    auto checkArrows = [&](int highlighted) {
        for (const auto& c : arrowCases)
            if (c.highlighted == highlighted) {
                float up = 0.0f, down = 0.0f;
                arrowsOverABlink(up, down);
                EXPECT_EQ(c.up, up > 0.5f) << highlighted << " up " << up;
                EXPECT_EQ(c.down, down > 0.5f) << highlighted << " down " << down;
            }
    };
    auto step = [&](unsigned button) {
        open.frame(button);
        for (int i = 0; i < 12; ++i) open.frame();
    };
    checkWindow(0);
    checkArrows(0);
    for (int h = 1; h < gaCareerAchievements::kRows; ++h) {
        step(gaCareerSubMenu::kButtonDown);
        checkWindow(h);
        checkArrows(h);
    }
    step(gaCareerSubMenu::kButtonDown);
    checkWindow(49);
    for (int h = 48; h >= 44; --h) {
        step(gaCareerSubMenu::kButtonUp);
        checkWindow(h);
    }
}

// The detailed-list prompt names its key with the keyboard and shows no pad
// button; with a pad it shows the pad's button and the plain words.
TEST(CareerAchievements, TheDetailedListPromptNamesItsKeyWithTheKeyboard) {
    for (bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "keyboard" : "pad");
        careerWorld w;
        if (keyboard) w.ui.keyboardOnly();
        w.ui.pad().mouse.setKeyBinding(gaCareerAchievements::kDetailedListButton, 'G');
        openDept open(w);
        open.settle();
        open.frame(ga3DMenu::kConfirmButton);
        open.settle();
        open.settlePage();
        auto* page = static_cast<gaCareerAchievements*>(open.dept.subMenus[0].get());
        ASSERT_EQ(gaCareerSubMenu::kOpen, page->state);
        ASSERT_TRUE(page->promptText && page->promptSprite);
        const std::string& text = page->promptText->text;
        EXPECT_EQ(keyboard, text.size() > 4 && text.compare(text.size() - 4, 4, " [G]") == 0) << text;
        EXPECT_TRUE(page->promptText->isVisible());
        EXPECT_EQ(keyboard ? 0 : 1, int(page->promptSprite->shown));
    }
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
