// The event select played from the keyboard in one run (event_select_road.keys):
// opened from the hub pause's Menus page, its cursor walked down through every
// event of stage 1 and back up, the drag strip's briefing opened, the top-speed
// run started and raced to its end, the results left with Escape, and the event
// select that opens again in the hub walked one row on. Every picture is
// audited and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/picturecheck.h"
#include "support/runlogaudit.h"
#include "support/sharedrun.h"

namespace {

// The walk's pictures: one before the first press, then one 0.4 s after each
// of the four Downs and the four Ups (one step a frame at 60 per second).
const int kWalkFrames[] = {1608, 1644, 1674, 1704, 1734, 1764, 1794, 1824, 1854};
// The drag strip's briefing, 1.2 s after the Return that opens it.
const int kBriefingFrame = 1962;
// Back in the hub after the race (its results are left near frame 3,222):
// the event select as it opens again, and after one Down.
const int kReturnedFrame = 3390;
const int kReturnedDownFrame = 3462;

// Stage 1's events in page order, by the sample strings' names.
const char* const kStageOne[] = {"Loop Time Trial", "Drag Strip", "Top Speed", "Cone Slalom 1"};

// The event select's model (its slate front, as the whole-road test finds
// it), an event button's lit number and the buttons' plain numbers.
constexpr uint32_t kModel = 0x30405c;
constexpr uint32_t kLitNumber = 0xf8941c;

// The pictures are named after the screen ("eventselect_..."), whose open
// faults the picture audit knows.
std::string walkName(size_t step) { return "eventselect_walk" + std::to_string(step); }

class eventSelectRoad : public e2e::sharedRunTest<eventSelectRoad> {
public:
    static e2e::runPlan plan() {
        std::string captures;
        for (size_t i = 0; i < std::size(kWalkFrames); ++i)
            captures += (i ? ",window:" : "window:") + walkName(i) + "@" + std::to_string(kWalkFrames[i]);
        captures += ",window:eventselect_briefing@" + std::to_string(kBriefingFrame);
        captures += ",window:eventselect_returned@" + std::to_string(kReturnedFrame);
        captures += ",window:eventselect_returneddown@" + std::to_string(kReturnedDownFrame);
        e2e::runPlan p;
        p.kind = "eventselect";
        p.env = {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                 "PELMAR_KEY_SCRIPT=" + e2e::padScript("event_select_road.keys"), "PELMAR_CAPTURE=" + captures};
        p.until = {"pelmar: captured eventselect_returneddown.bmp"};
        p.seconds = 600;
        return p;
    }

    // The model's box on a picture: the extremes of its colour along the
    // middle row and the middle column; empty (left > right) when the model is
    // not in the middle of the view.
    struct Box {
        uint32_t left, top, right, bottom;
        bool holds(const drawaudit::Item& item) const {
            return item.left >= float(left) && item.right <= float(right + 1) && item.top >= float(top) &&
                   item.bottom <= float(bottom + 1);
        }
    };
    static Box modelBox(const capturetest::CapturedBmp& p) {
        Box box{p.width, p.height, 0, 0};
        for (uint32_t x = 0; x < p.width; ++x)
            if (p.near(x, p.height / 2, kModel, 40)) box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        for (uint32_t y = 0; y < p.height; ++y)
            if (p.near(p.width / 2, y, kModel, 40)) box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        return box;
    }

    // Which of the page's event buttons shows its number lit: one character a
    // button, '#' lit and '.' plain, counted over the left three quarters of
    // each button (the event panel's title may start within its last quarter).
    static std::string litRows(const e2e::CheckedPicture& shot) {
        std::string rows;
        for (const drawaudit::Item* button : shot.drawList.sprites("env_numbers")) {
            int lit = 0;
            const float right = button->left + 0.75f * (button->right - button->left);
            for (uint32_t y = uint32_t(button->top); y < uint32_t(button->bottom); ++y)
                for (uint32_t x = uint32_t(button->left); x < uint32_t(right); ++x)
                    lit += shot.picture.near(x, y, kLitNumber, 40) ? 1 : 0;
            rows += lit > 100 ? '#' : lit < 10 ? '.' : '?';
        }
        return rows;
    }

    // The one shown text spelling exactly `words`, or null.
    static const drawaudit::Item* shownText(const e2e::CheckedPicture& shot, const std::string& words) {
        const drawaudit::Item* found = nullptr;
        for (const drawaudit::Item* text : shot.drawList.textsWith(words))
            if (text->alpha >= 0.05f && drawaudit::trimmed(text->spelled) == words) found = text;
        return found;
    }

    // The event select's page as a picture shows it: the model in the middle
    // holding everything the main view draws on it, the four event buttons and
    // the title of the event at the cursor, whose button alone is lit.
    static void expectPage(const std::string& name, size_t cursor) {
        SCOPED_TRACE(name);
        const e2e::CheckedPicture shot = e2e::checkPicture(run().work, "eventSelectRoad", name);
        ASSERT_FALSE(shot.picture.empty());
        const Box model = modelBox(shot.picture);
        ASSERT_LT(model.left, model.right) << "no event select in the middle of the view";
        ASSERT_LT(model.top, model.bottom) << "no event select in the middle of the view";
        int onModel = 0;
        for (const drawaudit::Item& item : shot.drawList.items) {
            if (item.view != "mainview1" || item.alpha < 0.05f || item.right - item.left < 1) continue;
            ++onModel;
            EXPECT_TRUE(model.holds(item)) << drawaudit::describe(item) << " off the model";
        }
        EXPECT_GT(onModel, 8);
        ASSERT_EQ(shot.drawList.sprites("env_numbers").size(), 4u);
        for (const drawaudit::Item* button : shot.drawList.sprites("env_numbers"))
            EXPECT_TRUE(model.holds(*button)) << drawaudit::describe(*button) << " off the model";
        std::string expected(4, '.');
        expected[cursor] = '#';
        EXPECT_EQ(expected, litRows(shot));
        EXPECT_NE(nullptr, shownText(shot, "Stage 1"));
        EXPECT_NE(nullptr, shownText(shot, kStageOne[cursor])) << "the title of event " << cursor + 1;
    }
};

TEST_F(eventSelectRoad, TheRunMeetsNoMissingStringOrFile) {
    EXPECT_EQ(0, run().exitStatus) << output();
    for (const std::string& fault : e2e::runLogFaults(output())) ADD_FAILURE() << fault;
    // Every stage group fits its page: none is cut short.
    EXPECT_EQ(std::string::npos, output().find("the page shows the first")) << output();
}

// Each press moves the cursor one row, in order, round the page's four events
// both ways; the panel names the event at the cursor.
TEST_F(eventSelectRoad, TheCursorWalksStageOneRowByRow) {
    const size_t rows[] = {0, 1, 2, 3, 0, 3, 2, 1, 0};
    static_assert(std::size(rows) == std::size(kWalkFrames));
    for (size_t step = 0; step < std::size(rows); ++step) expectPage(walkName(step), rows[step]);
}

// The drag strip's briefing wraps within its panel on the model, clear of
// every other text and of the briefing's scroll background.
TEST_F(eventSelectRoad, TheBriefingWrapsWithinItsPanel) {
    const e2e::CheckedPicture shot = e2e::checkPicture(run().work, "eventSelectRoad", "eventselect_briefing");
    ASSERT_FALSE(shot.picture.empty());
    const Box model = modelBox(shot.picture);
    ASSERT_LT(model.left, model.right);
    // The briefing: the tallest text shown on the model.
    const drawaudit::Item* briefing = nullptr;
    for (const drawaudit::Item* t : shot.drawList.texts())
        if (t->view == "mainview1" && t->alpha >= 0.05f && !drawaudit::blank(t->spelled) &&
            (!briefing || t->bottom - t->top > briefing->bottom - briefing->top))
            briefing = t;
    ASSERT_NE(briefing, nullptr);
    const drawaudit::Item& text = *briefing;
    EXPECT_TRUE(model.holds(text)) << drawaudit::describe(text) << " off the model";
    // More than one line: it wraps.
    EXPECT_GT(text.bottom - text.top, 60.0f) << drawaudit::describe(text);
    for (const drawaudit::Item* other : shot.drawList.texts())
        if (other != &text && other->alpha >= 0.05f && !drawaudit::blank(other->spelled))
            EXPECT_FALSE(other->overlaps(text, 0.0f)) << drawaudit::describe(*other);
    for (const drawaudit::Item* track : shot.drawList.sprites("scroll_bg")) {
        EXPECT_TRUE(model.holds(*track)) << drawaudit::describe(*track);
        EXPECT_FALSE(track->overlaps(text, 0.0f)) << drawaudit::describe(*track);
    }
}

// After the race, its results left with Escape, the hub opens the event select
// again, whole: its model in view with the page of the event just played, that
// event at the cursor, and Down moves the cursor on.
TEST_F(eventSelectRoad, AfterTheRaceTheEventSelectOpensAgainWhole) {
    const size_t results = output().find("pelmar: state 16 gaResults -> 18 gaUnlockScreen");
    ASSERT_NE(results, std::string::npos) << output();
    const size_t hub = output().find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility", results);
    ASSERT_NE(hub, std::string::npos);
    EXPECT_NE(output().find("pelmar: hub menu 1 open", hub), std::string::npos);
    expectPage("eventselect_returned", 2);
    expectPage("eventselect_returneddown", 3);
}

}  // namespace
