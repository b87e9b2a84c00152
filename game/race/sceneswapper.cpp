/*
 * Swaps the loaded track for a queued one, either at once or behind a loading screen framed by
 * fades. `queue` records the request and `update`, called repeatedly, advances a phase only while
 * no fade is running, so each fade ends before the next step. With a loading screen the path is
 * idle, fade to black, waiting, loading screen built, fade back in, idle; only then does the swap
 * run, resetting the race and requesting the target state. Without one, the swap happens on the
 * first update.
 */
#include "game/race/sceneswapper.h"

#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/hud/hudmanager.h"
#include "game/menus/loading/loadingscreen.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"

namespace {
constexpr float kSwapFadeRate = 0.3f;

gaLoadSaveScreen* loadSaveState() {
    gaStateManager* states = gaStateManager::instance();
    return states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
}
}  // namespace

void gaSceneSwapper::queue(const char* level, int32_t state, bool withLoadingScreen) {
    // A null level is kept as an empty name, and `swapScenes` then leaves the event's track name
    // as it was.
    queuedName = level ? level : "";
    targetState = state;
    active = 1;
    loadingScreen = withLoadingScreen ? 1 : 0;
    // The next update moves from idle to `kFadeOut` when a loading screen is wanted, or swaps at
    // once when it is not.
    phase = kIdle;
}

void gaSceneSwapper::update() {
    gaRaceLevel& level = gaRaceLevel::current();
    // A phase advances only once the current fade has ended, so the fade-out is complete before
    // the loading screen is built.
    if (!level.isFading()) {
        switch (phase) {
        case kFadeOut:
            level.fadeView(0, -1.0f, kSwapFadeRate);
            phase = kWaiting;
            break;
        case kWaiting:
            phase = kLoadingScreen;
            break;
        case kFadeIn:
            level.fadeView(0, 0.0f, kSwapFadeRate);
            phase = kIdle;
            break;
        case kDone:
            phase = kIdle;
            break;
        default:
            break;
        }
    }
    if (!active) return;
    if (phase == kIdle) {
        if (!loadingScreen) {
            active = 0;
            swapTrack();
            if (gaLoadSaveScreen* owner = loadSaveState())
                if (owner->loadingPage) endLoadingScreen(*owner);
            level.requestState(targetState);
            targetState = 51;
        } else {
            phase = kFadeOut;
        }
    } else if (phase == kLoadingScreen && loadingScreen) {
        if (gaLoadSaveScreen* owner = loadSaveState()) buildLoadingScreen(*owner, true);
        // Clearing `loadingScreen` sends the request down the swap branch once the fade-in returns
        // the phase to idle.
        phase = kFadeIn;
        loadingScreen = 0;
    }
}

void gaSceneSwapper::releaseLevelObjects() {
    if (gaCameraSet* cameras = gaCameraSet::instance()) cameras->clearSetups();
}

// Unlike `swapTrack`, this also renames the event's track and rebuilds the HUDs, but it does not
// reset the race manager.
void gaSceneSwapper::swapScenes() {
    if (gaEventSetup* setup = gaEventSetup::instance())
        if (!queuedName.empty()) setup->trackName = elName(queuedName.c_str());
    releaseLevelObjects();
    // The scene files come with the level's scenes; the player goes back to its start.
    if (gaPlayerList* list = gaPlayerList::instance())
        if (!list->localPlayers.empty()) list->localPlayers.front()->placeAtStart();
    // The HUDs are made again for the new scenes.
    if (gaHUDManager* huds = gaHUDManager::instance()) huds->rebuild();
    ++swaps;
    queuedName.clear();
}

// Reuses the current scenes; only the first local player and the race state start over.
void gaSceneSwapper::swapTrack() {
    releaseLevelObjects();
    if (gaPlayerList* list = gaPlayerList::instance())
        if (!list->localPlayers.empty()) list->localPlayers.front()->placeAtStart();
    if (gaRaceManager* race = gaRaceManager::instance()) race->reset();
    ++swaps;
    queuedName.clear();
}

bool gaSceneSwapper::isEventRunning() const {
    gaStateManager* states = gaStateManager::instance();
    if (states && states->currentId() == 30) return false;
    gaEventSetup* setup = gaEventSetup::instance();
    return !(setup && setup->mode == 2);
}
