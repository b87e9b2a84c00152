// The credits table reader (sample, damaged and oversized tables), the line wrapping,
// the scrolling menu's roll and edges, and the credits' way out through the load/save
// state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/menus/frontend/creditsmenu.h"
#include "game/menus/common/creditstable.h"
#include "tests/game/menus/frontendworld.h"

namespace {

// Reads a source-tree file whose root comes from PELMAR_SOURCE_DIR, or the working directory when
// that variable is unset; a file that cannot be opened gives an empty string, so the table tests
// then fail on their row counts.
std::string sourceFile(const char* relative) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One unit per character, so limits read as character counts.
float perCharacter(const char* s) { return static_cast<float>(std::string(s).size()); }

// The whitespace where a line breaks is not dropped: it begins the next line. For example, "aaa
// bbb ccc" at limit 7 gives "aaa bbb" (exactly 7 units) and then " ccc". A tab inside a line is
// kept, and a newline counts as a break point.
TEST(CreditsWrap, SplitsAtTheLastWhitespaceThatFitsAndKeepsIt) {
    struct Case {
        const char* text;
        float limit;
        std::vector<std::string> lines;
    };
    // Each case gives the text, the width limit in perCharacter units and the lines expected in
    // order; empty text still yields one empty line.
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"aaa bbb ccc", 7, {"aaa bbb", " ccc"}},
        {"aaa bbb ccc ddd", 7, {"aaa bbb", " ccc", " ddd"}},
        {"aa\tbb\ncc", 5, {"aa\tbb", "\ncc"}},
        // A word wider than the limit gets a line of its own and wrapping ends.
        {"a verylongword b", 6, {"a", " verylongword", " b"}},
        {"averylongword", 4, {"averylongword"}},
        {" leading", 3, {" leading"}},
        {"", 3, {""}},
    };
    // The measure is passed in, so the limits here count characters rather than pixels of a real
    // font.
    for (const Case& c : cases) EXPECT_EQ(gaWrapCreditsText(c.text, c.limit, perCharacter), c.lines) << c.text;
}

// Puts the source text into the in-memory file manager under the compiled-table name and reads it
// back through the game's loader, so each test can replace the table before a read.
class CreditsTable : public ::testing::Test {
protected:
    std::vector<gaCreditsRow> read(const std::string& source) {
        files.add("config/credits.luac", source);
        return gaLoadCreditsTable();
    }
    memoryFileManager files;
};

// The table shipped in the data folder must use every row kind the reader knows, and every font
// index must stay within kCreditsFontCount.
TEST_F(CreditsTable, TheSampleTableHoldsEveryKindOfRow) {
    const std::vector<gaCreditsRow> rows = read(sourceFile("data/config/credits.lua"));
    ASSERT_GE(rows.size(), 10u);
    bool key = false, blank = false, scaled = false, highlighted = false;
    for (const gaCreditsRow& r : rows) {
        key |= r.isKey;
        blank |= r.text.empty();
        scaled |= r.scale != 1.0f;
        highlighted |= r.highlight;
        EXPECT_TRUE(r.font >= 0 && r.font < kCreditsFontCount);
    }
    // Rows too wide for a line are the fixtures' (below), not the game's.
    EXPECT_TRUE(key && blank && scaled && highlighted);
    // The first row is a key rather than literal text, so the shown title comes from a lookup.
    EXPECT_TRUE(rows.front().isKey);
    EXPECT_EQ(rows.front().text, "CreditsTitle");
}

// The damaged fixture has ten rows. No row is skipped: a bad row keeps its place as blank text,
// and rows 2 to 6 fall back to font 5 and scale 1.
TEST_F(CreditsTable, DamagedRowsReadAsBlankOrWithDefaults) {
    const std::vector<gaCreditsRow> rows = read(sourceFile("tests/game/menus/fixtures/credits_malformed.lua"));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_TRUE(rows[0].text.empty()) << "a row that is not a table";
    EXPECT_TRUE(rows[1].text.empty()) << "a text that is not a string";
    struct Case {
        size_t row;
        int32_t font;
        float scale;
    };
    const Case cases[] = {{2, 5, 1.0f}, {3, 5, 1.0f}, {4, 5, 1.0f}, {5, 5, 1.0f}, {6, 5, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(rows[c.row].font, c.font) << c.row;
        EXPECT_EQ(rows[c.row].scale, c.scale) << c.row;
    }
    EXPECT_TRUE(rows[7].text.empty());
    // A single over-long word is kept whole, leaving wrapping to the wrap function.
    EXPECT_GT(rows[8].text.size(), 80u) << "a word wider than any line";
    EXPECT_TRUE(rows[9].text.empty());
}

// A loop builds 5000 rows and the reader keeps only kCreditsMaxRows of them. A non-table value and
// a missing file both give an empty list rather than an error.
TEST_F(CreditsTable, RowsPastTheLimitAreDropped) {
    std::string source = "credits = {}\nfor i = 1, 5000 do credits[i] = { \"row\", 0, 5 } end\n";
    EXPECT_EQ(read(source).size(), kCreditsMaxRows);
    EXPECT_TRUE(read("credits = 7").empty());
    files.remove("config/credits.luac");
    EXPECT_TRUE(gaLoadCreditsTable().empty());
}

// Each test starts from a three-row table: a named row, a blank row and a highlighted row. The
// menu is handed to the front-end state manager, which then owns it.
class Credits : public ::testing::Test {
protected:
    void SetUp() override {
        fe.world.files.add("config/credits.luac", "credits = { { \"Pelmar\", 0, 5 }, { \"\", 0, 5 }, "
                                                  "{ \"Thanks\", 0, 5, 1.0, true } }");
        credits = new gaCreditsMenu();
        fe.states->replaceState(credits);
    }
    // Runs updates of the credits until it is active.
    void open(int32_t from = kStateTitle) {
        // Calls enter directly instead of requesting the state, then runs up to ten updates until
        // the opening phase reaches kActive.
        credits->enter(from);
        for (int i = 0; i < 10 && credits->phase != gaMenu::kActive; ++i) credits->update();
        ASSERT_EQ(credits->phase, gaMenu::kActive);
    }
    frontEndWorld fe;
    gaCreditsMenu* credits = nullptr;
};

TEST_F(Credits, ContentHeaderRowsAndBlankSpace) {
    open();
    // The header, "Pelmar" and "Thanks"; the blank row adds 0.06h and no item.
    ASSERT_EQ(credits->lineItems.size(), 3u);
    ASSERT_EQ(credits->lines.size(), 3u);
    const float pelmarY = credits->lineItems[1]->position.y;
    const float thanksY = credits->lineItems[2]->position.y;
    // Worked spacing: the gap between the two shown rows is the first row's height plus 12 plus
    // 0.06 × 720 = 43.2 for the blank row, which is about 55.2 plus the height.
    EXPECT_NEAR(thanksY - pelmarY, credits->lineItems[1]->size.y + 12.0f + 0.06f * 720.0f, 0.01f);
    EXPECT_EQ(credits->lines[2].text, "Thanks");
    EXPECT_TRUE(credits->background != nullptr);
    EXPECT_TRUE(credits->backSprite != nullptr);
    credits->exit(kStateLoadSave);
}

TEST_F(Credits, RollsPerUpdateFastWhenHeldAndNeverBackPastTheStart) {
    open();
    struct Case {
        unsigned held;
        float stickY;
        float step;
    };
    // One plain update adds the slow step. Holding button 0x80, or pushing the stick to -0.5, adds
    // the fast step instead. The scroll is reset to 100 before each case.
    const Case cases[] = {{0, 0.0f, 0.53333336f}, {0x80, 0.0f, 6.4000006f}, {0, -0.5f, 6.4000006f}};
    for (const Case& c : cases) {
        credits->scroll = 100.0f;
        fe.pad().buttons = c.held;
        fe.pad().stick = elVec2(0.0f, c.stickY);
        credits->update();
        EXPECT_NEAR(credits->scroll, 100.0f + c.step, 1e-4f) << c.held << " " << c.stickY;
    }
    // Button 0x40 rolls backwards. From 3.0, one backward step would pass the start, so the scroll
    // is held at 0.
    fe.pad().stick = elVec2();
    fe.pad().buttons = 0x40;
    credits->scroll = 3.0f;
    credits->update();
    EXPECT_EQ(credits->scroll, 0.0f);
    fe.pad().buttons = 0;
    credits->exit(kStateLoadSave);
}

TEST_F(Credits, TheEndFiresOnceFadesToBlackThenTheLoadSaveStateReturns) {
    open(kStateTitle);
    // Moving the scroll 30 past the last line's position reaches the end on the next update.
    credits->scroll = credits->lineItems.back()->position.y + 30.0f;
    credits->update();
    EXPECT_EQ(credits->scroll, 0.0f) << "restarts at 0";
    EXPECT_EQ(credits->leaving, 1);
    EXPECT_TRUE(fe.faded("fade 0 -1.0 0.30"));
    // While the fade runs nothing is requested.
    fe.world.host.fading = true;
    // While the host reports a fade the menu waits and requests nothing, so the state change only
    // follows a finished fade.
    credits->update();
    EXPECT_EQ(fe.states->requested(), nullptr);
    fe.world.host.fading = false;
    credits->update();
    // After the fade the menu hands over to the load/save state, which has nothing to do and then
    // returns to the state the credits were entered from (title here). The global
    // creditsExitPending flag is set and must be cleared by hand so that later tests start clean.
    EXPECT_EQ(fe.states->requested(), fe.loadSave());
    EXPECT_EQ(fe.loadSave()->loaderMode, 3);
    EXPECT_EQ(fe.loadSave()->action, int32_t(gaLoadSaveScreen::kNothing));
    EXPECT_EQ(fe.loadSave()->nextState, int32_t(kStateTitle));
    EXPECT_EQ(creditsExitPending, 1);
    EXPECT_EQ(credits->leaving, 0);
    creditsExitPending = 0;
    credits->exit(kStateLoadSave);
    EXPECT_EQ(credits->returnOverride, 51);
}

TEST_F(Credits, LinesFadeAtTheWindowEdges) {
    open();
    // Only the text item has the glyph group whose two colours carry the edge fade.
    auto* line = static_cast<elUIItemText*>(credits->lineItems[1].get());
    ASSERT_TRUE(line->glyphGroup != nullptr);
    const float bottom = credits->windowBottom();
    struct Case {
        float y, top, low;
    };
    // Each case gives the line's top position in the window and the expected alpha at its top and
    // bottom. The values move in fifteenths: for example, at bottom - 10 the top is 10/15 opaque
    // while the bottom, already past the edge, is 0.
    const Case cases[] = {
        {20.0f, 0.0f, 5.0f / 15.0f},
        {37.0f, 7.0f / 15.0f, 1.0f},
        {bottom - 20.0f, 1.0f, 5.0f / 15.0f},
        {bottom - 10.0f, 1.0f - 5.0f / 15.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The roll adds its step before the lines are placed.
        credits->scroll = line->position.y - c.y - gaMenuScrolling::kRollStep;
        credits->update();
        EXPECT_NEAR(line->glyphGroup->colour.w, c.top, 1e-3f) << c.y;
        EXPECT_NEAR(line->glyphGroup->colourB.w, c.low, 1e-3f) << c.y;
        EXPECT_EQ(line->glyphGroup->colourMode, 2);
    }
    credits->exit(kStateLoadSave);
}

// Button 2 leaves the same way as reaching the end; the load/save state then returns to the hub
// that opened the credits.
TEST_F(Credits, BackLeavesLikeTheEnd) {
    open(kStateHub);
    fe.press(*credits, 2);
    EXPECT_EQ(credits->leaving, 1);
    credits->update();
    EXPECT_EQ(fe.loadSave()->nextState, int32_t(kStateHub));
    creditsExitPending = 0;
    credits->exit(kStateLoadSave);
}

TEST_F(Credits, AnEmptyTableLeavesAtOnceWithoutASave) {
    // A table with only a blank row leaves no lines to show. Entering then closes at once with a
    // fade to black straight back to the caller, so creditsExitPending stays 0.
    fe.world.files.add("config/credits.luac", "credits = { { \"\", 0, 5 } }");
    credits->enter(kStateTitle);
    EXPECT_EQ(credits->phase, gaMenu::kClosing);
    EXPECT_EQ(credits->nextStateId, int32_t(kStateTitle));
    EXPECT_EQ(credits->fadeKind, int32_t(gaMenu::kFadeBlack));
    for (int i = 0; i < 3; ++i) credits->update();
    EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateTitle));
    EXPECT_EQ(creditsExitPending, 0);
    credits->exit(kStateTitle);
}

// A pending rebuild is put off while a fade runs, with the scroll untouched. Once the fade ends,
// the rebuild restarts the roll at 0 and fades in.
TEST_F(Credits, ARebuildWaitsForTheFadeThenFadesIn) {
    open();
    credits->scroll = 50.0f;
    credits->rebuildPending = 1;
    fe.world.host.fading = true;
    credits->update();
    EXPECT_EQ(credits->rebuildPending, 1);
    EXPECT_EQ(credits->scroll, 50.0f);
    fe.world.host.fading = false;
    fe.world.host.calls.clear();
    credits->update();
    EXPECT_EQ(credits->rebuildPending, 0);
    EXPECT_EQ(credits->scroll, 0.0f);
    EXPECT_TRUE(fe.faded("fade 0 0.0 0.30"));
    credits->exit(kStateLoadSave);
}

TEST_F(Credits, LinesLeaveOverTheTop) {
    open();
    elUIItem* line = credits->lineItems[1].get();
    // The extra shared reference keeps the line alive while it is detached from the tree, so
    // hasChild can still be asked about it.
    const elSSP<elUIItem> held(line);
    // Rolling forwards it enters at the bottom of the window and leaves over the top.
    credits->scroll = line->position.y - credits->windowBottom() - 0.1f;
    credits->update();
    EXPECT_TRUE(credits->scrollScreen->root->hasChild(held)) << "entered from below";
    // Placing the line just above the window top makes the next update detach it.
    credits->scroll = line->position.y - 15.2f;
    credits->update();
    EXPECT_FALSE(credits->scrollScreen->root->hasChild(held)) << "left over the top";
    // Rolling back it comes in again over the top.
    fe.pad().buttons = 0x40;
    credits->update();
    fe.pad().buttons = 0;
    EXPECT_TRUE(credits->scrollScreen->root->hasChild(held)) << "back over the top";
    credits->exit(kStateLoadSave);
}

}  // namespace
