// The archives' credit roll: the fade band's alphas, the roll speeds and the end
// that waits for every line, wide lines, missing scripts, back during a fade and
// during the roll, lines leaving every player view, and damaged rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/hub/archives/archivecredits.h"
#include "game/menus/common/creditstable.h"
#include "game/menus/loading/tutorialmanager.h"
#include "tests/game/hub/archivesworld.h"

namespace {

// Builds the whole archives menu and takes the credits page from slot 2; the static_cast relies on
// that slot holding the credits.
class CreditsTest : public ::testing::Test {
protected:
    // The view count goes to the world, so subclasses can run the page with more than one player
    // view.
    explicit CreditsTest(int32_t views = 1) : world(views) {}
    void SetUp() override {
        menu.init(false);
        menu.build();
        menu.layout();
        credits = static_cast<gaArchiveCredits*>(menu.subMenus[2]);
    }
    void TearDown() override {
        menu.release();
        menu.shutdown();
    }
    // Writes the script into the world's file store; it must run before open, or before
    // gaLoadCreditsTable, to be read.
    void script(const std::string& source) { world.world.files.add("config/credits.luac", source); }
    // The y of each laid-out line in list order; empty rows make no line, so indices count lines,
    // not rows.
    std::vector<float> ys() const {
        std::vector<float> out;
        for (const elSSP<elVisual2d>& line : credits->lines) out.push_back(line->position.y);
        return out;
    }
    float lineHeight(int32_t font) const { return world.ui->getFont(font)->lineHeight; }

    archiveWorld world;
    gaArchiveMenu menu;
    gaArchiveCredits* credits = nullptr;
};

// For a 720-high screen alpha rises 0.0125 a unit from 0 at y 210 to 1 at 290 and falls at the
// same rate from 1 at 462 to 0 at 542: 250 gives 40 x 0.0125 = 0.5, 500 gives 42 x 0.0125 = 0.525,
// and 100 gives -1.375 since nothing clamps. At 1080 high the band's low edge sits 180 lower, so
// 430 gives 0.5.
TEST(ArchiveCredits, AlphaInTheFadeBand) {
    const struct {
        float y, uiHeight, alpha;
    } cases[] = {
        {250.0f, 720.0f, 0.5f},  {400.0f, 720.0f, 1.0f},   {500.0f, 720.0f, 0.525f},
        {210.0f, 720.0f, 0.0f},  {542.0f, 720.0f, 0.0f},   {100.0f, 720.0f, -1.375f},  // not clamped
        {430.0f, 1080.0f, 0.5f},  // the band moves down with a taller screen
    };
    for (const auto& c : cases) EXPECT_NEAR(c.alpha, gaArchiveCredits::lineAlpha(c.y, c.uiHeight), 1e-5f) << c.y;
}

// The table's font is truncated, raised by one and held to 0..9 (2.9 gives 3, 99 and infinity give
// 9, -7 gives 0); NaN takes the default font. A scale is kept only when positive and finite,
// otherwise it becomes 1.
TEST(ArchiveCredits, RowFontAndScaleRules) {
    const float nan = std::nanf("");
    const struct {
        float font, scale;
        int32_t wantFont;
        float wantScale;
    } cases[] = {
        {2.0f, 0.5f, 3, 0.5f},   {2.9f, 1.0f, 3, 1.0f},       {8.0f, 1.0f, 9, 1.0f},
        {9.0f, 1.0f, 9, 1.0f},   {99.0f, 1.0f, 9, 1.0f},      {-7.0f, 1.0f, 0, 1.0f},
        {2.0f, -3.0f, 3, 1.0f},  {2.0f, 0.0f, 3, 1.0f},       {2.0f, nan, 3, 1.0f},
        {2.0f, INFINITY, 3, 1.0f}, {INFINITY, 1.0f, 9, 1.0f}, {nan, 1.0f, kCreditsDefaultFont + 1, 1.0f},
    };
    for (const auto& c : cases) {
        gaCreditsRow row;
        row.rawFont = c.font;
        row.rawScale = c.scale;
        EXPECT_EQ(c.wantFont, gaArchiveCredits::rowFont(row)) << c.font;
        EXPECT_FLOAT_EQ(c.wantScale, gaArchiveCredits::rowScale(row)) << c.scale;
    }
}

TEST_F(CreditsTest, RollSpeedsAndNoEndWhileALineIsBelowTheTop) {
    script("credits = { { 'abc', 0, 4 }, { 'def', 0, 4 } }");
    credits->open();
    ASSERT_EQ(2u, credits->lines.size());
    const float bottom = static_cast<float>(world.game->getView(0)->rect[3]);
    EXPECT_FLOAT_EQ(bottom, ys()[0]);
    // Rows ask for font 4, which rowFont turns into font 5, so the second line starts one font-5
    // line height below the first.
    EXPECT_FLOAT_EQ(bottom + lineHeight(5), ys()[1]);
    const struct {
        const char* name;
        unsigned buttons;
        elVec2 stick;
        float step;
    } cases[] = {
        {"nothing held", 0, {0, 0}, -2.0f},       {"down held", elButtonDown, {0, 0}, -4.0f},
        {"up held", elButtonUp, {0, 0}, 4.0f},    {"stick down", 0, {0, -0.5f}, -4.0f},
        {"stick up", 0, {0, 0.5f}, 4.0f},         {"stick in its dead zone", 0, {0, 0.05f}, -2.0f},
    };
    for (const auto& c : cases) {
        // Each case reads one update's move of the first line: 2 units up by default, 4 up with
        // down held or the stick down, 4 down with up or the stick up; a stick at 0.05 is ignored.
        world.hold(c.buttons);
        world.pad().stick = c.stick;
        const float before = ys()[0];
        credits->update();
        EXPECT_FLOAT_EQ(before + c.step, ys()[0]) << c.name;
    }
    world.hold(0);
    world.pad().stick = elVec2(0, 0);
    // Roll until only the last line is left below the top: no end yet.
    while (ys()[1] > 2.0f) credits->update();
    EXPECT_EQ(gaArchiveCredits::kRolling, credits->state);
    EXPECT_LT(ys()[0], 0.0f);
    // Reversed, the lines come back down and the roll goes on.
    world.hold(elButtonUp);
    for (int i = 0; i < 10; ++i) credits->update();
    EXPECT_EQ(gaArchiveCredits::kRolling, credits->state);
    world.hold(0);
    while (ys()[1] > 0.0f && credits->state == gaArchiveCredits::kRolling) credits->update();
    EXPECT_EQ(gaArchiveCredits::kClosing, credits->state);
    // A line is shown only within 100 units of the screen.
    for (int i = 0; i < 60; ++i) credits->update();
    for (const elSSP<elVisual2d>& line : credits->lines)
        EXPECT_EQ(line->position.y > -100.0f && line->position.y < 820.0f, line->shown != 0) << line->position.y;
    EXPECT_LT(ys()[0], -100.0f);
}

TEST_F(CreditsTest, AWideLineTakesTwoLineHeightsAndEmptyRowsAGap) {
    // 130 characters at 10 units each make 1300, past 0.85 x 1280 = 1088, so the line wraps; the
    // empty row adds kGap but no line, leaving two lines.
    const std::string wide(130, 'a');  // 1300 units in the test font, past 0.85 x 1280
    script("credits = { { '" + wide + "', 0, 4 }, { '', 0, 4 }, { 'after', 0, 4 } }");
    credits->open();
    ASSERT_EQ(2u, credits->lines.size());
    EXPECT_FLOAT_EQ(ys()[0] + 2.0f * lineHeight(5) + gaArchiveCredits::kGap, ys()[1]);
}

// A row that names a string key shows the key's text, not the key; a row that
// is plain text shows its words even when they spell a key; an unknown key
// shows a single space.
TEST_F(CreditsTest, RowsThatNameAKeyShowItsText) {
    // The second field, 1 or 0, is what makes the same word a key lookup or plain text here.
    script("credits = { { 'CreditsTitle', 1, 4, 1.0, true }, { 'CreditsTitle', 0, 4 }, { 'NoSuchKey', 1, 4 } }");
    credits->open();
    ASSERT_EQ(3u, credits->lines.size());
    EXPECT_EQ("Credits", credits->lines[0]->laidOutText);
    EXPECT_EQ("CreditsTitle", credits->lines[1]->laidOutText);
    EXPECT_EQ(" ", credits->lines[2]->laidOutText);
}

TEST_F(CreditsTest, AMissingScriptOrTableLeavesOnTheFirstUpdate) {
    for (const char* source : {"", "other = { { 'x', 0, 1 } }", "credits = 5"}) {
        // An empty source writes no file, so the first pass runs with no script at all; later
        // passes overwrite the same file.
        if (*source) script(source);
        credits->open();
        EXPECT_TRUE(credits->lines.empty()) << source;
        credits->update();
        EXPECT_EQ(gaArchiveCredits::kClosing, credits->state) << source;
        // With the list's title fading out, the page hands back once both are idle.
        for (int i = 0; i < 120 && credits->state == gaArchiveCredits::kClosing && menu.subMenu == 0; ++i) {
            menu.controller.update();
            credits->update();
            if (menu.transition == gaArchiveMenu::kReturning) break;
        }
        EXPECT_EQ(gaArchiveMenu::kReturning, menu.transition) << source;
        // Resetting the transition and stopping the tweens lets the next source start from an idle
        // list.
        menu.transition = gaArchiveMenu::kIdle;
        menu.controller.stopTweens();
    }
}

TEST_F(CreditsTest, BackWaitsForTheFadeAndThePromptReturnsAfterTheRoll) {
    script("credits = { { 'abc', 0, 4 } }");
    menu.setVisible(true);
    ASSERT_TRUE(menu.confirmPrompt.label->isVisible());
    credits->open();
    EXPECT_FALSE(menu.confirmPrompt.label->isVisible());
    credits->update();
    EXPECT_EQ(gaArchiveCredits::kRolling, credits->state);
    world.fade.startFade(0, -1.0f, 0.3f, 1);
    // Back is ignored while the screen fade runs; after world.settle the same call closes the
    // roll.
    credits->onBack();
    EXPECT_EQ(gaArchiveCredits::kRolling, credits->state);
    world.settle();
    credits->onBack();
    EXPECT_EQ(gaArchiveCredits::kClosing, credits->state);
    EXPECT_FALSE(menu.confirmPrompt.label->isVisible());
    // The 120-frame cap keeps the loop finite while the closing lines are released.
    for (int i = 0; i < 120 && !credits->lines.empty(); ++i) {
        menu.controller.update();
        credits->update();
    }
    EXPECT_TRUE(credits->lines.empty());
    EXPECT_TRUE(menu.confirmPrompt.label->isVisible());
    if (menu.confirmPrompt.icon1) EXPECT_EQ(0xFFFFFFFFu, menu.confirmPrompt.icon1->playerMask);
}

TEST_F(CreditsTest, DamagedRowsFallBack) {
    // The first two rows have no text string and become gap rows; the others carry a font past 9,
    // or a scale that is negative, NaN, zero or 0.5.
    script("credits = { 'not a row', { 42, 0, 3 }, { 'big', 0, 99 }, { 'neg', 0, 2, -3 }, { 'nan', 0, 2, 0/0 },"
           " { 'zero', 0, 2, 0 }, { 'half', 0, 2, 0.5 } }");
    const std::vector<gaCreditsRow> rows = gaLoadCreditsTable();
    ASSERT_EQ(7u, rows.size());
    EXPECT_TRUE(rows[0].text.empty());
    EXPECT_TRUE(rows[1].text.empty());
    EXPECT_EQ(9, gaArchiveCredits::rowFont(rows[2]));
    for (size_t i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(1.0f, gaArchiveCredits::rowScale(rows[i])) << i;
    EXPECT_FLOAT_EQ(0.5f, gaArchiveCredits::rowScale(rows[6]));
    EXPECT_EQ(3, gaArchiveCredits::rowFont(rows[6]));
    credits->open();
    ASSERT_EQ(5u, credits->lines.size());
    // The two gap rows come first.
    const float bottom = static_cast<float>(world.game->getView(0)->rect[3]);
    EXPECT_FLOAT_EQ(bottom + 2.0f * gaArchiveCredits::kGap, ys()[0]);
}

class TwoPlayerCreditsTest : public CreditsTest {
protected:
    TwoPlayerCreditsTest() : CreditsTest(2) {}
};

TEST_F(TwoPlayerCreditsTest, LinesLeaveEveryViewTheyJoined) {
    script("credits = { { 'abc', 0, 4 }, { 'def', 0, 4 } }");
    ASSERT_EQ(2, world.game->activeViewCount);
    credits->open();
    ASSERT_EQ(2u, credits->lines.size());
    // Copies the handles so both views can still be checked after close and release.
    std::vector<elSSP<elVisual2d>> held = credits->lines;
    for (const elSSP<elVisual2d>& line : held) {
        EXPECT_TRUE(world.game->getView(0)->hasVisual(line.get()));
        EXPECT_TRUE(world.game->getView(1)->hasVisual(line.get()));
    }
    credits->close();
    for (const elSSP<elVisual2d>& line : held) {
        EXPECT_FALSE(world.game->getView(0)->hasVisual(line.get()));
        EXPECT_FALSE(world.game->getView(1)->hasVisual(line.get()));
    }
    // Released with lines still rolling, they leave the views too.
    credits->open();
    held = credits->lines;
    credits->release();
    for (const elSSP<elVisual2d>& line : held) EXPECT_FALSE(world.game->getView(1)->hasVisual(line.get()));
}

TEST_F(CreditsTest, ReleaseDeletesTheTutorialManager) {
    // Creating the tutorial manager first shows that the page's release deletes it, leaving
    // existing() null.
    gaTutorialManager::instance();
    credits->release();
    EXPECT_EQ(nullptr, gaTutorialManager::existing());
}

}  // namespace
