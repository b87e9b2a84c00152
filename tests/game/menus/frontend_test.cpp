// The logos, the title screen and the driver select on the real state manager,
// with the load/save state there to take their requests.
#include <gtest/gtest.h>

#include <cmath>
#include <stdlib.h>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/ui/uiscreen.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/statemanager.h"
#include "game/flow/states/standinstate.h"
#include "game/base/steptime.h"
#include "game/menus/frontend/driverselect.h"
#include "game/menus/frontend/logos.h"
#include "game/menus/frontend/startmenu.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/ui/popupgrid.h"
#include "support/memoryfiles.h"
#include "tests/engine/ui/strings/stringfixture.h"
#include "engine/ui/stringmanager.h"
#include "tests/game/menus/menuworld.h"

namespace {

// Fixture that runs the real state manager with the logos, title, driver select and confirm
// states, on a 1280 x 720 window unless another size is given.
struct frontWorld : menuWorld {
    gaStateManager* states;
    explicit frontWorld(float w = 1280.0f, float h = 720.0f) {
        graphics.width = w;
        graphics.height = h;
        // Each step is 1/60 s, so 60 steps make one second of menu time; the timing checks below
        // count steps on that basis.
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
        states = gaStateManager::create();
        states->replaceState(new gaLogos());
        states->replaceState(new gaStartMenu());
        states->replaceState(new gaDriverSelect());
        states->replaceState(new gaConfirmMenu());
    }
    // Tears down the state manager and the player and event setup singletons, so the next test
    // builds its own.
    ~frontWorld() {
        gaStateManager::destroy();
        gaPlayerSetup::destroy();
        gaEventSetup::destroy();
    }
    template <class T>
    T* state(int32_t id) {
        // dynamic_cast gives nullptr when the state under that id is not a T, so a wrong id or
        // type shows up as a null pointer rather than a bad cast.
        return dynamic_cast<T*>(states->getState(id));
    }
    gaLoadSaveScreen* loadSave() { return state<gaLoadSaveScreen>(kStateLoadSave); }
    void go(int32_t id) {
        // A request followed by one update is enough for the tests to read the new current state
        // straight after go().
        states->requestState(id);
        states->update();
    }
    // The buttons are set for this one step only; tests alternate a button with 0 to get a
    // separate press on every second step.
    void step(unsigned buttons = 0, int player = 0) {
        input.step();
        input.devices[player].buttons = buttons;
        states->update();
    }
    // Steps until the state manager has a request; the number of steps taken.
    int untilRequest(int most) {
        int n = 0;
        // Returns most when no request appears within that many steps; callers check requested()
        // themselves afterwards.
        while (n < most && !states->requested()) {
            step();
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST(Logos, PagesSkipOnlyAfterTwoSecondsAndTheLastOneLoadsTheFrontEnd) {
    frontWorld w;
    w.go(kStateLogos);
    auto* logos = w.state<gaLogos>(kStateLogos);
    ASSERT_EQ(logos->pages.size(), 4u);
    // Entering starts a 0.6 s fade, recorded by the host as the string "0 0 0.600000".
    EXPECT_EQ(w.host.fades.back(), "0 0 0.600000");
    w.step();
    ASSERT_EQ(logos->step, gaLogos::kShowing);
    // A press during the first 2.0 s does nothing; one after it fades the page out.
    for (int i = 0; i < 100; ++i) w.step(i % 2 ? elButtonA : 0);
    EXPECT_EQ(logos->step, gaLogos::kShowing);
    // Up to 30 more steps, to about 2.17 s; the loop stops on the first step that leaves kShowing,
    // which a press past 2.0 s causes.
    for (int i = 0; i < 30 && logos->step == gaLogos::kShowing; ++i) w.step(i % 2 ? elButtonA : 0);
    EXPECT_EQ(logos->step, gaLogos::kStartFadeOut);
    // One step after kStartFadeOut the next page starts fading in, with its index at 1 and its
    // timer reset to zero.
    w.step();
    EXPECT_EQ(logos->step, gaLogos::kFadingIn);
    EXPECT_EQ(logos->pageIndex, 1);
    EXPECT_NEAR(logos->pageTimer, 0.0f, 1e-6f);
    // A press while the page fades in is not looked at.
    w.host.fading = true;
    for (int i = 0; i < 200; ++i) w.step(i % 2 ? elButtonB : 0);
    EXPECT_EQ(logos->pageIndex, 1);
    w.host.fading = false;
    // Untouched, a page shows for 3.0 s between its 0.6 s fades.
    const size_t fadesBefore = w.host.fades.size();
    int steps = 0;
    while (logos->pageIndex == 1 && steps < 1000) {
        w.step();
        ++steps;
    }
    // 3.0 s is 180 steps at 60 per second; the tolerance is one step.
    EXPECT_NEAR(steps / 60.0f, 3.0f, 3.0f / 60.0f);
    // The page change records exactly two fades: out ("0 -1") then in ("0 0"), both 0.6 s.
    ASSERT_EQ(w.host.fades.size(), fadesBefore + 2);
    EXPECT_EQ(w.host.fades[fadesBefore], "0 -1 0.600000");
    EXPECT_EQ(w.host.fades[fadesBefore + 1], "0 0 0.600000");
    // The remaining pages run out on their timers; after the last one the logos ask the load/save
    // state to do nothing but load the title, unloading the logos.
    w.untilRequest(1000);
    ASSERT_EQ(w.states->requested(), w.loadSave());
    EXPECT_EQ(w.loadSave()->action, gaLoadSaveScreen::kNothing);
    EXPECT_EQ(w.loadSave()->loaderMode, 0);
    EXPECT_EQ(w.loadSave()->nextState, kStateTitle);
    EXPECT_EQ(w.loadSave()->unloadPrevious, 1);
}

TEST(Logos, AWideWindowShowsPagesAtScaleOneInTheLetterbox) {
    // 1920 x 1200 is wider than 16:9 allows at its height, so the 2-D space is letterboxed: 1920 x
    // 9 / 16 = 1080 rows.
    frontWorld w(1920.0f, 1200.0f);
    w.go(kStateLogos);
    auto* logos = w.state<gaLogos>(kStateLogos);
    ASSERT_TRUE(logos->image);
    EXPECT_FLOAT_EQ(logos->image->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(logos->image->scale.y, 1.0f);
    // x = 640 is the centre of the 1280-wide drawn space, so the page is placed in that space, not
    // in window pixels.
    EXPECT_FLOAT_EQ(logos->image->position.x, 640.0f);
    EXPECT_TRUE(w.graphics.letterbox);
    EXPECT_EQ(w.graphics.getScreenSize(false).y, 1080.0f);
    // Leaving the logos turns the letterbox off and the UI screen width goes back to the window's
    // 1920.
    w.go(kStateDebugLaunch);
    EXPECT_FALSE(w.graphics.letterbox);
    EXPECT_EQ(getUIScreenSize(false).x, 1920.0f);
}

TEST(Title, FirstEntryChecksTheSaveThenTheScreenWaitsForAnyPad) {
    frontWorld w;
    w.go(kStateDebugLaunch);
    w.go(kStateTitle);
    auto* title = w.state<gaStartMenu>(kStateTitle);
    // On the first entry the title builds no screen; it hands control to the load/save state to
    // check and load the save, asking to come back to the title without unloading it.
    EXPECT_FALSE(title->screen);
    ASSERT_EQ(w.states->requested(), w.loadSave());
    EXPECT_EQ(w.loadSave()->action, gaLoadSaveScreen::kCheckAndLoad);
    EXPECT_EQ(w.loadSave()->loaderMode, 3);
    EXPECT_EQ(w.loadSave()->nextState, kStateTitle);
    EXPECT_EQ(w.loadSave()->unloadPrevious, 0);

    w.go(kStateDebugLaunch);
    w.host.bindings.clear();
    // The second entry builds the screen and records five key bindings, each as mask:code with
    // masks 1, 2, 4, 8 and 16.
    w.go(kStateTitle);
    ASSERT_TRUE(title->screen);
    ASSERT_TRUE(title->titleImage);
    EXPECT_EQ(w.host.bindings, (std::vector<std::string>{"1:13", "2:27", "4:71", "8:72", "16:27"}));
    // Presses during the fade-in are not seen.
    w.host.fading = true;
    w.step(elButtonA);
    w.step(0);
    w.step(elButtonA);
    EXPECT_FALSE(title->change.pending);
    w.host.fading = false;
    // The third pad counts.
    w.step(elButtonA, 2);
    EXPECT_TRUE(title->change.pending);
    EXPECT_EQ(title->change.nextStateId, kStateDriverSelect);
    // The press only marks the change as pending with a fade queued; the fade itself starts on the
    // next step.
    EXPECT_EQ(title->pendingFade, 2);
    const size_t fades = w.host.fades.size();
    // This step starts a 0.3 s fade out; the step after it completes the change to the driver
    // select.
    w.step();
    EXPECT_EQ(w.host.fades.size(), fades + 1);
    EXPECT_EQ(w.host.fades.back(), "0 -1 0.300000");
    w.step();
    EXPECT_EQ(w.states->currentId(), kStateDriverSelect);
}

TEST(Title, PromptPartsBlinkAndTheWayOutBindsTheProfilesKeys) {
    const struct {
        bool keyboard;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        frontWorld w;
        if (c.keyboard) w.keyboardOnly();
        w.pad().mouse.setKeyBinding(1, 'A');
        auto* title = w.state<gaStartMenu>(kStateTitle);
        // With the save already checked and startSwitchTaken set, the first entry builds the
        // screen at once instead of going to the load/save state.
        title->saveChecked = 1;
        gaStartMenu::startSwitchTaken = true;
        w.go(kStateTitle);
        ASSERT_TRUE(title->prompt.leadingText && title->prompt.icon && title->prompt.trailingText);
        // Measures a string's width in font 5 the way the prompt builds its texts, so the expected
        // positions follow the font rather than fixed numbers.
        auto measure = [&](const char* text) {
            elSSP<elVisual2d> scratch(new elVisual2d());
            return w.ui->getFont(5)->buildText(text, scratch.get(), elVec2(0, 0), 1, 1, 632.0f, -1.0f).x;
        };
        // Without strings each text is a single space.
        const float leadW = measure(" "), trailW = measure(" ");
        // The keyboard icon is the bound key's letter plus 20 units of padding; the pad icon is a
        // fixed 70.
        const float iconW = c.keyboard ? measure("A") + 20.0f : 70.0f;
        const float cx = 640.0f, y = 0.85f * 720.0f;
        const float leadX = title->prompt.leadingText->position.x;
        // The three parts are centred as one line on x = 640. With equal text widths s and the pad
        // icon: leading at 605 - s/2, icon at 640, trailing at 675 + s/2.
        EXPECT_NEAR(leadX, cx - iconW / 2.0f - trailW / 2.0f, 1e-3f);
        EXPECT_NEAR(title->prompt.icon->position.x, cx + (leadW - trailW) / 2.0f, 1e-3f);
        EXPECT_NEAR(title->prompt.trailingText->position.x, cx + leadW / 2.0f + iconW / 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ(title->prompt.leadingText->position.y, y);
        // The shadow copy sits 2 units right and 2 down, drawn at render order 2.
        EXPECT_FLOAT_EQ(title->promptShadow.leadingText->position.x, leadX + 2.0f);
        EXPECT_FLOAT_EQ(title->promptShadow.leadingText->position.y, y + 2.0f);
        EXPECT_EQ(title->promptShadow.leadingText->renderOrder, 2);
        EXPECT_EQ(title->promptShadow.icon != nullptr, c.keyboard) << "the shadow has no sprite icon";

        // Blink: the first hold is 0, so the line fades out at once over 1 s, comes
        // back over 1 s and then holds for 1 s.
        w.step();
        EXPECT_FALSE(title->blink.tweens.empty());
        // 61 steps are just over 1 s, so the line has finished fading out.
        for (int i = 0; i < 61; ++i) w.step();
        EXPECT_LT(title->prompt.leadingText->colour.w, 0.05f);
        // 62 more steps cover the 1 s fade back in.
        for (int i = 0; i < 62; ++i) w.step();
        EXPECT_GE(title->prompt.leadingText->colour.w, 1.0f);
        // 30 steps are 0.5 s into the 1 s hold, so the line is still fully visible.
        for (int i = 0; i < 30; ++i) w.step();
        EXPECT_GE(title->prompt.leadingText->colour.w, 1.0f) << "held";

        // Leaving for anything but the driver select binds nothing.
        w.host.bindings.clear();
        w.go(kStateDebugLaunch);
        EXPECT_TRUE(w.host.bindings.empty());
        // startSwitchTaken is static, so it is cleared here or it would carry into later tests.
        gaStartMenu::startSwitchTaken = false;
    }
}

TEST(Title, TheWayToTheDriverSelectBindsTheProfilesOptions) {
    frontWorld w;
    gaSaveGame* save = gaSaveGame::create();
    const int32_t keys[5] = {65, 66, 67, 68, 999};
    const int32_t options[5] = {7, 15, 16, 17, 18};
    // Profile options 7, 15, 16, 17 and 18 are stored with the key codes 65 to 68 and 999.
    for (int i = 0; i < 5; ++i) save->settings.keyBindings[options[i]] = keys[i];
    auto* title = w.state<gaStartMenu>(kStateTitle);
    title->saveChecked = 1;
    gaStartMenu::startSwitchTaken = true;
    w.go(kStateTitle);
    w.host.bindings.clear();
    w.go(kStateDriverSelect);
    // A stored code outside the keys and mouse buttons is not bound.
    EXPECT_EQ(w.host.bindings, (std::vector<std::string>{"1:65", "2:66", "4:67", "8:68"}));
    // Moving on to the driver select also marks the profile as active.
    EXPECT_EQ(save->profileActive, 1);
    gaSaveGame::destroy();
    gaStartMenu::startSwitchTaken = false;
}

TEST(Title, SheetsByLanguage) {
    const struct {
        int32_t language;
        const char* sheet;
    } cases[] = {{0, "Common/StartScreen/uk"}, {1, "Common/StartScreen/us"}, {3, "Common/StartScreen/us"},
                 {6, "Common/StartScreen/es"}, {7, "Common/StartScreen/es"}, {11, "Common/StartScreen/br"},
                 {16, "Common/StartScreen/us"}, {17, "Common/StartScreen/us"}, {-1, "Common/StartScreen/us"}};
    // Several languages share a sheet; the cases include -1, which gets the us sheet.
    for (const auto& c : cases) EXPECT_STREQ(gaStartMenu::titleSheet(c.language), c.sheet) << c.language;
}

namespace {

struct driverWorld : frontWorld {
    memoryFileManager files;
    gaDriverSelect* select;
    gaSaveGame* save;
    driverWorld() {
        elScriptContext::initPool();
        // The test expects green to cost 5 tokens and blue 0, matching the numbers paired with
        // those names in this file.
        files.add("scripts/config/locked.luac",
                  "items = { {'x', 1}, {'AM_GreenStuntBtn', 5}, {'AM_BlueStuntBtn', 0}, {'AM_YellowStuntBtn', 3},"
                  " {'AM_RedStuntBtn', 7} }");
        // The script context pool and the file are set up before the unlock manager is created.
        gaUnlockManager::create();
        save = gaSaveGame::create();
        gaPlayerSetup::create();
        gaEventSetup::create();
        select = state<gaDriverSelect>(kStateDriverSelect);
    }
    ~driverWorld() {
        gaSaveGame::destroy();
        gaUnlockManager::destroy();
    }
    void tokens(int n) {
        // Marks the first n pickups of progression slot 0 as collected; the tests treat these as n
        // tokens to spend.
        save->progression->pickupCount[0] = uint32_t(n);
        for (int i = 0; i < n; ++i) save->progression->pickups[0][i].collected = 1;
    }
    void enter(int32_t remembered = 0) {
        // The remembered driver is set before entering; going through the debug launch first makes
        // the driver select start afresh.
        gaPlayerSetup::instance()->driverIndex = remembered;
        go(kStateDebugLaunch);
        go(kStateDriverSelect);
    }
};

}  // namespace

// The developer's way into the hub for a colour stands for a driver chosen
// in the driver select: the driver select reached from that hub starts on it.
TEST(DriverSelect, TheHubStartedForAColourRemembersItsDriver) {
    const struct {
        const char* name;
        int32_t driver;
    } cases[] = {{"green", 0}, {"blue", 1}, {"yellow", 2}, {"red", 3}};
    for (const auto& c : cases) {
        driverWorld w;
        // startHub sets both the event's driver colour and the remembered driver from the colour
        // name.
        gaStartMenu::startHub(c.name);
        EXPECT_EQ(gaEventSetup::instance()->driverColour, c.driver) << c.name;
        EXPECT_EQ(gaPlayerSetup::instance()->driverIndex, c.driver) << c.name;
        w.go(kStateDebugLaunch);
        w.go(kStateDriverSelect);
        EXPECT_EQ(w.select->currentDriver, c.driver) << c.name;
    }
}

TEST(DriverSelect, EnteringTurnsSilentlyToTheRememberedDriver) {
    const struct {
        int32_t remembered;
        int32_t driver;
        float angle;
    } cases[] = {{2, 2, -180.0f}, {0, 0, 0.0f}, {3, 3, -270.0f}, {-1, 0, 0.0f}, {7, 0, 0.0f}};
    for (const auto& c : cases) {
        driverWorld w;
        w.enter(c.remembered);
        EXPECT_EQ(w.select->currentDriver, c.driver) << c.remembered;
        EXPECT_FLOAT_EQ(w.select->currentAngle, c.angle) << c.remembered;
        EXPECT_FLOAT_EQ(w.select->targetAngle, c.angle);
        // Turning to the remembered driver on entry plays no cycle sound.
        EXPECT_EQ(w.sounds.count("UI/MenuNav/UI_Profile_Cycle"), 0);
        for (int32_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(w.select->drivers[i].pip);
            // Four pips 20 units apart centred on x = 640: 610, 630, 650 and 670.
            EXPECT_FLOAT_EQ(w.select->drivers[i].pip->position.x, 640.0f + (float(i) - 1.5f) * 20.0f);
        }
        // Nothing to earn: empty bars.
        for (float bar : w.select->stageFractions) EXPECT_EQ(bar, 0.0f);
    }
}

TEST(DriverSelect, TurningTheCarousel) {
    driverWorld w;
    // A confirm during the fade-in is ignored.
    w.host.fading = true;
    w.enter();
    w.step(elButtonA);
    EXPECT_EQ(w.select->phase, gaDriverSelect::kFadingIn);
    w.host.fading = false;
    w.step();
    ASSERT_EQ(w.select->phase, gaDriverSelect::kChoosing);
    // Each turn is a press followed by a release step, so four right presses go 0, 1, 2, 3 and
    // back to 0.
    for (int i = 0; i < 4; ++i) {
        w.step(elButtonRight);
        w.step();
    }
    EXPECT_EQ(w.select->currentDriver, 0);
    // The target angle keeps counting down to -360 instead of wrapping to 0.
    EXPECT_FLOAT_EQ(w.select->targetAngle, -360.0f);
    EXPECT_FLOAT_EQ(w.select->spin, 3.0f);
    EXPECT_EQ(w.sounds.count("UI/MenuNav/UI_Profile_Cycle"), 4);
    // The voice-over follows 0.75 s after the last turn.
    const int32_t before = w.select->voiceOversPlayed;
    // 40 steps are about 0.67 s, before the 0.75 s delay; 10 more reach about 0.83 s, past it.
    for (int i = 0; i < 40; ++i) w.step();
    EXPECT_EQ(w.select->voiceOversPlayed, before);
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_EQ(w.select->voiceOversPlayed, before + 1);
    // 120 steps are 2 s, enough for the carousel to reach its target and stop spinning.
    for (int i = 0; i < 120; ++i) w.step();
    EXPECT_FLOAT_EQ(w.select->currentAngle, -360.0f);
    EXPECT_EQ(w.select->spin, 0.0f);

    // A held stick turns once; it must come back under 0.25 first.
    w.pad().stick = elVec2(0.6f, 0.0f);
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_EQ(w.select->currentDriver, 1);
    w.pad().stick = elVec2(0.2f, 0.0f);
    w.step();
    w.pad().stick = elVec2(0.6f, 0.0f);
    w.step();
    EXPECT_EQ(w.select->currentDriver, 2);
    // A push the other way turns at once, even at -0.3 and without first dropping under 0.25.
    w.pad().stick = elVec2(-0.3f, 0.0f);
    w.step();
    EXPECT_EQ(w.select->currentDriver, 1);
}

TEST(DriverSelect, ConfirmSetsUpTheColoursHubAndReloadsForTheVehicleSelect) {
    const struct {
        int32_t chosenVehicle;
        int32_t used;
    } cases[] = {{2, 2}, {9, 0}};
    for (const auto& c : cases) {
        driverWorld w;
        w.save->settings.chosenVehicle[1] = c.chosenVehicle;
        w.enter(1);
        w.step();
        // The first step finishes the fade-in; A then accepts and the next step starts a 0.3 s
        // fade out.
        w.step(elButtonA);
        EXPECT_EQ(w.select->phase, gaDriverSelect::kAccepted);
        w.step();
        EXPECT_EQ(w.select->phase, gaDriverSelect::kFadingOut);
        EXPECT_EQ(w.host.fades.back(), "0 -1 0.300000");
        w.untilRequest(10);
        ASSERT_EQ(w.states->requested(), w.loadSave());
        // The driver select asks the load/save state for action 5, then the vehicle select,
        // unloading itself.
        EXPECT_EQ(w.loadSave()->action, 5);
        EXPECT_EQ(w.loadSave()->loaderMode, 0);
        EXPECT_EQ(w.loadSave()->nextState, kStateVehicleSelect);
        EXPECT_EQ(w.loadSave()->unloadPrevious, 1);
        EXPECT_EQ(gaPlayerSetup::instance()->driverIndex, 1);
        // The vehicle comes from the table of vehicle ids for the chosen colour, at the index
        // used.
        EXPECT_EQ(gaPlayerSetup::instance()->vehicles[0], elName(vehicleIdsByColour[1][c.used]));
        EXPECT_EQ(gaEventSetup::instance()->driverColour, 1);
    }
}

TEST(DriverSelect, PromptsAreLaidOutInTheDrawnScreenOnAnyWindow) {
    // The 2-D renderer draws in 1280 x 720 spread over the window: on a 1280 x 1024
    // window the prompts must still sit at 0.9 and 0.83 of that screen, not below it.
    const struct {
        float w, h;
    } windows[] = {{1280.0f, 1024.0f}, {1280.0f, 720.0f}, {800.0f, 600.0f}};
    for (const auto& win : windows) {
        driverWorld w;
        w.graphics.width = win.w;
        w.graphics.height = win.h;
        w.enter(0);
        EXPECT_TRUE(w.graphics.isFixedScreenMode()) << win.h;
        EXPECT_FLOAT_EQ(w.select->screenSize.x, 1280.0f) << win.h;
        EXPECT_FLOAT_EQ(w.select->screenSize.y, 720.0f) << win.h;
        // The prompt row is 0.9 of the 720-high drawn screen: 648.
        EXPECT_FLOAT_EQ(w.select->promptRowY, 648.0f) << win.h;
        ASSERT_TRUE(w.select->acceptBar.label && w.select->acceptBar.icon1);
        EXPECT_FLOAT_EQ(w.select->acceptBar.label->position.y, 648.0f);
        // The label sits just left of 0.9 of the width: 1152 - 0.128 = 1151.872.
        EXPECT_NEAR(w.select->acceptBar.label->position.x, 0.9f * 1280.0f - 0.0001f * 1280.0f, 1e-3f);
        // The first icon sits at 0.93 of the width: 1190.4.
        EXPECT_FLOAT_EQ(w.select->acceptBar.icon1->position.x, 0.93f * 1280.0f);
        ASSERT_TRUE(w.select->purchaseText && w.select->purchasePressText);
        // Both purchase lines sit at 0.83 of 720: 597.6.
        EXPECT_FLOAT_EQ(w.select->purchaseText->position.y, 0.83f * 720.0f);
        EXPECT_FLOAT_EQ(w.select->purchasePressText->position.y, 0.83f * 720.0f);

        // The purchase pop-up shows over the screen in the same space; back from it the
        // setting is still on; leaving the screen puts back the window's own size.
        w.tokens(5);
        w.step();
        w.step(elButtonY);
        for (int i = 0; i < 3 && w.states->currentId() != kStateConfirm; ++i) w.step();
        ASSERT_EQ(w.states->currentId(), kStateConfirm);
        EXPECT_TRUE(w.graphics.isFixedScreenMode());
        auto* popup = w.state<gaConfirmMenu>(kStateConfirm);
        // A press is only taken once the pop-up's box is fully open; one more step follows before
        // A accepts.
        for (int i = 0; i < 20 && popup->box->animState != gaUIPopUpGrid::kOpen; ++i) w.step();
        w.step();
        w.step(elButtonA);
        for (int i = 0; i < 20 && w.states->currentId() == kStateConfirm; ++i) w.step();
        ASSERT_EQ(w.states->currentId(), kStateDriverSelect);
        EXPECT_TRUE(w.graphics.isFixedScreenMode());
        w.go(kStateDebugLaunch);
        // Only leaving the driver select for another state turns the fixed screen mode off; the UI
        // height is the window's again.
        EXPECT_FALSE(w.graphics.isFixedScreenMode());
        EXPECT_FLOAT_EQ(getUIScreenSize().y, win.h);
    }
}

TEST(DriverSelect, BuyingAStuntButton) {
    const struct {
        int32_t driver;
        int tokens;
        bool bought;
        float spent;
    } cases[] = {{0, 5, true, 5.0f}, {0, 4, false, 0.0f}, {1, 0, true, 0.0f}};
    for (const auto& c : cases) {
        driverWorld w;
        w.tokens(c.tokens);
        w.enter(c.driver);
        w.step();
        ASSERT_TRUE(w.select->drivers[c.driver].locked);
        EXPECT_TRUE(w.select->purchaseText->isVisible());
        w.step(elButtonY);
        for (int i = 0; i < 3 && w.states->currentId() != kStateConfirm; ++i) w.step();
        ASSERT_EQ(w.states->currentId(), kStateConfirm);
        auto* popup = w.state<gaConfirmMenu>(kStateConfirm);
        // The purchase pop-up has a select bar but no Yes option.
        EXPECT_TRUE(popup->withSelectBar);
        EXPECT_FALSE(popup->showYes);
        for (int i = 0; i < 20 && popup->box->animState != gaUIPopUpGrid::kOpen; ++i) w.step();
        w.step();
        w.step(elButtonA);
        for (int i = 0; i < 20 && w.states->currentId() == kStateConfirm; ++i) w.step();
        EXPECT_EQ(w.states->currentId(), kStateDriverSelect);
        EXPECT_EQ(w.select->drivers[c.driver].locked, c.bought ? 0 : 1);
        EXPECT_FLOAT_EQ(w.save->stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value, c.spent);
        if (c.bought) {
            // Buying spends every token in these cases: 5 - 5 and 0 - 0 both leave 0.
            EXPECT_EQ(w.save->getTokenBalance(w.save->progression.get()), 0);
            EXPECT_FALSE(w.select->purchaseText->isVisible());
            continue;
        }
        // Too few tokens: the information pop-up, without a confirm bar.
        for (int i = 0; i < 3 && w.states->currentId() != kStateConfirm; ++i) w.step();
        ASSERT_EQ(w.states->currentId(), kStateConfirm);
        EXPECT_FALSE(popup->withSelectBar);
        EXPECT_STREQ(popup->extraText, "1");
    }
}

TEST(DriverSelect, PurchaseIsIgnoredWhileTurningOrWhenUnlocked) {
    driverWorld w;
    w.tokens(10);
    w.enter(0);
    w.step();
    // Right starts a turn and Y comes on the very next step, while the carousel still moves, so no
    // pop-up opens.
    w.step(elButtonRight);
    w.step(elButtonY);
    for (int i = 0; i < 3; ++i) w.step();
    EXPECT_EQ(w.states->currentId(), kStateDriverSelect);
    // Driver 1 is unlocked both in the unlock manager and on the screen's own flag.
    gaUnlockManager::instance()->unlock(elName("AM_BlueStuntBtn"));
    w.select->drivers[1].locked = 0;
    // 2 s of steps let the turn to driver 1 finish, so only its unlocked state stops the purchase.
    for (int i = 0; i < 120; ++i) w.step();
    w.step(elButtonY);
    for (int i = 0; i < 3; ++i) w.step();
    EXPECT_EQ(w.states->currentId(), kStateDriverSelect);
}

TEST(Title, PromptTextsAreCutTo23Characters) {
    stringFixture strings;
    // The press text is longer than 23 characters; the continue text is "ab".
    strings.addSource("key TitleScreenPress 0\ngb abababababababababababababab\n"
                      "key TitleScreenToContinue 0\ngb ab\n");
    strings.publish();
    elStringManager* manager = elStringManager::createInstance();
    manager->loadTokens(0xFFFFFFFFu, kLanguageGb);
    manager->loadGroups(1u, kLanguageGb);
    {
        frontWorld w;
        auto* title = w.state<gaStartMenu>(kStateTitle);
        title->saveChecked = 1;
        gaStartMenu::startSwitchTaken = true;
        w.go(kStateTitle);
        auto measure = [&](const char* text) {
            elSSP<elVisual2d> scratch(new elVisual2d());
            return w.ui->getFont(5)->buildText(text, scratch.get(), elVec2(0, 0), 1, 1, 632.0f, -1.0f).x;
        };
        // The expected leading width is that of the first 23 characters of the press text.
        const float leadW = measure("abababababababababababa"), trailW = measure("ab");
        ASSERT_GT(leadW, measure("ab"));
        // The leading text's centre: cx - iconW / 2 - trailW / 2, the icon's: cx + (leadW - trailW) / 2.
        EXPECT_NEAR(title->prompt.icon->position.x, 640.0f + (leadW - trailW) / 2.0f, 1e-3f);
        gaStartMenu::startSwitchTaken = false;
    }
    // The inner block ends the world before the string manager is destroyed.
    elStringManager::destroyInstance();
}
