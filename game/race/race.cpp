/*
 * Runs the race state. enter prepares the HUDs and restarts the run after the listed load states.
 * Each update handles the reset key, advances the race manager and runs at most one queued action,
 * which waits while the view fades and takes up the whole frame. After that, update checks car
 * placement and the time limit, counts down the post-race delay, follows scene swaps and applies
 * the current event type's rule. A rule only calls endRace. The next checkTimeLimit then stops the
 * race and sets postRaceDelay, and that delay queues the pre-results state behind a fade-out. The
 * timers and phases a rule uses are cleared by resetResults whenever the run restarts or the car
 * is placed again.
 */
#include "game/race/race.h"

#include "game/menus/loading/tutorialmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/random.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/ghost/ghost.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/hudmanager.h"
#include "game/input/inputmanager.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/online/achievementmanager.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hudids.h"
#include "game/hud/meters/huditemwheeliebalance.h"
#include "game/hud/meters/meterreadings.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/players/playerghost.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/race/sceneswapper.h"
#include "game/stats/datatracker.h"
#include "game/stunts/stunttracker.h"
#include "game/trigger/kinds/smallkinds.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carlist.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

// kNextSceneVariant takes these in turn: index 0, 1, 2, then back to 0.
const char* const gaRace::kSceneVariants[3] = {"acc_alt1", "acc_alt2", "acc"};

namespace {

constexpr float kFadeInRate = 0.2f;
constexpr float kPostRaceFade = 0.3f;
// Type 14 cannot end on its own before the race clock reaches this many seconds.
constexpr float kDragMinimumClock = 10.0f;
constexpr float kRespawnPenaltyMinimum = 5.0f;
// ghostDriverRule scores only once per this many scaled seconds.
constexpr float kGhostScoreSeconds = 3.0f;
constexpr int32_t kPreResults = 15;
constexpr int32_t kHubState = 30;

// -1 matches no case in the event-type switches, so with no setup no rule applies.
int32_t eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

gaPlayerBase* firstPlayer() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
}

// Entering from these previous states runs the full restart, with HUD reset and intro; other
// entries restart only on a pending request.
bool enteredAfterLoad(int32_t previousId) { return previousId == 27 || previousId == 30 || previousId == 37; }

// The step generator's word when no game object exists (tests of the rules alone).
uint32_t burnoutFallbackWord = 1;

// Only flags the end; checkTimeLimit performs the shutdown on its next run, unless the race is
// frozen.
void endRace(gaRaceManager& race) {
    race.goToResults = 1;
    race.raceOver = 1;
}

}  // namespace

void gaRace::enter(int32_t previousId) {
    // A lesson that is due plays first; the race is entered again after it.
    if (gaTutorialManager::instance()->startTutorial()) return;
    gaRaceLevel& level = gaRaceLevel::current();
    gaRaceManager* race = gaRaceManager::instance();
    // Event type 14 shows no score panel in the points logs.
    gaEventSetup* setup = gaEventSetup::instance();
    if (setup && setup->eventType() == 14)
        if (gaHUDManager* huds = gaHUDManager::instance())
            for (int32_t i = 0; i < huds->count; ++i)
                if (gaHUD* hud = huds->hud(i))
                    if (auto* log = dynamic_cast<gaHUDItemPointsLog*>(hud->findItem(kHUDPointsLog))) log->showScorePanel = false;
    // The manager restarts before this state's own restart, so restart() sees the manager's reset
    // values.
    if (enteredAfterLoad(previousId)) {
        level.run(gaRaceStep::resetHuds);
        level.showHuds(true, 5);
        if (race) {
            race->showIntro = 1;
            race->restart();
        }
        restart();
    } else if (race && race->restartRequested) {
        level.run(gaRaceStep::resetHuds);
        restart();
    }
    // The action waits in runPendingAction until the fade-in finishes, and it enables restarts
    // only if the race has already started by then.
    pendingAction = kEnableControls;
    level.fadeView(0, 0.0f, kFadeInRate);
    // Entries from other states keep the pause-retry flags as they were.
    if (race && (enteredAfterLoad(previousId) || previousId == 16 || previousId == 17)) {
        race->restartedFromPause = 0;
        race->retried = 0;
    }
}

void gaRace::restart() {
    gaRaceManager* race = gaRaceManager::instance();
    if (race) race->controlMask = gaRaceManager::kAllControls;
    gaDataTracker* tracker = gaDataTracker::instance();
    if (tracker) tracker->recording = 1;
    if (gaPlayerList* list = gaPlayerList::instance()) {
        bool claimed = false;
        for (gaPlayerBase* p : list->allPlayers) {
            p->setVisible(true);
            // Only the first non-ghost player claims the tracker's stats; later players are
            // skipped by the claimed flag.
            if (!claimed && !p->isGhost() && tracker) {
                tracker->claimStats(p->index);
                claimed = true;
            }
        }
    }
    // Passing false also zeroes postRaceDelay, so a delay left over from the previous run cannot
    // fire.
    resetResults(false);
    if (race) {
        // The manager is updated before its restart request is cleared.
        race->update(true);
        race->restartRequested = 0;
    }
    // Runs after resetResults so these event-specific starting values are not wiped again.
    applyPlayerMultipliers();
    // Stunt scoring: the blue driver's combo timer follows the drift grace.
    if (tracker) {
        gaStuntTracker* stunts = gaStuntTracker::instance();
        tracker->attachComboTimer(stunts ? stunts->driftGraceTimer() : nullptr);
    }
    if (gaStateManager::traceChanges) {
        std::fprintf(stderr, "pelmar: race start type %d\n", int(eventType()));
        if (gaPlayerBase* first = firstPlayer()) {
            const elVec3 at = first->position();
            gaVehiclePhys* v = first->getVehicle();
            std::fprintf(stderr, "pelmar: player 0 grid slot %d at %.3f %.3f %.3f wheels %d\n", int(first->gridSlot),
                         at.x, at.y, at.z, v ? int(v->wheelsOnGround) : 0);
            bool listed = false;
            // Becomes true if any car-list entry holds the first player's car.
            for (const gaCarList::Entry& entry : gaCarList::instance().cars()) listed = listed || entry.car == first->car;
            const bool body = first->car && first->car->bodyVisual;
            std::fprintf(stderr, "pelmar: player 0 car listed %d shown %d body %d driven %d\n", int(listed),
                         first->car ? int(first->car->shown) : 0, int(body), int(v && v->car && v->car == first->car));
        }
    }
}

void gaRace::applyPlayerMultipliers() {
    gaDataTracker* tracker = gaDataTracker::instance();
    // The ghosts' playback speed: the event's opponent values for the first four.
    if (gaPlayerList* list = gaPlayerList::instance()) {
        gaEventSetup* setup = gaEventSetup::instance();
        // Ghost numbers past kMaxGhosts, or past the number of ghosts present, are not touched.
        const size_t count = std::min(list->ghostPlayers.size(), size_t(gaPlayerList::kMaxGhosts));
        for (size_t i = 0; i < count; ++i) {
            auto* ghost = dynamic_cast<gaPlayerGhost*>(list->ghostByNumber[i]);
            if (!ghost) continue;
            const auto& m = setup ? setup->event.opponentMultipliers : nullptr;
            // Ghost i takes column i of multiplier rows 1, 2 and 3. Ghosts 4 and up, and any run
            // without multipliers, play at 1.0 on all three.
            if (m && i < 4)
                ghost->setPlaybackSpeed(m[1][i], m[2][i], m[3][i]);
            else
                ghost->setPlaybackSpeed(1.0f, 1.0f, 1.0f);
        }
    }
    switch (eventType()) {
    // These types start with player 0's result invalid; ghostDriverRule and ghostChaseRule clear
    // that once the player earns it.
    case 22:
    case 29:
        if (tracker) tracker->setResultInvalid(0, true);
        break;
    case 23:
    case 24:
        wheelieScore = 0.0f;
        break;
    case 25:
        if (gaRaceManager* race = gaRaceManager::instance()) race->awardFlag = 1;
        break;
    default:
        break;
    }
}

// Clears everything the event rules keep per run, so a restart or a fresh car placement starts the
// rules from scratch.
void gaRace::resetResults(bool keepDelay) {
    if (gaPlayerList* list = gaPlayerList::instance()) {
        gaDataTracker* tracker = gaDataTracker::instance();
        for (gaPlayerLocal* p : list->localPlayers) {
            // The combo is banked before its multiplier drops back to 1, so points already earned
            // are kept.
            if (!p->isGhost() && tracker) {
                tracker->bankCombo(p->index);
                tracker->setComboMultiplier(p->index, 1, true);
            }
            if (p->car) p->car->clearContactFlags();
        }
    }
    // keepDelay keeps a running post-race countdown alive; every call shown passes false.
    if (!keepDelay) postRaceDelay = 0.0f;
    burnoutGainTimer = 0.0f;
    finishedFlag = 0;
    wheelieGraceTime = 0.0f;
    wheeliePhase = kWaiting;
    ghostDriverTimer = 0.0f;
    wallWarningTimer = 0.0f;
    wallHeight = 0.0f;
    // Four slots; burnoutRule picks one by player index masked with 3.
    for (float& t : wheelSpinSeconds) t = 0.0f;
}

// The HUDs are hidden first, so they are not shown over the pre-results state.
void gaRace::goToPreResults() {
    gaRaceLevel& level = gaRaceLevel::current();
    level.showHuds(false, 5);
    level.requestState(kPreResults);
}

void gaRace::updatePostRaceDelay() {
    // Zero means no countdown is running, and this returns at once.
    if (postRaceDelay <= 0.0f) return;
    postRaceDelay -= stepTimeScaled;
    // With a delay of 1.15 and steps of 0.1, the twelfth step takes it to or below zero and falls
    // through.
    if (postRaceDelay > 0.0f) return;
    postRaceDelay = 0.0f;
    // runPendingAction keeps this action waiting until the fade to 1 over 0.3 has finished.
    pendingAction = kGoToPreResults;
    gaRaceLevel::current().fadeView(0, 1.0f, kPostRaceFade);
    if (eventType() == 13)
        if (gaPlayerBase* first = firstPlayer())
            if (first->car) first->car->clearContactFlags();
    // The time-limit warning goes away.
    if (gaHUDItemEliminationCountdown* warning = countdownItem()) warning->setActive(false);
}

// Looks only at HUD 0; null if that HUD or an item of this type is missing.
gaHUDItemGoalSplitTime* gaRace::gaugeItem() {
    gaHUDManager* huds = gaHUDManager::instance();
    gaHUD* hud = huds ? huds->hud(0) : nullptr;
    return hud ? dynamic_cast<gaHUDItemGoalSplitTime*>(hud->findItem(kHUDGoalSplitTime)) : nullptr;
}

gaHUDItemEliminationCountdown* gaRace::countdownItem() {
    gaHUDManager* huds = gaHUDManager::instance();
    gaHUD* hud = huds ? huds->hud(0) : nullptr;
    return hud ? dynamic_cast<gaHUDItemEliminationCountdown*>(hud->findItem(kHUDEliminationCountdown)) : nullptr;
}

// True while an action is queued, even while it only waits for a fade. update then skips the rest
// of its frame.
bool gaRace::runPendingAction() {
    if (pendingAction == kNoAction) return false;
    gaRaceLevel& level = gaRaceLevel::current();
    if (level.isFading()) return true;
    const int32_t action = pendingAction;
    // Cleared before the switch, so each queued action runs once.
    pendingAction = kNoAction;
    gaRaceManager* race = gaRaceManager::instance();
    switch (action) {
    case kEnableControls:
        // Restarts become allowed only if the race has started by the time the fade ends.
        if (race && race->raceStarted() && gaLevelInputManager) gaLevelInputManager->restartAllowed = 1;
        break;
    case kGoToPreResults:
        goToPreResults();
        break;
    case kResetRestartPrompt:
        if (gaLevelInputManager) gaLevelInputManager->restartAllowed = 0;
        break;
    case kBackToHub:
        if (gaEventSetup* setup = gaEventSetup::instance()) setup->mode = 0;
        if (gaSceneSwapper* swapper = gaSceneSwapper::instance()) swapper->swapScenes();
        level.requestState(kHubState);
        break;
    // Hands the variant name to the swapper and swaps at once, then fades the view back in over
    // 0.3.
    case kNextSceneVariant:
        queuedVariant = kSceneVariants[sceneVariantIndex];
        if (gaSceneSwapper* swapper = gaSceneSwapper::instance()) {
            swapper->queuedName = queuedVariant;
            swapper->swapScenes();
        }
        sceneVariantIndex = (sceneVariantIndex + 1) % 3;
        level.fadeView(0, 0.0f, 0.3f);
        break;
    default:
        break;
    }
    return true;
}

void gaRace::updateSceneSwapFade() {
    gaSceneSwapper* swapper = gaSceneSwapper::instance();
    // Does nothing until the swapper has a queued name; it then queues the return to the hub
    // behind a fade.
    if (!swapper || swapper->queuedName.empty()) return;
    pendingAction = kBackToHub;
    gaRaceLevel::current().fadeView(0, -1.0f, kFadeInRate);
}

void gaRace::checkTimeLimit() {
    gaRaceManager* race = gaRaceManager::instance();
    // The shutdown below sets paused, so it runs only once per race.
    if (!race || race->paused) return;
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t type = eventType();
    // 1. The elimination countdown item.
    gaHUDItemEliminationCountdown* warning = countdownItem();
    // Starts the warning sheet only once the countdown is at or under 5 and the event uses the
    // elimination countdown. It is only shown if the race is still running.
    if (countdownClock <= 5.0f && setup && setup->event.useEliminationCountDown && warning) {
        // The item counts as showing while active: it stays so after its
        // last number, until the race turns it off.
        if (!warning->active) {
            warning->start(gaHUDItemEliminationCountdown::kWarningSheet);
            if (!race->raceOver) warning->setActive(true);
        } else if (race->raceOver) {
            warning->setActive(false);
        }
    }
    // 2. Time up.
    gaDataTracker* tracker = gaDataTracker::instance();
    // Requires raceOver to be clear, so time up fires only on the frame before the shutdown.
    const bool timeUp = countdownClock <= 0.0f && !race->raceOver;
    if (timeUp) {
        const char* name = setup ? setup->event.eventName.c_str() : "";
        // For these types, running out of time fails the run. Type 28 fails unless its event name
        // contains "y26_event".
        const bool fails = type == 13 || type == 16 || type == 17 || type == 29 || type == 30 || type == 31 ||
                           type == 2 || type == 19 || (type == 28 && !std::strstr(name, "y26_event"));
        if (fails && tracker) tracker->setResultInvalid(0, true);
        // Type 13 records the race clock at time up as its finish value, with the result flag
        // cleared.
        if (type == 13 && tracker) {
            tracker->setFinishValue(0, raceClock);
            if (gaRaceStats* stats = tracker->getPlayerStats(0)) stats->resultFlag = 0;
        }
    }
    // 3. The race ends.
    if ((timeUp || race->goToResults) && !race->frozen) {
        race->raceOver = 1;
        // The finished players' race clocks stop where they are.
        if (gaHUDManager* huds = gaHUDManager::instance())
            for (int32_t i = 0; i < huds->count; ++i)
                if (auto* clock = dynamic_cast<gaHUDItemGeneric*>(huds->hud(i)->findItem(kHUDRaceClock))) clock->live = 0;
        // Pausing also makes applyEventRules and this function return early from now on.
        race->paused = 1;
        race->controlMask = 0;
        if (gaLevelInputManager) {
            gaLevelInputManager->restartAllowed = 0;
            gaLevelInputManager->restartRequested = 0;
        }
        gaPlayerBase* first = firstPlayer();
        if (tracker) {
            if (gaRaceStats* stats = tracker->getPlayerStats(0)) {
                // A negative finish position means none is set yet; only then is the first
                // player's rank used.
                if (stats->finishPosition < 0 && first) stats->finishPosition = first->rank;
                stats->raceTime = raceClock;
            }
            tracker->recording = 0;
            tracker->hideComboDisplay();
        }
        // Type 13 waits 1.15 s before pre-results. The 0.0001 used by the other types runs out in
        // this same update for any step longer than that, because updatePostRaceDelay runs right
        // after this.
        postRaceDelay = type == 13 ? 1.15f : 0.0001f;
        // A wall-of-death run that reaches its end has been ridden out.
        if (type == 25)
            if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(27);
        if (gaStateManager::traceChanges) {
            const elVec3 at = first ? first->position() : elVec3();
            std::fprintf(stderr, "pelmar: race over time %.4f result %.4f position %.3f %.3f %.3f\n", raceClock,
                         first ? first->result : -1.0f, at.x, at.y, at.z);
        }
    }
}

// Closeness c falls linearly from 1 at the same spot to 0 at a distance of 35 (1225 is 35
// squared). Each axis that differs costs ten times its (1 - dot). Example: 7 apart gives q = 49
// and c = 0.96, and dots of 0.995 on all three axes cost 0.15, for v = 0.81 and about 81 points.
// The same pose gives 100.
int32_t gaRace::ghostDriverScore(const elMatrix43& player, const elMatrix43& ghost) const {
    const elVec3 d = player.row[3] - ghost.row[3];
    const float q = elVec3::dot(d, d);
    const float c = std::fmax(0.0f, (1225.0f - q) / 1225.0f);
    float dots[3];
    for (int i = 0; i < 3; ++i) {
        dots[i] = elVec3::dot(player.row[i], ghost.row[i]);
        // If any pair of matching axes points more than 90 degrees apart, the score is 0.
        if (dots[i] < 0.0f) return 0;
    }
    const float v = c - 10.0f * ((1.0f - dots[0]) + (1.0f - dots[1]) + (1.0f - dots[2]));
    // ceil rounds any fraction up, so any positive v scores at least 1.
    return v > 0.0f ? int32_t(std::ceil(100.0f * v)) : 0;
}

void gaRace::ghostDriverRule(gaPlayerBase* first) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!first || !list || list->ghostPlayers.empty()) return;
    ghostDriverTimer += stepTimeScaled;
    // Once 3 scaled seconds have built up, the timer restarts at 0 and any overshoot is dropped.
    if (ghostDriverTimer < kGhostScoreSeconds) return;
    ghostDriverTimer = 0.0f;
    // Only a ghost that is still driving its line can be followed: a ghost that is
    // not shown, or whose recording has played out and that stands where its run
    // ended, scores nothing, however close the car waits beside it.
    gaPlayerBase* ghost = list->ghostPlayers.front();
    if (!ghost->visible) return;
    if (const auto* recorded = dynamic_cast<const gaPlayerGhost*>(ghost))
        if (const gaGhost* recording = recorded->getGhost(); recording && recording->finished) return;
    const int32_t points = ghostDriverScore(first->transform, ghost->transform);
    // Close behind the ghost and lined up with it: the combo goes on with message 97.
    // The race starts as lost; once the player has kept up with the ghost and
    // scored for it, the run counts (a player who never came near it still fails).
    if (points > 0)
        if (gaDataTracker* tracker = gaDataTracker::instance())
            if (tracker->scoreFixedMessage(points, 97, 0, false) > 0) tracker->setResultInvalid(0, false);
}

void gaRace::wheelieRule(int32_t type, float angle, bool frontDown, bool rearDown, bool crashing) {
    gaRaceManager* race = gaRaceManager::instance();
    const float dt = stepTimeScaled;
    // Drains the score by 0.5 per scaled second, never below 0.
    const auto fall = [&] { wheelieScore = std::fmax(0.0f, wheelieScore - 0.5f * dt); };
    // The first HUD's balance meter follows the pitch and shows this score.
    gaHUDMeterReadings::raceWheelieScore = wheelieScore;
    if (gaHUDManager* huds = gaHUDManager::instance())
        if (gaHUD* hud = huds->hud(0))
            if (auto* meter = dynamic_cast<gaHUDItemWheelieBalance*>(hud->findItem(kHUDWheelieBalance)))
                meter->setBalance(angle);
    // A crash drains the score but leaves the phase as it is.
    if (crashing) {
        fall();
        return;
    }
    switch (wheeliePhase) {
    case kWaiting:
        if (!frontDown) {
            wheeliePhase = kWheelie;
            if (race) race->awardFlag = 1;
        } else {
            fall();
        }
        break;
    case kWheelie: {
        // Both ends touching ends the wheelie, but this step's score is still added.
        if (frontDown && rearDown) wheeliePhase = kEnded;
        if (!race || !race->raceOver) {
            // k is 1 at 45 degrees, 0.5 at 22.5 or 67.5 (0.125 when cubed, so 1 point per second),
            // and 0 at 0 or 90. Beyond 0 to 90 it is negative, and its cube takes score away.
            const float k = 1.0f - std::fabs(angle - 45.0f) / 45.0f;
            wheelieScore += 8.0f * k * k * k * dt;
        }
        break;
    }
    case kEnded:
        // Type 24 ends the race after one wheelie, once only because of the raceOver check. Other
        // types wait for another wheelie.
        if (type == 24) {
            if (race && !race->raceOver) endRace(*race);
        } else {
            wheeliePhase = kWaiting;
        }
        break;
    default:
        break;
    }
}

float gaRace::burnoutGain(float speed, float spinSeconds, int32_t driveState) {
    static constexpr float kDriveFactors[8] = {1.5f, 1.0f, 1.0f, 1.5f, 0.5f, 0.6f, 0.3f, 0.9f};
    // Gear numbers outside 0 to 7 use factor 1.
    const float f = driveState >= 0 && driveState < 8 ? kDriveFactors[driveState] : 1.0f;
    // For the first 3 s of spin, the gain grows with speed. Example: speed 10 with factor 1 gives
    // 10 × 2.2369363 × 0.05 + 1, about 2.12 per second.
    if (spinSeconds <= 3.0f) return speed * 2.2369363f * 0.05f + f;
    // After that, the gain falls linearly from f to 0 over 2 s of burnoutGainTimer; at 1 s it is
    // 0.5 f. Only this branch advances the timer, and resetResults clears it.
    const float gain = (1.0f - std::fmin(1.0f, burnoutGainTimer / 2.0f)) * f;
    burnoutGainTimer += stepTimeScaled;
    return gain;
}

void gaRace::burnoutRule() {
    // After one player fills the meter, no burnout work is done until resetResults.
    if (finishedFlag) return;
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return;
    const float dt = stepTimeScaled;
    for (gaPlayerLocal* p : list->localPlayers) {
        gaVehiclePhys* v = p->getVehicle();
        if (!v) continue;
        float& spun = wheelSpinSeconds[size_t(p->index) & 3u];
        const bool spinning = v->wheelSpinLevel > 0.0f;
        // Any frame without wheelspin starts the spin time again from 0.
        spun = spinning ? spun + dt : 0.0f;
        // The meter drains 1.5 per second unless the gain below outweighs that.
        float change = -1.5f * dt;
        const float speed = p->speed();
        // Gain counts only while spinning at or above 6.7056 speed.
        if (spinning && speed >= 6.7056f) {
            const int32_t driveState = v->engine ? v->engine->getGear() : 0;
            change += burnoutGain(speed, spun, driveState) * dt;
        }
        p->addBurnout(change);
        gaHUDItemGoalSplitTime* gauge = gaugeItem();
        if (p->burnoutMeter < 100.0f) {
            // The same HUD-0 gauge is shared by every local player.
            if (gauge) gauge->value = raceClock;
            continue;
        }
        p->setResult(raceClock, true);
        if (gaDataTracker* tracker = gaDataTracker::instance()) {
            // The gauge keeps the clock of the last frame before the meter filled.
            tracker->setFinishValue(p->index, gauge ? gauge->value : raceClock);
            if (gaRaceStats* stats = tracker->getPlayerStats(p->index))
                stats->resultFlag = gauge && gauge->noGoalLeft ? 0 : 1;
        }
        // The worn tyre lets go: one wheel, drawn with the step generator, comes off.
        if (gaCar* car = p->car; car && !car->wheelDamageVisuals.empty()) {
            uint32_t& word = gaGame::instance() ? gaGame::instance()->randomWord : burnoutFallbackWord;
            const uint32_t draw = elRandom::advance(word);
            // The drawn word modulo the number of wheel visuals picks which one breaks.
            car->wheelDamageVisuals[draw % uint32_t(car->wheelDamageVisuals.size())].broken = 1;
        }
        // The car carries on along its direction of motion.
        const elVec3 velocity = v->linearVelocity();
        const float along = elVec3::dot(velocity, v->m_transform.row[2]);
        // Keeps only the velocity along the car's forward row, dropping the sideways and vertical
        // parts.
        v->setLinearVelocity(v->m_transform.row[2] * along);
        p->setSkidOut(true);
        p->crashWheel = p->car ? p->car->findBrokenWheel(-1) : -1;
        p->startCrashEffects();
        finishedFlag = 1;
        if (gaRaceManager* race = gaRaceManager::instance()) endRace(*race);
        // Returning here means at most one player can fill the meter per race.
        return;
    }
}

void gaRace::eliminationRule() {
    gaPlayerList* list = gaPlayerList::instance();
    gaRaceManager* race = gaRaceManager::instance();
    if (!list || !race) return;
    int32_t n = 0;
    // The count includes ghosts and any other visible player.
    for (gaPlayerBase* p : list->allPlayers) n += p->visible ? 1 : 0;
    // Only the first player's HUD carries the countdown here.
    gaPlayerLocal* p = list->localPlayers.empty() ? nullptr : list->localPlayers.front();
    gaHUDItemEliminationCountdown* countdown = countdownItem();
    if (!p || !countdown || !countdown->active) return;
    if (countdown->count > 0) {
        // The countdown moves on only with another visible player left and p ranked below n - 1.
        // It then hides the player at ranking[n - 1]. Example: 4 visible and rank 1 hide
        // ranking[3]. The race ends once n is 2 or less.
        if (n - 1 >= 1 && p->rank < n - 1) {
            countdown->update();
            if (size_t(n - 1) < list->ranking.size()) list->ranking[size_t(n - 1)]->setVisible(false);
            if (n <= 2) endRace(*race);
        }
        return;
    }
    // A countdown at zero ends the race with p's clock and rank as its result.
    countdown->setActive(false);
    p->setResult(raceClock, true);
    endRace(*race);
    if (gaDataTracker* tracker = gaDataTracker::instance())
        if (gaRaceStats* stats = tracker->getPlayerStats(p->index)) stats->finishPosition = p->rank;
}

void gaRace::wallOfDeathRule(float height, float contact) {
    gaRaceManager* race = gaRaceManager::instance();
    gaWallOfDeathManager* wall = gaWallOfDeathManager::instance();
    // The wall rule waits while the wall is waiting and while 5 or less is left on the countdown;
    // in that window checkTimeLimit drives the warning.
    if (!race || !wall || wall->isWaiting() || countdownClock <= 5.0f) return;
    gaHUDItemEliminationCountdown* warning = countdownItem();
    if (race->raceOver) {
        if (warning && warning->active) warning->setActive(false);
        return;
    }
    const float exitHeight = wall->exitHeight;
    // wallHeight holds the highest point of this run; resetResults clears it.
    if (height > wallHeight) wallHeight = height;
    // Danger needs more than half the wheels in contact while the wall's exit height is still at
    // or above the highest point reached.
    const bool danger = contact > 0.5f && exitHeight >= wallHeight;
    if (!danger) wall->activate();
    wallWarningTimer -= stepTimeScaled;
    // The warning changes at most once per 0.1 s, and only when its state differs from danger.
    if (wallWarningTimer <= 0.0f && warning && (warning->active != 0) != danger) {
        // Switched on, the warning counts down from the start again.
        if (danger) warning->start(gaHUDItemEliminationCountdown::kWarningSheet);
        warning->setActive(danger);
        wallWarningTimer = 0.1f;
    }
    // Continues only once an existing warning has counted down to zero; the wall is then
    // activated, and a run still in danger becomes invalid.
    if (!warning || warning->count > 0) return;
    wall->activate();
    if (danger)
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setResultInvalid(0, true);
}

void gaRace::applyEventRules() {
    gaRaceManager* race = gaRaceManager::instance();
    // Paused covers the time after the shutdown, so no rule runs once the race has ended.
    if (!race || race->paused) return;
    // Nothing is judged between the intro's start and the race start.
    if (race->intro.introStarted && !race->raceStarted()) return;
    gaPlayerBase* first = firstPlayer();
    const int32_t type = eventType();
    switch (type) {
    case 10:
        eliminationRule();
        break;
    case 13:
        burnoutRule();
        break;
    case 14:
        // A car already backing away from where it came to rest has stopped too.
        if (raceClock >= kDragMinimumClock && first && first->hasComeToRest()) endRace(*race);
        break;
    case 21:
        if (gaDataTracker* tracker = gaDataTracker::instance())
            if (gaRaceStats* stats = tracker->getPlayerStats(0))
                if (stats->universalPickups >= tracker->universalPickupTarget) endRace(*race);
        break;
    case 22:
        ghostDriverRule(first);
        break;
    case 23:
    case 24:
        if (first && first->getVehicle()) {
            gaVehiclePhys* v = first->getVehicle();
            // The forward row's y is clamped to [-1, 1] for asin and converted from radians to
            // degrees.
            const float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, v->m_transform.row[2].y))) * 57.29578f;
            // The code takes wheels 0 and 1 as front and wheels 2 and 3 as rear; each end counts
            // as down if either of its wheels touches.
            const bool front = v->wheels.size() >= 2 && (v->wheels[0]->onGround || v->wheels[1]->onGround);
            const bool rear = v->wheels.size() >= 4 && (v->wheels[2]->onGround || v->wheels[3]->onGround);
            wheelieRule(type, pitch, front, rear, first->isCrashed());
        }
        break;
    case 25:
        // The highest point the car reached on the wall, and whether it rides it.
        if (first && first->getVehicle()) {
            gaVehiclePhys* v = first->getVehicle();
            // Three of four wheels give 0.75, above the 0.5 danger threshold; two give exactly
            // 0.5, which is not above it.
            wallOfDeathRule(first->position().y, float(v->wheelsOnGround) / 4.0f);
        }
        break;
    case 27:
    case 31:
        if (countdownClock <= 0.0f) endRace(*race);
        break;
    case 29: {
        // The chase ends when the first player catches ghost 0.
        gaPlayerList* list = gaPlayerList::instance();
        // Each length is twice the car body's z half-extent.
        gaPlayerBase* ghost = list ? list->ghostByNumber[0] : nullptr;
        gaVehiclePhys* mine = first ? first->getVehicle() : nullptr;
        gaVehiclePhys* theirs = ghost ? ghost->getVehicle() : nullptr;
        const bool caught = mine && theirs &&
                            ghostCaught(first->position(), 2.0f * mine->bodyHalfExtents.z, ghost->position(),
                                        2.0f * theirs->bodyHalfExtents.z);
        ghostChaseRule(first, caught);
        break;
    }
    case 30:
        if (first) {
            first->recordFinish();
            // Ends once a result is recorded with status 0, or when the countdown runs out.
            if ((first->result >= 0.0f && first->status == 0) || countdownClock <= 0.0f) endRace(*race);
        }
        break;
    default:
        break;
    }
}

bool gaRace::ghostCaught(const elVec3& player, float playerLength, const elVec3& ghost, float ghostLength) {
    // Cars of length 4 and 4.4 have a reach of 4.2, so the catch holds within a squared distance
    // of 17.64.
    const float reach = 0.5f * playerLength + 0.5f * ghostLength;
    return elVec3::distanceSquared(player, ghost) <= reach * reach;
}

void gaRace::ghostChaseRule(gaPlayerBase* first, bool caught) {
    gaRaceManager* race = gaRaceManager::instance();
    if (!first || !race) return;
    first->recordFinish();
    if (caught) {
        // Caught: the run counts (the chase starts it as invalid) and is over.
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setResultInvalid(0, false);
        if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(26);
        endRace(*race);
    } else if ((first->result >= 0.0f && first->status == 0) || countdownClock <= 0.0f) {
        endRace(*race);
    }
}

void gaRace::update() {
    // The reset key asks for a retry of this state, as the pause's retry does.
    if (gaLevelInputManager && gaLevelInputManager->restartRequested) {
        gaLevelInputManager->restartRequested = 0;
        // With no retry callback the request is simply dropped, and the frame goes on.
        if (retryFromRequest) {
            retryFromRequest(id);
            return;
        }
    }
    gaRaceManager* race = gaRaceManager::instance();
    // Taken before the manager update, so the trace fires once for each whole second the clock
    // crosses.
    const float clockBefore = raceClock;
    if (race && !race->paused) race->update(true);
    // Once a race second: where the first player is (the frame trace).
    if (gaStateManager::traceChanges && std::floor(raceClock) > std::floor(clockBefore)) {
        if (gaPlayerBase* first = firstPlayer()) {
            const elVec3 at = first->position();
            gaVehiclePhys* v = first->getVehicle();
            std::fprintf(stderr, "pelmar: race %.0f s position %.3f %.3f %.3f speed %.3f wheels %d\n",
                         std::floor(raceClock), at.x, at.y, at.z, first->speed(), v ? int(v->wheelsOnGround) : 0);
        }
    }
    // A queued action, even one that is only waiting for a fade, takes the rest of the frame,
    // including the pause check.
    if (runPendingAction()) return;
    hook();
    if (!gaRaceLevel::current().isSnapshotShown()) {
        // The placement check: a car placed anew since the last update.
        if (race && !race->raceOver && !race->paused) {
            if (gaPlayerBase* first = firstPlayer()) {
                if (gaVehiclePhys* v = first->getVehicle()) {
                    // A change in the car's reset count means it was placed again, so the per-run
                    // rule state starts over.
                    const uint32_t count = uint32_t(v->m_resetCount);
                    if (count != placementMarker) {
                        placementMarker = count;
                        resetResults(false);
                    }
                    if (first->respawnByReset) {
                        first->respawnByReset = 0;
                        // The level's respawn time penalty: its death planes set it
                        // while the level's scenes are read.
                        race->addTimePenalty(gaTriggerDeathPlane::deathTimePenalty, kRespawnPenaltyMinimum);
                    }
                }
            }
        }
        // The time check comes before the delay countdown, so a delay set at shutdown is counted
        // down in the same frame. Rules run last, so an endRace they call is handled on the next
        // update.
        checkTimeLimit();
        updatePostRaceDelay();
        updateSceneSwapFade();
        // Stunt scoring: the stunt tracker (with the drift grace timer).
        if (gaStuntTracker* stunts = gaStuntTracker::instance()) stunts->update();
        applyEventRules();
    }
    // Still reached while a snapshot is shown, but not when a pending action returned earlier.
    openPauseOnRequest();
}
