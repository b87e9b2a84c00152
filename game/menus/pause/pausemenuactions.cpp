// What the pause menu's entries do: resume, retry, travel, options and the two
// quits, and the leave request the pause and its options use.
#include <algorithm>

#include "engine/core/math/matrix43.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/audio/voeventmanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/hud/hudmanager.h"
#include "game/menus/pause/pausemenu.h"
#include "game/menus/pause/pauseoptionsmenu.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racemanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"

namespace {

// Length in seconds of each local view's fade-in that retryEvent starts after snapping the screen
// to black, so a retry shows half a second of fade per view.
constexpr float kRetryFadeSeconds = 0.5f;
// HUD visibility reasons that retryEvent turns back on, each passed as setVisible(true, reason,
// false) in this order.
constexpr int32_t kHudShowReasons[] = {3, 5, 2, 7, 11};

// True only while a hot-seat manager exists and its active flag is set; commitAndResetStats does
// nothing then.
bool hotSeatPlay() {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active;
}

// Zero without a game instance, so every loop bounded by it runs no times.
int32_t localViews() {
    gaGame* game = gaGame::instance();
    return game ? game->activeViewCount : 0;
}

// True when the player's result stands: a value and no open result.
bool hasFinalResult(const gaPlayerBase* player) { return player && player->result >= 0.0f && !player->resultLocked; }

// Null for a negative index, an index at or past the list's end, or no player list, so callers may
// pass any view index; with two players, playerAt(2) is null.
gaPlayerBase* playerAt(int32_t i) {
    gaPlayerList* list = gaPlayerList::instance();
    return list && i >= 0 && size_t(i) < list->allPlayers.size() ? list->allPlayers[size_t(i)] : nullptr;
}

// The career stats are committed against raceClock before the tracker's stats are reset; during
// hot-seat play neither step happens.
void commitAndResetStats() {
    if (hotSeatPlay()) return;
    if (gaDataTracker* tracker = gaDataTracker::instance()) {
        tracker->commitCareerStats(raceClock);
        tracker->stats.reset();
    }
}

}  // namespace

// Only records the target and raises leavePending; the state change is made by whoever reads the
// flag, so a second call before then replaces the first target.
void gaPauseMenu::setDirectStateRequest(int32_t state) {
    leaveTarget = state;
    leavePending = true;
}

// The pop-up gets the message and both bars but neither yes nor no shown; the leave request is
// made even when no confirm menu exists.
void gaPauseMenu::openConfirm(const char* messageKey) {
    if (gaConfirmMenu* confirm = gaConfirmMenu::find()) {
        confirm->setConfirmMenuDriverColour(-1);
        confirm->setConfirmMenuMessage(messageKey);
        confirm->showMessage = true;
        confirm->withSelectBar = true;
        confirm->showYes = false;
        confirm->withBackBar = true;
        confirm->showNo = false;
    }
    setDirectStateRequest(kStateConfirm);
}

// The page is handed to the options state before the request so it opens there; without a state
// manager or a gaPauseOptionsMenu in that slot the request still goes out and the options keep
// their own page.
void gaPauseMenu::openOptions(int32_t optionsPage) {
    gaStateManager* states = gaStateManager::instance();
    if (auto* options = states ? dynamic_cast<gaPauseOptionsMenu*>(states->getState(kStatePauseOptions)) : nullptr)
        options->initialPage = optionsPage;
    setDirectStateRequest(kStatePauseOptions);
}

// Each local view whose player has no final result gets every screen-fade channel and both device
// fade levels cleared; finished players' views stay as they are. Audio is restored whether or not
// views are touched.
void gaPauseMenu::restoreViewsAndAudio(bool touchViews) {
    if (touchViews) {
        elScreenFade* fade = elScreenFade::instance();
        elGraphicsDevice* graphics = elGraphicsDevice::instance();
        for (int32_t i = 0; i < localViews(); ++i) {
            if (hasFinalResult(playerAt(i))) continue;
            if (fade)
                for (uint32_t c = 0; c < elScreenFade::kChannels; ++c) fade->setChannel(i, c, 0.0f, 0.0f, 1, false);
            if (graphics) {
                graphics->setFadeLevel(0.0f, 0, uint32_t(i), 2);
                graphics->setFadeLevel(0.0f, 1, uint32_t(i), 2);
            }
        }
    }
    if (gaAudioManager* audio = gaAudioManager::instance()) {
        audio->applyVolumeSettings();
        // The other groups, the music, the paused hub line and the playing flag.
        audio->resumeAfterPause();
    }
}

void gaPauseMenu::resumeRace() {
    // The race states fade their own view in when entered again.
    restoreViewsAndAudio(returnStateId < kStateRace || returnStateId > kStateHelicopter);
    if (gaHUDManager* huds = gaHUDManager::instance()) {
        huds->setVisible(true, 7, false);
        huds->setVisible(true, 3, false);
    }
    // Leaves through the leave request, while retryEvent asks the state manager itself.
    setDirectStateRequest(returnStateId);
}

// The same steps as resumeRace; only the upper end of the state range whose views are left alone
// differs, kStateHub here.
void gaPauseMenu::returnToHub() {
    restoreViewsAndAudio(returnStateId < kStateRace || returnStateId > kStateHub);
    if (gaHUDManager* huds = gaHUDManager::instance()) {
        huds->setVisible(true, 7, false);
        huds->setVisible(true, 3, false);
    }
    setDirectStateRequest(returnStateId);
}

void gaPauseMenu::travelToZone(int32_t zone) {
    // Without a hub state the player goes to the origin.
    elMatrix43 at;
    elVec3 location;
    // When hubZoneTarget is unset or returns false, at keeps its default and the player goes to
    // the origin as noted above.
    if (hubZoneTarget && hubZoneTarget(zone, location)) at.row[3] = location;
    // Stats are committed before the respawn and the return, as in quitToHub.
    commitAndResetStats();
    gaPlayerList* list = gaPlayerList::instance();
    // Only the first local player is moved; an empty list or a null front player moves nobody, but
    // the menu still returns to the hub.
    if (list && !list->localPlayers.empty() && list->localPlayers.front()) list->localPlayers.front()->respawnAt(at);
    returnToHub();
}

void gaPauseMenu::retryEvent() {
    // The view snaps to black first so the restart below happens unseen; the per-view fades
    // started after it bring the picture back over kRetryFadeSeconds.
    if (elScreenFade* fade = elScreenFade::instance()) fade->snapToBlack(0, 2);
    gaRaceManager* race = gaRaceManager::instance();
    // Unpausing and re-enabling screen effects happen only when the race was paused.
    if (race && race->paused) {
        race->paused = 0;
        if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(true);
    }
    if (gaHUDManager* huds = gaHUDManager::instance())
        for (int32_t reason : kHudShowReasons) huds->setVisible(true, reason, false);
    if (elScreenFade* fade = elScreenFade::instance())
        for (int32_t i = 0; i < localViews(); ++i) fade->startFade(i, 0.0f, kRetryFadeSeconds, 1);
    // Events started with value 1 or 2 keep their cameras through the retry.
    gaEventSetup* setup = gaEventSetup::instance();
    // Without an event setup the start type reads as 0, so the cameras are reset.
    const int32_t value = setup ? setup->startType : 0;
    const bool keepCameras = value == 1 || value == 2;
    if (race) {
        // Both flags are set before restart() so they are in place while it runs.
        race->restartRequested = 0;
        race->restartedFromPause = keepCameras ? 1 : 0;
        race->restart();
    }
    // The views are left alone here because the fades were already started above; only audio is
    // restored.
    restoreViewsAndAudio(false);
    if (gaVoEventManager* vo = gaVoEventManager::instance()) {
        if (vo->subtitle) vo->subtitle->clear();
        // The current line is replaced with a default value and each event's last play time
        // zeroed, so every voice event counts as not yet played.
        vo->current = gaVoEventManager::Current();
        for (auto& [name, event] : vo->events) event.lastPlayTime = 0.0f;
    }
    if (!keepCameras) {
        if (gaCameraSet* cameras = gaCameraSet::instance()) {
            // Bounded by both the view count and the camera set's controller slots.
            for (int32_t i = 0; i < localViews() && i < gaCameraSet::kMaxControllers; ++i) {
                gaCameraController* c = cameras->controllers[i];
                if (!c) continue;
                // The mode index is clamped to 0..2 before it picks from gaCameraModeTable: an
                // index of 5 takes entry 2, and -1 takes entry 0.
                c->resetState();
                // The switch waits for the end of a running camera update.
                c->requestSwitch(gaCameraModeTable[std::clamp(c->modeIndex, 0, 2)], true);
            }
        }
    }
    // Marked retried only after restart() has run.
    if (race) race->retried = 1;
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(returnStateId);
}

void gaPauseMenu::quitToHub() {
    gaDataTracker* tracker = gaDataTracker::instance();
    // Player 0's stats lose their observer before the stats are committed and reset.
    if (gaRaceStats* stats = tracker ? tracker->getPlayerStats(0) : nullptr) stats->setObserver(nullptr);
    commitAndResetStats();
    if (gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance()) {
        // The backup is restored only if hot-seat play was active; saving is resumed only when the
        // manager asked for it, and that request is cleared.
        const bool wasActive = hotSeat->active != 0;
        hotSeat->active = 0;
        gaSaveGame* save = gaSaveGame::instance();
        if (wasActive && save) {
            save->restoreFromBackup();
            if (hotSeat->restoreSaving) {
                hotSeat->restoreSaving = 0;
                save->savingSuspended = 0;
            }
        }
    }
    // The hub is set up with the current driver colour and unlocks refreshed before the load/save
    // screen is asked to go there.
    if (gaEventSetup* setup = gaEventSetup::instance()) setup->setupHub(setup->driverColour);
    if (gaProgression* progression = gaProgression::instance()) progression->refreshUnlocks();
    gaStateManager* states = gaStateManager::instance();
    // Without a load/save state no request is made, so the game stays in the pause state.
    if (auto* loadSave = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr)
        loadSave->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kInGame, kStateHub, true, true);
}

void gaPauseMenu::quitToDesktop() {
    // The window is closed as by its close button; the game then stops updating.
    if (closeMainWindow) closeMainWindow();
    if (gaGame* game = gaGame::instance()) game->requestQuit();
}

// pendingAction is cleared before acting so the action runs once; quit leaves for the desktop when
// paused in the hub and for the hub otherwise, and any other value does nothing.
void gaPauseMenu::carryOutPending() {
    const int32_t action = pendingAction;
    pendingAction = kNoAction;
    if (action == kRetryAction) {
        retryEvent();
    } else if (action == kQuitAction) {
        if (pausedInHub)
            quitToDesktop();
        else
            quitToHub();
    }
}
