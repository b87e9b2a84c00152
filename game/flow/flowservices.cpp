/*
 * Fills the game object's and state manager's hook pointers with the flow's answers: creating the
 * game-wide managers in a fixed order, building the state table, refreshing unlocks, pumping
 * online requests, choosing the split-screen layout, updating audio after each state update and
 * installing the car host. gaInstallFlowServices only stores these pointers; the game object and
 * state manager call them later.
 */
#include "game/flow/flowservices.h"

#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loadermanager.h"
#include "game/base/raceachievementflags.h"
#include "game/base/statemanager.h"
#include "game/flow/audiolink.h"
#include "game/flow/carhost.h"
#include "game/flow/stateboot.h"
#include "game/flow/states/standinstates.h"
#include "game/online/achievementmanager.h"
#include "game/online/onlinerequests.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/stats/datatracker.h"
#include "game/ui/layoutmanager.h"
#include "game/ui/uispritetable.h"

namespace {

// The game-wide managers, in the order the game's initialisation makes them.
void createManagers() {
    gaUISpriteTable::create();
    // The audio link is installed before the subtitle and audio managers are made.
    gaInstallAudioGameLink();
    gaSubtitle::create();
    gaAudioManager::create();
    gaVoEventManager::create();
    gaStateManager::create();
    gaProgression::create();
    gaLayoutManager::create();
    gaUnlockManager::create();
    gaRaceAchievementFlags::create();
    gaPlayerSetup::create();
    gaSaveGame::create();
    gaEventSetup::create();
    gaLoaderManager::create();
    gaAchievementManager::create();
    gaDataTracker::create();
    gaHotSeatMultiplayerManager::create();
}

// The boot state, then every other state of the table.
void makeStates(gaStateManager& states) {
    states.replaceState(new gaStateBoot());
    createStandInStates(states);
}

// A null game uninstalls the host by passing null to gaCarHost::install.
void hostCars(gaGame* game) { gaCarHost::install(game ? &gaGameCarHost::instance() : nullptr); }

}  // namespace

void gaInstallFlowServices() {
    gaGame::carHostFollows = &hostCars;
    gaGame::createManagers = &createManagers;
    gaGame::refreshUnlocks = [] {
        if (gaProgression* progression = gaProgression::instance()) progression->refreshUnlocks();
    };
    gaGame::pumpOnline = [] { gaOnline::Requests::create()->update(); };
    gaGame::splitSideBySide = [] {
        const gaSaveGame* save = gaSaveGame::instance();
        // Side-by-side applies only with a save whose saving isn't suspended and whose settings
        // ask for a vertical split; otherwise false.
        return save && !save->savingSuspended && save->settings.splitScreenVertical;
    };
    gaStateManager::makeStates = &makeStates;
    gaStateManager::afterStateUpdate = [] {
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->update();
    };
    // carHostFollows is already set at this point, so any later game object can receive the host
    // through it.
    if (gaGame* game = gaGame::instance()) hostCars(game);
}
