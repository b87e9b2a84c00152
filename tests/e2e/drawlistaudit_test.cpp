// The picture audit's rules over small hand-made draw lists (and, for the white
// blocks and the readable texts, a small picture): each rule finds its fault and lets the screen that
// does it right pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drawlistaudit.h"

namespace {

using drawaudit::audit;
using drawaudit::parseDrawListText;

const std::string kHead = "pelmar draw list 1\narea 1280 720\n";

// How many faults hold `words`.
int countFaults(const std::vector<std::string>& faults, const std::string& words) {
    int n = 0;
    for (const std::string& f : faults) n += f.find(words) != std::string::npos ? 1 : 0;
    return n;
}

TEST(drawListAudit, TextsOfASafeAreaScreenStayInTheSafeFrame) {
    const struct {
        const char* line;
        bool outside;
    } cases[] = {
        // The safe frame of 1280 x 720 runs from 96 to 1184 across and 36 to 684 down.
        {"text ui 1 6 0 0 0 900 587 1184 614 1.00  to buy the stunt button", false},
        {"text ui 1 6 0 0 0 950 587 1250 614 1.00  to buy the stunt button", true},
        {"text ui 1 6 0 0 0 40 587 300 614 1.00  to buy the stunt button", true},
        {"text ui 1 6 0 0 0 900 690 1180 714 1.00  to buy the stunt button", true},
        {"text ui 1 6 0 0 0 900 10 1180 34 1.00  to buy the stunt button", true},
    };
    drawaudit::Rules rules;
    rules.safeArea = {"to buy"};
    for (const auto& c : cases) {
        const drawaudit::DrawList list = parseDrawListText(kHead + c.line + "\n");
        EXPECT_EQ(c.outside ? 1 : 0, countFaults(audit(list, rules), "outside the safe frame")) << c.line;
        // A screen that keeps no safe frame only keeps its texts on the screen.
        EXPECT_EQ(0, countFaults(audit(list), "outside the safe frame")) << c.line;
    }
    // Off the screen altogether is a fault on every screen.
    EXPECT_EQ(1, countFaults(audit(parseDrawListText(kHead + "text ui 1 6 0 0 0 1200 10 1300 34 1.00 Retry\n")),
                             "not inside the screen"));
}

// Each line of the placeholder script a missing subtitle key shows, and the
// text of a key whose group is not loaded, stands for a missing string; the
// game's own texts that share a word with them do not.
TEST(drawListAudit, ThePlaceholderTextsStandForAMissingString) {
    const struct {
        const char* text;
        bool missing;
    } cases[] = {
        {"Subtitles LOC look-up has not been found", true},
        {"These need to be properly set-up in the LOC spreadsheet", true},
        {"Otherwise this is all you'll ever see.", true},
        {"(ERROR)", true},
        {"Hold the throttle from the start.", false},
        {"This is all you need to see the hub.", false},
    };
    for (const auto& c : cases) {
        const std::string line = std::string("text async 9999999 5 0 0 0 100 500 900 530 1.00 ") + c.text + "\n";
        EXPECT_EQ(c.missing ? 1 : 0, countFaults(audit(parseDrawListText(kHead + line)), "stands for a missing string"))
            << c.text;
    }
}

TEST(drawListAudit, AUnitNeedsItsFigureJustBeforeIt) {
    const struct {
        const char* lines;
        int faults;
    } cases[] = {
        // The results' distance as it was: the unit alone mid-screen, its digit
        // cells elsewhere, and a goal row's unit in the corner with nothing.
        {"text ui 16 2 0 0 0 522 268 542 296 1.00 M\n"
         "sprite ui 16 1 286 234 302 250 1.00 be/raceresults/drivergreen results_sheet\n"
         "text ui 16 2 0 0 0 0 8 20 36 1.00 M\n",
         2},
        // Digit cells (glyph-sized sprites) end just before the unit.
        {"sprite ui 16 1 440 250 472 298 1.00 be/raceresults/drivergreen results_sheet\n"
         "sprite ui 16 1 466 250 498 298 1.00 be/raceresults/drivergreen results_sheet\n"
         "text ui 16 3 0 0 0 518 272 538 300 1.00 M\n",
         0},
        // A figure written as text.
        {"text ui 16 3 0 0 0 400 272 500 300 1.00 296.15\ntext ui 16 3 0 0 0 510 272 530 300 1.00 M\n", 0},
        // Words without digits and a wide panel behind are no figure.
        {"text ui 16 3 0 0 0 400 272 500 300 1.00 Speed\n"
         "sprite ui 16 1 100 240 560 320 1.00 be/raceresults/drivergreen results_sheet\n"
         "text ui 16 3 0 0 0 510 272 550 300 1.00 KPH\n",
         1},
        // A figure on another line, or too far to the left, is not this unit's.
        {"text ui 16 3 0 0 0 400 200 500 228 1.00 42\ntext ui 16 3 0 0 0 510 272 550 300 1.00 PTS\n", 1},
        {"text ui 16 3 0 0 0 100 272 200 300 1.00 42\ntext ui 16 3 0 0 0 510 272 550 300 1.00 PTS\n", 1},
        // A word that merely holds a unit's letters is no unit.
        {"text ui 16 3 0 0 0 510 272 600 300 1.00 Menu\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.faults, countFaults(audit(parseDrawListText(kHead + c.lines)), "a unit with no figure")) << c.lines;
}

TEST(drawListAudit, OverlappingTextsAreFaultsUnlessOneIsTheOthersShadow) {
    const struct {
        const char* lines;
        const char* fault;
        int count;
    } cases[] = {
        // A shadow: the same text at the same size two pixels off.
        {"text ui 16 6 0 0 0 1014 628 1101 655 0.40 Retry\ntext ui 16 6 0 0 0 1016 630 1103 657 0.40 Retry\n", "", 0},
        // The same text drawn twice at one place (the goal rows' dot leaders on one spot).
        {"text ui 16 2 0 0 0 300 528 909 556 1.00 .....\ntext ui 16 2 0 0 0 300 528 909 556 1.00 .....\n",
         "drawn twice at one place", 1},
        // The same word twice over, at another size: a second caption, no shadow.
        {"text ui 16 1 0 0 0 640 80 990 150 0.40 PASSED\ntext ui 16 1 0 0 0 640 70 815 105 0.40 PASSED\n", " overlaps ",
         1},
        // Two different texts over each other.
        {"text ui 16 2 0 0 0 100 100 300 130 1.00 Distance\ntext ui 16 2 0 0 0 200 110 260 140 1.00 Stage\n", " overlaps ",
         1},
        // Texts side by side.
        {"text ui 16 2 0 0 0 100 100 300 130 1.00 Distance\ntext ui 16 2 0 0 0 310 100 360 130 1.00 Stage\n", "", 0},
        // A pop-up's text over the screen it darkens behind its veil; a veil
        // too faint to hide anything; two texts over each other behind a veil.
        {"text mainview1 120 3 0 0 0 100 100 300 130 1.00 Briefing\nveil ui 5070 -0.75\n"
         "text ui 10070 5 0 0 0 200 110 260 140 1.00 Number of players\n",
         "", 0},
        {"text mainview1 120 3 0 0 0 100 100 300 130 1.00 Briefing\nveil ui 5070 -0.25\n"
         "text ui 10070 5 0 0 0 200 110 260 140 1.00 Number of players\n",
         " overlaps ", 1},
        {"text ui 16 2 0 0 0 100 100 300 130 1.00 Distance\ntext ui 16 2 0 0 0 200 110 260 140 1.00 Stage\n"
         "veil ui 5070 -0.75\n",
         " overlaps ", 1},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults = audit(parseDrawListText(kHead + c.lines));
        EXPECT_EQ(size_t(c.count), faults.size()) << c.lines;
        if (c.count > 0) EXPECT_EQ(c.count, countFaults(faults, c.fault)) << c.lines;
    }
}

// A picture of 64 x 64 pixels of `ground` with a `block` square at 20..40.
capturetest::CapturedBmp picture(uint32_t ground, uint32_t block) {
    capturetest::CapturedBmp p;
    p.width = p.height = 64;
    p.bgra.resize(64 * 64 * 4);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t c = x >= 20 && x < 40 && y >= 20 && y < 40 ? block : ground;
            uint8_t* px = &p.bgra[(size_t(y) * 64 + x) * 4];
            px[0] = uint8_t(c);
            px[1] = uint8_t(c >> 8);
            px[2] = uint8_t(c >> 16);
            px[3] = 0xFF;
        }
    return p;
}

TEST(drawListAudit, ASpriteThatShowsAsAFlatWhiteBlockIsFound) {
    const std::string list = "pelmar draw list 1\narea 64 64\n";
    const std::string sprite = "sprite hud 10 1 20 20 40 40 1.00 be/hud/drivergreen ui_cutup\n";
    const struct {
        uint32_t ground, block;
        std::string lines;
        int faults;
    } cases[] = {
        // Plain white where the art should be, over a dark scene.
        {0x202020, 0xffffff, sprite, 1},
        {0x202020, 0xf0f0f0, sprite, 1},
        // Coloured art, or a sprite that lets a white ground show through.
        {0x202020, 0x20c020, sprite, 0},
        {0xffffff, 0xffffff, sprite, 0},
        // Too small to be a block, too faint, or a text (white glyphs are fine).
        {0x202020, 0xffffff, "sprite hud 10 1 20 20 24 24 1.00 be/hud/drivergreen ui_cutup\n", 0},
        {0x202020, 0xffffff, "sprite hud 10 1 20 20 40 40 0.30 be/hud/drivergreen ui_cutup\n", 0},
        {0x202020, 0xffffff, "text hud 10 2 0 0 0 20 20 40 40 1.00 OK\n", 0},
        // Behind a veil it is the screen a pop-up darkens, judged on its own picture.
        {0x202020, 0xffffff, sprite + "veil ui 5070 -0.75\n", 0},
        {0x202020, 0xffffff, "veil ui 5070 -0.75\n" + sprite, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(size_t(c.faults), drawaudit::whiteBlocks(parseDrawListText(list + c.lines), picture(c.ground, c.block)).size())
            << std::hex << c.ground << " " << c.block << " " << c.lines;
}

// A picture of 64 x 64 pixels of `ground` with a text's glyphs in `ink`: bars
// two pixels wide every eight in its box, 8..56 x 16..48 (a quarter covered).
capturetest::CapturedBmp textPicture(uint32_t ground, uint32_t ink) {
    capturetest::CapturedBmp p = picture(ground, ground);
    for (uint32_t y = 16; y < 48; ++y)
        for (uint32_t x = 8; x < 56; ++x) {
            if (x % 8 >= 2) continue;
            uint8_t* px = &p.bgra[(size_t(y) * 64 + x) * 4];
            px[0] = uint8_t(ink);
            px[1] = uint8_t(ink >> 8);
            px[2] = uint8_t(ink >> 16);
        }
    return p;
}

TEST(drawListAudit, ATextThatDoesNotStandOutFromItsGroundIsFound) {
    const std::string list = "pelmar draw list 1\narea 64 64\n";
    const std::string text = "text hud 10 3 0 0 0 8 16 56 48 1.00 GOAL\n";
    const struct {
        uint32_t ground, ink;
        std::string lines;
        int faults;
    } cases[] = {
        // Readable: white on a dark plate, black on yellow, a light caption on
        // a mid-grey plate, dark red on dark blue.
        {0x303030, 0xffffff, text, 0},
        {0xffff00, 0x000000, text, 0},
        {0x707070, 0xe0e0e0, text, 0},
        {0x222a3c, 0xa04020, text, 0},
        // Unreadable: white on cream, white on light grey, a number drawn
        // under a plate that dims it to nearly the plate's colour, a text in
        // its ground's own colour.
        {0xfff8dc, 0xffffff, text, 1},
        {0xc0c0c0, 0xffffff, text, 1},
        {0x404830, 0x5a5a40, text, 1},
        {0x808080, 0x808080, text, 1},
        // Fading in or out, blank or too small to judge: not a fault; a
        // faint caption is still judged.
        {0x808080, 0x808080, "text hud 10 3 0 0 0 8 16 56 48 0.20 GOAL\n", 0},
        {0x808080, 0x808080, "text hud 10 3 0 0 0 8 16 56 48 0.30 GOAL\n", 1},
        {0x808080, 0x808080, "text hud 10 3 0 0 0 8 16 56 48 1.00  \n", 0},
        {0x808080, 0x808080, "text hud 10 3 0 0 0 8 16 11 48 1.00 I\n", 0},
        // A reflection drawn upside down is a fault of its own rule.
        {0x808080, 0x808080, "text hud 10 3 0 0 1 8 16 56 48 0.40 GOAL\n", 0},
        // Sprites are not texts.
        {0x808080, 0x808080, "sprite hud 10 1 8 16 56 48 1.00 be/hud/drivergreen ui_cutup\n", 0},
        // A text behind a pop-up's veil is darkened on purpose; one in front of it is judged.
        {0x808080, 0x808080, text + "veil ui 5070 -0.75\n", 0},
        {0x808080, 0x808080, "veil ui 5070 -0.75\n" + text, 1},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults =
            drawaudit::unreadableTexts(parseDrawListText(list + c.lines), textPicture(c.ground, c.ink));
        EXPECT_EQ(size_t(c.faults), faults.size()) << std::hex << c.ground << " " << c.ink << " " << c.lines;
        if (c.faults > 0) EXPECT_EQ(c.faults, countFaults(faults, "hard to read")) << c.lines;
    }
}

// A text or a figure's cells drawn before a sprite that lies over them are
// covered; drawn after it, or with the sprite faded out or only touching
// them, they are not. A figure's own cells may overlap each other.
TEST(drawListAudit, ATextOrFigureDrawnUnderASpriteIsFound) {
    const std::string plate = "sprite hud 100 1 950 48 1177 203 1.00 be/hud/drivergreen ui_cutup_bg\n";
    const std::string mph = "text hud 80 9 0 0 0 1000 120 1051 141 0.30 MPH\n";
    const struct {
        std::string lines;
        int faults;
    } cases[] = {
        // The unit under the plate, as the speedometer drew it.
        {mph + plate, 1},
        {plate + mph, 0},
        // A plate faded out, or one that only touches the text.
        {mph + "sprite hud 100 1 950 48 1177 203 0.02 be/hud/drivergreen ui_cutup_bg\n", 0},
        {mph + "sprite hud 100 1 1049 48 1177 203 1.00 be/hud/drivergreen ui_cutup_bg\n", 0},
        // A text drawn over a text is the overlap rule's, not this one's.
        {mph + "text hud 90 9 0 0 0 1000 120 1051 141 1.00 KPH\n", 0},
    };
    drawaudit::Rules rules;
    rules.textsOnTop = true;
    for (const auto& c : cases) {
        const drawaudit::DrawList list = parseDrawListText(kHead + c.lines);
        EXPECT_EQ(c.faults, countFaults(audit(list, rules), "drawn under")) << c.lines;
        // Screens that do not ask for it are not judged by it.
        EXPECT_EQ(0, countFaults(audit(list), "drawn under")) << c.lines;
    }
    // A figure of two overlapping cells: before the plate both are covered,
    // after it neither is, and they never cover each other.
    const std::string cells = "sprite hud 50 1 979 146 1001 176 1.00 be/hud/drivergreen ui_cutup\n"
                              "sprite hud 50 1 997 146 1019 176 1.00 be/hud/drivergreen ui_cutup\n";
    for (const bool plateFirst : {false, true}) {
        const drawaudit::DrawList list = parseDrawListText(kHead + (plateFirst ? plate + cells : cells + plate));
        std::vector<const drawaudit::Item*> figure;
        for (const drawaudit::Item* cell : list.sprites("ui_cutup")) figure.push_back(cell);
        ASSERT_EQ(2u, figure.size());
        EXPECT_EQ(plateFirst ? 0u : 2u, drawaudit::coveredItems(list, figure).size()) << plateFirst;
    }
}

// A figure's cells are judged together, in the box round them all.
TEST(drawListAudit, AFigureIsJudgedInTheBoxRoundItsCells) {
    const drawaudit::DrawList list =
        parseDrawListText("pelmar draw list 1\narea 64 64\n"
                          "sprite hud 10 1 8 16 32 48 1.00 be/hud/drivergreen ui_cutup\n"
                          "sprite hud 10 1 32 16 56 48 1.00 be/hud/drivergreen ui_cutup\n");
    const std::vector<const drawaudit::Item*> figure = list.sprites("ui_cutup");
    ASSERT_EQ(2u, figure.size());
    EXPECT_GT(drawaudit::figureContrast(figure, textPicture(0x303030, 0xffffff)), 4.0);
    EXPECT_LT(drawaudit::figureContrast(figure, textPicture(0xd8e4f0, 0xffffff)), 2.0);
    EXPECT_EQ(0.0, drawaudit::figureContrast({}, textPicture(0x303030, 0xffffff)));
}

}  // namespace
