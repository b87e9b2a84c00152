// The event select played from the keyboard in one run (event_select_road.keys):
// opened from the hub pause's Menus page, its cursor walked down through every
// event of stage 1 and back up, the drag strip's briefing opened, the top-speed
// run's leaderboard opened on the model's back and closed again, the run
// started and raced to its end, the results left with Escape, and the event
// select that opens again in the hub walked one row on. Every picture is
// audited and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/picturecheck.h"
#include "support/runlogaudit.h"
#include "support/sharedrun.h"
#include "support/textcontrast.h"

namespace {

// The walk's pictures: one before the first press, then one 0.4 s after each
// of the four Downs and the four Ups (one step a frame at 60 per second).
const int kWalkFrames[] = {1608, 1644, 1674, 1704, 1734, 1764, 1794, 1824, 1854};
// The drag strip's briefing, 1.2 s after the Return that opens it.
const int kBriefingFrame = 1962;
// The top-speed run's leaderboard, half a second after the camera reaches it
// (G at 35 s, four seconds along the path), and the run's briefing again, a
// second after the camera is back (Escape at 40 s).
const int kBoardFrame = 2370;
const int kBoardClosedFrame = 2700;
// Back in the hub after the race (its results are left near frame 3,822):
// the event select as it opens again, and after one Down.
const int kReturnedFrame = 3990;
const int kReturnedDownFrame = 4062;

// Stage 1's events in page order, by the sample strings' names.
const char* const kStageOne[] = {"Loop Time Trial", "Drag Strip", "Top Speed", "Cone Slalom 1"};

// The event select's model (its slate front, as the whole-road test finds
// it), an event button's lit number and the buttons' plain numbers.
constexpr uint32_t kModel = 0x30405c;
constexpr uint32_t kLitNumber = 0xf8941c;
// The model's frame as the menu camera shows it, lit: flat, so that a pixel of
// the frame lies within a few steps of it.
constexpr uint32_t kFrame = 0x232c3c;

// The colours the page's texts are drawn in: titles, labels and the points in
// orange, the description and the best value in brown, the stage's maximum
// points in grey (on the header's black screen, as the points are) and the
// vehicle's name in the green driver's colour.
constexpr uint32_t kOrangeText = 0xf58a33;
constexpr uint32_t kBrownText = 0x9d4328;
constexpr uint32_t kGreyText = 0x999999;
// The model's black screens.
constexpr uint32_t kScreenBlack = 0x05060a;
constexpr uint32_t kGreenText = 0x9fcf68;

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
        captures += ",window:eventselect_board@" + std::to_string(kBoardFrame);
        captures += ",window:eventselect_boardclosed@" + std::to_string(kBoardClosedFrame);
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

    // A screen of the model: the rectangle round a point of it, out to where
    // the frame shows (up and down the point's column, then left and right
    // along the row just inside the screen's top edge). Empty (left >= right)
    // when the point lies on the frame.
    struct Rect {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool empty() const { return left >= right || top >= bottom; }
        bool holds(const drawaudit::Item& item) const {
            return item.left >= left - 1 && item.right <= right + 1 && item.top >= top - 1 && item.bottom <= bottom + 1;
        }
    };
    static bool onFrame(const capturetest::CapturedBmp& p, uint32_t x, uint32_t y) { return p.near(x, y, kFrame, 12); }
    static Rect screenAround(const capturetest::CapturedBmp& p, float atX, float atY) {
        const uint32_t x = uint32_t(atX), y = uint32_t(atY);
        Rect r;
        if (x >= p.width || y >= p.height || onFrame(p, x, y)) return r;
        uint32_t top = y, bottom = y, left = x, right = x;
        while (top > 0 && !onFrame(p, x, top - 1)) --top;
        while (bottom + 1 < p.height && !onFrame(p, x, bottom + 1)) ++bottom;
        const uint32_t row = std::min(top + 2, bottom);
        while (left > 0 && !onFrame(p, left - 1, row)) --left;
        while (right + 1 < p.width && !onFrame(p, right + 1, row)) ++right;
        r.left = float(left);
        r.top = float(top);
        r.right = float(right + 1);
        r.bottom = float(bottom + 1);
        return r;
    }
    static std::string describe(const Rect& r) {
        return "(" + std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + ")-(" + std::to_string(int(r.right)) +
               "," + std::to_string(int(r.bottom)) + ")";
    }

    // The page is three screens of the model, its frame showing between them:
    // the header across the top, the event buttons' strip below it on the
    // left and the chosen event's details on the right. Each part stands on
    // its own screen, so no detail line stands beside a button.
    static void expectScreens(const e2e::CheckedPicture& shot) {
        const capturetest::CapturedBmp& p = shot.picture;
        const drawaudit::Item* stage = shownText(shot, "Stage 1");
        const std::vector<const drawaudit::Item*> buttons = shot.drawList.sprites("env_numbers");
        const drawaudit::Item* title = nullptr;
        for (const char* name : kStageOne)
            if (const drawaudit::Item* t = shownText(shot, name)) title = t;
        ASSERT_NE(stage, nullptr);
        ASSERT_FALSE(buttons.empty());
        ASSERT_NE(title, nullptr);
        const Rect header = screenAround(p, 0.5f * (stage->left + stage->right), 0.5f * (stage->top + stage->bottom));
        const Rect list = screenAround(p, 0.5f * (buttons[0]->left + buttons[0]->right),
                                       0.5f * (buttons[0]->top + buttons[0]->bottom));
        const Rect detail = screenAround(p, title->left + 2.0f, 0.5f * (title->top + title->bottom));
        ASSERT_FALSE(header.empty()) << "no screen under " << drawaudit::describe(*stage);
        ASSERT_FALSE(list.empty()) << "no screen under " << drawaudit::describe(*buttons[0]);
        ASSERT_FALSE(detail.empty()) << "no screen under " << drawaudit::describe(*title);
        // Apart: the buttons' strip left of the details, the header above both.
        EXPECT_LT(list.right, detail.left) << describe(list) << " / " << describe(detail);
        EXPECT_LT(header.bottom, std::min(list.top, detail.top)) << describe(header);
        for (const drawaudit::Item* button : buttons)
            EXPECT_TRUE(list.holds(*button)) << drawaudit::describe(*button) << " beyond " << describe(list);
        for (const drawaudit::Item& item : shot.drawList.items) {
            if (item.view != "mainview1" || item.alpha < 0.05f || item.right - item.left < 1 ||
                (item.text && drawaudit::blank(item.spelled)))
                continue;
            // The header's stage title, points, arrows, pips and trophy icon
            // stand above the details; everything else stands on the details.
            const bool onHeader = item.bottom <= header.bottom + 1;
            EXPECT_TRUE((onHeader ? header : detail).holds(item))
                << drawaudit::describe(item) << " beyond " << describe(onHeader ? header : detail);
        }
    }

    // The colour of a text of the page, by what it shows.
    static uint32_t pageTextColour(const drawaudit::Item& text) {
        const std::string words = drawaudit::trimmed(text.spelled);
        if (words.rfind('/', 0) == 0) return kGreyText;
        // The locked-stage message is white at half its alpha.
        if (text.font == 9 && text.alpha < 0.9f) return 0xffffff;
        if (text.font == 8 || text.font == 9) return kBrownText;
        if (text.font == 3 && std::find(std::begin(kStageOne), std::end(kStageOne), words) == std::end(kStageOne))
            return kGreenText;
        return kOrangeText;
    }

    // Every text of the page reads against the screen it stands on, the dark
    // brown and grey ones included.
    static void expectReadable(const e2e::CheckedPicture& shot) {
        for (const drawaudit::Item* text : shot.drawList.texts()) {
            if (text->view != "mainview1" || text->alpha < 0.25f || drawaudit::blank(text->spelled)) continue;
            EXPECT_GE(textcontrast::textContrast(shot.picture, *text, pageTextColour(*text)), 3.0)
                << drawaudit::describe(*text);
        }
    }

    // Lit pixels (anything clearly brighter than the black screens) in a part
    // of a sprite's box, given in fractions of the box.
    static int litIn(const capturetest::CapturedBmp& p, const drawaudit::Item& sprite, float x0, float y0, float x1,
                     float y1) {
        const float w = sprite.right - sprite.left, h = sprite.bottom - sprite.top;
        int n = 0;
        for (uint32_t y = uint32_t(sprite.top + y0 * h); y < uint32_t(sprite.top + y1 * h); ++y)
            for (uint32_t x = uint32_t(sprite.left + x0 * w); x < uint32_t(sprite.left + x1 * w); ++x) {
                const uint32_t c = p.rgb(x, y);
                n += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 150 ? 1 : 0;
            }
        return n;
    }

    // The widest lit span of the rows of a part of a sprite's box (fractions
    // of the box): from its first lit pixel to its last on one row.
    static int spanIn(const capturetest::CapturedBmp& p, const drawaudit::Item& sprite, float y0, float y1) {
        const float h = sprite.bottom - sprite.top;
        int widest = 0;
        for (uint32_t y = uint32_t(sprite.top + y0 * h); y < uint32_t(sprite.top + y1 * h); ++y) {
            int first = -1, last = -1;
            for (uint32_t x = uint32_t(sprite.left); x < uint32_t(sprite.right); ++x) {
                const uint32_t c = p.rgb(x, y);
                if (((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) <= 150) continue;
                if (first < 0) first = int(x);
                last = int(x);
            }
            if (first >= 0) widest = std::max(widest, last - first + 1);
        }
        return widest;
    }

    // The header's and the details' marks read as what they are: each page
    // arrow a head pointing out to its side, the shown page's pip lit and
    // fuller than the others, and each trophy a cup on a stem and a base.
    static void expectMarks(const e2e::CheckedPicture& shot, size_t litPip) {
        const capturetest::CapturedBmp& p = shot.picture;
        std::vector<const drawaudit::Item*> arrows = shot.drawList.sprites("eventarrows");
        ASSERT_EQ(arrows.size(), 2u);
        std::sort(arrows.begin(), arrows.end(), [](auto* a, auto* b) { return a->left < b->left; });
        // A head is heaviest at its base, away from its tip.
        EXPECT_GT(2 * litIn(p, *arrows[0], 0.5f, 0, 1, 1), 3 * litIn(p, *arrows[0], 0, 0, 0.5f, 1))
            << drawaudit::describe(*arrows[0]) << " points no way left";
        EXPECT_GT(2 * litIn(p, *arrows[1], 0, 0, 0.5f, 1), 3 * litIn(p, *arrows[1], 0.5f, 0, 1, 1))
            << drawaudit::describe(*arrows[1]) << " points no way right";
        std::vector<const drawaudit::Item*> pips = shot.drawList.sprites("select_pips");
        ASSERT_EQ(pips.size(), 6u);
        std::sort(pips.begin(), pips.end(), [](auto* a, auto* b) { return a->left < b->left; });
        for (size_t i = 0; i < pips.size(); ++i) {
            // The middle of a pip: lit on the shown page's, clear on the others'.
            const int middle = litIn(p, *pips[i], 0.4f, 0.4f, 0.6f, 0.6f);
            if (i == litPip)
                EXPECT_GT(middle, 0) << drawaudit::describe(*pips[i]) << ": the shown page's pip is not lit";
            else
                EXPECT_EQ(middle, 0) << drawaudit::describe(*pips[i]) << ": a pip of another page is lit";
        }
        // The details' three trophies: a cup with its handles (a fifth to a
        // third down) far wider than its stem (below the middle), standing on a
        // base (three quarters down) wider than the stem.
        size_t trophies = 0;
        for (const drawaudit::Item* trophy : shot.drawList.sprites("trophies")) {
            if (trophy->bottom - trophy->top < 14) continue;  // the header's small icon
            ++trophies;
            const int cup = spanIn(p, *trophy, 0.2f, 0.3f), stem = spanIn(p, *trophy, 0.58f, 0.68f),
                      base = spanIn(p, *trophy, 0.74f, 0.8f);
            EXPECT_GT(stem, 0) << drawaudit::describe(*trophy) << " has no stem";
            EXPECT_GT(cup, 3 * stem) << drawaudit::describe(*trophy) << " has no cup over a stem";
            EXPECT_GT(base, stem) << drawaudit::describe(*trophy) << " stands on no base";
        }
        EXPECT_EQ(trophies, 3u);
    }

    // A time with no result ("--:--.--") reads as dashes and dots: every mark
    // of it nearly as wide as it is tall or wider, none a thin upright sliver.
    static void expectTimeMarks(const e2e::CheckedPicture& shot) {
        const capturetest::CapturedBmp& p = shot.picture;
        for (const drawaudit::Item* text : shot.drawList.textsWith("--:--.--")) {
            const int x0 = int(text->left), y0 = int(text->top), w = int(text->right) - x0, h = int(text->bottom) - y0;
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            std::vector<int> mark(size_t(w) * size_t(h), -1);
            // The text's brown, not the trophies' grey that may reach into its box.
            const auto lit = [&](int x, int y) {
                const uint32_t c = p.rgb(uint32_t(x0 + x), uint32_t(y0 + y));
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF);
                return r > 90 && r > g + 40;
            };
            int marks = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (!lit(x, y) || mark[size_t(y * w + x)] >= 0) continue;
                    // The mark's box, by a flood over its lit pixels.
                    int left = x, right = x, top = y, bottom = y;
                    std::vector<std::pair<int, int>> todo{{x, y}};
                    mark[size_t(y * w + x)] = marks;
                    while (!todo.empty()) {
                        const auto [cx, cy] = todo.back();
                        todo.pop_back();
                        left = std::min(left, cx), right = std::max(right, cx);
                        top = std::min(top, cy), bottom = std::max(bottom, cy);
                        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                            const int nx = cx + dx, ny = cy + dy;
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h || mark[size_t(ny * w + nx)] >= 0 || !lit(nx, ny))
                                continue;
                            mark[size_t(ny * w + nx)] = marks;
                            todo.emplace_back(nx, ny);
                        }
                    }
                    ++marks;
                    EXPECT_GE(float(right - left + 1), 0.6f * float(bottom - top + 1))
                        << drawaudit::describe(*text) << ": a mark " << right - left + 1 << " wide and "
                        << bottom - top + 1 << " tall at " << x0 + left << "," << y0 + top;
                }
            // Six dashes, the colon's two dots and the stop.
            EXPECT_EQ(marks, 9) << drawaudit::describe(*text);
        }
    }

    // The stage's maximum points ("/9") stand on the header's black screen as
    // the points beside them do: no lighter card or block round them.
    static void expectMaximumOnTheScreen(const e2e::CheckedPicture& shot) {
        const capturetest::CapturedBmp& p = shot.picture;
        const drawaudit::Item* maximum = nullptr;
        for (const drawaudit::Item* text : shot.drawList.texts())
            if (text->view == "mainview1" && drawaudit::trimmed(text->spelled).rfind('/', 0) == 0) maximum = text;
        ASSERT_NE(maximum, nullptr);
        const uint32_t midY = uint32_t(0.5f * (maximum->top + maximum->bottom));
        const uint32_t midX = uint32_t(0.5f * (maximum->left + maximum->right));
        for (const auto& [x, y] : {std::pair{uint32_t(maximum->right) + 6, midY}, {uint32_t(maximum->right) + 20, midY},
                                   {midX, uint32_t(maximum->bottom) + 3}, {uint32_t(maximum->left) - 4, midY}})
            EXPECT_TRUE(p.near(x, y, kScreenBlack, 24))
                << "at " << x << "," << y << " beside " << drawaudit::describe(*maximum) << ": " << std::hex << p.rgb(x, y);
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
        expectScreens(shot);
        expectReadable(shot);
        expectMaximumOnTheScreen(shot);
        // Stage 1's page: its pip is the first.
        expectMarks(shot, 0);
        expectTimeMarks(shot);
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
    // The briefing stands on the details' screen and reads there; its scroll
    // track stands on the event buttons' strip, left of it.
    const Rect detail = screenAround(shot.picture, text.left + 2.0f, text.top + 2.0f);
    ASSERT_FALSE(detail.empty()) << "no screen under " << drawaudit::describe(text);
    EXPECT_TRUE(detail.holds(text)) << drawaudit::describe(text) << " beyond " << describe(detail);
    EXPECT_GE(textcontrast::textContrast(shot.picture, text, kGreenText), 3.0) << drawaudit::describe(text);
    const std::vector<const drawaudit::Item*> tracks = shot.drawList.sprites("scroll_bg");
    ASSERT_EQ(tracks.size(), 1u);
    const Rect strip = screenAround(shot.picture, 0.5f * (tracks[0]->left + tracks[0]->right),
                                    0.5f * (tracks[0]->top + tracks[0]->bottom));
    ASSERT_FALSE(strip.empty()) << "no screen under " << drawaudit::describe(*tracks[0]);
    EXPECT_TRUE(strip.holds(*tracks[0])) << drawaudit::describe(*tracks[0]) << " beyond " << describe(strip);
    EXPECT_LT(strip.right, detail.left) << describe(strip) << " / " << describe(detail);
}

// On the top-speed run's briefing G turns the menu camera round to the event's
// leaderboard on the model's back. The board stands whole on the back, in the
// middle of the view and as wide as half the back at least (not at the world's
// origin, nor grown past the model); its column titles read left to right
// (place, name, and the run's value: speed) above its rows; none of the front's page shows
// through the model, and no text is mirrored (the picture audit). Escape
// turns the camera back to the briefing, the board gone.
TEST_F(eventSelectRoad, TheLeaderboardStandsOnTheModelsBack) {
    const e2e::CheckedPicture shot = e2e::checkPicture(run().work, "eventSelectRoad", "eventselect_board");
    ASSERT_FALSE(shot.picture.empty());
    const capturetest::CapturedBmp& p = shot.picture;
    // The back's frame, lit less than the front's: the extremes of its colour
    // along the middle row and column.
    constexpr uint32_t kBackFrame = 0x141924;
    Box back{p.width, p.height, 0, 0};
    for (uint32_t x = 0; x < p.width; ++x)
        if (p.near(x, p.height / 2, kBackFrame, 12)) back.left = std::min(back.left, x), back.right = std::max(back.right, x);
    for (uint32_t y = 0; y < p.height; ++y)
        if (p.near(p.width / 2, y, kBackFrame, 12)) back.top = std::min(back.top, y), back.bottom = std::max(back.bottom, y);
    ASSERT_LT(back.left, back.right) << "no model's back in the middle of the view";
    ASSERT_LT(back.top, back.bottom) << "no model's back in the middle of the view";
    drawaudit::Item board;
    board.left = board.top = 1e9f;
    board.right = board.bottom = -1e9f;
    size_t pieces = 0;
    for (const drawaudit::Item* piece : shot.drawList.sprites("sheet1_add")) {
        if (piece->alpha < 0.5f) continue;
        ++pieces;
        board.left = std::min(board.left, piece->left), board.top = std::min(board.top, piece->top);
        board.right = std::max(board.right, piece->right), board.bottom = std::max(board.bottom, piece->bottom);
    }
    // The frame's seven pieces, eleven stripes and ten rank backgrounds.
    EXPECT_GE(pieces, 28u);
    EXPECT_TRUE(back.holds(board)) << drawaudit::describe(board) << " off the model's back";
    EXPECT_GT(board.right - board.left, 0.5f * float(back.right - back.left)) << drawaudit::describe(board);
    const drawaudit::Item* place = shownText(shot, "PLACE");
    const drawaudit::Item* name = shownText(shot, "Name");
    ASSERT_NE(place, nullptr);
    ASSERT_NE(name, nullptr);
    // The value's column heading: the "Speed" on the line of "Name" (the
    // board's title may read "Speed" as well, above the columns).
    const drawaudit::Item* points = nullptr;
    for (const drawaudit::Item* text : shot.drawList.textsWith("Speed"))
        if (text->alpha >= 0.05f && drawaudit::trimmed(text->spelled) == "Speed" &&
            (!points || std::fabs(text->top - name->top) < std::fabs(points->top - name->top)))
            points = text;
    ASSERT_NE(points, nullptr);
    // On the columns' line (the board leans away from the camera, so the
    // line climbs a little to the right), not the title's far above it.
    EXPECT_LT(std::fabs(points->top - name->top), 40.0f) << drawaudit::describe(*points);
    EXPECT_LT(place->right, name->left);
    EXPECT_LT(name->right, points->left);
    for (const drawaudit::Item* title : {place, name, points}) {
        EXPECT_TRUE(back.holds(*title)) << drawaudit::describe(*title) << " off the model's back";
        for (const drawaudit::Item* row : shot.drawList.textsWith("--"))
            EXPECT_LT(title->top, row->top) << drawaudit::describe(*title) << " below " << drawaudit::describe(*row);
    }
    for (const char* front : {"Stage 1", "Briefing"})
        EXPECT_EQ(nullptr, shownText(shot, front)) << front << " of the front seen through the model";
    EXPECT_TRUE(shot.drawList.sprites("env_numbers").empty());

    const e2e::CheckedPicture closed = e2e::checkPicture(run().work, "eventSelectRoad", "eventselect_boardclosed");
    ASSERT_FALSE(closed.picture.empty());
    const Box model = modelBox(closed.picture);
    EXPECT_LT(model.left, model.right) << "no event select in the middle of the view";
    EXPECT_NE(nullptr, shownText(closed, "Briefing"));
    for (const drawaudit::Item* piece : closed.drawList.sprites("sheet1_add"))
        EXPECT_LT(piece->alpha, 0.05f) << drawaudit::describe(*piece) << " of the board still shows";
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
