// The debug launch menu: pages, moving through the list, launching an event,
// going back to the hub or into the event the menu was entered from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/uiitem.h"
#include "game/dev/debuglaunchmenu.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakeinput.h"
#include "support/flowworld.h"

namespace {

// Each test gets a fresh set of game singletons from SetUp; `menu` is built as a plain member, so
// every test must call enter before using it and exit before it ends.
class DebugLaunch : public ::testing::Test {
protected:
    // Every singleton is created anew for each test; the player setup is not stored, so tests
    // reach it through gaPlayerSetup::instance().
    void SetUp() override {
        save = gaSaveGame::create();
        setup = gaEventSetup::create();
        states = gaStateManager::create();
        gaPlayerSetup::create();
        career = gaProgression::create();
    }
    // `count` events in one group, "ev0" ... with vehicles "car0" ...
    void makeEvents(int count) {
        // All events share the group "green_stage1", and eventIndex equals the position, so event
        // i is "ev"+i with vehicle "car"+i. The group is appended to career->groups, so a second
        // call would add a second group.
        gaProgression::Group group;
        group.name = elName("green_stage1");
        group.text = "green_stage1";
        for (int i = 0; i < count; ++i) {
            gaEventInfo e;
            e.eventName = elName(("ev" + std::to_string(i)).c_str());
            e.groupName = group.name;
            e.vehicle = elName(("car" + std::to_string(i)).c_str());
            e.eventIndex = i;
            group.events.push_back(e);
        }
        career->groups.push_back(group);
    }
    // The mask counts as newly pressed for exactly one menu update and is then cleared, so each
    // call is one frame's press; the held-buttons mask is never set.
    void press(unsigned buttons) {
        input.devices[0].pressed = buttons;
        menu.update();
        input.devices[0].pressed = 0;
    }
    // Tests compare states->requested() with this state to check that a launch through the
    // load-save screen was asked for.
    gaLoadSaveScreen* loadSave() { return static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)); }

    flowWorld world;
    FakeGraphicsDevice device{1280.0f, 720.0f};
    FakeInputManager input;
    gaSaveGame* save = nullptr;
    gaEventSetup* setup = nullptr;
    gaStateManager* states = nullptr;
    gaProgression* career = nullptr;
    gaDebugLaunchMenu menu;
};

// Returns the indices of the visible entries in order, which tells which page is showing.
std::vector<int> shownEntries(const gaDebugLaunchMenu& m) {
    std::vector<int> shown;
    for (size_t i = 0; i < m.entryItems.size(); ++i)
        if (m.entryItems[i]->isVisible()) shown.push_back(static_cast<int>(i));
    return shown;
}

// With 16 events and 15 per page, entry 15 sits alone on page 1. The first entry of each page sits
// at 0.15 of the screen height (108 of 720), and the selected entry is drawn at scale 1.2.
TEST_F(DebugLaunch, PagesOfFifteen) {
    makeEvents(16);
    menu.enter(4);
    EXPECT_EQ(menu.entryCount, 16u);
    EXPECT_EQ(menu.title->text, "Debug Launch Menu");
    EXPECT_EQ(menu.entryItems[15]->text, "ev15");
    EXPECT_FLOAT_EQ(menu.entryItems[0]->position.y, 0.15f * 720.0f);
    EXPECT_FLOAT_EQ(menu.entryItems[15]->position.y, 0.15f * 720.0f) << "a new page starts at the top again";
    EXPECT_EQ(shownEntries(menu).size(), 15u);
    EXPECT_FLOAT_EQ(menu.entryItems[0]->scale.x, 1.2f);

    // Page down from index 3 jumps to the first entry of the next page (15) and puts index 3 back
    // to scale 1.0. Page up lands on the first entry of the previous page (0), not on the old
    // index 3.
    menu.selectedIndex = 3;
    menu.handleControls(gaDebugLaunchMenu::kResultPageDown);
    EXPECT_EQ(menu.selectedIndex, 15);
    EXPECT_EQ(menu.page, 1);
    EXPECT_EQ(shownEntries(menu), (std::vector<int>{15}));
    EXPECT_FLOAT_EQ(menu.entryItems[3]->scale.x, 1.0f);
    menu.handleControls(gaDebugLaunchMenu::kResultPageUp);
    EXPECT_EQ(menu.selectedIndex, 0);
    EXPECT_EQ(menu.page, 0);
    menu.exit(4);
}

// Thirty events fill exactly two pages. Page down on the last page keeps page 1 and moves the
// selection to the last entry, 29.
TEST_F(DebugLaunch, ThirtyEventsKeepTheLastPage) {
    makeEvents(30);
    menu.enter(4);
    // The selection and the page are set separately here, so the test starts on page 1 with entry
    // 20 selected.
    menu.selectedIndex = 20;
    menu.showPage(1);
    menu.handleControls(gaDebugLaunchMenu::kResultPageDown);
    EXPECT_EQ(menu.page, 1);
    EXPECT_EQ(menu.selectedIndex, 29);
    std::vector<int> expected;
    for (int i = 15; i < 30; ++i) expected.push_back(i);
    EXPECT_EQ(shownEntries(menu), expected);
    // Down on the last entry keeps it and still plays the cycle sound.
    menu.soundsPlayed.clear();
    press(gaDebugLaunchMenu::kDown);
    EXPECT_EQ(menu.selectedIndex, 29);
    EXPECT_EQ(menu.soundsPlayed, (std::vector<std::string>{gaDebugLaunchMenu::kCycleSound}));
    press(gaDebugLaunchMenu::kUp);
    EXPECT_EQ(menu.selectedIndex, 28);
    menu.exit(4);
}

// One Down moves the selection from 0 to 1, and Action launches ev1. The event is copied into the
// setup, the profile and settings are marked in use, and one player gets the event's vehicle
// "car1".
TEST_F(DebugLaunch, LaunchStartsTheSelectedEventWithItsVehicle) {
    makeEvents(3);
    menu.enter(4);
    press(gaDebugLaunchMenu::kDown);
    press(gaDebugLaunchMenu::kAction);
    EXPECT_EQ(menu.soundsPlayed.back(), gaDebugLaunchMenu::kConfirmSound);
    EXPECT_STREQ(setup->event.eventName.c_str(), "ev1");
    EXPECT_EQ(save->profileActive, 1);
    EXPECT_EQ(save->settings.inUse, 1);
    EXPECT_EQ(gaPlayerSetup::instance()->playerCount, 1);
    EXPECT_STREQ(gaPlayerSetup::instance()->vehicles[0].c_str(), "car1");
    EXPECT_EQ(states->requested(), loadSave());
    menu.exit(4);
}

// makeEvents is not called, so the progression has no groups and the list is empty. Action and
// Down in one frame, then both page moves, leave the selection and page at 0 and request nothing.
// The two recorded sounds come from the buttons alone.
TEST_F(DebugLaunch, AnEmptyListLaunchesNothing) {
    menu.enter(4);
    EXPECT_EQ(menu.entryCount, 0u);
    press(gaDebugLaunchMenu::kAction | gaDebugLaunchMenu::kDown);
    menu.handleControls(gaDebugLaunchMenu::kResultPageDown);
    menu.handleControls(gaDebugLaunchMenu::kResultPageUp);
    EXPECT_EQ(states->requested(), nullptr);
    EXPECT_EQ(menu.selectedIndex, 0);
    EXPECT_EQ(menu.page, 0);
    EXPECT_EQ(menu.soundsPlayed.size(), 2u) << "confirm and cycle sounds only";
    menu.exit(4);
}

// Each driver colour maps to its hub track, and kDriverNone falls to the green hub. The level is
// always "hub_s6", with a single player and the load-save screen continuing to kStateHub.
TEST_F(DebugLaunch, BackFromTheHubLaunchesTheColoursHub) {
    const struct {
        int32_t colour;
        const char* track;
    } cases[] = {{kDriverBlue, "hub_blue"}, {kDriverNone, "hub_green"}, {kDriverRed, "hub_red"}};
    for (const auto& c : cases) {
        states->replaceState(new gaDebugLaunchMenu());  // keeps the table's own slot 8 fresh
        menu.enter(4);
        // Setting returnState after enter marks the menu as opened from the hub, so Back takes the
        // hub route.
        menu.returnState = states->getState(kStateHub);
        setup->driverColour = c.colour;
        press(gaDebugLaunchMenu::kBack);
        EXPECT_STREQ(setup->levelName.c_str(), "hub_s6");
        EXPECT_STREQ(setup->trackName.c_str(), c.track);
        EXPECT_EQ(setup->hubFlag, 1);
        ASSERT_EQ(setup->players.size(), 1u);
        EXPECT_EQ(states->requested(), loadSave());
        EXPECT_EQ(loadSave()->nextState, kStateHub);
        menu.exit(4);
    }
}

// The first entry comes from state 4 with neither a hub return nor an event, so Back does nothing.
// The second entry comes from kStateRace with ev1 in the setup, so Back relaunches ev1 with car1.
TEST_F(DebugLaunch, BackFromARaceRestartsItsEventAndWithoutOneDoesNothing) {
    makeEvents(2);
    menu.enter(4);
    press(gaDebugLaunchMenu::kBack);
    EXPECT_EQ(states->requested(), nullptr) << "no hub origin and no event";
    menu.exit(4);

    setup->event = career->groups[0].events[1];
    menu.enter(kStateRace);
    press(gaDebugLaunchMenu::kBack);
    EXPECT_STREQ(setup->event.eventName.c_str(), "ev1");
    EXPECT_STREQ(gaPlayerSetup::instance()->vehicles[0].c_str(), "car1");
    EXPECT_EQ(states->requested(), loadSave());
    menu.exit(kStateRace);
}

// Screen item ids equal entry indices, and only the current page's items are on the screen, so
// findItem(15) is null on page 0.
TEST_F(DebugLaunch, TheScreensActivatedIdDrivesTheMenu) {
    makeEvents(16);
    menu.enter(4);
    ASSERT_TRUE(menu.screen);
    EXPECT_EQ(menu.screen->findItem(14).get(), menu.entryItems[14].get()) << "entries are on the screen by index";
    EXPECT_EQ(menu.screen->findItem(15).get(), nullptr) << "the next page is hidden";
    // Buttons no control of the menu reads activate items with the menu's result ids.
    auto addButton = [&](int32_t id, unsigned button) {
        elSSP<elUIItem> item(new elUIItem(id, kUIItemPlain, 0, 0, 10, 10));
        item->buttonMask = button;
        menu.screen->addItem(item);
    };
    addButton(gaDebugLaunchMenu::kResultPageDown, elButtonX);
    addButton(gaDebugLaunchMenu::kResultPageUp, elButtonY);
    // Confirm is bound to elButtonBack here, so the screen path is tested apart from the menu's
    // own Back control.
    addButton(gaDebugLaunchMenu::kResultConfirm, elButtonBack);
    addButton(gaDebugLaunchMenu::kResultBack, elButtonRightStick);

    press(elButtonX);
    EXPECT_EQ(menu.page, 1);
    EXPECT_EQ(menu.selectedIndex, 15);
    press(elButtonY);
    EXPECT_EQ(menu.page, 0);
    EXPECT_EQ(menu.selectedIndex, 0);
    EXPECT_EQ(states->requested(), nullptr);

    // Down first selects ev1. The sounds are cleared afterwards, so only the confirm sound from
    // the screen path is checked.
    press(gaDebugLaunchMenu::kDown);
    menu.soundsPlayed.clear();
    press(elButtonBack);
    EXPECT_EQ(menu.soundsPlayed, (std::vector<std::string>{gaDebugLaunchMenu::kConfirmSound}));
    EXPECT_STREQ(setup->event.eventName.c_str(), "ev1");
    EXPECT_STREQ(gaPlayerSetup::instance()->vehicles[0].c_str(), "car1");
    EXPECT_EQ(states->requested(), loadSave());
    menu.exit(4);

    // Entered from the hub, the back result goes to the hub.
    states->replaceState(new gaDebugLaunchMenu());
    menu.enter(4);
    // With the hub as return state, kResultBack arriving through the screen takes the same hub
    // route as the Back button in the earlier test.
    menu.returnState = states->getState(kStateHub);
    addButton(gaDebugLaunchMenu::kResultBack, elButtonRightStick);
    press(elButtonRightStick);
    EXPECT_STREQ(setup->levelName.c_str(), "hub_s6");
    EXPECT_EQ(loadSave()->nextState, kStateHub);
    menu.exit(4);
}

}  // namespace
