/*
 * Runs the results state. enter takes the settled values through setupValues and builds the sheet,
 * prompts and tweens. It also silences the car audio, hides scenery and screen effects, zeroes the
 * race's control mask and starts the darkening. Each update pumps the leaderboard and runs the
 * darkening and any pending action, which takes the whole frame; otherwise it handles input,
 * counts the tally with one sound per tick, then updates the sheet and the tweens. handleInput
 * turns a choice into a pending action plus a fade, and runPendingAction waits for the fade and
 * the darkening before calling exitToNext or retry. exit ignores pop-up states; otherwise it
 * restores what enter changed and tears the sheet down, so the next enter rebuilds it.
 */
#include "engine/ui/uiscreen.h"
#include "game/results/results.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/core/math/curve.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/soundmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerlist.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/results/preresults.h"
#include "game/results/resultshost.h"
#include "game/results/resultvalues.h"
#include "game/results/snapshot.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"

namespace {

// These are the darkenLevel targets: full for darkenMode 1, and 0.8 for mode 2 (0 in the snapshot
// view); the host receives the level negated.
constexpr float kDarkTarget = 1.0f;
constexpr float kDimTarget = 0.8f;
// HUD hide reasons a retry lifts.
constexpr int32_t kHudReasons[] = {3, 5, 2, 7, 11};

// An inactive hot-seat manager returns null, so callers treat the game as single-player.
gaHotSeatMultiplayerManager* activeHotSeat() {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active ? hotSeat : nullptr;
}

void requestState(int32_t id) { gaRaceLevel::current().requestState(id); }

void trace(const char* what) {
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: results %s\n", what);
}

}  // namespace

void gaResults::playSound(const elAudioName& name) {
    elAudioManager* audio = elAudioManager::instance();
    // Without an audio manager or with an invalid name, nothing plays.
    if (!audio || !name.isValid()) return;
    elSSP<elAudio> sound;
    audio->playSound(sound, name, 0, 1.0f, 0.0f, nullptr, 1, nullptr);
}

void gaResults::playTableSound(const char* key) {
    // The audio table gives the sound its file, volume and group; without the
    // game's audio manager the key itself is played.
    if (gaAudioManager* audio = gaAudioManager::instance())
        audio->playSound(elAudioName(key));
    else
        playSound(elAudioName(key));
}

elAudioName gaResults::menuSound(int32_t which) {
    static const char* const kNames[] = {"UI/MenuNav/UI_Confirm", "UI/MenuNav/Back", "UI/MenuNav/UI_Cycle"};
    // Indices 0, 1 and 2 are confirm, back and cycle; any other index gives a default name. A
    // valid sound set on the UI manager wins over the fixed path.
    if (which < 0 || which > 2) return elAudioName();
    if (elUIManager* ui = elUIManager::instance()) {
        const elAudioName& set = which == 0 ? ui->confirmSound : (which == 1 ? ui->backSound : ui->cycleSound);
        if (set.isValid()) return set;
    }
    return elAudioName(kNames[which]);
}

int32_t gaResults::retryStateFor(const char* name) {
    if (!name) return kStateRace;
    // The checks are substring matches, and the first match wins in the order listed: a name
    // holding both "y21" and "g8" goes to the helicopter state.
    if (std::strstr(name, "y25") || std::strstr(name, "y21") || std::strstr(name, "y29")) return kStateHelicopter;
    if (std::strstr(name, "g13")) return kStateSnowballDuel;
    if (std::strstr(name, "g8")) return kStateJetDuel;
    if (std::strstr(name, "r26")) return kStateBulletTrain;
    return kStateRace;
}

void gaResults::enter(int32_t previousId) {
    // The flag, units and retry state are refreshed on every entry, including a return from a
    // pop-up; the sheet is built only while built is false.
    retryRequested = false;
    gaSaveGame* save = gaSaveGame::instance();
    imperialUnits = save && save->settings.imperialUnits;
    gaEventSetup* setup = gaEventSetup::instance();
    retryStateId = retryStateFor(setup ? setup->event.eventName.c_str() : nullptr);
    // A pop-up left over the screen comes back to it as it was.
    if (built) return;
    built = true;
    snapshotView = false;
    setupValues();
    const int32_t type = setup ? setup->eventType() : -1;
    valueKind = resultValueKind(type);
    // The board holds type 3's times as 10000 - t: its rows read them back as such.
    panel.valueKind = type == 3 ? 4 : valueKind;
    panel.imperialUnits = imperialUnits;
    // The tally takes the values setupValues produced above, so setupValues must run first; the
    // tweens are cleared before the tally gets their pointer.
    tally.reset(type, startValue, targetValue, timeBonus, timeLeft, lowerIsBetter, failed, goalTargets);
    tweens.clear();
    tally.tweens = &tweens;
    buildSheet();
    createPassFailTexts();
    createButtonPrompts();
    registerTweenTargets();
    // The level's car audio falls silent under the sheet.
    if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->reset();
    createSnapshotPrompts();
    if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->showNextSnapshot();
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->setSceneryVisible(false);
    gaResultsHost::current().setScreenEffects(false);
    playTableSound(failed ? "resultsFail" : "resultsPass");
    trace(failed ? "shown failed" : "shown passed");
    // kWait keeps runPendingAction returning true, which skips input, until the darkening ends. It
    // then clears to kNoAction, since no case matches it.
    pendingAction = kWait;
    darkenMode = 2;
    if (gaRaceManager* race = gaRaceManager::instance()) {
        // The mask is saved and zeroed while the sheet shows; exit restores it, except on a pop-up
        // exit.
        savedControlMask = race->controlMask;
        race->controlMask = 0;
    }
    setLeaderboardFilter(filter);
    refreshNeeded = refreshNeeded || panel.online;
    // The level starts fully dark, and darkenMode 2 eases it toward 0.8.
    darkenLevel = kDarkTarget;
}

void gaResults::update() {
    checkOnline();
    if (refreshNeeded) refreshLeaderboardPanel();
    updateLeaderboardArrows(stepTimeScaled);
    if (runPendingAction()) return;
    if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->updateViewer(stepTimeScaled);
    gaResultsHost::current().updateCameras();
    handleInput();
    const int32_t ticksBefore = tally.ticks;
    tally.update(stepTimeScaled);
    // One sound plays per tick passed, so a frame that skips several ticks plays several.
    for (int32_t t = ticksBefore; t < tally.ticks; ++t) playTableSound("tally");
    displayedValue = tally.displayedValue;
    applyIntroPose();
    updateSheet();
    // The tweens run on the unscaled frame time and land on top of the sheet's pose.
    tweens.update(stepTimeUnscaled);
}

void gaResults::setupValues() {
    checkOnline();
    gaEventSetup* setup = gaEventSetup::instance();
    gaDataTracker* tracker = gaDataTracker::instance();
    gaRaceStats* stats = tracker ? tracker->getPlayerStats(0) : nullptr;
    const int32_t type = setup ? setup->eventType() : -1;
    displayedValue = targetValue = startValue = 0.0f;
    lowerIsBetter = false;
    failed = false;
    valueOffsetY = 0.0f;
    if (stats && stats->resultInvalid) {
        // The invalid flag is consumed: it is cleared here, so a return through setupValues would
        // not fail the same run again.
        stats->resultInvalid = 0;
        failed = true;
    }
    timeLeft = stats ? stats->remainingCountdown : 0.0f;
    timeBonus = stats ? static_cast<int32_t>(stats->timeBonusPoints) : 0;
    // A race time shows as it was settled and graded (rounded to tenths by the
    // pre-results), never as the raw clock: 78.0968 s was graded as 78.1.
    const float raceTime = gaPreResults::roundToTenths(stats ? stats->raceTime : -1.0f);
    switch (type) {
    case 0:
        targetValue = std::round(stats ? stats->baseResult : 0.0f);
        // Each further digit moves the type-0 value 34 to the left of 260.
        valueOffsetX = 260.0f - 34.0f * float(countDigitsBeyondFirst(targetValue));
        break;
    case 1: case 2: case 4: case 5: case 7: case 19: case 21: case 22: case 27: case 28: {
        const float points = stats ? float(stats->banked) : 0.0f;
        targetValue = points;
        valueOffsetX = 26.0f * float(countGroupedCharacters(points + float(timeBonus)) - 1) + 14.0f;
        break;
    }
    case 3:
        targetValue = stats ? stats->baseResult : 0.0f;
        lowerIsBetter = true;
        valueOffsetX = 170.0f;
        break;
    case 6:
        targetValue = stats ? stats->specialResult : 0.0f;
        valueOffsetX = 170.0f;
        break;
    case 10:
        // The position shows 1-based, and a failed run shows 3. The count starts 0.4 above the
        // target and runs down to it.
        targetValue = failed ? 3.0f : float((stats ? stats->finishPosition : -1) + 1);
        startValue = displayedValue = targetValue + 0.4f;
        lowerIsBetter = true;
        valueOffsetX = 30.0f - 34.0f * float(countDigitsBeyondFirst(targetValue));
        valueOffsetY = 20.0f;
        break;
    case 14:
        targetValue = failed ? -777.0f : gaPreResults::dragDistanceToGo(stats);
        lowerIsBetter = true;
        valueOffsetX = failed ? 12.0f * float(std::strlen(resultsText("InvalidFeetValue"))) + 98.0f
                              : 12.0f * float(countDigitsBeyondFirst(targetValue)) + 98.0f;
        break;
    case 16: case 17: case 29: case 30: case 31:
        targetValue = raceTime;
        lowerIsBetter = true;
        valueOffsetX = 170.0f;
        break;
    case 25:
        targetValue = raceTime;
        valueOffsetX = 170.0f;
        break;
    default:
        break;
    }
    // In hot-seat play the result belongs to the seat whose turn it is.
    if (gaHotSeatMultiplayerManager* hotSeat = activeHotSeat()) {
        if (gaHotSeatMultiplayerManager::Seat* seat = hotSeat->findByPad(hotSeat->currentTurn)) {
            seat->finished = failed ? 0 : 1;
            // A seat's result is the time bonus plus the target, or 0 and unfinished on failure;
            // the seats are then re-sorted in the event's direction.
            seat->result = failed ? 0.0f : float(timeBonus) + targetValue;
            if (lowerIsBetter)
                hotSeat->sortLowestFirst();
            else
                hotSeat->sortHighestFirst();
        }
    }
    // Three goals are read from the event, or zeros without a setup.
    for (int i = 0; i < 3; ++i) goalTargets[i] = setup ? setup->event.goals[i].value : 0.0f;
    // No goal reached fails the event as well.
    gaStateManager* states = gaStateManager::instance();
    auto* pre = states ? dynamic_cast<gaPreResults*>(states->getState(kStatePreResults)) : nullptr;
    // Besides an invalid run, a missing statistics record or a pre-results goalGrade of 0 fails
    // the event.
    if (!stats || (pre && pre->goalGrade == 0)) failed = true;
    // Posted after failed is final.
    uploadScore();
}

bool gaResults::runPendingAction() {
    gaResultsHost& host = gaResultsHost::current();
    if (darkenMode == 1 || darkenMode == 2) {
        // While in mode 1 or 2, the darkening eases every frame; mode returns to 0 when
        // approachValue reports arrival.
        const float target = darkenMode == 1 ? kDarkTarget : (snapshotView ? 0.0f : kDimTarget);
        if (approachValue(darkenLevel, target, stepTimeScaled)) darkenMode = 0;
        host.setViewDimming(-darkenLevel, true);
    }
    if (pendingAction == kNoAction) return false;
    // A pending action waits for both the fade and the darkening. It is cleared before it runs, so
    // exitToNext can set kWait again.
    if (host.isFading() || darkenMode != 0) return true;
    const int32_t action = pendingAction;
    pendingAction = kNoAction;
    switch (action) {
    case kExit:
        exitToNext();
        break;
    case kRetry:
        retry();
        break;
    case kRebuild:
        // Rebuilding the level in place is not offered by any choice of the screen.
        darkenMode = 2;
        break;
    default:
        break;
    }
    return true;
}

void gaResults::handleInput() {
    gaResultsHost& host = gaResultsHost::current();
    {
        const int32_t picked = screen ? screen->update(stepTimeUnscaled) : -1;
        // Only the retry and exit items are kept; any other pick stores 0 for the host's
        // pickedItem.
        host.screenPicked = picked == kRetryItem || picked == kExitItem ? picked : 0;
    }
    const int32_t item = host.pickedItem();
    const uint32_t pressed = host.pressedButtons();
    const bool hotSeat = activeHotSeat() != nullptr;
    // Retry is not offered in hot-seat play, and exit is. If both are chosen in one frame, retry
    // wins.
    if (!hotSeat && ((pressed & kRetryButton) || item == kRetryItem)) {
        pendingAction = kRetry;
        // A prompt the screen activated played its own sound.
        if (host.screenPicked != kRetryItem) playSound(menuSound(kConfirmSound));
        // The fade starts now, and runPendingAction runs the action once it ends.
        host.fadeView(0, -1.0f, kFadeSeconds);
        trace("retry chosen");
    } else if ((pressed & kExitButton) || item == kExitItem) {
        pendingAction = kExit;
        if (host.screenPicked != kExitItem) playSound(menuSound(kBackSound));
        host.fadeView(0, -1.0f, kFadeSeconds);
        trace("exit chosen");
    } else if ((pressed & kToggleButton) && !standingsShown && togglePromptShown) {
        showSnapshotView(!snapshotView);
    } else if ((pressed & kSkipButton) && !standingsShown && snapshotView && skipPromptShown) {
        if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->showNextSnapshot();
    }
    // The leaderboard is navigated every frame outside hot-seat play, even in a frame that picked
    // an action.
    if (!hotSeat) navigateLeaderboard(pressed);
}

void gaResults::exitToNext() {
    gaHotSeatMultiplayerManager* hotSeat = activeHotSeat();
    gaResultsHost& host = gaResultsHost::current();
    if (!hotSeat) {
        requestState(kStateUnlockScreen);
        return;
    }
    // With three players, turn 0 moves to 1 and turn 1 to 2, each followed by a retry. Turn 2
    // gives 3, equal to the count, so the standings show; the exit after that leads to the unlock
    // screen.
    const int32_t next = hotSeat->currentTurn + 1;
    if (next != hotSeat->playerCount) {
        // The turn is only advanced below 4; the retry still runs.
        if (next < 4) hotSeat->currentTurn = static_cast<uint8_t>(next);
        retry();
        return;
    }
    // kWait holds off input until the fade below ends.
    pendingAction = kWait;
    if (!standingsShown) {
        standingsShown = true;
        host.fadeView(0, 0.0f, kFadeSeconds);
        trace("standings shown");
    } else {
        standingsShown = false;
        host.fadeView(0, -1.0f, kFadeSeconds);
        requestState(kStateUnlockScreen);
    }
}

void gaResults::retry() {
    gaHotSeatMultiplayerManager* hotSeat = activeHotSeat();
    // After the last player, with the standings shown, the round is restarted and the standings
    // flag cleared.
    if (hotSeat && hotSeat->currentTurn + 1 == hotSeat->playerCount && standingsShown) {
        hotSeat->restartRound();
        standingsShown = false;
    }
    // The new attempt races the run just driven when the event has a test ghost.
    if (gaPlayerList* players = gaPlayerList::instance()) players->handRecordingToTestGhosts();
    gaRaceLevel& level = gaRaceLevel::current();
    // Each listed HUD hide reason is lifted.
    for (int32_t reason : kHudReasons) level.showHuds(true, reason);
    if (gaRaceManager* race = gaRaceManager::instance()) {
        // The restart-requested and show-intro bytes: a retry restarts without the intro.
        race->restartRequested = 1;
        race->showIntro = 0;
        race->restart();
        // Camera modes are reset only when restart() cleared both bytes.
        if (!race->restartRequested && !race->showIntro) level.run(gaRaceStep::resetCameraModes);
    }
    requestState(retryStateId);
    retryRequested = true;
}

void gaResults::exit(int32_t nextId) {
    // A pop-up over the screen keeps it as it is.
    if (nextId == kStateConfirm || nextId == kStateSignIn || nextId == kStateInternetPopup) return;
    // Restores the mask that enter saved.
    if (gaRaceManager* race = gaRaceManager::instance()) race->controlMask = savedControlMask;
    gaResultsHost::current().setViewDimming(0.0f, false);
    gaResultsHost::current().setScreenEffects(true);
    tweens.clear();
    tally.tweens = nullptr;
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
        screen.reset();
    }
    gaResultsHost::current().screenPicked = 0;
    sheet.clear();
    releaseLeaderboard();
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->setSceneryVisible(true);
    newRecord = false;
    // Cleared so the next real entry rebuilds the sheet.
    built = false;
    retryRequested = false;
    snapshotView = false;
    standingsShown = false;
    pendingAction = kNoAction;
    darkenMode = 0;
}
