// The real binary, headless: the start switch takes the title's first entry to
// the screens nothing else opens, and a picture of the whole window read back two
// seconds later shows each drawn: the options root on the title's dark picture,
// the control options' rows, the display options' list with the current mode
// picked out, and the controller map's pad picture. The pad skips the logos.
// Every picture is kept and audited (its draw list and the missing-texture
// colour), the other screens the switch opens too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"

namespace {

class menuPictures : public e2e::runFolderTest {
protected:
    menuPictures() : runFolderTest("menupictures") {}
};

// The texts each screen the start switch opens shows a player.
std::vector<std::string> menuPicturesExpectedTexts(const std::string& name) {
    if (name == "options") return {"Options", "Back"};
    if (name == "controls") return {"Control options", "Vibration", "On", "Off", "Pointer", "Tilt", "Pad", "Cancel", "Save"};
    if (name == "display") return {"Current: 1280x720", "640x480"};
    if (name == "messagebox") return {"Game Data", "could not be written", "not enough space", "OK"};
    if (name == "simplemenu") return {"Select", "BACK"};
    return {};
}

// The control options' Cancel and Save stand inside the safe frame and clear
// of the option rows and their mirror image: over nothing but their labels.
void menuPicturesCheckControlEntries(const drawaudit::DrawList& list) {
    for (const char* texture : {"cancelbutton", "acceptbutton"}) {
        const std::vector<const drawaudit::Item*> found = list.sprites(texture);
        ASSERT_EQ(found.size(), 1u) << texture;
        const drawaudit::Item& entry = *found[0];
        EXPECT_TRUE(entry.left >= 96.0f && entry.right <= 1184.0f && entry.top >= 36.0f && entry.bottom <= 684.0f)
            << drawaudit::describe(entry) << ": outside the safe frame";
        for (const drawaudit::Item& other : list.items) {
            if (&other == &entry || !other.overlaps(entry, 0.0f)) continue;
            const bool ownLabel = other.text && other.left >= entry.left && other.right <= entry.right &&
                                  other.top >= entry.top && other.bottom <= entry.bottom;
            EXPECT_TRUE(ownLabel) << drawaudit::describe(entry) << " under " << drawaudit::describe(other);
        }
    }
}

// The message box's frame: its border strips (each drawing one corner) close
// round the middle with 24-unit borders and nothing of them stands apart.
void menuPicturesCheckMessageFrame(const drawaudit::DrawList& list) {
    const std::vector<const drawaudit::Item*> strips = list.sprites("messagebg");
    ASSERT_EQ(strips.size(), 5u);
    // The middle: the sprite the strips surround, drawn below them.
    const drawaudit::Item& middle = **std::min_element(
        strips.begin(), strips.end(), [](const drawaudit::Item* a, const drawaudit::Item* b) { return a->order < b->order; });
    constexpr float kBorder = 24.0f;
    float left = middle.left, top = middle.top, right = middle.right, bottom = middle.bottom;
    for (const drawaudit::Item* p : strips) {
        EXPECT_TRUE(p->left >= middle.left - kBorder - 1 && p->right <= middle.right + kBorder + 1 &&
                    p->top >= middle.top - kBorder - 1 && p->bottom <= middle.bottom + kBorder + 1)
            << drawaudit::describe(*p) << " beyond the frame round " << drawaudit::describe(middle);
        left = std::min(left, p->left);
        top = std::min(top, p->top);
        right = std::max(right, p->right);
        bottom = std::max(bottom, p->bottom);
    }
    EXPECT_NEAR(left, middle.left - kBorder, 1.0f);
    EXPECT_NEAR(right, middle.right + kBorder, 1.0f);
    EXPECT_NEAR(top, middle.top - kBorder, 1.0f);
    EXPECT_NEAR(bottom, middle.bottom + kBorder, 1.0f);
    // Its texts stand inside the frame (the title just above the middle).
    for (const drawaudit::Item* t : list.texts())
        if (t->spelled.find("save") != std::string::npos || t->spelled == "OK")
            EXPECT_TRUE(t->left >= left && t->right <= right && t->top >= top && t->bottom <= bottom + 2)
                << drawaudit::describe(*t);
}

// How many pixels (every second one each way) are within 24 of a colour.
int countNear(const capturetest::CapturedBmp& p, uint32_t colour) {
    int n = 0;
    for (uint32_t y = 0; y < p.height; y += 2)
        for (uint32_t x = 0; x < p.width; x += 2) n += p.near(x, y, colour, 24) ? 1 : 0;
    return n;
}

TEST_F(menuPictures, EachScreenTheStartSwitchReachesIsDrawn) {
    const struct {
        const char* state;
        const char* name;
        const char* reached;
        uint32_t colour;
        int least;
    } cases[] = {
        // The title's dark picture behind the options root.
        {"10", "options", "-> 10 gaOptionsMenu", 0x303030, 20000},
        // The control options' highlighted rows.
        {"11", "controls", "-> 11 gaOptionsControls", 0xffff00, 20},
        // The display options: the current mode in green, the others in blue.
        {"12", "display", "-> 12 gaDisplayOptionsMenu", 0x00ff00, 20},
        // The controller map's pad picture (the wide screens' one).
        {"24", "controllermap", "-> 24 gaControllerMap", 0xb06030, 2000},
        // The screens nothing else opens, audited only: the connect pop-up,
        // the simple menu, the credits and the message box.
        {"5", "connect", "-> 5 ", 0, 0},
        {"9", "simplemenu", "-> 9 ", 0, 0},
        {"26", "credits", "-> 26 ", 0, 0},
        {"35", "messagebox", "-> 35 ", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screens come at about 14.7 s of game time: the picture at 16.5 s.
        e2e::gameRun game(work, {std::string("PELMAR_START_STATE=") + c.state, "PELMAR_FIXED_STEP=0.016667,3",
                                 "PELMAR_PAD_SCRIPT=" + e2e::padScript("skip_logos.pad"),
                                 std::string("PELMAR_CAPTURE=window:") + c.name + "@330"});
        ASSERT_TRUE(game.waitFor(std::string("pelmar: captured ") + c.name + ".bmp", 300)) << game.output;
        EXPECT_NE(game.output.find(c.reached), std::string::npos) << game.output;
        EXPECT_EQ(game.closeAndWait(), 0);
        for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
        // Kept and audited: its draw list and the missing-texture colour.
        const e2e::CheckedPicture checked = e2e::checkPicture(work, "menuPictures", c.name);
        const capturetest::CapturedBmp& picture = checked.picture;
        ASSERT_EQ(picture.width, 1280u);
        if (std::string(c.name) == "controls") {
            // The option rows' labels and button texts read on one line each,
            // upright and apart (their faded reflections aside).
            std::vector<const drawaudit::Item*> shown;
            for (const drawaudit::Item* t : checked.drawList.texts())
                if (t->alpha >= 0.5f && t->spelled.find_first_not_of(' ') != std::string::npos) shown.push_back(t);
            EXPECT_GE(shown.size(), 8u);
            for (const drawaudit::Item* t : shown) {
                EXPECT_LT(t->bottom - t->top, 40.0f) << drawaudit::describe(*t) << ": more than one line";
                EXPECT_FALSE(t->upsideDown || t->mirrored) << drawaudit::describe(*t);
                for (const drawaudit::Item* u : shown)
                    if (u < t) EXPECT_FALSE(t->overlaps(*u, 2.0f)) << drawaudit::describe(*t) << " / " << drawaudit::describe(*u);
            }
        }
        if (c.least > 0) EXPECT_GT(countNear(picture, c.colour), c.least) << std::hex << picture.rgb(640, 360);
        // What a player looks for on the screen is drawn; the audit above has
        // found each text readable on its ground.
        for (const std::string& text : menuPicturesExpectedTexts(c.name))
            EXPECT_FALSE(checked.drawList.textsWith(text).empty()) << c.name << ": \"" << text << "\" is not drawn";
        if (std::string(c.name) == "controls") menuPicturesCheckControlEntries(checked.drawList);
        if (std::string(c.name) == "messagebox") menuPicturesCheckMessageFrame(checked.drawList);
        if (std::string(c.name) == "simplemenu") {
            // The green driver's two event buttons, the colour the switch takes,
            // each a button's size rather than a dot.
            const std::vector<const drawaudit::Item*> buttons = checked.drawList.sprites("temp_buttons");
            EXPECT_EQ(buttons.size(), 2u);
            for (const drawaudit::Item* b : buttons)
                EXPECT_TRUE(b->right - b->left >= 200.0f && b->bottom - b->top >= 100.0f) << drawaudit::describe(*b);
        }
        if (std::string(c.name) == "credits") {
            // The header picture rolls in at its size: the screen's width by 300.
            const std::vector<const drawaudit::Item*> header = checked.drawList.sprites("startscreen_logo");
            ASSERT_EQ(header.size(), 1u);
            EXPECT_GE(header[0]->right - header[0]->left, 1000.0f) << drawaudit::describe(*header[0]);
        }
        if (std::string(c.name) == "controllermap") {
            // The pad picture shows a pad: its four face buttons in the prompts'
            // colours stand on it, not a flat panel.
            const std::vector<const drawaudit::Item*> pad = checked.drawList.sprites("controller_layoutdrift");
            ASSERT_EQ(pad.size(), 1u);
            for (const uint32_t button : {0x20c020u, 0xe02020u, 0x2060e0u, 0xe0c020u}) {
                int n = 0;
                for (uint32_t y = uint32_t(pad[0]->top); y < uint32_t(pad[0]->bottom); ++y)
                    for (uint32_t x = uint32_t(pad[0]->left); x < uint32_t(pad[0]->right); ++x)
                        n += picture.near(x, y, button, 24) ? 1 : 0;
                EXPECT_GT(n, 100) << std::hex << button;
            }
        }
        if (std::string(c.name) == "connect") {
            // Yes and No each stand on a plate wider than their word.
            const std::vector<const drawaudit::Item*> plates = checked.drawList.sprites("blankbutton");
            ASSERT_EQ(plates.size(), 2u);
            for (const char* word : {"Yes", "No"}) {
                const std::vector<const drawaudit::Item*> found = checked.drawList.textsWith(word);
                ASSERT_EQ(found.size(), 1u) << word;
                bool onPlate = false;
                for (const drawaudit::Item* plate : plates)
                    onPlate = onPlate || (found[0]->left > plate->left && found[0]->right < plate->right &&
                                          found[0]->top >= plate->top && found[0]->bottom <= plate->bottom);
                EXPECT_TRUE(onPlate) << drawaudit::describe(*found[0]);
            }
        }
        if (std::string(c.name) == "display")
            for (const drawaudit::Item* t : checked.drawList.texts()) {
                EXPECT_EQ(t->spelled.find("(0Hz)"), std::string::npos) << drawaudit::describe(*t) << ": a rate nobody reported";
                // Every mode of the list reads plainly on the black page, the
                // ones not picked as well as the current one.
                EXPECT_GE(drawaudit::textContrast(*t, picture), 4.5) << drawaudit::describe(*t);
            }
    }
}

// The hub's career department and the archives' gallery, reached by the hub
// pause's travel page (hub_menus.pad): each picture is kept and audited, and
// each screen shows its own texts: the department's two options, once its
// camera has flown in, the gallery's title over its grid of thumbnails.
TEST_F(menuPictures, TheCareerDepartmentAndTheGalleryAreDrawn) {
    e2e::gameRun game(work, {"PELMAR_EVENT=hub:green", "PELMAR_FIXED_STEP=0.016667,3",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_menus.pad"),
                             "PELMAR_CAPTURE=window:career@610,window:gallery@860"});
    ASSERT_TRUE(game.waitFor("pelmar: captured gallery.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture career = e2e::checkPicture(work, "menuPictures", "career");
    // The camera has flown in to the display: its options read at a text's size.
    for (const char* text : {"ACHIEVEMENTS", "STATISTICS"}) {
        const std::vector<const drawaudit::Item*> found = career.drawList.textsWith(text);
        ASSERT_EQ(found.size(), 1u) << text;
        EXPECT_GT(found[0]->bottom - found[0]->top, 14.0f) << drawaudit::describe(*found[0]);
    }
    // Each option stands on its plate, wider than its text.
    const std::vector<const drawaudit::Item*> plates = career.drawList.sprites("mainbutton");
    ASSERT_EQ(plates.size(), 2u);
    for (const drawaudit::Item* plate : plates)
        for (const drawaudit::Item* text : career.drawList.texts())
            if (text->spelled == "ACHIEVEMENTS" || text->spelled == "STATISTICS")
                if (text->overlaps(*plate, 0.0f))
                    EXPECT_GT(plate->right - plate->left, text->right - text->left) << drawaudit::describe(*plate);
    const e2e::CheckedPicture gallery = e2e::checkPicture(work, "menuPictures", "gallery");
    EXPECT_EQ(gallery.drawList.textsWith("Gallery").size(), 1u);
    // The cuts of the archives' header and frame sheet draw their own region:
    // none shows the rest of the sheet squeezed in (its orange bar).
    for (const drawaudit::Item* cut : gallery.drawList.sprites("sheet1_add")) {
        int orange = 0;
        for (float y = std::max(cut->top, 0.0f); y < std::min(cut->bottom, 720.0f); y += 1.0f)
            for (float x = std::max(cut->left, 0.0f); x < std::min(cut->right, 1280.0f); x += 1.0f)
                orange += gallery.picture.near(uint32_t(x), uint32_t(y), 0xc08020, 24) ? 1 : 0;
        EXPECT_EQ(orange, 0) << drawaudit::describe(*cut);
    }
    // The thumbnails are pictures, not dots: each several times a glyph's size.
    const std::vector<const drawaudit::Item*> thumbnails = gallery.drawList.sprites("photoicons");
    EXPECT_GE(thumbnails.size(), 6u);
    for (const drawaudit::Item* t : thumbnails) EXPECT_GT(t->right - t->left, 48.0f) << drawaudit::describe(*t);
    // The grid stands on the archives' model, not in front of the sky: the band
    // just around the tiles shows the model's flat colour.
    std::vector<const drawaudit::Item*> tiles = thumbnails;
    for (const drawaudit::Item* t : gallery.drawList.sprites("movieicons")) tiles.push_back(t);
    ASSERT_EQ(tiles.size(), 17u);
    float left = tiles[0]->left, top = tiles[0]->top, right = tiles[0]->right, bottom = tiles[0]->bottom;
    for (const drawaudit::Item* t : tiles) {
        left = std::min(left, t->left);
        top = std::min(top, t->top);
        right = std::max(right, t->right);
        bottom = std::max(bottom, t->bottom);
    }
    constexpr uint32_t kArchivesModel = 0x183038;
    constexpr float kBand = 16.0f;
    int band = 0, onModel = 0;
    for (float y = top - kBand; y < bottom + kBand; y += 2.0f)
        for (float x = left - kBand; x < right + kBand; x += 2.0f) {
            if (x >= left && x < right && y >= top && y < bottom) continue;
            ++band;
            onModel += gallery.picture.near(uint32_t(x), uint32_t(y), kArchivesModel, 40) ? 1 : 0;
        }
    EXPECT_GT(onModel, band * 9 / 10) << "of " << band << " around the grid " << left << "," << top << " - " << right
                                      << "," << bottom;
}

// How many pixel pairs one grid tile (128 units, a pixel each here) apart
// inside a pop-up's panel differ, of those both clear of whatever is drawn
// over the panel: a panel that hides what lies behind it shows the same tile
// at both, one that lets the screen behind show through does not.
struct PanelPairs {
    int compared = 0, differing = 0;
};
PanelPairs panelTilePairs(const capturetest::CapturedBmp& p, const drawaudit::DrawList& list, const drawaudit::Item& panel) {
    constexpr int kTile = 128, kMargin = 12;
    auto covered = [&](int x, int y) {
        for (const drawaudit::Item& i : list.items)
            if (i.view == panel.view && i.order > panel.order && x >= int(i.left) - 2 && x < int(i.right) + 2 &&
                y >= int(i.top) - 2 && y < int(i.bottom) + 2)
                return true;
        return false;
    };
    PanelPairs out;
    for (int y = int(panel.top) + kMargin; y < int(panel.bottom) - kMargin; y += 2)
        for (int x = int(panel.left) + kMargin; x + kTile < int(panel.right) - kMargin; x += 2) {
            if (covered(x, y) || covered(x + kTile, y)) continue;
            ++out.compared;
            const uint32_t a = p.rgb(uint32_t(x), uint32_t(y)), b = p.rgb(uint32_t(x + kTile), uint32_t(y));
            for (int shift : {0, 8, 16})
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) {
                    ++out.differing;
                    break;
                }
        }
    return out;
}

// The driver select's stunt-button purchase (buy_stunt_button.pad): the
// confirm pop-up over the driver select is kept and audited. Its question,
// prompts and token balance stand inside its panel, the balance clear of the
// panel's border and below the prompts. The panel hides the licence card
// behind it, and each answer's button picture names its button.
TEST_F(menuPictures, TheStuntButtonPurchasePopUpIsDrawn) {
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_PAD_SCRIPT=" + e2e::padScript("buy_stunt_button.pad"),
                             "PELMAR_CAPTURE=window:purchase@440"});
    ASSERT_TRUE(game.waitFor("pelmar: captured purchase.bmp", 300)) << game.output;
    EXPECT_NE(game.output.find("-> 25 gaConfirmMenu"), std::string::npos) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture purchase = e2e::checkPicture(work, "menuPictures", "purchase");
    // The pop-up's panel stands behind its question and its prompts.
    const std::vector<const drawaudit::Item*> panel = purchase.drawList.sprites("grid");
    ASSERT_EQ(panel.size(), 1u);
    for (const char* text : {"stunt button?", "Select", "Back", "Tokens:"}) {
        const std::vector<const drawaudit::Item*> found = purchase.drawList.textsWith(text);
        ASSERT_FALSE(found.empty()) << text;
        const drawaudit::Item& t = *found.back();
        EXPECT_TRUE(t.left >= panel[0]->left && t.right <= panel[0]->right && t.top >= panel[0]->top &&
                    t.bottom <= panel[0]->bottom)
            << drawaudit::describe(t) << " outside " << drawaudit::describe(*panel[0]);
    }
    const std::vector<const drawaudit::Item*> balance = purchase.drawList.textsWith("Tokens:");
    ASSERT_EQ(balance.size(), 1u);
    for (const drawaudit::Item* border : purchase.drawList.sprites("border"))
        EXPECT_FALSE(balance[0]->overlaps(*border, 0.0f)) << drawaudit::describe(*border);
    for (const char* prompt : {"Select", "Back"})
        for (const drawaudit::Item* p : purchase.drawList.textsWith(prompt))
            EXPECT_LT(p->bottom, balance[0]->top) << drawaudit::describe(*p);
    const PanelPairs pairs = panelTilePairs(purchase.picture, purchase.drawList, *panel[0]);
    EXPECT_GT(pairs.compared, 5000);
    EXPECT_LT(pairs.differing, pairs.compared / 100) << "of " << pairs.compared << ": the screen behind shows through";
    // The answers' buttons: their colour with a light letter on it.
    for (const char* button : {"confirm_button", "back_button"}) {
        const drawaudit::Item* answer = nullptr;
        for (const drawaudit::Item* b : purchase.drawList.sprites(button))
            if (b->order > panel[0]->order) answer = b;
        ASSERT_NE(answer, nullptr) << button;
        int letter = 0;
        for (uint32_t y = uint32_t(answer->top); y < uint32_t(answer->bottom); ++y)
            for (uint32_t x = uint32_t(answer->left); x < uint32_t(answer->right); ++x)
                letter += purchase.picture.near(x, y, 0xffffff, 48) ? 1 : 0;
        EXPECT_GT(letter, 3) << button << ": no letter on " << drawaudit::describe(*answer);
    }
}

}  // namespace
