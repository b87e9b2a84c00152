// The whole road in one run of the real binary, headless, with a fixed step and
// no PELMAR_EVENT: a pad script skips the logos, goes on from the title, chooses
// the first driver and its vehicle, drives the hub into the event-select zone,
// starts the drag race, pauses it, switches the units, halves the shadow scale on
// the graphics page and sets the music level in the pause options, resumes, finishes, leaves the results and the unlock screen,
// and back in the hub pauses and quits to the desktop. The trace must list every
// state in order, the process must end by itself with status 0, the two options
// must be in "save.bin" and the shadow scale in "graphics.dat" afterwards, and a picture of the whole window must show
// each screen drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/firstpages.h"
#include "support/flatpatches.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"
#include "support/textcontrast.h"
#include "tools/savewriter.h"

namespace {

namespace fs = std::filesystem;
using capturetest::CapturedBmp;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The state changes of a run, one "from -> to" line each.
std::vector<std::string> stateChanges(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    std::string line;
    const std::string mark = "pelmar: state ";
    while (std::getline(in, line))
        if (line.rfind(mark, 0) == 0) out.push_back(line.substr(mark.size()));
    return out;
}

// How many pixels of a rectangle (every second pixel each way) are within
// `tolerance` of a colour.
int countNear(const CapturedBmp& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t colour, int tolerance) {
    int n = 0;
    for (uint32_t y = y0; y < y1; y += 2)
        for (uint32_t x = x0; x < x1; x += 2) n += p.near(x, y, colour, tolerance) ? 1 : 0;
    return n;
}

uint32_t channelSum(uint32_t rgb) { return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF); }

// Sample colours: the legal page, the title (US and UK English), the pad's confirm
// and back buttons, the driver select's pips, the green loading pages'
// backgrounds, the loading bar's track, the event select's model, the race HUD's
// goal plate and the unlock screen's title and line.
constexpr uint32_t kLegal = 0xd8d8d8;
constexpr uint32_t kTitleUs = 0xc05818, kTitleUk = 0xb04828;
constexpr uint32_t kConfirm = 0x20c020, kBack = 0xe02020;
// The driver select's pips: the chosen driver's (green) and the unchosen ones.
constexpr uint32_t kPipChosen = 0x60d020, kPipOther = 0x606060;
// The green driver's colour, the licence texts' and the card's tint.
constexpr uint32_t kDriverGreen = 0x9fcf68;
constexpr uint32_t kLoadingGreen1 = 0x1c7a2c, kLoadingGreen2 = 0x2a9a3a, kBarTrack = 0x202020;
constexpr uint32_t kEventSelect = 0x30405c;
constexpr uint32_t kUnlockAccent = 0x93bf62, kUnlockLine = 0xe7530e;
constexpr uint32_t kGoalPlate = 0x455745;
// The pause options' highlight (0.96, 0.54, 0.20).
constexpr uint32_t kHighlight = 0xf58a33;

// The anchors of the pad script (whole_road.pad), in game seconds: the hub's
// first entry, the race's loading page, the time the race's presses count from,
// the race's end and the pause in the hub. One drawn frame is three steps of 1/60 s.
constexpr double kHub = 23.55, kRaceLoading = 35.55, kRace = 36.35, kRaceOver = 70.55, kHubPause = 88.55;
int frameAt(double seconds) { return int(seconds / 0.05 + 0.5); }

struct Picture {
    const char* name;
    int frame;
};

class wholeRoad : public e2e::runFolderTest {
protected:
    wholeRoad() : runFolderTest("wholeroad") {}
};

TEST_F(wholeRoad, FromTheLogosThroughAPausedRaceBackToTheHubAndOutToTheDesktop) {
    // The first-start profile with the green driver's free vehicle open and
    // eight events done, 23 grade points: the drag race's grade 2 opens the hub's
    // first stage, which the unlock screen announces.
    std::map<std::string, uint32_t> values{{"progression.items[0].locked", 0}};
    for (int e = 0; e < 8; ++e) {
        values["progression.events[" + std::to_string(e) + "].state"] = 4;
        values["progression.events[" + std::to_string(e) + "].grade"] = e < 7 ? 4 : 2;
    }
    const std::vector<uint8_t> profile = e2e::withProfileValues(e2e::firstStartProfile(), values);
    ASSERT_FALSE(profile.empty());
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    // Read back with the first start's item count (the open vehicle ends the run
    // of locked items the count is read from).
    const uint32_t items = e2e::itemCountOf(e2e::firstStartProfile());
    uint32_t events = 0;
    const std::string before = e2e::dumpProfile(profile, items, events);
    ASSERT_FALSE(before.empty());
    // The dump lists the fields that differ from their defaults.
    const uint32_t imperialBefore = e2e::fieldOf(before, "settings.imperialUnits");

    const std::vector<Picture> pictures = {
        {"logos", 20},
        // The three company logos, each in the middle of its page (the pad
        // skips a page once it may: about every 3.3 s).
        {"tavrin", frameAt(4.8)},
        {"osterlin", frameAt(8.1)},
        {"corvane", frameAt(11.4)},
        {"title", frameAt(16.5)},
        {"driverselect", frameAt(19.5)},
        {"vehicleselect", frameAt(22.8)},
        {"hubloading", frameAt(kHub - 0.1)},
        {"hub", frameAt(kHub + 7.5)},
        {"eventselect", frameAt(kHub + 8.9)},
        {"raceloading", frameAt(kRaceLoading)},
        {"race", frameAt(kRace + 4.5)},
        {"paused", frameAt(kRace + 5.6)},
        {"options", frameAt(kRace + 8.7)},
        {"graphics", frameAt(kRace + 11.9)},
        // After the intro and the count: the figures stand in their cells.
        {"results", frameAt(kRaceOver + 4.3)},
        {"unlock", frameAt(kRaceOver + 11.0)},
        {"hubagain", frameAt(kHubPause - 0.5)},
        {"hubpause", frameAt(kHubPause + 0.8)},
        {"quitprompt", frameAt(kHubPause + 2.2)},
    };
    std::string captures = "PELMAR_CAPTURE=";
    for (const Picture& p : pictures)
        captures += (&p == &pictures.front() ? "window:" : ",window:") + std::string(p.name) + "@" + std::to_string(p.frame);

    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667,3", "LANG=en_US.UTF-8",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("whole_road.pad"), captures});
    // The quit from the hub's pause ends the game by itself.
    const int status = game.waitForExit(600);
    const std::string& out = game.output;
    EXPECT_EQ(status, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);

    // Every state of the road, in order, and nothing else.
    const std::vector<std::string> road = {
        "0 gaStateBoot -> 0 gaStateBoot",         "0 gaStateBoot -> 1 gaLogos",
        "1 gaLogos -> 27 gaLoadSaveScreen",       "27 gaLoadSaveScreen -> 4 gaStartMenu",
        "4 gaStartMenu -> 27 gaLoadSaveScreen",   "27 gaLoadSaveScreen -> 4 gaStartMenu",
        "4 gaStartMenu -> 6 gaDriverSelect",      "6 gaDriverSelect -> 27 gaLoadSaveScreen",
        "27 gaLoadSaveScreen -> 7 gaVehicleSelect", "7 gaVehicleSelect -> 27 gaLoadSaveScreen",
        "27 gaLoadSaveScreen -> 30 gaRaceFacility", "30 gaRaceFacility -> 27 gaLoadSaveScreen",
        "27 gaLoadSaveScreen -> 28 gaRace",       "28 gaRace -> 20 gaPauseMenu",
        "20 gaPauseMenu -> 21 gaPauseOptionsMenu", "21 gaPauseOptionsMenu -> 20 gaPauseMenu",
        "20 gaPauseMenu -> 21 gaPauseOptionsMenu", "21 gaPauseOptionsMenu -> 20 gaPauseMenu",
        "20 gaPauseMenu -> 28 gaRace",            "28 gaRace -> 15 gaPreResults",
        "15 gaPreResults -> 16 gaResults",        "16 gaResults -> 18 gaUnlockScreen",
        "18 gaUnlockScreen -> 27 gaLoadSaveScreen", "27 gaLoadSaveScreen -> 30 gaRaceFacility",
        "30 gaRaceFacility -> 20 gaPauseMenu",    "20 gaPauseMenu -> 25 gaConfirmMenu",
        "25 gaConfirmMenu -> 20 gaPauseMenu"};
    EXPECT_EQ(stateChanges(out), road);
    EXPECT_NE(out.find("pelmar: race start type 14"), std::string::npos);
    EXPECT_NE(out.find("pelmar: results settled"), std::string::npos);
    EXPECT_NE(out.find("pelmar: close requested"), std::string::npos);

    // The two options the pause changed are in the profile the road saved on its
    // way back to the hub: the units switched, the music at 7.
    const std::string after = e2e::dumpProfile(readFile(e2e::savePath(work)), items, events);
    ASSERT_FALSE(after.empty());
    EXPECT_NE(e2e::fieldOf(after, "settings.imperialUnits"), imperialBefore) << after;
    EXPECT_EQ(e2e::fieldOf(after, "settings.musicVolume"), 7u) << after;

    // The graphics page's confirm wrote the display settings: the window's size and
    // the shadow scale one step below its default of 1.0.
    const std::vector<uint8_t> display = readFile(e2e::displaySettingsPath(work));
    ASSERT_EQ(display.size(), 36u);
    auto word = [&](int i) {
        return uint32_t(display[4 * i]) | uint32_t(display[4 * i + 1]) << 8 | uint32_t(display[4 * i + 2]) << 16 |
               uint32_t(display[4 * i + 3]) << 24;
    };
    EXPECT_EQ(word(0), 1280u);
    EXPECT_EQ(word(1), 720u);
    EXPECT_EQ(word(5), 0x3f000000u) << std::hex << word(5);  // 0.5f

    // Nothing the player meets stands for a missing string or file.
    for (const std::string& fault : e2e::runLogFaults(out)) ADD_FAILURE() << fault;
    // The hub's zones are marked on its HUD.
    EXPECT_NE(out.find("pelmar: locator "), std::string::npos);

    // Every picture is kept and its draw list audited.
    std::map<std::string, CapturedBmp> shot;
    std::map<std::string, drawaudit::DrawList> drawn;
    for (const Picture& p : pictures) {
        // The driver select's purchase line and the prompts stand in the safe frame.
        drawaudit::Rules rules;
        if (std::string(p.name) == "driverselect") rules.safeArea = {"to buy the stunt button", "Accept"};
        if (std::string(p.name) == "results") rules.safeArea = {"Retry", "Exit"};
        // On the race's HUD, the results and the unlock screen no sprite is drawn
        // over a text.
        const std::string screen = p.name;
        rules.textsOnTop = screen == "race" || screen == "results" || screen == "unlock";
        e2e::CheckedPicture checked = e2e::checkPicture(work, "wholeRoad", p.name, rules);
        shot[p.name] = std::move(checked.picture);
        drawn[p.name] = std::move(checked.drawList);
        ASSERT_EQ(shot[p.name].width, 1280u) << p.name;
        ASSERT_EQ(shot[p.name].height, 720u) << p.name;
    }
    const uint32_t W = 1280, H = 720;
    const uint32_t promptY = uint32_t(0.875 * H), confirmX = uint32_t(0.925 * W), backX = uint32_t(0.075 * W);
    // Every pad button picture of the road is drawn at the 32 x 32 its prompts'
    // sprite definitions give it: a sprite is drawn at its texture's size, and
    // the sample buttons are made at that size.
    int buttons = 0;
    for (const auto& [name, list] : drawn)
        for (const char* face : {"confirm_button", "back_button", "erase_button", "fourth_button"})
            for (const drawaudit::Item* b : list.sprites(face)) {
                ++buttons;
                EXPECT_NEAR(32.0f, b->right - b->left, 0.5f) << name << ": " << drawaudit::describe(*b);
                EXPECT_NEAR(32.0f, b->bottom - b->top, 0.5f) << name << ": " << drawaudit::describe(*b);
            }
    EXPECT_GE(buttons, 20);
    // The pad's confirm and back pictures in the bottom corners.
    auto prompts = [&](const CapturedBmp& p) {
        return countNear(p, confirmX - 30, promptY - 30, confirmX + 30, promptY + 30, kConfirm, 40) > 5 &&
               countNear(p, backX - 30, promptY - 30, backX + 30, promptY + 30, kBack, 40) > 5;
    };
    EXPECT_TRUE(shot["logos"].near(W / 2, H / 2, kLegal, 8)) << std::hex << shot["logos"].rgb(W / 2, H / 2);
    EXPECT_TRUE(shot["title"].near(W / 2, H / 2, kTitleUs, 12) || shot["title"].near(W / 2, H / 2, kTitleUk, 12))
        << std::hex << shot["title"].rgb(W / 2, H / 2);
    // The first seconds: the legal page, each logo and the title (above its
    // prompt line) show their names in lettering, not a flat fill.
    for (const char* page : {"logos", "tavrin", "osterlin", "corvane"})
        EXPECT_TRUE(firstpages::lettered(shot[page], 0, 0, W, H)) << page << ": a flat page";
    EXPECT_TRUE(firstpages::lettered(shot["title"], 0, 0, W, uint32_t(0.8 * H))) << "the title shows no name";
    // The loading pages stand with their caption readable from their first
    // frames, and the hub's page has its corner emblem, a picture rather than
    // a flat square.
    // Nothing but the caption's letters is drawn in and around its box: the
    // caption's font draws each of its pixels as a 4 x 4 square here, so no
    // finer speck of its white belongs to it.
    for (const char* page : {"hubloading", "raceloading"}) {
        const std::vector<const drawaudit::Item*> captions = firstpages::shownCaptions(drawn[page]);
        EXPECT_FALSE(captions.empty()) << page << ": no caption";
        for (const drawaudit::Item* caption : captions)
            EXPECT_EQ(firstpages::specks(shot[page], *caption, 0xffffff, 3), 0)
                << page << ": something finer than the caption's letters is drawn at " << drawaudit::describe(*caption);
    }
    {
        const std::vector<const drawaudit::Item*> emblem = drawn["hubloading"].sprites("corner");
        ASSERT_EQ(emblem.size(), 1u);
        EXPECT_TRUE(firstpages::pictured(shot["hubloading"], *emblem[0])) << drawaudit::describe(*emblem[0]);
    }
    // The driver select: its page pips under the carousel and the confirm prompt.
    EXPECT_GT(countNear(shot["driverselect"], 580, 540, 700, 580, kPipChosen, 16), 5);
    EXPECT_GT(countNear(shot["driverselect"], 580, 540, 700, 580, kPipOther, 8), 15);
    // The pips stand clear of every text (the purchase line's "Press" among them).
    for (const drawaudit::Item* pip : drawn["driverselect"].sprites("page_pips"))
        for (const drawaudit::Item* text : drawn["driverselect"].texts())
            EXPECT_FALSE(pip->overlaps(*text, 0.0f)) << drawaudit::describe(*pip) << " / " << drawaudit::describe(*text);
    // The licence's texts read on the card: inside each, pixels of the text's
    // colour and pixels of another.
    for (const char* text : {"Points", "/"}) {
        const std::vector<const drawaudit::Item*> found = drawn["driverselect"].textsWith(text);
        ASSERT_FALSE(found.empty()) << text;
        const drawaudit::Item& t = *found[0];
        const uint32_t x0 = uint32_t(t.left), y0 = uint32_t(t.top), x1 = uint32_t(t.right), y1 = uint32_t(t.bottom);
        const int inColour = countNear(shot["driverselect"], x0, y0, x1, y1, kDriverGreen, 40);
        const int all = int((x1 - x0 + 1) / 2) * int((y1 - y0 + 1) / 2);
        EXPECT_GT(inColour, 3) << text;
        EXPECT_LT(inColour, all * 3 / 4) << text << ": the text is lost on its card";
    }
    EXPECT_GT(countNear(shot["driverselect"], 1140, 600, 1240, 700, kConfirm, 40), 5);
    // The emblem and the name tag stand above the licence card, not over it.
    {
        const drawaudit::Item* card = nullptr;
        for (const drawaudit::Item* piece : drawn["driverselect"].sprites("dl_cutup"))
            if (!card || piece->right - piece->left > card->right - card->left) card = piece;
        ASSERT_NE(card, nullptr);
        for (const char* texture : {"icon_splash", "driver_tags"}) {
            const std::vector<const drawaudit::Item*> found = drawn["driverselect"].sprites(texture);
            ASSERT_EQ(found.size(), 1u) << texture;
            EXPECT_FALSE(found[0]->overlaps(*card, 0.0f)) << drawaudit::describe(*found[0]) << " / " << drawaudit::describe(*card);
        }
        // Each piece of the licence shows something, not a flat block: the
        // name tag's lettering on its pale ground, the emblem's badge with
        // dark gaps in it, the skull's head on the card, the card's heading
        // and the six stages' dark tracks (the bars, scaled by stages with no
        // points yet, are empty). Each case is a part of a piece (fractions of
        // its drawn box) and the share of its pixels that must be dark
        // (channel sum below 250), given as a range.
        const CapturedBmp& licence = shot["driverselect"];
        auto darkShare = [&](const drawaudit::Item& piece, float fx0, float fy0, float fx1, float fy1) {
            const float w = piece.right - piece.left, h = piece.bottom - piece.top;
            int dark = 0, all = 0;
            for (float y = piece.top + fy0 * h; y < piece.top + fy1 * h; y += 2.0f)
                for (float x = piece.left + fx0 * w; x < piece.left + fx1 * w; x += 2.0f, ++all)
                    dark += channelSum(licence.rgb(uint32_t(x), uint32_t(y))) < 250 ? 1 : 0;
            return all ? double(dark) / all : 0.0;
        };
        const drawaudit::Item* skull = nullptr;
        std::vector<const drawaudit::Item*> bars;
        for (const drawaudit::Item* piece : drawn["driverselect"].sprites("dl_cutup")) {
            if (piece == card) continue;
            if (piece->right - piece->left > 32) skull = piece;
            else bars.push_back(piece);
        }
        ASSERT_NE(skull, nullptr);
        ASSERT_EQ(bars.size(), 6u);
        const struct {
            const char* what;
            const drawaudit::Item* piece;
            float fx0, fy0, fx1, fy1;
            double least, most;
        } faces[] = {
            {"the name tag's lettering", drawn["driverselect"].sprites("driver_tags")[0], 0.25f, 0.3f, 0.75f, 0.7f, 0.1, 0.8},
            {"the emblem's badge", drawn["driverselect"].sprites("icon_splash")[0], 0.2f, 0.2f, 0.8f, 0.8f, 0.1, 0.9},
            {"the skull", skull, 0.0f, 0.0f, 1.0f, 1.0f, 0.2, 0.85},
            {"the card's heading", card, 0.25f, 0.02f, 0.95f, 0.15f, 0.05, 0.8},
        };
        for (const auto& f : faces) {
            const double share = darkShare(*f.piece, f.fx0, f.fy0, f.fx1, f.fy1);
            EXPECT_TRUE(share >= f.least && share <= f.most) << f.what << ": dark share " << share << " in "
                                                             << drawaudit::describe(*f.piece);
        }
        // A bar's track: its row across the card, a bar's length from its left end.
        for (const drawaudit::Item* bar : bars) {
            const float y = 0.5f * (bar->top + bar->bottom);
            int dark = 0, all = 0;
            for (float x = bar->left + 8.0f; x < bar->left + 240.0f; x += 2.0f, ++all)
                dark += channelSum(licence.rgb(uint32_t(x), uint32_t(y))) < 250 ? 1 : 0;
            EXPECT_GT(dark, all * 9 / 10) << "no track behind " << drawaudit::describe(*bar);
        }
    }
    // The vehicle select offers the open vehicle: confirm and back in the corners.
    EXPECT_TRUE(prompts(shot["vehicleselect"]));
    // The hub's loading page: the green driver's background and the bar's track.
    const uint32_t loadingCentre = shot["hubloading"].rgb(W / 2, H / 2);
    EXPECT_TRUE(shot["hubloading"].near(W / 2, H / 2, kLoadingGreen1, 12) ||
                shot["hubloading"].near(W / 2, H / 2, kLoadingGreen2, 12))
        << std::hex << loadingCentre;
    EXPECT_GT(countNear(shot["hubloading"], 200, 698, 1080, 714, kBarTrack, 8), 20);
    // The captions stand clear of the bar (the audit keeps them on the screen).
    for (const char* page : {"hubloading", "raceloading"})
        for (const drawaudit::Item* bar : drawn[page].sprites("loading_bar"))
            for (const drawaudit::Item* text : drawn[page].texts())
                EXPECT_FALSE(bar->overlaps(*text, 0.0f)) << page << ": " << drawaudit::describe(*text);
    // The hub in the zone shows the white "press to enter" line and no corner prompts.
    EXPECT_GT(countNear(shot["hub"], 300, 580, 980, 620, 0xffffff, 24), 20);
    EXPECT_EQ(countNear(shot["hub"], confirmX - 30, promptY - 30, confirmX + 30, promptY + 30, kConfirm, 40), 0);
    // The line reads: "Press", the pad's confirm button and "to enter the zone"
    // side by side, left to right, white against the zone's pad behind them
    // (each part at least told apart from what lies behind it, the whole line
    // at a large text's contrast).
    {
        const std::vector<const drawaudit::Item*> press = drawn["hub"].textsWith("Press"),
                                                  trailing = drawn["hub"].textsWith("to enter the zone"),
                                                  button = drawn["hub"].sprites("confirm_button");
        ASSERT_EQ(press.size(), 1u);
        ASSERT_EQ(trailing.size(), 1u);
        ASSERT_EQ(button.size(), 1u);
        EXPECT_LT(press[0]->right, button[0]->left) << drawaudit::describe(*button[0]);
        EXPECT_LT(button[0]->right, trailing[0]->left) << drawaudit::describe(*trailing[0]);
        for (const drawaudit::Item* text : {press[0], trailing[0]})
            EXPECT_GT(textcontrast::textContrast(shot["hub"], *text, 0xffffff), 1.5) << drawaudit::describe(*text);
        EXPECT_GT(textcontrast::lineContrast(shot["hub"], {press[0], button[0], trailing[0]}, 0xffffff), 3.0);
    }
    // The event select: its model in the middle, the prompts in the corners,
    // the page's texts on the model's display (the audit finds them upright,
    // on the screen and apart).
    for (const char* text : {"Stage 1", "Loop Time Trial"}) {
        ASSERT_EQ(drawn["eventselect"].textsWith(text).size(), 1u) << text;
        const drawaudit::Item& t = *drawn["eventselect"].textsWith(text)[0];
        // On the model's display, not flat in the top-left corner.
        EXPECT_TRUE(t.right > W / 4 && t.left < 3 * W / 4) << drawaudit::describe(t);
    }
    // The model's front holds every page: each text and sprite drawn on the
    // model (the main view's; the prompts are the UI's) stands inside the
    // model's box, found by its colour along the middle row and column.
    {
        const CapturedBmp& p = shot["eventselect"];
        uint32_t left = W, right = 0, top = H, bottom = 0;
        for (uint32_t x = 0; x < W; ++x)
            if (p.near(x, H / 2, kEventSelect, 40)) left = std::min(left, x), right = std::max(right, x);
        for (uint32_t y = 0; y < H; ++y)
            if (p.near(W / 2, y, kEventSelect, 40)) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_LT(left, right);
        ASSERT_LT(top, bottom);
        // In the middle of the view.
        EXPECT_LT(left, W / 2);
        EXPECT_GT(right, W / 2);
        EXPECT_LT(top, H / 2);
        EXPECT_GT(bottom, H / 2);
        int onModel = 0;
        for (const drawaudit::Item& item : drawn["eventselect"].items) {
            if (item.view != "mainview1" || item.alpha < 0.05f || item.right - item.left < 1) continue;
            ++onModel;
            EXPECT_TRUE(item.left >= float(left) && item.right <= float(right + 1) && item.top >= float(top) &&
                        item.bottom <= float(bottom + 1))
                << drawaudit::describe(item) << " outside the model at " << left << "," << top << "-" << right << ","
                << bottom;
        }
        EXPECT_GT(onModel, 8);
        // The page header's arrows and pips and the event's vehicle picture are drawn.
        EXPECT_EQ(drawn["eventselect"].sprites("eventarrows").size(), 2u);
        EXPECT_EQ(drawn["eventselect"].sprites("select_pips").size(), 6u);
        EXPECT_EQ(drawn["eventselect"].sprites("vehicle_sprites").size(), 1u);
        // The status label is its word over the best value, not a picture.
        EXPECT_EQ(drawn["eventselect"].textsWith("Best").size(), 1u);
        EXPECT_TRUE(drawn["eventselect"].sprites("scroll_bg").empty());
        // The vehicle picture stands beside the vehicle's name, over no text.
        for (const drawaudit::Item* picture : drawn["eventselect"].sprites("vehicle_sprites")) {
            for (const drawaudit::Item* text : drawn["eventselect"].texts())
                EXPECT_FALSE(picture->overlaps(*text, 1.0f)) << drawaudit::describe(*picture) << " / " << drawaudit::describe(*text);
        }
    }
    EXPECT_TRUE(shot["eventselect"].near(confirmX, promptY, kConfirm, 40)) << std::hex << shot["eventselect"].rgb(confirmX, promptY);
    EXPECT_TRUE(shot["eventselect"].near(backX, promptY, kBack, 40)) << std::hex << shot["eventselect"].rgb(backX, promptY);
    // The event's loading page: its green background and the bar's track.
    EXPECT_TRUE(shot["raceloading"].near(W / 2, H / 2, kLoadingGreen2, 12)) << std::hex << shot["raceloading"].rgb(W / 2, H / 2);
    EXPECT_GT(countNear(shot["raceloading"], 200, 698, 1080, 714, kBarTrack, 8), 20);
    // The race with its HUD: the goal panel's plate at the top right and the
    // clock's digits; the pause hides the HUD.
    EXPECT_GT(countNear(shot["race"], 960, 60, 1170, 200, kGoalPlate, 20), 500);
    EXPECT_GT(channelSum(shot["race"].rgb(615, 76)), 600u);
    EXPECT_EQ(countNear(shot["paused"], 960, 60, 1170, 200, kGoalPlate, 20), 0);
    // The goal panel's title and the bar just after it lie on the panel's plate.
    {
        const std::vector<const drawaudit::Item*> titles = drawn["race"].textsWith("EVENT GOAL");
        ASSERT_EQ(titles.size(), 1u);
        const drawaudit::Item& title = *titles[0];
        const drawaudit::Item* plate = nullptr;
        const drawaudit::Item* bar = nullptr;
        for (const drawaudit::Item* piece : drawn["race"].sprites("ui_cutup_bg")) {
            if (piece->overlaps(title, 0.0f) && piece->bottom - piece->top > 100 &&
                (!plate || piece->right - piece->left > plate->right - plate->left))
                plate = piece;
            if (piece->bottom - piece->top < 20 && piece->left >= title.right - 1 && piece->top < title.bottom &&
                piece->bottom > title.top)
                bar = piece;
        }
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(title.left >= plate->left && title.right <= plate->right)
            << drawaudit::describe(title) << " beyond " << drawaudit::describe(*plate);
        EXPECT_LE(bar->right, plate->right + 1) << drawaudit::describe(*bar) << " beyond " << drawaudit::describe(*plate);
    }
    // Nothing of the archives (closed all along) is drawn over the hub.
    for (const char* picture : {"hub", "hubagain", "hubpause"})
        for (const drawaudit::Item& item : drawn[picture].items)
            EXPECT_NE(item.textureSet, "be/3dmenus/archives") << picture << ": " << drawaudit::describe(item);
    // The hub's pause: "Menus", "Options" and "Quit" a row apart, their right
    // ends on one edge, the cursor badge on the selected first row's line.
    {
        const drawaudit::DrawList& pause = drawn["hubpause"];
        std::vector<const drawaudit::Item*> rows;
        for (const char* row : {"Menus", "Options", "Quit"}) {
            const std::vector<const drawaudit::Item*> found = pause.textsWith(row);
            ASSERT_EQ(found.size(), 1u) << row;
            rows.push_back(found[0]);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i]->right, rows[0]->right, 2.0f) << drawaudit::describe(*rows[i]);
            EXPECT_NEAR(0.5f * (rows[i]->top + rows[i]->bottom), 0.5f * (rows[0]->top + rows[0]->bottom) + 50.0f * float(i), 6.0f)
                << drawaudit::describe(*rows[i]);
        }
        const std::vector<const drawaudit::Item*> badge = pause.sprites("pause_sheet");
        ASSERT_EQ(badge.size(), 1u);
        EXPECT_NEAR(0.5f * (badge[0]->top + badge[0]->bottom), 0.5f * (rows[0]->top + rows[0]->bottom), 3.0f)
            << drawaudit::describe(*badge[0]);
    }
    // No flat pale square (smoke drawn without its sheet) stands in the hub.
    for (const char* picture : {"hub", "hubagain", "hubpause"}) {
        const std::vector<std::string> flat = flatpatch::flatPalePatches(shot[picture]);
        EXPECT_TRUE(flat.empty()) << picture << ": " << flat.size() << " flat pale patches, the first at " << flat.front();
    }
    // The goal's number and the speed's digits stand on their panels' plates:
    // drawn after every piece of their panel (nothing lies over them) and
    // standing out from the plates. A figure's cells are glyph-sized sprites
    // of the HUD sheet inside the plate that carries the panel's caption.
    {
        const drawaudit::DrawList& race = drawn["race"];
        const auto plateUnder = [&](const drawaudit::Item& caption) {
            const drawaudit::Item* plate = nullptr;
            for (const drawaudit::Item* piece : race.sprites("ui_cutup_bg"))
                if (piece->overlaps(caption, 0.0f) && piece->bottom - piece->top > 100 &&
                    (!plate || piece->right - piece->left > plate->right - plate->left))
                    plate = piece;
            return plate;
        };
        const auto cellsOn = [&](const drawaudit::Item& plate, float height) {
            std::vector<const drawaudit::Item*> cells;
            for (const drawaudit::Item* s : race.sprites("ui_cutup"))
                if (std::fabs(s->bottom - s->top - height) <= 2.0f && s->right - s->left < height && s->left >= plate.left &&
                    s->right <= plate.right && s->top >= plate.top && s->bottom <= plate.bottom)
                    cells.push_back(s);
            return cells;
        };
        const drawaudit::Item* unit = nullptr;
        for (const drawaudit::Item* t : race.texts())
            if (t->spelled == "MPH" || t->spelled == "KPH") unit = t;
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(race.textsWith("EVENT GOAL").size(), 1u);
        const struct {
            const char* figure;
            const drawaudit::Item* caption;
            float height;
            size_t least;
        } figures[] = {{"the goal's number", race.textsWith("EVENT GOAL")[0], 30.0f, 3}, {"the speed", unit, 50.0f, 3}};
        for (const auto& f : figures) {
            const drawaudit::Item* plate = plateUnder(*f.caption);
            ASSERT_NE(plate, nullptr) << f.figure;
            const std::vector<const drawaudit::Item*> cells = cellsOn(*plate, f.height);
            ASSERT_GE(cells.size(), f.least) << f.figure;
            for (const std::string& fault : drawaudit::coveredItems(race, cells)) ADD_FAILURE() << f.figure << ": " << fault;
            EXPECT_GT(drawaudit::figureContrast(cells, shot["race"]), 3.0) << f.figure;
        }
    }
    // The race clock stands on the scene with no plate, at the top middle: its
    // digits read over the sky behind them.
    {
        std::vector<const drawaudit::Item*> clock;
        for (const drawaudit::Item* s : drawn["race"].sprites("ui_cutup"))
            if (std::fabs(s->bottom - s->top - 30.0f) <= 2.0f && s->right - s->left < 30.0f && s->bottom < 0.2f * H &&
                s->left > 0.25f * W && s->right < 0.75f * W)
                clock.push_back(s);
        ASSERT_GE(clock.size(), 5u);
        EXPECT_GT(drawaudit::figureContrast(clock, shot["race"]), 3.0) << "the race clock";
    }
    // The race and the hub are lit, not washed out: the light chequers of the
    // strip, the lawns and the sky keep their colours, so hardly any of each
    // picture is pure white.
    for (const char* picture : {"race", "hub", "hubagain"}) {
        int white = 0, total = 0;
        for (uint32_t y = 0; y < H; y += 4)
            for (uint32_t x = 0; x < W; x += 4, ++total) {
                const uint32_t rgb = shot[picture].rgb(x, y);
                white += (rgb >> 16 & 0xFF) >= 250 && (rgb >> 8 & 0xFF) >= 250 && (rgb & 0xFF) >= 250;
            }
        EXPECT_LT(white * 100, total * 5) << picture << ": " << white << " of " << total << " points pure white";
    }
    // No sprite of the HUD sheets lights its square white: the icons and the
    // badge add their light to the scene, so most of each box still shows
    // what lies under it rather than a white block.
    for (const drawaudit::Item& s : drawn["race"].items) {
        if (s.text || s.textureSet.rfind("be/hud/", 0) != 0 || s.texture.rfind("ui_cutup", 0) != 0) continue;
        if (s.right - s.left < 24 || s.bottom - s.top < 24) continue;
        int white = 0, total = 0;
        for (int y = std::max(0, int(s.top)); y < std::min(int(H), int(s.bottom)); ++y)
            for (int x = std::max(0, int(s.left)); x < std::min(int(W), int(s.right)); ++x, ++total) {
                const uint32_t rgb = shot["race"].rgb(uint32_t(x), uint32_t(y));
                white += (rgb >> 16 & 0xFF) >= 245 && (rgb >> 8 & 0xFF) >= 245 && (rgb & 0xFF) >= 245;
            }
        EXPECT_LT(white * 2, total) << drawaudit::describe(s) << ": " << white << " of " << total << " pixels white";
    }
    // Paused: the race view at about a quarter of its light (level -0.75), the
    // prompts at full light; the display options over the same dark view.
    uint64_t light[2] = {0, 0};
    for (uint32_t y = 20; y < 300; y += 8)
        for (uint32_t x = 20; x < W; x += 8) {
            light[0] += channelSum(shot["race"].rgb(x, y));
            light[1] += channelSum(shot["paused"].rgb(x, y));
        }
    EXPECT_GT(light[1] * 100, light[0] * 15);
    EXPECT_LT(light[1] * 100, light[0] * 40);
    EXPECT_TRUE(prompts(shot["paused"]) || countNear(shot["paused"], confirmX - 30, promptY - 30, confirmX + 30,
                                                     promptY + 30, kConfirm, 40) > 5);
    EXPECT_TRUE(prompts(shot["options"]));
    EXPECT_LT(channelSum(shot["options"].rgb(W / 2, 100)), channelSum(shot["race"].rgb(W / 2, 100)) / 2);
    // The graphics page after its confirm: its rows from the resolution (the window's
    // size) down, the shadow scale's row selected in the highlight colour with its
    // smallest value, the rows above it white; select and back in the corners.
    const CapturedBmp& graphicsPage = shot["graphics"];
    EXPECT_TRUE(prompts(graphicsPage));
    EXPECT_GT(countNear(graphicsPage, 310, 380, 620, 412, kHighlight, 40), 40);
    EXPECT_GT(countNear(graphicsPage, 790, 380, 900, 412, kHighlight, 40), 10);
    EXPECT_GT(countNear(graphicsPage, 310, 164, 560, 196, 0xffffff, 24), 40);
    EXPECT_GT(countNear(graphicsPage, 310, 308, 560, 340, 0xffffff, 24), 40);
    EXPECT_EQ(countNear(graphicsPage, 310, 164, 1000, 340, kHighlight, 40), 0);
    // The results: the exit (back) and retry (confirm) prompts under the sheet.
    EXPECT_GT(countNear(shot["results"], 110, 600, 170, 660, kBack, 40), 5);
    EXPECT_GT(countNear(shot["results"], 1120, 600, 1180, 660, kConfirm, 40), 5);
    // The results' figures: the drag distance in the big glyph cells (white
    // digits of 32 x 48 on the distance's line, the unit after them, which the
    // audit checks) and each goal row's value in half-size cells on its row.
    // The draw list gives whole pixels: a cell whose edge lies on a half pixel
    // may come out a pixel taller or shorter.
    auto cellsOn = [&](float top, float bottom, float height) {
        int n = 0;
        for (const drawaudit::Item* cell : drawn["results"].sprites("results_sheet"))
            n += cell->top >= top && cell->bottom <= bottom && std::fabs(cell->bottom - cell->top - height) <= 1.0f ? 1 : 0;
        return n;
    };
    EXPECT_GE(cellsOn(240.0f, 310.0f, 48.0f), 4) << "the distance's digits";
    for (float row : {520.0f, 550.0f, 580.0f}) EXPECT_GE(cellsOn(row - 2.0f, row + 26.0f, 24.0f), 2) << row;
    EXPECT_GT(countNear(shot["results"], 200, 250, 560, 298, 0xffffff, 24), 60);
    // The goal rows are the distance's line at half size: each row's unit is
    // written smaller than the distance's own, not outgrowing its small digits.
    // The goals block's two captions head its columns side by side on one line.
    {
        std::vector<const drawaudit::Item*> units;
        for (const drawaudit::Item* t : drawn["results"].texts())
            if (t->spelled == "M" || t->spelled == "FT") units.push_back(t);
        const drawaudit::Item* mainUnit = nullptr;
        int goalUnits = 0;
        for (const drawaudit::Item* u : units)
            if (u->top >= 240.0f && u->bottom <= 320.0f) mainUnit = u;
        ASSERT_NE(mainUnit, nullptr);
        for (const drawaudit::Item* u : units)
            if (u->top >= 510.0f && u->bottom <= 620.0f) {
                ++goalUnits;
                EXPECT_LT(u->bottom - u->top, mainUnit->bottom - mainUnit->top) << drawaudit::describe(*u);
            }
        EXPECT_EQ(goalUnits, 3);
        const std::vector<const drawaudit::Item*> goals = drawn["results"].textsWith("Event Goals");
        const std::vector<const drawaudit::Item*> trophies = drawn["results"].textsWith("Trophies");
        ASSERT_EQ(goals.size(), 1u);
        ASSERT_EQ(trophies.size(), 1u);
        EXPECT_LT(std::fabs(goals[0]->top - trophies[0]->top), 4.0f) << "the captions are stacked";
        EXPECT_FALSE(goals[0]->overlaps(*trophies[0], 0.0f));
    }
    ASSERT_EQ(drawn["results"].textsWith("Distance").size(), 1u);
    int passed = 0;
    for (const drawaudit::Item* t : drawn["results"].textsWith("PASSED")) passed += t->alpha >= 0.05f ? 1 : 0;
    EXPECT_EQ(passed, 2) << "the caption and its shadow, the slam gone";
    // The new-record banner's text stands between its two caps (the sheet's
    // small pieces on its line), over neither, whichever is drawn first.
    {
        const std::vector<const drawaudit::Item*> banner = drawn["results"].textsWith("NEW RECORD!");
        ASSERT_EQ(banner.size(), 1u);
        int caps = 0;
        for (const drawaudit::Item* piece : drawn["results"].sprites("results_sheet"))
            if (piece->bottom - piece->top <= 17.0f && piece->top < banner[0]->bottom && piece->bottom > banner[0]->top) {
                ++caps;
                EXPECT_FALSE(piece->overlaps(*banner[0], 0.0f)) << drawaudit::describe(*piece);
            }
        EXPECT_EQ(caps, 2);
    }
    // Over the results no HUD is left, and the champion caption (hot-seat
    // standings only) is not drawn.
    for (const char* hud : {"EVENT GOAL", "MPH", "KPH", "Event Champion"})
        EXPECT_TRUE(drawn["results"].textsWith(hud).empty()) << hud;
    // The results' caption and prompts are drawn over their drop shadows: of
    // the two runs of each, the one drawn last lies up and left of the other.
    for (const char* label : {"PASSED", "Retry", "Exit"}) {
        const std::vector<const drawaudit::Item*> runs = drawn["results"].textsWith(label);
        ASSERT_EQ(runs.size(), 2u) << label;
        EXPECT_LT(runs[1]->left, runs[0]->left) << label << ": the shadow is drawn over its label";
    }
    // The unlock screen's corner pieces are brackets in the screen's corners:
    // light along their outer edges, the dimmed scene in their middle, not the
    // whole results sheet squeezed into each box.
    {
        const std::vector<const drawaudit::Item*> corners = drawn["unlock"].sprites("results_sheet");
        ASSERT_EQ(corners.size(), 4u);
        for (const drawaudit::Item* c : corners) {
            const bool right = c->left + c->right > float(W), bottom = c->top + c->bottom > float(H);
            const uint32_t ox = uint32_t(right ? c->right - 4 : c->left + 4), oy = uint32_t(bottom ? c->bottom - 4 : c->top + 4);
            const uint32_t mx = uint32_t((c->left + c->right) / 2), my = uint32_t((c->top + c->bottom) / 2);
            EXPECT_GT(channelSum(shot["unlock"].rgb(ox, oy)), 450u) << drawaudit::describe(*c) << ": no bracket at its corner";
            EXPECT_LT(channelSum(shot["unlock"].rgb(mx, my)), 300u) << drawaudit::describe(*c) << ": its middle is not clear";
        }
    }
    // The unlock screen stamps in its title in the green driver's accent and
    // the opened stage's line in orange over the dimmed race.
    EXPECT_GT(countNear(shot["unlock"], 460, 295, 820, 328, kUnlockAccent, 24), 20);
    EXPECT_GT(countNear(shot["unlock"], 460, 348, 820, 378, kUnlockLine, 24), 20);
    // The hub again is drawn.
    int lit = 0;
    for (uint32_t y = 0; y < H; y += 16)
        for (uint32_t x = 0; x < W; x += 16) lit += channelSum(shot["hubagain"].rgb(x, y)) > 60 ? 1 : 0;
    EXPECT_GT(lit, 100);
}

}  // namespace
