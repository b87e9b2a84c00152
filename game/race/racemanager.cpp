#include "game/race/racemanager.h"

#include <cmath>

#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hotseat/huditemhotseatplayernameoverlay.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

constexpr float kControlThreshold = 0.5f;
constexpr float kWheelieControlThreshold = 1e-8f;
constexpr float kHotSeatOverlaySeconds = 2.0f;
constexpr int32_t kEventModeNoIntro = 4;
constexpr int32_t kHubMode = 0;

int32_t currentEventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

int32_t startType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->startType : 0;
}

int32_t localPlayers() {
    gaPlayerList* list = gaPlayerList::instance();
    return list ? list->localCount : 0;
}

void run(gaRaceStep step) { gaRaceLevel::current().run(step); }

// The hot-seat caption of the first HUD, up while the overlay timer runs; the
// rest of the HUD is hidden for the intro while it is up.
void showHotSeatCaption(bool on) {
    gaHUDManager* huds = gaHUDManager::instance();
    if (!huds) return;
    if (on) huds->setVisible(false, kHUDHideIntro, false);
    gaHUD* first = huds->hud(0);
    auto* caption =
        first ? static_cast<gaHUDItemHotSeatPlayerNameOverlay*>(first->findItem(kHUDHotSeatNameOverlay)) : nullptr;
    if (!caption) return;
    if (on) caption->refreshName();
    caption->setVisible(on);
}

}  // namespace

bool gaRaceManager::isControlEnabled(int32_t n) const {
    if (n < 0) return controlMask != 0;
    if (n >= 31) return false;
    return (controlMask & (1 << n)) != 0;
}

gaRaceManager::gaRaceManager() { raceClock = raceClock2 = raceClock3 = 0.0f; }

void gaRaceManager::reset() {
    // 1.
    if (gaGame* game = gaGame::instance()) game->setTimeScale(1.0f);
    run(gaRaceStep::clearDevicePerRaceList);
    run(gaRaceStep::resetFireTrails);
    // 2.
    paused = raceOver = goToResults = awardFlag = 0;
    // 3.
    run(gaRaceStep::resetCameraModes);
    // 4.
    raceClock = raceClock2 = raceClock3 = 0.0f;
    // The cars' reset below reads the restarted clock, and a race that has
    // not started yet (its clocks stand until the intro ends).
    gaVehicleGame.raceClock = raceClock;
    gaVehicleGame.raceRunning = clocksRun();
    gaEventSetup* setup = gaEventSetup::instance();
    countdownClock = setup ? setup->timeLimit : 0.0f;
    // 5.
    if (gaGame* game = gaGame::instance()) raceSeed = game->randomMT.next();
    controlMask = kAllControls;
    // 6.-11.
    for (gaRaceStep step : {gaRaceStep::resetEnvironment, gaRaceStep::resetPlayers, gaRaceStep::resetCars,
                            gaRaceStep::resetPickupCounters, gaRaceStep::resetTriggers, gaRaceStep::resetSoundManager,
                            gaRaceStep::resetHandlingTable, gaRaceStep::resetLevelEffects,
                            gaRaceStep::resetPrecisionBonus, gaRaceStep::resetPads, gaRaceStep::resetStats,
                            gaRaceStep::resetHuds, gaRaceStep::resetSlalom, gaRaceStep::resetSnapshots,
                            gaRaceStep::resetProps, gaRaceStep::resetDriftGrace, gaRaceStep::resetDestructibles,
                            gaRaceStep::resetPhysicsObjects, gaRaceStep::resetPlayerControls,
                            gaRaceStep::resetPropTriggers, gaRaceStep::resetWallOfDeath,
                            gaRaceStep::clearAchievementFlags, gaRaceStep::killVfxParticles})
        run(step);
    // 12.
    postRaceDelay = -1.0f;
    hotSeatOverlayTime = 0.0f;
    raceOver = 0;
    controlsEnabled = 0;
}

void gaRaceManager::afterReset() {
    if (gaPlayerList* list = gaPlayerList::instance())
        for (gaPlayerBase* player : list->allPlayers) player->onRaceStart();
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t mode = setup ? setup->mode : -1;
    if ((showIntro || secondIntro) && !finished && mode != kEventModeNoIntro) {
        intro.prepare();
        if (hotSeatActive && hotSeatActive()) {
            hotSeatOverlayTime = kHotSeatOverlaySeconds;
            showHotSeatCaption(true);
        } else {
            intro.start(localPlayers(), startType());
        }
    } else {
        intro.prepare();
        intro.raceStart();
    }
}

void gaRaceManager::restart() {
    restartRequested = 1;
    if (!finished) gaRaceLevel::current().fadeView(-1, -1.0f, 0.8f);
    // The run that ends here goes into the career (its clock into the total
    // time), once: the reset empties the record. Hot-seat play commits nothing.
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->commitCareerStats(raceClock);
    reset();
    afterReset();
    // The run that ended was finished (a finish line or another race-ending
    // trigger stopped its clocks); the reset and the start above have read
    // that. The new attempt is not finished: its clocks run and its finish
    // counts, whichever way the run before it ended.
    finished = 0;
}

void gaRaceManager::update(bool ticks) {
    gaRaceLevel& level = gaRaceLevel::current();
    const bool held = heldByPause();
    // 1. Hot-seat overlay.
    if (hotSeatOverlayTime > 0.0f && !held) {
        hotSeatOverlayTime -= stepTimeScaled;
        if (hotSeatOverlayTime <= 0.0f) {
            hotSeatOverlayTime = 0.0f;
            showHotSeatCaption(false);
            intro.start(localPlayers(), startType());
        }
    }
    const bool snapshot = level.isSnapshotShown();
    // 4.
    if (!snapshot && !frozen && !held) {
        bool simulate = true;
        if (!intro.raceStarted) {
            const int32_t type = startType();
            simulate = type == 1 && intro.introStarted;
            // The hot-seat overlay holds the intro back.
            if (hotSeatOverlayTime <= 0.0f) intro.update(stepTimeScaled, type, skipPressed != 0);
            if (type == 1 && intro.raceStarted) simulate = true;
        }
        const float threshold = currentEventType() == 23 ? kWheelieControlThreshold : kControlThreshold;
        if (previousRaceClock < threshold && raceClock >= threshold) {
            intro.finishDisplay(finished != 0);
            controlsEnabled = 1;
        }
        previousRaceClock = raceClock;
        if (simulate) {
            run(gaRaceStep::prepareVehicles);
            run(gaRaceStep::stepVehicles);
            run(gaRaceStep::updatePlayers);
            run(gaRaceStep::updateWallOfDeath);
        }
        run(gaRaceStep::updateVfxInstances);
        // Held on the grid, the players are not stepped: their figures are
        // still measured, so the HUD shows the race's own from its first frame.
        if (!simulate) run(gaRaceStep::updateGoalDistances);
    }
    // 5.
    if (!frozen && !held) run(gaRaceStep::updateCameras);
    // 6.
    if (!snapshot && !held) {
        for (gaRaceStep step : {gaRaceStep::updateTriggers, gaRaceStep::updateGates, gaRaceStep::updatePrecisionBonus,
                                gaRaceStep::updateFireTrails, gaRaceStep::updateEnvironment, gaRaceStep::updateCars,
                                gaRaceStep::updateHuds, gaRaceStep::updateLevelEffects, gaRaceStep::updateSlalom,
                                gaRaceStep::updatePads, gaRaceStep::updateProps, gaRaceStep::updateDestructibles,
                                gaRaceStep::updateStats, gaRaceStep::updatePropTriggers})
            run(step);
        if (ticks) tickClocks();
        run(gaRaceStep::updateGauntlets);
        run(gaRaceStep::updateAnimObjects);
    }
    // 7.
    run(gaRaceStep::updateSnapshots);
    // 8.
    if (inputUpdateEnabled) run(gaRaceStep::updatePlayerControls);
    // 9.
    if (postRaceDelay > 0.0f) {
        postRaceDelay -= stepTimeScaled;
        if (postRaceDelay <= 0.0f) {
            goToResults = 1;
            raceOver = 1;
            postRaceDelay = -1.0f;
        }
    }
}

bool gaRaceManager::clocksRun() const {
    gaEventSetup* setup = gaEventSetup::instance();
    const bool hub = setup && setup->mode == kHubMode;
    const bool racing = intro.raceStarted && !finished && !raceOver && !paused;
    return racing || hub;
}

void gaRaceManager::tickClocks() {
    if (!clocksRun()) return;
    raceClock += stepTimeScaled;
    raceClock2 += stepTimeScaled;
    raceClock3 += stepTimeScaled;
    // The drift grace timer's countdown rate is 1 until the driver specials exist.
    countdownClock -= stepTimeScaled;
}

void gaRaceManager::addTimePenalty(float seconds, float minimum) {
    // The countdown is taken down whether or not the HUD shows it (the
    // countdown item is assumed), and the popup is the HUD stand-in's.
    if (raceClock > minimum && seconds != 0.0f) {
        const float before = countdownClock;
        countdownClock -= std::fabs(seconds);
        if (countdownClock < minimum) countdownClock = minimum;
        if (before - countdownClock > 0.5f) gaRaceLevel::current().hudTimePopup(-std::fabs(seconds));
    }
    // A race timed by its clock carries the penalty on that clock: the result
    // of a timed run is the clock, so a respawn costs its seconds there.
    gaHUDManager* huds = gaHUDManager::instance();
    gaHUD* first = huds ? huds->hud(0) : nullptr;
    gaHUDItem* clock = first ? first->findItem(kHUDRaceClock) : nullptr;
    if (clock && seconds != 0.0f) {
        raceClock += std::fabs(seconds);
        if (auto* readout = dynamic_cast<gaHUDItemGeneric*>(clock)) readout->showValue(std::fabs(seconds));
    }
}

void gaRaceManager::addTimeBonus(float seconds) {
    raceClock += seconds;
    if (raceClock < 0.0f) raceClock = 0.0f;
    // Bonuses are negative seconds: the clock's popup shows them as taken off.
    if (seconds != 0.0f) gaRaceLevel::current().hudTimePopup(-seconds);
}
