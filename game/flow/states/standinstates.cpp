/*
 * Builds one state per table row and passes each to the state manager's replaceState. Most rows
 * become a generic gaStandInState that carries the row's class name, id and loader mask. The
 * load/save and unlock rows get their own classes instead, and gaUnlockScreen's constructor sets
 * its own id and mask.
 */
#include "game/flow/states/standinstates.h"

#include <cstdint>

#include "game/base/statemanager.h"
#include "game/flow/states/standinstate.h"
#include "game/flow/states/unlockscreen.h"
#include "game/menus/loading/loadsavescreen.h"

namespace {
// One row of the table: the class name the state reports, its state id and its loader mask.
struct StandIn {
    const char* className;
    int32_t id;
    int32_t loaderMask;
};

// These shorten the two loader masks. A row with 0 sets neither bit.
constexpr int32_t kFE = gaState::kFrontEnd;
constexpr int32_t kBE = gaState::kInLevel;

// The states after the boot state, in the order they are created. The menus'
// start-up puts the logos, the title, the driver select and the confirm pop-up in
// place of their rows.
constexpr StandIn kTable[] = {
    {"gaLogos", kStateLogos, 0},
    {"gaStartMenu", kStateTitle, kFE},
    {"gaWiiULoginPopup", kStateInternetPopup, kFE},
    {"gaDriverSelect", kStateDriverSelect, kFE},
    {"gaVehicleSelect", kStateVehicleSelect, kFE},
    {"gaSimpleMenu", kStateSimpleMenu, kFE},
    {"gaOptionsMenu", kStateOptions, kFE},
    {"gaDebugLaunchMenu", kStateDebugLaunch, kFE},
    {"gaPauseMenu", kStatePause, kBE},
    {"gaPauseOptionsMenu", kStatePauseOptions, kBE},
    {"gaPauseOptionsRedefineKeys", kStateRedefineKeys, kBE},
    {"gaControllerMap", kStateControllerMap, kFE},
    {"gaConfirmMenu", kStateConfirm, kFE},
    {"gaRace", kStateRace, kBE},
    {"gaRaceDuel", kStateJetDuel, kBE},
    {"gaRaceFacility", kStateHub, kBE},
    {"gaRaceDuelG13", kStateSnowballDuel, kBE},
    {"gaRaceYellowVorgat", kStateHelicopter, kBE},
    {"gaRaceRedVorgat", kStateBulletTrain, kBE},
    {"gaPreResults", kStatePreResults, kBE},
    {"gaResults", kStateResults, kBE},
    {"gaUnlockScreen", kStateUnlockScreen, kBE},
    {"gaMenuMessage", kStateMessageBox, kFE},
    {"gaOptionsControls", kStateControlOptions, kFE},
    {"gaDisplayOptionsMenu", kStateDisplayOptions, kFE},
    {"gaLoadSaveScreen", kStateLoadSave, 0},
    {"gaCreditsMenu", kStateCredits, kFE},
    {"gaVideoPlayer", kStateVideo, 0},
    {"gaTestVehicleDamage", kStateVehicleTest, kFE},
    {"gaRaceHoloDeckTest", kStateTestRace, kBE},
    {"gaSceneLink", kStateSceneLink, 0},
    {"gaPs3Signin", kStateSignIn, 0},
};
}  // namespace

// Each state is allocated with new and its pointer goes straight to replaceState, so the table
// order is the order of creation.
void createStandInStates(gaStateManager& states) {
    for (const StandIn& s : kTable) {
        gaState* state;
        // The choice is made by id, not by class name, so these two rows' className and loaderMask
        // columns are not used.
        if (s.id == kStateLoadSave)
            state = new gaLoadSaveScreen();
        else if (s.id == kStateUnlockScreen)
            state = new gaUnlockScreen();
        else
            state = new gaStandInState(s.className, s.id, s.loaderMask);
        states.replaceState(state);
    }
}
