// The front end and the hub played from the keyboard alone, as a new player
// would: the real binary, headless, on the fixed frame time, with scripted key
// presses (PELMAR_KEY_SCRIPT) and no pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/capturedbmp.h"
#include "support/flatpatches.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"
#include "support/textcontrast.h"

namespace {

using e2e::gameRun;

class keyboardFlow : public e2e::runFolderTest {
protected:
    keyboardFlow() : runFolderTest("keys") {}

    // Writes the key script and returns the run's switches.
    std::vector<std::string> keys(const std::string& script, std::vector<std::string> more = {}) {
        std::ofstream(work + "/walk.keys") << script;
        more.push_back("PELMAR_FIXED_STEP=0.016667");
        more.push_back("PELMAR_KEY_SCRIPT=" + work + "/walk.keys");
        return more;
    }
};

// The state lines of a run, in order.
std::vector<std::string> stateLines(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t at = output.find("pelmar: state "); at != std::string::npos; at = output.find("pelmar: state ", at + 1)) {
        const size_t end = output.find('\n', at);
        lines.push_back(output.substr(at + 14, end == std::string::npos ? std::string::npos : end - at - 14));
    }
    return lines;
}

// From a first start to the hub pause's Menus page: the save created, the
// hub's first-visit lesson skipped, the pause opened and Menus chosen.
const std::string kToTheHubsMenus = "18.5 Return 0.1\n"
                                    "20.5 Return 0.1\n"
                                    "23 Escape 0.1\n"
                                    "24 Return 0.1\n";
// On from there to the archives (three rows down).
const std::string kToTheArchives = kToTheHubsMenus + "25 Down 0.1\n25.5 Down 0.1\n26 Down 0.1\n26.5 Return 0.1\n";

// A key pressed and let go within one frame still counts: a tap of Return on
// the title goes on to the driver select.
TEST_F(keyboardFlow, ATapWithinOneFrameIsNotLost) {
    gameRun game(work, keys("18.5 Return 0\n"));
    EXPECT_TRUE(game.waitFor("pelmar: state 4 gaStartMenu -> 6 gaDriverSelect", 300)) << game.output;
}

// From the title (driver select, then the vehicle select) G opens the paint
// shop, Escape leaves it for the carousel and Escape again goes back to the
// driver select.
TEST_F(keyboardFlow, ThePaintShopFromTheTitleIsLeftWithEscape) {
    gameRun game(work, keys("18.5 Return 0.1\n"
                            "21.5 Return 0.1\n"
                            "26 G 0.1\n"
                            "33 Escape 0.1\n"
                            "39 Escape 0.1\n"));
    ASSERT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 7 gaVehicleSelect", 300)) << game.output;
    EXPECT_TRUE(game.waitFor("pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen", 300)) << game.output;
    EXPECT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect", 120)) << game.output;
}

// Without a pad the message box's OK is a keyboard prompt without its button
// picture, its white words on the box's middle, where the black message lines
// stand too: the audit finds every text readable.
TEST_F(keyboardFlow, TheMessageBoxReadsWithTheKeyboardsPrompt) {
    gameRun game(work, keys("", {"PELMAR_START_STATE=35", "PELMAR_CAPTURE=window:messagekeys@1260"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured messagekeys.bmp", 300)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    const e2e::CheckedPicture message = e2e::checkPicture(work, "keyboardFlow", "messagekeys");
    const std::vector<const drawaudit::Item*> ok = message.drawList.textsWith("OK [");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_FALSE(message.drawList.textsWith("could not be written").empty());
    EXPECT_TRUE(message.drawList.sprites("acceptbutton").empty());
}

// Where the strongly coloured pixels of a picture lie outside a box: the
// livery of the car turning in the paint bay, beside the paint shop's panel.
struct ColouredArea {
    int count = 0;
    uint32_t left = ~0u, top = ~0u, right = 0, bottom = 0;
};
ColouredArea colouredOutside(const capturetest::CapturedBmp& p, const drawaudit::Item& box) {
    ColouredArea out;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            if (float(x) >= box.left && float(x) < box.right && float(y) >= box.top && float(y) < box.bottom) continue;
            const uint32_t c = p.rgb(x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            if (std::max({r, g, b}) - std::min({r, g, b}) <= 80) continue;
            ++out.count;
            out.left = std::min(out.left, x), out.right = std::max(out.right, x);
            out.top = std::min(out.top, y), out.bottom = std::max(out.bottom, y);
        }
    return out;
}

// The share of a picture's top third that is all but black.
double darkShareOfTopThird(const capturetest::CapturedBmp& p) {
    int dark = 0, all = 0;
    for (uint32_t y = 0; y < p.height / 3; y += 2)
        for (uint32_t x = 0; x < p.width; x += 2, ++all) {
            const uint32_t c = p.rgb(x, y);
            dark += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) < 24 ? 1 : 0;
        }
    return all ? double(dark) / all : 1.0;
}

// The paint shop by keyboard (G from the vehicle select's carousel): within a
// second its page stands on the garage's front, the car turning whole beside
// it; then the chosen car turns in the garage's paint bay, with its name and
// its livery's name readable on the panel; Escape brings the carousel back,
// its paint-shop prompt shown again, without leaving the vehicle select. The
// panel's pieces are cut out of their sheet and stand together inside the
// panel's border, which holds the names too (the livery shown is open, so no
// large lock stands over the car).
TEST_F(keyboardFlow, ThePaintShopShowsTheCarAndItsNamesAndEscapeReturnsToTheCarousel) {
    gameRun game(work, keys("18.5 Return 0.1\n"
                            "21.5 Return 0.1\n"
                            "26 G 0.1\n"
                            "33 Escape 0.1\n",
                            {"PELMAR_CAPTURE=window:paintshopopening@1620,window:paintshop@1920,"
                             "window:paintshopleft@2280"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured paintshopleft.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_NE(game.output.find("pelmar: state 27 gaLoadSaveScreen -> 7 gaVehicleSelect"), std::string::npos)
        << game.output;
    EXPECT_EQ(game.output.find("pelmar: state 7 gaVehicleSelect ->"), std::string::npos) << game.output;
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;

    // The first second after G, and the page five seconds on.
    for (const char* name : {"paintshopopening", "paintshop"}) {
        SCOPED_TRACE(name);
        const e2e::CheckedPicture shop = e2e::checkPicture(work, "keyboardFlow", name);
        const std::vector<const drawaudit::Item*> vehicle = shop.drawList.textsWith("Quontel"),
                                                  livery = shop.drawList.textsWith("Livery 1");
        EXPECT_EQ(vehicle.size(), 1u);
        EXPECT_EQ(livery.size(), 1u);
        const std::vector<const drawaudit::Item*> pieces = shop.drawList.sprites("paintshop_cutup");
        EXPECT_LT(darkShareOfTopThird(shop.picture), 0.05) << "the garage's front does not fill the view";
        if (vehicle.size() != 1 || livery.size() != 1 || pieces.empty()) {
            ADD_FAILURE() << "no page: " << vehicle.size() << " vehicle names, " << livery.size() << " livery names, "
                          << pieces.size() << " pieces of the panel";
            continue;
        }
        EXPECT_GT(livery[0]->alpha, 0.5f);
        // The panel: the largest piece of the sheet, holding the others.
        const drawaudit::Item* border = pieces[0];
        for (const drawaudit::Item* p : pieces)
            if ((p->right - p->left) * (p->bottom - p->top) > (border->right - border->left) * (border->bottom - border->top))
                border = p;
        EXPECT_GT(border->right - border->left, 200.0f) << drawaudit::describe(*border);
        EXPECT_GT(border->bottom - border->top, 300.0f) << drawaudit::describe(*border);
        auto inside = [border](const drawaudit::Item& i) {
            return i.left >= border->left && i.right <= border->right && i.top >= border->top && i.bottom <= border->bottom;
        };
        for (const drawaudit::Item* p : pieces) EXPECT_TRUE(inside(*p)) << drawaudit::describe(*p);
        for (const drawaudit::Item* t : {vehicle[0], livery[0]}) EXPECT_TRUE(inside(*t)) << drawaudit::describe(*t);
        // The car, whole: its livery's strong colours clear of the picture's
        // edges and of the panel, and large enough to be seen.
        const ColouredArea car = colouredOutside(shop.picture, *border);
        EXPECT_GT(car.count, 4000);
        EXPECT_GT(car.left, uint32_t(border->right));
        EXPECT_GT(car.top, 8u);
        EXPECT_LT(car.right, shop.picture.width - 8);
        EXPECT_LT(car.bottom, shop.picture.height - 8);
        EXPECT_GT(car.right - car.left, 200u);
        // The livery's name reads on the panel (black, as the screen draws it).
        EXPECT_GT(textcontrast::textContrast(shop.picture, *livery[0], 0x000000), 2.0) << drawaudit::describe(*livery[0]);
    }

    // Back on the carousel: its paint-shop prompt names the key again.
    const e2e::CheckedPicture carousel = e2e::checkPicture(work, "keyboardFlow", "paintshopleft");
    EXPECT_EQ(carousel.drawList.textsWith("Paint shop [G]").size(), 1u);
}

// In the hub, Escape pauses; Options, then its controls entry, opens the pause
// options; Escape there comes back to the hub's pause (not to a race pause of
// its own), Escape goes back from its options page and Escape resumes the hub.
TEST_F(keyboardFlow, EscapeFromTheHubsOptionsComesBackToTheHubsPause) {
    gameRun game(work, keys("19.9 Return 0.1\n"
                            "23 Escape 0.1\n"
                            "24 Down 0.1\n"
                            "25 Return 0.1\n"
                            "26 Return 0.1\n"
                            "28 Escape 0.1\n"
                            "29.5 Escape 0.1\n"
                            "31 Escape 0.1\n"
                            "33 Escape 0.1\n",
                            {"PELMAR_EVENT=hub:green"}));
    ASSERT_TRUE(game.waitFor("pelmar: state 21 gaPauseOptionsMenu -> 20 gaPauseMenu", 300)) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: frame 2100\n", 300)) << game.output;
    const std::vector<std::string> states = stateLines(game.output);
    size_t back = 0;
    while (back < states.size() && states[back] != "21 gaPauseOptionsMenu -> 20 gaPauseMenu") ++back;
    ASSERT_LT(back + 2, states.size()) << game.output;
    EXPECT_EQ(states[back + 1], "20 gaPauseMenu -> 30 gaRaceFacility") << game.output;
    EXPECT_EQ(states[back + 2], "30 gaRaceFacility -> 20 gaPauseMenu") << game.output;
}

// Driven by keyboard into the hub's event-select zone (Return answers the
// first-start prompts and skips the first-visit lesson, the left mouse button
// drives ahead and the right one stops the car inside the zone), the zone's
// prompt names the key to press: "Press", "[Return]" and "to enter the zone"
// side by side on one line, in order and apart, readable against the zone's
// pad behind them.
TEST_F(keyboardFlow, TheHubZonePromptNamesTheConfirmKey) {
    gameRun game(work, keys("17.65 Return 0.1\n"
                            "18.15 Return 0.1\n"
                            "18.65 Return 0.1\n"
                            "19.85 Return 0.1\n"
                            "20.75 MouseLeft 3\n"
                            "23.75 MouseRight 2.4\n",
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:hubzone@1610"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured hubzone.bmp", 300)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture zone = e2e::checkPicture(work, "keyboardFlow", "hubzone");
    const std::vector<const drawaudit::Item*> press = zone.drawList.textsWith("Press"),
                                              key = zone.drawList.textsWith("[Return]"),
                                              trailing = zone.drawList.textsWith("to enter the zone");
    ASSERT_EQ(press.size(), 1u);
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(trailing.size(), 1u);
    // No pad button's picture stands in for the key.
    EXPECT_TRUE(zone.drawList.sprites("confirm_button").empty());
    EXPECT_LT(press[0]->right, key[0]->left) << drawaudit::describe(*key[0]);
    EXPECT_LT(key[0]->right, trailing[0]->left) << drawaudit::describe(*trailing[0]);
    // One line: the key's middle within the texts' height.
    const float middle = 0.5f * (key[0]->top + key[0]->bottom);
    EXPECT_TRUE(middle > press[0]->top && middle < press[0]->bottom) << drawaudit::describe(*key[0]);
    for (const drawaudit::Item* text : {press[0], key[0], trailing[0]})
        EXPECT_GT(textcontrast::textContrast(zone.picture, *text, 0xffffff), 1.5) << drawaudit::describe(*text);
    EXPECT_GT(textcontrast::lineContrast(zone.picture, {press[0], key[0], trailing[0]}, 0xffffff), 3.0);
}

// The graphics page's half speed, set Off and confirmed, reaches graphics.dat
// (its flags word loses bit 4), so the next start keeps it off.
TEST_F(keyboardFlow, HalfSpeedOffIsSaved) {
    gameRun game(work, keys("19.9 Return 0.1\n"  // skips the first-visit lesson
                            "23 Escape 0.1\n"    // pause
                            "24 Down 0.1\n"      // Options
                            "25 Return 0.1\n"    // its page: controls
                            "26 Down 0.1\n"      // display
                            "27 Return 0.1\n"    // the pause options on the display page
                            "29 Down 0.1\n"      // subtitles
                            "30 Down 0.1\n"      // graphics
                            "31 Return 0.1\n"    // the graphics page: resolution
                            "32 Down 0.1\n"      // display mode
                            "33 Down 0.1\n"      // half speed
                            "34 Right 0.1\n"     // On -> Off
                            "35 Return 0.1\n",   // confirm: applied and saved
                            {"PELMAR_EVENT=hub:green"}));
    ASSERT_TRUE(game.waitFor("pelmar: state 20 gaPauseMenu -> 21 gaPauseOptionsMenu", 300)) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: frame 2400\n", 300)) << game.output;
    std::ifstream in(e2e::displaySettingsPath(work), std::ios::binary);
    uint8_t bytes[12] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(bytes), sizeof bytes));
    const uint32_t flags = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
    EXPECT_EQ(flags & 4u, 0u) << flags;
    EXPECT_EQ(flags & 2u, 2u) << flags;
}

// A folder that holds a file stands at graphics.dat's temporary name: the
// graphics page's confirm cannot write the settings. The page says so under its
// selectors, readable, and stderr names the file and why; nothing is written
// through or around the folder.
TEST_F(keyboardFlow, ARefusedSettingsWriteIsToldOnTheGraphicsPage) {
    const std::filesystem::path settings(e2e::displaySettingsPath(work));
    const std::filesystem::path blocker = settings.parent_path() / ".graphics.dat.tmp";
    std::filesystem::create_directories(blocker);
    std::ofstream(blocker / "inside") << "kept";
    gameRun game(work, keys("19.9 Return 0.1\n"  // skips the first-visit lesson
                            "23 Escape 0.1\n"    // pause
                            "24 Down 0.1\n"      // Options
                            "25 Return 0.1\n"    // its page: controls
                            "26 Down 0.1\n"      // display
                            "27 Return 0.1\n"    // the pause options on the display page
                            "29 Down 0.1\n"      // subtitles
                            "30 Down 0.1\n"      // graphics
                            "31 Return 0.1\n"    // the graphics page
                            "35 Return 0.1\n",   // confirm: the write is refused
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:settingsrefused@2220"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured settingsrefused.bmp", 300)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_NE(game.output.find("pelmar: the display settings could not be written: " + settings.string() + ": "),
              std::string::npos)
        << game.output;
    EXPECT_NE(game.output.find("a folder stands at its temporary name"), std::string::npos) << game.output;
    std::string kept;
    std::ifstream(blocker / "inside") >> kept;
    EXPECT_EQ(kept, "kept") << "the folder and what it holds stay";
    EXPECT_FALSE(std::filesystem::is_symlink(settings));
    const e2e::CheckedPicture page = e2e::checkPicture(work, "keyboardFlow", "settingsrefused");
    const std::vector<const drawaudit::Item*> told = page.drawList.textsWith("could not be written");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GT(textcontrast::textContrast(page.picture, *told[0], 0xffffff), 3.0) << drawaudit::describe(*told[0]);
    EXPECT_EQ(page.drawList.textsWith("Resolution").size(), 1u) << "still the graphics page";
}

// A race started from the hub's event select (the hub pause's Menus page,
// Event select, the briefing, start) and paused by Escape while its countdown
// camera still flies: the race view goes dark behind the pause's page, as any
// pause does, and stays dark (the camera's path does not lift the dark), so
// the page's texts and its two footer prompts read apart.
TEST_F(keyboardFlow, ARaceFromTheEventSelectPausesDark) {
    gameRun game(work, keys(kToTheHubsMenus +
                            "25.5 Return 0.1\n"   // Event select
                            "31 Return 0.1\n"     // the briefing
                            "33 Return 0.1\n"     // starts the event
                            "46 Escape 0.1\n",    // pauses it during the countdown
                            {"PELMAR_EVENT=hub:green", "PELMAR_DRAW_EVERY=8",
                             "PELMAR_CAPTURE=window:countdown@2750,window:racepause@2820"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured racepause.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_NE(game.output.find("pelmar: state 27 gaLoadSaveScreen -> 28 gaRace"), std::string::npos) << game.output;
    EXPECT_NE(game.output.find("pelmar: state 28 gaRace -> 20 gaPauseMenu"), std::string::npos) << game.output;
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    // The race's own picture is only compared for its light (its heads-up
    // display is audited elsewhere).
    const capturetest::CapturedBmp race = capturetest::readCapturedBmp(work + "/run/countdown.bmp");
    ASSERT_FALSE(race.empty());
    const e2e::CheckedPicture paused = e2e::checkPicture(work, "keyboardFlow", "racepause");
    // Over the sky and the far road, above the page: about a quarter of the
    // race's light.
    uint64_t light[2] = {0, 0};
    for (uint32_t y = 20; y < 200; y += 8)
        for (uint32_t x = 20; x < 1260; x += 8) {
            for (int i = 0; i < 2; ++i) {
                const uint32_t rgb = (i == 0 ? race : paused.picture).rgb(x, y);
                light[i] += (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF);
            }
        }
    EXPECT_LT(light[1] * 100, light[0] * 40) << light[1] << " of " << light[0];
    // The pause's entries, each once, and its two footer prompts apart and
    // readable on the dark view.
    for (const char* entry : {"Resume", "Retry", "Options", "Quit"}) {
        int found = 0;
        for (const drawaudit::Item* t : paused.drawList.texts()) found += t->spelled == entry ? 1 : 0;
        EXPECT_EQ(found, 1) << entry;
    }
    const std::vector<const drawaudit::Item*> back = paused.drawList.textsWith("Resume [Escape]"),
                                              select = paused.drawList.textsWith("Select [Return]");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_LT(back[0]->right, select[0]->left) << drawaudit::describe(*back[0]);
    for (const drawaudit::Item* prompt : {back[0], select[0]})
        EXPECT_GT(textcontrast::textContrast(paused.picture, *prompt, 0xffffff), 4.5) << drawaudit::describe(*prompt);
}

// The first frames in the hub after its load (the car settles and its tyres
// smoke): no flat pale square stands around the car; the smoke is drawn as
// soft puffs of its sheet.
TEST_F(keyboardFlow, TheArrivalInTheHubShowsNoFlatSquares) {
    const int frames[] = {1226, 1238, 1250, 1262};
    std::string captures = "PELMAR_CAPTURE=";
    for (int f : frames) captures += (f == frames[0] ? "" : ",") + std::string("window:arrival") + std::to_string(f) + "@" + std::to_string(f);
    gameRun game(work, keys("17.65 Return 0.1\n"
                            "18.15 Return 0.1\n"
                            "18.65 Return 0.1\n"
                            "19.85 Return 0.1\n",
                            {"PELMAR_EVENT=hub:green", captures}));
    ASSERT_TRUE(game.waitFor("pelmar: captured arrival1262.bmp", 300)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    // The pictures are of the hub: the last change into it came before the first.
    const size_t entered = game.output.rfind("-> 30 gaRaceFacility", game.output.find("pelmar: captured arrival"));
    ASSERT_NE(entered, std::string::npos) << game.output;
    const size_t frameLine = game.output.rfind("pelmar: frame ", entered);
    ASSERT_NE(frameLine, std::string::npos);
    EXPECT_LT(std::atoi(game.output.c_str() + frameLine + 14), frames[0]);
    size_t markers = 0;
    for (int f : frames) {
        const std::string name = "arrival" + std::to_string(f);
        const e2e::CheckedPicture shot = e2e::checkPicture(work, "keyboardFlow", name);
        const std::vector<std::string> flat = flatpatch::flatPalePatches(shot.picture);
        EXPECT_TRUE(flat.empty()) << name << ": " << flat.size() << " flat pale patches, the first at " << flat.front();
        // The zones' markers as they fade in: a zone's marker, its trailing
        // ring and its type icon fade together (one alpha), and the icon, the
        // smallest of the three, stands just above and beside the marker,
        // none alone in the sky.
        const std::vector<const drawaudit::Item*> marks = shot.drawList.sprites("ui_cutup");
        markers += marks.size();
        auto width = [](const drawaudit::Item* i) { return i->right - i->left; };
        for (const drawaudit::Item* icon : marks) {
            float nearest = 1e9f;
            bool smallest = true;
            for (const drawaudit::Item* m : marks) {
                if (std::fabs(m->alpha - icon->alpha) > 0.005f || m == icon) continue;
                if (width(m) < width(icon) - 5.0f) smallest = false;
                if (width(m) > width(icon) + 5.0f)
                    nearest = std::min(nearest, std::hypot((m->left + m->right - icon->left - icon->right) * 0.5f,
                                                           (m->top + m->bottom - icon->top - icon->bottom) * 0.5f));
            }
            if (smallest && nearest < 1e9f) EXPECT_LT(nearest, 120.0f) << name << ": " << drawaudit::describe(*icon);
        }
    }
    EXPECT_GT(markers, 0u) << "no zone marker faded in";
}

// The archives by keyboard (the hub pause's Menus page, Archives), then their
// tutorials page: each option's and each tutorial's label stands centred on
// its own plate and inside it. An option's label is drawn at one size whether
// its option has the focus or not; the page's keys for the previous and the
// next page say what they do; and a lesson watched from the page (Drifting)
// shows its own subtitles.
TEST_F(keyboardFlow, TheArchivesLabelsStandOnTheirPlates) {
    gameRun game(work, keys(kToTheArchives +
                            "32 Down 0.1\n"       // Tutorials
                            "32.5 Return 0.1\n"
                            "38.5 Down 0.1\n"
                            "39 Down 0.1\n"       // Drifting
                            "39.5 Return 0.1\n",  // watch it
                            {"PELMAR_EVENT=hub:green", "PELMAR_DRAW_EVERY=8",
                             "PELMAR_CAPTURE=window:archives@1860,window:archivesdown@1938,window:tutorials@2280,"
                             "window:lesson@2490,window:lessonpages@2925"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured lessonpages.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const struct {
        const char* screen;
        std::vector<std::string> labels;
    } screens[] = {
        {"archives", {"Gallery", "Tutorials", "Credits"}},
        {"tutorials", {"Handling", "The HUD", "Drifting", "Boosts", "Tokens", "Parachute", "Hop", "Cameras"}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.screen);
        const e2e::CheckedPicture shot = e2e::checkPicture(work, "keyboardFlow", screen.screen);
        // The hub's HUD (its zone markers) is gone while the archives have the screen.
        for (const char* marker : {"ui_cutup", "ui_cutup_bg"})
            EXPECT_TRUE(shot.drawList.sprites(marker).empty()) << marker;
        const std::vector<const drawaudit::Item*> plates = shot.drawList.sprites("mainbutton");
        ASSERT_EQ(plates.size(), screen.labels.size());
        for (const std::string& label : screen.labels) {
            const drawaudit::Item* text = nullptr;
            for (const drawaudit::Item* t : shot.drawList.texts())
                if (t->spelled == label && t->view == "ui") text = t;
            ASSERT_NE(text, nullptr) << label;
            const float x = 0.5f * (text->left + text->right), y = 0.5f * (text->top + text->bottom);
            const drawaudit::Item* plate = nullptr;
            for (const drawaudit::Item* p : plates)
                if (x >= p->left && x < p->right && y >= p->top && y < p->bottom) plate = p;
            ASSERT_NE(plate, nullptr) << drawaudit::describe(*text);
            EXPECT_NEAR(x, 0.5f * (plate->left + plate->right), 4.0f) << drawaudit::describe(*text);
            EXPECT_NEAR(y, 0.5f * (plate->top + plate->bottom), 4.0f) << drawaudit::describe(*text);
            EXPECT_TRUE(text->left >= plate->left && text->right <= plate->right) << drawaudit::describe(*text);
        }
    }
    // Gallery has the focus first, then Tutorials: each label keeps its size.
    {
        const e2e::CheckedPicture down = e2e::checkPicture(work, "keyboardFlow", "archivesdown");
        const drawaudit::DrawList first = drawaudit::readDrawList(work + "/run/archives.draw.txt");
        for (const char* label : {"Gallery", "Tutorials"}) {
            const drawaudit::Item* sizes[2] = {nullptr, nullptr};
            for (int k = 0; k < 2; ++k)
                for (const drawaudit::Item* t : (k == 0 ? first : down.drawList).texts())
                    if (t->spelled == label && t->view == "ui") sizes[k] = t;
            ASSERT_TRUE(sizes[0] && sizes[1]) << label;
            EXPECT_NEAR(sizes[0]->right - sizes[0]->left, sizes[1]->right - sizes[1]->left, 2.0f)
                << drawaudit::describe(*sizes[0]) << " / " << drawaudit::describe(*sizes[1]);
            EXPECT_NEAR(sizes[0]->bottom - sizes[0]->top, sizes[1]->bottom - sizes[1]->top, 2.0f)
                << drawaudit::describe(*sizes[0]) << " / " << drawaudit::describe(*sizes[1]);
        }
    }
    {
        const drawaudit::DrawList page = drawaudit::readDrawList(work + "/run/tutorials.draw.txt");
        for (const auto& [key, caption] : {std::pair<const char*, const char*>{"[G]", "Previous"}, {"[H]", "Next"}}) {
            // Texts faded out to nothing (the event select's board, kept in the
            // hub at alpha 0 while the archives are open) are not on the page.
            std::vector<const drawaudit::Item*> found;
            for (const drawaudit::Item* t : page.textsWith(key))
                if (t->alpha > 0.0f) found.push_back(t);
            ASSERT_EQ(found.size(), 1u) << key;
            EXPECT_NE(found[0]->spelled.find(caption), std::string::npos) << drawaudit::describe(*found[0]);
        }
    }
    const e2e::CheckedPicture lesson = e2e::checkPicture(work, "keyboardFlow", "lesson");
    EXPECT_FALSE(lesson.drawList.textsWith("drift").empty()) << "the lesson shows no subtitle of its own";
    // Later in the lesson all three of its pictures have come down onto the
    // screen, each a picture a player can read (a thirtieth of the screen or
    // more), not a stamp, and none covering another. (The archives' title and
    // prompts stay over a lesson watched from them, so this picture is read
    // through its draw list only.)
    const drawaudit::DrawList pages = drawaudit::readDrawList(work + "/run/lessonpages.draw.txt");
    std::vector<const drawaudit::Item*> pictures;
    for (const drawaudit::Item& item : pages.items)
        if (!item.text && item.textureSet == "common/tutorials/vogmt4") pictures.push_back(&item);
    ASSERT_EQ(pictures.size(), 3u);
    for (const drawaudit::Item* p : pictures) {
        EXPECT_TRUE(p->left >= 0.0f && p->top >= 0.0f && p->right <= 1280.0f && p->bottom <= 720.0f)
            << drawaudit::describe(*p);
        EXPECT_GE((p->right - p->left) * (p->bottom - p->top), 1280.0f * 720.0f / 30.0f) << drawaudit::describe(*p);
        for (const drawaudit::Item* q : pictures)
            EXPECT_TRUE(p == q || !p->overlaps(*q, 0.0f)) << drawaudit::describe(*p) << " / " << drawaudit::describe(*q);
    }
}

// The tutorials page by keyboard: "The HUD" plays the HUD's own lesson, which
// has the screen to itself (the archives' title is not drawn over its
// pictures); one Escape ends the lesson and leaves the page open; the keys for
// the pages stand inside the tile grid; the second page's long titles stay on
// one line inside their plates.
TEST_F(keyboardFlow, TheHudLessonFromTheTutorialsPageAndItsPages) {
    gameRun game(work, keys(kToTheArchives +
                            "32 Down 0.1\n"       // Tutorials
                            "32.5 Return 0.1\n"
                            "38.5 Down 0.1\n"     // The HUD
                            "39.5 Return 0.1\n"   // watch it
                            "44 Escape 0.1\n"     // ends the lesson only
                            "47 H 0.1\n",         // the second page
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:hudlesson@2520,window:afterlesson@2760,"
                                                       "window:secondpage@2900"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured secondpage.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    auto shown = [](const drawaudit::DrawList& list, const std::string& words) {
        std::vector<const drawaudit::Item*> out;
        for (const drawaudit::Item* t : list.textsWith(words))
            if (t->alpha > 0.05f) out.push_back(t);
        return out;
    };
    {
        // The lesson speaks of the HUD, not of the drag strip, and its pages
        // have no title over them.
        const drawaudit::DrawList lesson = drawaudit::readDrawList(work + "/run/hudlesson.draw.txt");
        ASSERT_TRUE(lesson.read);
        bool hud = false;
        for (const drawaudit::Item* t : lesson.texts())
            if (t->alpha > 0.05f) {
                hud = hud || t->spelled.find("HUD") != std::string::npos || t->spelled.find("clock") != std::string::npos;
                EXPECT_EQ(t->spelled.find("strip"), std::string::npos) << drawaudit::describe(*t);
            }
        EXPECT_TRUE(hud) << "no subtitle of the HUD lesson";
        EXPECT_TRUE(shown(lesson, "Tutorials").empty()) << "the archives' title stands over the lesson";
        std::vector<const drawaudit::Item*> pictures;
        for (const drawaudit::Item& item : lesson.items)
            if (!item.text && item.textureSet == "common/tutorials/vogmt8") pictures.push_back(&item);
        EXPECT_FALSE(pictures.empty()) << "the HUD lesson shows no page of its own";
    }
    {
        // One Escape: the page is back, the title with it, the lesson's title on its tile.
        const e2e::CheckedPicture after = e2e::checkPicture(work, "keyboardFlow", "afterlesson");
        EXPECT_EQ(shown(after.drawList, "Tutorials").size(), 1u);
        EXPECT_EQ(shown(after.drawList, "The HUD").size(), 1u);
        EXPECT_EQ(after.drawList.sprites("mainbutton").size(), 8u);
    }
    const e2e::CheckedPicture page = e2e::checkPicture(work, "keyboardFlow", "secondpage");
    const std::vector<const drawaudit::Item*> plates = page.drawList.sprites("mainbutton");
    ASSERT_EQ(plates.size(), 8u);
    float gridLeft = plates[0]->left, gridRight = plates[0]->right;
    for (const drawaudit::Item* p : plates) {
        gridLeft = std::min(gridLeft, p->left);
        gridRight = std::max(gridRight, p->right);
    }
    const std::vector<const drawaudit::Item*> oneLine = shown(page.drawList, "Chaining");
    ASSERT_EQ(oneLine.size(), 1u);
    const float lineHeight = oneLine[0]->bottom - oneLine[0]->top;
    for (const char* title : {"Two-wheeled stunts", "Four-wheeled stunts", "Traction control"}) {
        const std::vector<const drawaudit::Item*> found = shown(page.drawList, title);
        ASSERT_EQ(found.size(), 1u) << title;
        EXPECT_LT(found[0]->bottom - found[0]->top, 1.5f * lineHeight) << drawaudit::describe(*found[0]);
        bool onPlate = false;
        for (const drawaudit::Item* p : plates)
            onPlate = onPlate || (found[0]->left >= p->left && found[0]->right <= p->right &&
                                  found[0]->top >= p->top - 2.0f && found[0]->bottom <= p->bottom + 2.0f);
        EXPECT_TRUE(onPlate) << drawaudit::describe(*found[0]);
    }
    for (const char* key : {"[G]", "[H]"}) {
        const std::vector<const drawaudit::Item*> found = shown(page.drawList, key);
        ASSERT_EQ(found.size(), 1u) << key;
        EXPECT_TRUE(found[0]->left >= gridLeft - 2.0f && found[0]->right <= gridRight + 2.0f)
            << drawaudit::describe(*found[0]) << " outside the grid " << gridLeft << " - " << gridRight;
    }
}

// The event select by keyboard (the hub pause's Menus page): the second stage's
// page lights the second page dot alone, names the car its events are driven
// in and keeps the best figure off the trophies; the first stage's top-speed
// board comes into sight within two thirds of a second of G, and after it
// closes the briefing stands where it stood before.
TEST_F(keyboardFlow, TheEventSelectsDotsCarBestFigureAndBoard) {
    gameRun game(work, keys(kToTheHubsMenus +
                            "25 Return 0.1\n"    // Event select
                            "31 Right 0.1\n"     // stage 2
                            "34 Left 0.1\n"      // stage 1
                            "36.5 Down 0.1\n"
                            "37.5 Down 0.1\n"    // Top Speed
                            "38.5 Return 0.1\n"  // its briefing
                            "40 G 0.1\n"         // its board
                            "46 Escape 0.1\n",   // back to the briefing
                            {"PELMAR_EVENT=hub:green",
                             "PELMAR_CAPTURE=window:stagetwo@1980,window:briefing@2350,window:board@2440,"
                             "window:boardclosed@2990"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured boardclosed.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    {
        const e2e::CheckedPicture stage = e2e::checkPicture(work, "keyboardFlow", "stagetwo");
        std::vector<const drawaudit::Item*> pips = stage.drawList.sprites("select_pips");
        ASSERT_EQ(pips.size(), 6u);
        std::sort(pips.begin(), pips.end(), [](const drawaudit::Item* a, const drawaudit::Item* b) { return a->left < b->left; });
        // A lit dot is filled green; the others are rings.
        std::vector<int> lit;
        for (size_t i = 0; i < pips.size(); ++i) {
            int green = 0;
            for (uint32_t y = uint32_t(pips[i]->top); y < uint32_t(pips[i]->bottom); ++y)
                for (uint32_t x = uint32_t(pips[i]->left); x < uint32_t(pips[i]->right); ++x) {
                    const uint32_t c = stage.picture.rgb(x, y);
                    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                    green += g > 120 && g > r + 40 && g > b + 40 ? 1 : 0;
                }
            if (green > 4) lit.push_back(int(i));
        }
        EXPECT_EQ(lit, std::vector<int>{1});
        // Cone Slalom 2 names no car of its own: it is driven in the player's
        // (a start straight into the hub leaves the player's choice at the
        // sample set-up's Hbz).
        ASSERT_EQ(stage.drawList.textsWith("Cone Slalom 2").size(), 1u);
        EXPECT_EQ(stage.drawList.textsWith("Hbz").size(), 1u);
        const std::vector<const drawaudit::Item*> best = stage.drawList.textsWith("POINTS");
        ASSERT_EQ(best.size(), 1u);
        const std::vector<const drawaudit::Item*> trophies = stage.drawList.sprites("trophies");
        ASSERT_GE(trophies.size(), 3u);
        for (const drawaudit::Item* t : trophies)
            EXPECT_FALSE(t->overlaps(*best[0], 0.0f)) << drawaudit::describe(*t) << " under " << drawaudit::describe(*best[0]);
    }
    {
        // Two thirds of a second after G the board's texts are there to read.
        const drawaudit::DrawList board = drawaudit::readDrawList(work + "/run/board.draw.txt");
        ASSERT_TRUE(board.read);
        int readable = 0;
        for (const drawaudit::Item* t : board.texts())
            if (t->alpha >= 0.8f && t->left >= 0.0f && t->right <= 1280.0f && t->top >= 0.0f && t->bottom <= 720.0f &&
                (t->spelled.find("entries") != std::string::npos || t->spelled.find("wait") != std::string::npos ||
                 t->spelled.find("Points") != std::string::npos))
                ++readable;
        EXPECT_GT(readable, 0) << "the board is not in sight";
    }
    // Closed again, the menu is seen as it was before the board: not turned.
    const e2e::CheckedPicture before = e2e::checkPicture(work, "keyboardFlow", "briefing");
    const e2e::CheckedPicture after = e2e::checkPicture(work, "keyboardFlow", "boardclosed");
    const std::vector<const drawaudit::Item*> a = before.drawList.textsWith("Briefing"), b = after.drawList.textsWith("Briefing");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(a[0]->left, b[0]->left, 1.0f);
    EXPECT_NEAR(a[0]->top, b[0]->top, 1.0f);
    EXPECT_NEAR(a[0]->right, b[0]->right, 1.0f);
    EXPECT_NEAR(a[0]->bottom, b[0]->bottom, 1.0f);
}

using e2e::boxShareNear;

// The hub pause's controls page shows a pad (its sticks and buttons) under the
// layout's label lines, not a blank pale plate; the key list's title stands
// clear above its first row.
TEST_F(keyboardFlow, TheControlsPadPictureAndTheKeyListsTitle) {
    gameRun game(work, keys("18.5 Return 0.1\n20.5 Return 0.1\n"
                            "23 Escape 0.1\n24 Down 0.1\n25 Return 0.1\n"  // the pause's options
                            "26 Return 0.1\n"                              // controls
                            "28 Down 0.1\n29 Return 0.1\n",                // redefine keys
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:controlspad@1650,window:keylist@1860"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured keylist.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture controls = e2e::checkPicture(work, "keyboardFlow", "controlspad");
    const std::vector<const drawaudit::Item*> pad = controls.drawList.sprites("controller_layout");
    ASSERT_EQ(pad.size(), 1u);
    EXPECT_LT(boxShareNear(controls.picture, *pad[0], 0xe0e0e0), 0.1f) << "a pale plate covers the pad";
    EXPECT_GT(boxShareNear(controls.picture, *pad[0], 0x302018), 0.01f) << "no stick or pad drawn";
    const e2e::CheckedPicture list = e2e::checkPicture(work, "keyboardFlow", "keylist");
    const std::vector<const drawaudit::Item*> title = list.drawList.textsWith("Redefine keys");
    ASSERT_EQ(title.size(), 1u);
    const drawaudit::Item* first = nullptr;
    for (const drawaudit::Item* t : list.drawList.texts())
        if (t != title[0] && t->alpha > 0.05f && t->top > title[0]->top && (!first || t->top < first->top)) first = t;
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->top - title[0]->bottom, 8.0f) << drawaudit::describe(*title[0]) << " / " << drawaudit::describe(*first);
}

// The graphics page with the display mode turned to full screen: the rows'
// arrows are arrows (a triangle fills part of each box) and "Full screen"
// stands on one line.
TEST_F(keyboardFlow, TheGraphicsPagesArrowsAndFullScreen) {
    gameRun game(work, keys("18.5 Return 0.1\n20.5 Return 0.1\n"
                            "23 Escape 0.1\n24 Down 0.1\n25 Return 0.1\n"  // the pause's options
                            "26 Down 0.1\n27 Return 0.1\n"                 // display
                            "29 Down 0.1\n30 Down 0.1\n31 Return 0.1\n"    // graphics
                            "32 Down 0.1\n33 Left 0.1\n",                  // display mode: full screen
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:graphicspage@2040"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured graphicspage.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture page = e2e::checkPicture(work, "keyboardFlow", "graphicspage");
    const std::vector<const drawaudit::Item*> full = page.drawList.textsWith("Full screen");
    const std::vector<const drawaudit::Item*> label = page.drawList.textsWith("Half speed");
    ASSERT_EQ(full.size(), 1u);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_LT(full[0]->bottom - full[0]->top, 1.5f * (label[0]->bottom - label[0]->top)) << drawaudit::describe(*full[0]);
    int arrows = 0;
    for (const char* texture : {"wiiarrow_left", "wiiarrow_right"})
        for (const drawaudit::Item* arrow : page.drawList.sprites(texture)) {
            if (arrow->alpha < 0.5f) continue;
            ++arrows;
            const float yellow = boxShareNear(page.picture, *arrow, 0xffd000);
            EXPECT_TRUE(yellow > 0.15f && yellow < 0.75f) << drawaudit::describe(*arrow) << " yellow " << yellow;
        }
    EXPECT_GE(arrows, 2);
}

// The hub pause's quit question: its two prompts stand apart, a few spaces
// between them, inside the box.
TEST_F(keyboardFlow, TheQuitBoxsPromptsStandApart) {
    gameRun game(work, keys("18.5 Return 0.1\n20.5 Return 0.1\n"
                            "23 Escape 0.1\n24 Down 0.1\n25 Down 0.1\n26 Return 0.1\n",
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:quitbox@1650"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured quitbox.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture box = e2e::checkPicture(work, "keyboardFlow", "quitbox");
    const std::vector<const drawaudit::Item*> back = box.drawList.textsWith("[Escape]");
    const std::vector<const drawaudit::Item*> select = box.drawList.textsWith("[Return]");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_GE(select[0]->left - back[0]->right, 30.0f) << drawaudit::describe(*back[0]) << " / " << drawaudit::describe(*select[0]);
    const std::vector<const drawaudit::Item*> tiles = box.drawList.sprites("grid");
    ASSERT_FALSE(tiles.empty());
    float left = tiles[0]->left, right = tiles[0]->right;
    for (const drawaudit::Item* t : tiles) {
        left = std::min(left, t->left);
        right = std::max(right, t->right);
    }
    EXPECT_GE(back[0]->left, left) << drawaudit::describe(*back[0]);
    EXPECT_LE(select[0]->right, right) << drawaudit::describe(*select[0]);
}

// The quit question on a slow machine (three steps a frame, a tenth of a
// second of game time each frame), asked, answered no and asked again: each
// time the box shows both prompts with their keys, inside the box.
TEST_F(keyboardFlow, TheQuitBoxShowsItsPromptsOnASlowMachineAndWhenAskedAgain) {
    std::ofstream(work + "/walk.keys") << "18.5 Return 0.1\n20.5 Return 0.1\n"
                                          "23 Escape 0.1\n24 Down 0.1\n25 Down 0.1\n26 Return 0.1\n"  // asked
                                          "28 Escape 0.1\n"                                           // no
                                          "30 Return 0.1\n";                                          // asked again
    gameRun game(work, {"PELMAR_EVENT=hub:green", "PELMAR_FIXED_STEP=0.033333,3", "PELMAR_KEY_SCRIPT=" + work + "/walk.keys",
                        "PELMAR_CAPTURE=window:quitfirst@275,window:quitagain@315"});
    ASSERT_TRUE(game.waitFor("pelmar: captured quitagain.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const std::vector<std::string> states = stateLines(game.output);
    EXPECT_EQ(std::count(states.begin(), states.end(), "20 gaPauseMenu -> 25 gaConfirmMenu"), 2) << game.output;
    EXPECT_EQ(std::count(states.begin(), states.end(), "25 gaConfirmMenu -> 20 gaPauseMenu"), 1) << game.output;
    for (const char* name : {"quitfirst", "quitagain"}) {
        SCOPED_TRACE(name);
        const e2e::CheckedPicture box = e2e::checkPicture(work, "keyboardFlow", name);
        ASSERT_EQ(box.drawList.textsWith("desktop").size(), 1u);
        const std::vector<const drawaudit::Item*> tiles = box.drawList.sprites("grid");
        ASSERT_FALSE(tiles.empty());
        float left = tiles[0]->left, right = tiles[0]->right, top = tiles[0]->top, bottom = tiles[0]->bottom;
        for (const drawaudit::Item* t : tiles) {
            left = std::min(left, t->left);
            right = std::max(right, t->right);
            top = std::min(top, t->top);
            bottom = std::max(bottom, t->bottom);
        }
        for (const char* prompt : {"[Escape]", "[Return]"}) {
            const std::vector<const drawaudit::Item*> found = box.drawList.textsWith(prompt);
            ASSERT_EQ(found.size(), 1u) << prompt;
            const drawaudit::Item& t = *found[0];
            EXPECT_TRUE(t.left >= left && t.right <= right && t.top >= top && t.bottom <= bottom)
                << drawaudit::describe(t) << " outside the box";
        }
    }
}

// The paint shop on a locked livery: "Press [G] to buy this livery" stands
// inside the shop's panel (its border, the largest piece of its sheet).
TEST_F(keyboardFlow, ThePaintShopsBuyPromptStandsInItsPanel) {
    gameRun game(work, keys("18.5 Return 0.1\n21.5 Return 0.1\n"
                            "26 G 0.1\n"      // the paint shop
                            "29 Down 0.1\n",  // a locked livery
                            {"PELMAR_CAPTURE=window:buylivery@1860"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured buylivery.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture shop = e2e::checkPicture(work, "keyboardFlow", "buylivery");
    const drawaudit::Item* panel = nullptr;
    for (const drawaudit::Item* piece : shop.drawList.sprites("paintshop_cutup"))
        if (!panel || (piece->right - piece->left) * (piece->bottom - piece->top) >
                          (panel->right - panel->left) * (panel->bottom - panel->top))
            panel = piece;
    ASSERT_NE(panel, nullptr);
    for (const char* words : {"Press", "[G]", "to buy this livery"}) {
        const std::vector<const drawaudit::Item*> found = shop.drawList.textsWith(words);
        ASSERT_EQ(found.size(), 1u) << words;
        const drawaudit::Item& t = *found[0];
        EXPECT_TRUE(t.left >= panel->left && t.right <= panel->right && t.top >= panel->top && t.bottom <= panel->bottom)
            << drawaudit::describe(t) << " outside " << drawaudit::describe(*panel);
    }
}

// The bright icon green of the pause's page pictures in a box of a picture:
// the count of its pixels.
int pageIconPixels(const capturetest::CapturedBmp& p, const drawaudit::Item& box) {
    int count = 0;
    for (uint32_t y = uint32_t(box.top); y < uint32_t(box.bottom); ++y)
        for (uint32_t x = uint32_t(box.left); x < uint32_t(box.right); ++x) {
            const uint32_t c = p.rgb(x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += g > 120 && g - r > 50 && g - b > 50 ? 1 : 0;
        }
    return count;
}

// The credits from the hub (the pause's Menus page, Archives, Credits): the
// Menus page's pictures keep off its entries' words (the chosen one, drawn
// larger, too), and the roll's rows that name a string key show its text,
// never the key.
TEST_F(keyboardFlow, TheCreditsFromTheHubShowTheirTitle) {
    gameRun game(work, keys(kToTheArchives +
                            "32 Down 0.1\n"
                            "32.5 Down 0.1\n"     // Credits
                            "33 Return 0.1\n",
                            {"PELMAR_EVENT=hub:green", "PELMAR_DRAW_EVERY=8",
                             "PELMAR_CAPTURE=window:hubmenus@1490,window:hubcredits@2190,window:hubcreditsend@2350"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured hubcreditsend.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const e2e::CheckedPicture menus = e2e::checkPicture(work, "keyboardFlow", "hubmenus");
    for (const char* entry : {"Event select", "Vehicle select", "Career department", "Archives"}) {
        const std::vector<const drawaudit::Item*> found = menus.drawList.textsWith(entry);
        ASSERT_EQ(found.size(), 1u) << entry;
        EXPECT_EQ(pageIconPixels(menus.picture, *found[0]), 0) << entry;
    }
    const e2e::CheckedPicture roll = e2e::checkPicture(work, "keyboardFlow", "hubcredits");
    for (const char* key : {"CreditsTitle", "CreditsProgramming"}) EXPECT_TRUE(roll.drawList.textsWith(key).empty()) << key;
    // The roll's lines, not the archives' own title on the UI view.
    for (const char* line : {"Credits", "Programming"}) {
        int onRoll = 0;
        for (const drawaudit::Item* t : roll.drawList.textsWith(line)) onRoll += t->view != "ui" ? 1 : 0;
        EXPECT_EQ(onRoll, 1) << line;
    }
    // Near the roll's end its longest lines are up: every line shown stands
    // on the archives' display, inside the model's box (found by its colour
    // along the middle row).
    const e2e::CheckedPicture end = e2e::checkPicture(work, "keyboardFlow", "hubcreditsend");
    constexpr uint32_t kArchivesModel = 0x183038;
    uint32_t left = 1280, right = 0;
    for (uint32_t x = 0; x < end.picture.width; ++x)
        if (end.picture.near(x, 360, kArchivesModel, 40)) left = std::min(left, x), right = std::max(right, x);
    ASSERT_LT(left, right);
    int lines = 0;
    for (const drawaudit::Item* t : end.drawList.texts()) {
        if (t->view == "ui" || t->alpha < 0.05f) continue;
        ++lines;
        EXPECT_TRUE(t->left >= float(left) && t->right <= float(right + 1))
            << drawaudit::describe(*t) << " wider than the display " << left << "-" << right;
    }
    EXPECT_GE(lines, 2);
}

}  // namespace

// A first start answered from the keyboard: the prompt's hint names the
// confirm key, and Return takes the answer the arrows moved to. "No" asks
// whether to play without saves, "No" there asks to create the save again,
// and "Yes" (Right, then Left back to it) creates it and goes on to the title.
TEST_F(keyboardFlow, TheFirstStartPromptFollowsTheArrows) {
    gameRun game(work,
                 keys("19 Right 0.1\n"
                      "20 Return 0.1\n"  // "No"
                      "22 Right 0.1\n"
                      "23 Return 0.1\n"  // "No" to playing without saves
                      "25 Right 0.1\n"
                      "26 Left 0.1\n"
                      "27 Return 0.1\n",  // "Yes": creates the save
                      {"PELMAR_CAPTURE=window:firstprompt@1190"}),
                 false);
    ASSERT_TRUE(game.waitFor("pelmar: captured firstprompt.bmp", 300)) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: frame 1900\n", 120)) << game.output;
    // The title, then the prompts, then the title again.
    const std::vector<std::string> states = stateLines(game.output);
    EXPECT_EQ(std::count(states.begin(), states.end(), "27 gaLoadSaveScreen -> 4 gaStartMenu"), 2) << game.output;
    std::vector<std::string> prompts;
    for (size_t at = game.output.find("pelmar: prompt "); at != std::string::npos;
         at = game.output.find("pelmar: prompt ", at + 1))
        prompts.push_back(game.output.substr(at + 15, game.output.find('\n', at) - at - 15));
    EXPECT_EQ(prompts, (std::vector<std::string>{"QueryCreateSave", "QueryContinueWithoutSaves", "QueryCreateSave"}));
    EXPECT_TRUE(std::filesystem::exists(e2e::savePath(work)));
    const e2e::CheckedPicture prompt = e2e::checkPicture(work, "keyboardFlow", "firstprompt");
    EXPECT_EQ(prompt.drawList.textsWith("Select [Return]").size(), 1u);
}

// The hot seat set-up from an event's briefing (H): Right twice turns the
// number of players from two to four, and Return starts the event.
TEST_F(keyboardFlow, TheHotSeatPlayerCountFollowsTheArrows) {
    gameRun game(work, keys(kToTheHubsMenus +
                            "25.5 Return 0.1\n"   // Event select
                            "30 Return 0.1\n"     // the briefing
                            "33 H 0.1\n"          // the hot seat set-up
                            "35 Right 0.1\n"
                            "36 Right 0.1\n"
                            "39 Return 0.1\n",    // starts the event
                            {"PELMAR_EVENT=hub:green", "PELMAR_CAPTURE=window:hotseat@2250"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured hotseat.bmp", 400)) << game.output;
    EXPECT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 28 gaRace", 120)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_NE(game.output.find("pelmar: state 30 gaRaceFacility -> 25 gaConfirmMenu"), std::string::npos);
    const e2e::CheckedPicture popup = e2e::checkPicture(work, "keyboardFlow", "hotseat");
    int four = 0, two = 0;
    for (const drawaudit::Item* t : popup.drawList.texts()) {
        four += t->spelled == "4" ? 1 : 0;
        two += t->spelled == "2" ? 1 : 0;
    }
    EXPECT_EQ(popup.drawList.textsWith("Number of players").size(), 1u);
    EXPECT_EQ(four, 1);
    EXPECT_EQ(two, 0);
    // The number stands between its two arrows, in the middle of the panel.
    const std::vector<const drawaudit::Item*> panel = popup.drawList.sprites("grid");
    const std::vector<const drawaudit::Item*> left = popup.drawList.sprites("wiiarrow_left");
    const std::vector<const drawaudit::Item*> right = popup.drawList.sprites("wiiarrow_right");
    ASSERT_EQ(panel.size(), 1u);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    for (const drawaudit::Item* t : popup.drawList.texts()) {
        if (t->spelled != "4") continue;
        const float x = 0.5f * (t->left + t->right);
        EXPECT_GT(t->left, left[0]->right) << drawaudit::describe(*t);
        EXPECT_LT(t->right, right[0]->left) << drawaudit::describe(*t);
        EXPECT_NEAR(x, 0.5f * (panel[0]->left + panel[0]->right), 4.0f) << drawaudit::describe(*t);
        EXPECT_NEAR(0.5f * (t->top + t->bottom), 0.5f * (left[0]->top + left[0]->bottom), 4.0f)
            << drawaudit::describe(*t);
    }
    // The briefing stays behind the pop-up: the view is darkened before its panel.
    for (const char* behind : {"Briefing", "Quontel"})
        for (const drawaudit::Item* t : popup.drawList.textsWith(behind)) EXPECT_TRUE(t->veiled) << behind;
    for (const drawaudit::Item* t : popup.drawList.textsWith("Number of players")) EXPECT_FALSE(t->veiled);
}

// The results of an event without a leaderboard of its own (the drag strip,
// its two lessons skipped with Return): the board's panel stops waiting and
// says there are no entries, the prompts name their keys (no pad button beside
// any of them, the filter's label naming left and right) and the area line
// names the event after its stage. Each thing is drawn once: the area line
// has no copy anywhere, and where a text stands over a text with the same
// words, one is the other's drop shadow, 2 right and 2 down (the picture
// audit takes any copy a few pixels off for a shadow).
TEST_F(keyboardFlow, ResultsWithoutABoardDoNotWaitForOne) {
    gameRun game(work, keys("18.5 Return 0.1\n"
                            "26 Return 0.1\n"
                            "30 Return 0.1\n",
                            {"PELMAR_EVENT=tst_dragrace", "PELMAR_CAPTURE=window:noboard@3400"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured noboard.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_NE(game.output.find("pelmar: state 15 gaPreResults -> 16 gaResults"), std::string::npos) << game.output;
    const drawaudit::DrawList shot = drawaudit::readDrawList(work + "/run/noboard.draw.txt");
    EXPECT_TRUE(shot.textsWith("Please wait").empty());
    EXPECT_EQ(shot.textsWith("No entries yet.").size(), 1u);
    for (const char* prompt : {"Retry [Return]", "Exit [Escape]", "View Snapshots [G]"})
        EXPECT_FALSE(shot.textsWith(prompt).empty()) << prompt;
    // No pad button stands beside a prompt: the filter's label names the keys
    // that turn it instead of a pad's "Y".
    for (const char* face : {"confirm_button", "back_button", "erase_button", "fourth_button"})
        for (const drawaudit::Item* b : shot.sprites(face))
            EXPECT_LT(b->alpha, 0.05f) << "a pad button with the keyboard: " << drawaudit::describe(*b);
    EXPECT_EQ(shot.textsWith("Filter").size(), 1u);
    EXPECT_EQ(shot.textsWith("[Left] [Right]").size(), 1u);
    EXPECT_EQ(shot.textsWith("Stage 1: Drag Strip").size(), 1u);
    EXPECT_EQ(shot.textsWith("Stage").size(), 1u) << "the stage is named once, on the area line";
    const std::vector<const drawaudit::Item*> texts = shot.texts();
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = a + 1; b < texts.size(); ++b) {
            const drawaudit::Item& x = *texts[a];
            const drawaudit::Item& y = *texts[b];
            if (x.spelled != y.spelled || x.spelled.find_first_not_of(' ') == std::string::npos || x.alpha < 0.05f ||
                y.alpha < 0.05f || !x.overlaps(y, 0.0f))
                continue;
            const float dx = std::fabs(x.left - y.left), dy = std::fabs(x.top - y.top);
            EXPECT_TRUE(std::fabs(dx - 2.0f) < 0.5f && std::fabs(dy - 2.0f) < 0.5f)
                << "drawn twice: " << drawaudit::describe(x) << " / " << drawaudit::describe(y);
        }
}

// The red of the commonest magenta pixel (the second green car's livery) in a
// box of a picture, 0 without one.
int lockedCarMagentaRed(const capturetest::CapturedBmp& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    std::map<uint32_t, int> seen;
    for (uint32_t y = y0; y < y1; y += 2)
        for (uint32_t x = x0; x < x1; x += 2) {
            const uint32_t c = p.rgb(x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            if (r - g > 60 && b - g > 60) ++seen[c];
        }
    uint32_t best = 0;
    int most = 0;
    for (const auto& [c, n] : seen)
        if (n > most) most = n, best = c;
    return int(best >> 16 & 0xFF);
}

// Up from the first car on the carousel turns to the second, still locked on
// a new profile: it stands dimmed in front (it stood in full colour on the
// left before), its name stands on the garage, and of the prompts only Back
// is left: nothing offers to choose it or to paint it.
TEST_F(keyboardFlow, ALockedCarOffersOnlyBack) {
    gameRun game(work, keys("18.5 Return 0.1\n"
                            "21 Return 0.1\n"
                            "25 Up 0.1\n",
                            {"PELMAR_CAPTURE=window:openCar@1490,window:lockedCar@1680"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured lockedCar.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    const e2e::CheckedPicture open = e2e::checkPicture(work, "keyboardFlow", "openCar");
    const e2e::CheckedPicture locked = e2e::checkPicture(work, "keyboardFlow", "lockedCar");
    struct shownCase {
        const drawaudit::DrawList* shot;
        const char* name;
        bool offered;
    };
    for (const shownCase& c : {shownCase{&open.drawList, "Quontel", true}, shownCase{&locked.drawList, "KQ-9", false}}) {
        EXPECT_EQ(c.shot->textsWith(c.name).size(), 1u) << c.name;
        EXPECT_EQ(c.shot->textsWith("Back [Escape]").size(), 1u) << c.name;
        for (const char* prompt : {"Select [Return]", "Paint shop [G]"})
            EXPECT_EQ(c.shot->textsWith(prompt).size(), c.offered ? 1u : 0u) << c.name << ": " << prompt;
    }
    const int full = lockedCarMagentaRed(open.picture, 240, 440, 470, 540);
    const int dimmed = lockedCarMagentaRed(locked.picture, 500, 470, 820, 590);
    // Half seen through on the dark floor: about half way from the floor's
    // grey (64) to its full colour, neither solid nor gone.
    EXPECT_GT(full, 150);
    EXPECT_LT(dimmed, full * 3 / 4) << "the locked car is not dimmed";
    EXPECT_GT(dimmed, full / 2) << "the locked car is gone";
}

// The paint shop by keyboard, seen on the pictures: G shows the livery's name,
// Escape brings back the carousel with its prompts naming Return and G (still
// in the vehicle select), and Escape there goes back to the driver select.
// The way back takes the panel's fade (0.8 s) and the camera's path played
// back (its 5 frames at 15 a second), under 1.2 s in all: the carousel's
// prompts stand again well before frame 2170, 310 frames after the Escape of
// frame 1860.
TEST_F(keyboardFlow, ThePaintShopIsShownAndLeftForTheCarousel) {
    gameRun game(work, keys("18.5 Return 0.1\n"
                            "21 Return 0.1\n"
                            "25 G 0.1\n"
                            "31 Escape 0.1\n"
                            "41 Escape 0.1\n",
                            {"PELMAR_CAPTURE=window:paintshop@1740,window:carousel@2170"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured carousel.bmp", 400)) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect", 120)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    // The vehicle select was left once, after the second picture.
    const std::vector<std::string> states = stateLines(game.output);
    EXPECT_EQ(std::count(states.begin(), states.end(), "7 gaVehicleSelect -> 27 gaLoadSaveScreen"), 1) << game.output;
    EXPECT_LT(game.output.find("pelmar: captured carousel.bmp"),
              game.output.find("pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen"));
    const drawaudit::DrawList paint = drawaudit::readDrawList(work + "/run/paintshop.draw.txt");
    EXPECT_EQ(paint.textsWith("Livery 1").size(), 1u);
    EXPECT_TRUE(paint.textsWith("Paint shop [G]").empty());
    const drawaudit::DrawList carousel = drawaudit::readDrawList(work + "/run/carousel.draw.txt");
    for (const char* prompt : {"Select [Return]", "Back [Escape]", "Paint shop [G]"})
        EXPECT_EQ(carousel.textsWith(prompt).size(), 1u) << prompt;
    EXPECT_TRUE(carousel.textsWith("Livery").empty());
}

namespace {

// The top-speed run from a first start, the throttle held from the title on
// (the Returns skip lessons where they play), never steering over the strip's boosts: 101 MPH
// against goals of 90, 100 and 110 MPH. On the results each met goal's row
// shows its met mark, an orange trophy in the "Trophies" column; the gold
// goal's row, not met, shows none.
TEST_F(keyboardFlow, TheResultsShowATrophyForEveryGoalMet) {
    gameRun game(work, keys("18.5 Return 0.1\n"
                            "19 MouseLeft 90\n"
                            "26 Return 0.1\n"
                            "30 Return 0.1\n",
                            {"PELMAR_EVENT=g1_event", "PELMAR_CAPTURE=window:allgoals@3150"}));
    ASSERT_TRUE(game.waitFor("pelmar: captured allgoals.bmp", 400)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_NE(game.output.find("pelmar: results shown passed"), std::string::npos) << game.output;
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/allgoals.bmp");
    ASSERT_FALSE(picture.empty());
    for (uint32_t row = 0; row < 3; ++row) {
        int orange = 0;
        for (uint32_t y = 518 + 30 * row; y < 546 + 30 * row; ++y)
            for (uint32_t x = 176; x < 208; ++x) {
                const uint32_t rgb = picture.rgb(x, y);
                const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
                orange += r > 200 && g > 60 && g < 160 && b < 60;
            }
        if (row < 2)
            EXPECT_GT(orange, 40) << "row " << row << ": no trophy";
        else
            EXPECT_LT(orange, 10) << "row " << row << ": a trophy for a goal not met";
    }
}

}  // namespace
