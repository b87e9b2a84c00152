// The controller-lost pop-up over the platform's real pads: SDL's virtual
// joysticks plugged in and pulled out, read by the host pad layer and the
// platform's input manager, the pop-up made by the state machine as the game
// makes it. A pad is watched only once seen while its player takes part (and
// stays watched when the player leaves), the game stands while a watched pad is
// out and requested changes still happen, and the title hides the pop-up.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/popup/controllerlostpopup.h"
#include "platform/host/pad/pad.h"
#include "platform/win/input/inputmanager.h"
#include "support/flowworld.h"

namespace {

// One virtual game controller, pulled out when it goes.
struct virtualPad {
    SDL_Joystick* joystick = nullptr;
    virtualPad() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "pop-up test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) joystick = SDL_JoystickOpen(index);
    }
    ~virtualPad() { unplug(); }
    void unplug() {
        if (!joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
};

// A state that counts its updates: it stands while the pop-up is up.
class countingState : public gaState {
public:
    explicit countingState(int32_t id) : gaState(id, kInLevel) {}
    void enter(int32_t) override { ++entries; }
    void update() override { ++updates; }
    const char* className() const override { return "countingState"; }
    int updates = 0;
    int entries = 0;
};

class ControllerLostPads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hostpad::initialise());
        hostpad::enable(true);
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
        input = std::make_unique<wsInputManager>();
        input->createDevices();
        input->setActiveDevices(1);
        gaControllerPopup::make = [] { return static_cast<gaControllerPopup*>(new gaControllerLostPopup()); };
    }
    void TearDown() override {
        gaControllerPopup::make = nullptr;
        gaStateManager::destroy();
        input.reset();
        hostpad::PadState s;
        for (int slot = 0; slot < hostpad::kSlots; ++slot) hostpad::getState(slot, s);  // drop pulled pads
    }
    // The state machine as the game makes it: its pop-up reads the pads at that moment.
    void startGame() {
        input->update(0.0f);
        states = gaStateManager::create();
        popup = static_cast<gaControllerLostPopup*>(states->popup());
        ASSERT_NE(nullptr, popup);
        popup->createUI();
        race = new countingState(kStateRace);
        states->replaceState(race);
        states->requestState(kStateRace);
        frame();
    }
    void frame() {
        input->update(1.0f / 60.0f);
        states->update();
    }

    flowWorld world;
    std::unique_ptr<wsInputManager> input;
    gaStateManager* states = nullptr;
    gaControllerLostPopup* popup = nullptr;
    countingState* race = nullptr;
};

TEST_F(ControllerLostPads, APulledPadStopsTheGameUntilItIsBackAndChangesStillHappen) {
    auto pad = std::make_unique<virtualPad>();
    ASSERT_NE(nullptr, pad->joystick) << SDL_GetError();
    startGame();
    ASSERT_TRUE(popup->padAtStart);
    frame();
    EXPECT_EQ(2, race->updates);
    EXPECT_FALSE(popup->isShowing());

    pad->unplug();
    frame();
    ASSERT_TRUE(popup->isShowing());
    EXPECT_EQ(0, popup->shownPad);
    const int before = race->updates;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(before, race->updates) << "the game stands while the pad is out";
    // A change asked for meanwhile still takes place.
    auto* other = new countingState(kStateResults);
    states->replaceState(other);
    states->requestState(kStateResults);
    frame();
    EXPECT_EQ(1, other->entries);
    EXPECT_EQ(0, other->updates);

    // Plugged back in, it takes its slot again; the pop-up goes and the game runs.
    pad = std::make_unique<virtualPad>();
    ASSERT_NE(nullptr, pad->joystick) << SDL_GetError();
    frame();
    EXPECT_FALSE(popup->isShowing());
    frame();
    EXPECT_EQ(1, other->updates);

    // The title hides it.
    pad->unplug();
    frame();
    ASSERT_TRUE(popup->isShowing());
    states->replaceState(new countingState(kStateTitle));
    states->requestState(kStateTitle);
    frame();
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(ControllerLostPads, WithoutAPadAtStartThePopupNeverShows) {
    startGame();
    EXPECT_FALSE(popup->padAtStart);
    virtualPad pad;
    ASSERT_NE(nullptr, pad.joystick) << SDL_GetError();
    frame();
    pad.unplug();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(5, race->updates) << "the game never stood";
}

TEST_F(ControllerLostPads, OnlyPadsSeenWhileTheirPlayerTookPartAreWatched) {
    virtualPad first;
    ASSERT_NE(nullptr, first.joystick) << SDL_GetError();
    startGame();
    ASSERT_TRUE(popup->armed[0]);
    // Player 2 joins with no pad in slot 1: never reported.
    input->setActiveDevices(3);
    frame();
    EXPECT_FALSE(popup->isShowing());
    EXPECT_FALSE(popup->armed[1]);
    // Player 1 leaves and its pad is pulled meanwhile. The platform reads only the
    // devices of players taking part, so nothing is seen until player 1 is back;
    // the pad stays watched all along and is reported then.
    input->setActiveDevices(2);
    first.unplug();
    frame();
    EXPECT_TRUE(popup->armed[0]);
    input->setActiveDevices(3);
    frame();
    EXPECT_TRUE(popup->isShowing());
    EXPECT_EQ(0, popup->shownPad);
}

}  // namespace
