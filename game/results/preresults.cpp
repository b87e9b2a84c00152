/*
 * Settles a finished race once, on entry to the pre-results state. evaluateRace turns each
 * non-ghost player's statistics into one result value through resultFor and grades it against the
 * event's goals. It then stores a new best in the save's progression records, sets the event's
 * progress state, awards achievements and passes the hub stage to the unlock screen. enter clears
 * the per-visit fields and runs the evaluation. Unless the run was invalid, it inserts player 0's
 * result into the save's high-score table, then requests the results state. The results screen
 * later reads goalGrade, newRecord and the statistics fields written here (remainingCountdown,
 * timeBonusPoints, baseResult).
 */
#include "game/results/preresults.h"

#include "game/results/resultshost.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/raceachievementflags.h"
#include "game/base/statemanager.h"
#include "game/flow/states/unlockscreen.h"
#include "game/level/levelenvironment.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racemanager.h"
#include "game/results/results.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"

namespace {

// Converts metres per second to miles per hour: for type 0, a top speed of 30 m/s gives floor(30 *
// 2.2369363) = floor(67.108) = 67.
constexpr float kMilesPerHourPerMetrePerSecond = 2.2369363f;
// The race type whose result is the distance still to go; it gets no time bonus, and a car that
// crossed the line invalidates its run.
constexpr int32_t kDragRace = 14;

// Returns null when there is no save, no progression chunk, or the index is negative or past the
// end; callers treat null as nothing to read or store.
gaSaveGameChunkProgression::EventRecord* progressionRecord(int32_t index) {
    gaSaveGame* save = gaSaveGame::instance();
    if (!save || !save->progression || index < 0 ||
        static_cast<size_t>(index) >= save->progression->eventRecords.size())
        return nullptr;
    return &save->progression->eventRecords[static_cast<size_t>(index)];
}

// An event without a progression record is skipped silently; otherwise the best value is
// overwritten and the chunk's dirty flag is set.
void storeBest(const gaEventInfo& event, float value) {
    gaSaveGameChunkProgression::EventRecord* record = progressionRecord(event.eventIndex);
    if (!record) return;
    record->bestValue = value;
    gaSaveGame::instance()->progression->dirty = 1;
}

gaRaceStats* statsOf(int32_t player) {
    gaDataTracker* tracker = gaDataTracker::instance();
    return tracker ? tracker->getPlayerStats(player) : nullptr;
}

// Null when the state manager is missing or the registered results state is not a gaResults;
// evaluateRace uses it to set that state's newRecord flag directly.
gaResults* resultsState() {
    gaStateManager* states = gaStateManager::instance();
    return states ? dynamic_cast<gaResults*>(states->getState(kStateResults)) : nullptr;
}

// Every special event (game 2) of the career has a grade; true when there are none.
bool allSpecialEventsGraded() {
    gaProgression* progression = gaProgression::instance();
    gaSaveGame* save = gaSaveGame::instance();
    if (!progression) return true;
    for (const gaProgression::Group& group : progression->groups)
        for (const gaEventInfo& event : group.events)
            if (event.game == 2) {
                // Without a save or its progression chunk, any game-2 event counts as ungraded, so
                // the answer is false.
                if (!save || !save->progression || save->progression->gradeAt(event.eventIndex) == 0) return false;
            }
    return true;
}

// With no achievement manager, the award is dropped.
void award(uint32_t id) {
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(id);
}

}  // namespace

// Rounds half up to tenths: 78.0968 gives floor(781.468) / 10 = 78.1, and 78.04 gives floor(780.9)
// / 10 = 78.0; a missing time of -1 stays -1.0.
float gaPreResults::roundToTenths(float v) { return std::floor((v + 0.05f) * 10.0f) / 10.0f; }

// Null statistics, or a goal distance of zero or less, yield 0, so the drag result is never
// negative.
float gaPreResults::dragDistanceToGo(const gaRaceStats* stats) {
    return stats && stats->goalDistance > 0.0f ? stats->goalDistance : 0.0f;
}

// This list orders the high-score table only and is separate from the goal direction that
// resultFor sets; enter passes it to insertScore.
bool gaPreResults::highScoreLowerIsBetter(int32_t raceType) {
    return raceType == 14 || raceType == 16 || raceType == 29 || raceType == 30;
}

// lowerIsBetter is cleared first and set only for types 3, 10, 14, 16, 17, 29, 30 and 31. Missing
// statistics count as 0 points and a race time of -1. For example, type 1 with 1200 banked and a
// bonus of 45 gives 1245, and type 16 with 78.0968 s gives 78.1.
float gaPreResults::resultFor(int32_t type, const gaRaceStats* stats, float topSpeed, float timeBonus) {
    const float points = stats ? static_cast<float>(stats->banked) : 0.0f;
    const float raceTime = stats ? stats->raceTime : -1.0f;
    lowerIsBetter = false;
    switch (type) {
    case 0:
        return std::floor(topSpeed * kMilesPerHourPerMetrePerSecond);
    case 1: case 2: case 7: case 19: case 21: case 27: case 28:
        return points + timeBonus;
    case 3:
        lowerIsBetter = true;
        return roundToTenths(stats ? stats->raceTime : 0.0f);
    case 4: case 5: case 15: case 18: case 22:
        return roundToTenths(points);
    case 6:
        return roundToTenths(stats ? stats->specialResult : 0.0f);
    case 10:
        lowerIsBetter = true;
        // The finish position is 0-based here; evaluateRace lowers the type-10 goal targets by one
        // to match.
        return stats ? static_cast<float>(stats->finishPosition) : -1.0f;
    case kDragRace:
        lowerIsBetter = true;
        return roundToTenths(dragDistanceToGo(stats));
    case 16: case 17: case 29: case 30: case 31:
        lowerIsBetter = true;
        return roundToTenths(raceTime);
    case 25:
        return roundToTenths(raceTime);
    default:
        return 0.0f;
    }
}

void gaPreResults::enter(int32_t previousId) {
    if (gaGame* game = gaGame::instance()) game->setTimeScale(1.0f);
    // These are cleared so that nothing from an earlier visit carries into this race's evaluation.
    timeBonusPoints = 0.0f;
    resultValue = 0.0f;
    resultInvalid = false;
    lowerIsBetter = false;
    newRecord = false;
    // evaluateRace may set resultInvalid, which skips the high-score insert below.
    hubStage = evaluateRace();

    gaEventSetup* setup = gaEventSetup::instance();
    gaSaveGame* save = gaSaveGame::instance();
    if (!resultInvalid && setup && save) {
        const gaEventInfo& event = setup->event;
        const int32_t type = event.eventType();
        const gaRaceStats* stats = statsOf(0);
        const bool lower = highScoreLowerIsBetter(type);
        const int32_t slot = event.eventIndex;
        // Type 10's table counts wins. Only a baseResult of 0 (or no statistics at all) adds one:
        // the top entry's count plus one is inserted, so an entry of 3 becomes 4. Any other finish
        // leaves the table untouched.
        if (type == 10) {
            if (!stats || stats->baseResult == 0.0f) {
                // The table counts wins; an empty entry counts as none.
                float wins = 0.0f;
                if (slot >= 0 && slot < gaSaveGameChunkHighScores::kSlots) {
                    const float first = save->highScores.entries[slot][0].score;
                    wins = first == gaSaveGameChunkHighScores::kEmpty ? 0.0f : first;
                }
                save->highScores.insertScore(slot, wins + 1.0f, 0.0f, lower, 0);
            }
        } else {
            // Other types insert player 0's base result and time bonus, in the order
            // highScoreLowerIsBetter gives; missing statistics insert zeros.
            save->highScores.insertScore(slot, stats ? stats->baseResult : 0.0f, stats ? stats->timeBonusPoints : 0.0f,
                                         lower, 0);
        }
    }
    if (gaStateManager::traceChanges) {
        const int32_t grade = setup ? setup->event.getProgressionGrade() : 0;
        const float best = setup ? setup->event.getProgressionBest() : 0.0f;
        std::fprintf(stderr, "pelmar: results settled result %.4f invalid %d grade %d best %.4f record %d stage %d\n",
                     resultValue, resultInvalid ? 1 : 0, grade, best, newRecord ? 1 : 0, hubStage);
    }
    // This is requested on every entry, whether or not the run was invalid.
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(kStateResults);
}

void gaPreResults::exit(int32_t nextId) {
    gaResultsHost::current().setScreenEffects(true);
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->setSceneryVisible(true);
}

// Without an event setup, nothing is graded and only the current hub stage is returned. Otherwise
// every non-ghost player is settled in turn, and the last one's resultValue is what remains.
int32_t gaPreResults::evaluateRace() {
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup) return getHubStage();
    const gaEventInfo& event = setup->event;
    const int32_t type = event.eventType();
    previousGrade = event.getProgressionGrade();
    const int32_t previousStage = getHubStage();
    goalGrade = 0;
    resultValue = 0.0f;

    // The list is copied; an empty list gets a single null entry, which reads the statistics of
    // index 0.
    std::vector<gaPlayerBase*> players;
    if (gaPlayerList* list = gaPlayerList::instance()) players = list->allPlayers;
    // A race without a player list still settles its one record.
    if (players.empty()) players.push_back(nullptr);
    for (gaPlayerBase* player : players) {
        // A ghost keeps no race statistics: settled, it would leave the race's
        // result at "none" (0, or -1 for a time, which meets every goal of a
        // lower-is-better event) whatever the driver did.
        if (player && player->isGhost()) continue;
        const int32_t index = player ? player->index : 0;
        // This is read for each player, so a best stored for an earlier player raises the bar for
        // later ones.
        const float previousBest = event.getProgressionBest();
        timeBonusPoints = 0.0f;
        lowerIsBetter = false;
        resultValue = 0.0f;
        gaRaceStats* stats = statsOf(index);
        // A drag run whose car crossed the end line has overrun it: it has no
        // distance left to count, and fails as a run marked invalid does.
        if (type == kDragRace && stats && stats->dragRaceFinished) stats->resultInvalid = 1;
        // An invalid run returns at once: no grade, record, progress state, achievement or
        // unlock-screen stage is written for this race.
        if (stats && stats->resultInvalid) {
            resultInvalid = true;
            return getHubStage();
        }
        float remaining = 0.0f;
        // The remaining countdown rounds to the nearest point, with a negative clock counted as 0:
        // 12.3 s at 5 points per second gives floor(61.5 + 0.5) = 62.
        if (event.timeBonusPtsPerSec > 0.0f) {
            remaining = std::fmax(countdownClock, 0.0f);
            timeBonusPoints = std::floor(remaining * event.timeBonusPtsPerSec + 0.5f);
        }
        if (type == kDragRace) timeBonusPoints = 0.0f;
        if (stats) {
            stats->remainingCountdown = remaining;
            stats->timeBonusPoints = timeBonusPoints;
        }
        // Only a local player carries a top speed; any other player passes 0, which makes a type-0
        // result 0.
        const auto* local = dynamic_cast<const gaPlayerLocal*>(player);
        resultValue = resultFor(type, stats, local ? local->topSpeed : 0.0f, timeBonusPoints);

        // Goals: positions are 0-based, their goals 1-based.
        const float adjust = type == 10 ? -1.0f : 0.0f;
        // Goals are checked in order, each reached one raising the grade to its parameter. For
        // example, in type 10 with goals 3, 2, 1 and second place (position 1), the targets are 2,
        // 1 and 0: the first two are reached and goalGrade ends as the second goal's parameter.
        for (const gaEventGoal& goal : event.goals) {
            const float target = goal.value + adjust;
            const bool reached = lowerIsBetter ? resultValue <= target : resultValue >= target;
            if (!reached) continue;
            event.raiseProgressionGrade(goal.parameter);
            goalGrade = goal.parameter;
        }

        // The best value, compared as floats: a negative result (no time) never
        // becomes the best. A record beats the best: a result equal to it is
        // no new record; the first pass of an event always is one.
        bool record = false;
        // With lower-is-better, a stored best of 80.0 and a result of 78.1 is stored as a record,
        // while 80.0 is not. On the other branch, the best is written only when it still exceeds
        // what an earlier player stored.
        if (event.getProgressionGrade() > 0 && resultValue >= 0.0f) {
            if (lowerIsBetter) {
                if (resultValue < previousBest || previousGrade < 1) {
                    storeBest(event, resultValue);
                    record = true;
                }
            } else if (resultValue > previousBest || previousGrade < 1) {
                record = true;
                if (event.getProgressionBest() < resultValue) storeBest(event, resultValue);
            }
        }
        // Once any player sets a record, newRecord stays true for this visit.
        if (record && event.getProgressionGrade() > 0) {
            newRecord = true;
            if (gaResults* results = resultsState()) results->newRecord = true;
        }
    }

    gaRaceManager* race = gaRaceManager::instance();
    // Grade 3 is raised to 4 only when the race was not restarted from the pause menu.
    if (event.getProgressionGrade() == 3 && !(race && race->restartedFromPause)) event.raiseProgressionGrade(4);
    const int32_t grade = event.getProgressionGrade();
    if (grade > 0) {
        // A graded event moves to progress state 4 and an ungraded one to 3, each written only
        // when it differs.
        if (event.getProgressState() != 4) event.setProgressState(4);
        const char* name = event.eventName.c_str();
        const char* vehicle = event.vehicle.c_str();
        const gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance();
        // Achievement ids are passed as they stand; each check reads the race's flags, the event
        // type, or the event or vehicle name.
        if (flags && flags->recoveryUsed) award(35);
        if (type == kDragRace && flags && !flags->parachuteUsed) award(36);
        if (type == 6 || std::strstr(name, "y29_event")) award(28);
        if (allSpecialEventsGraded()) award(29);
        // The race keeps no jet-wing flags yet: none was raised.
        if (std::strstr(vehicle, "skyvrolt")) award(38);
        if (gaProgression* progression = gaProgression::instance())
            if (progression->allEventsHaveGrade(1, &event, -1, true)) award(7);
    } else if (event.getProgressState() != 3) {
        event.setProgressState(3);
    }

    // Player 0's baseResult takes the loop's last resultValue minus player 0's time bonus: 1245
    // with a bonus of 45 stores 1200, which enter and the results screen read.
    if (gaRaceStats* stats = statsOf(0)) stats->baseResult = resultValue - stats->timeBonusPoints;
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->recordEventGrade(0, grade);

    const int32_t stage = getHubStage();
    gaStateManager* states = gaStateManager::instance();
    if (auto* unlock = states ? dynamic_cast<gaUnlockScreen*>(states->getState(kStateUnlockScreen)) : nullptr) {
        // previousHubStage is written only while it is still -1, so a later evaluation keeps the
        // earlier stage; hubStage is refreshed every time.
        if (unlock->previousHubStage == -1) unlock->previousHubStage = previousStage;
        unlock->hubStage = stage;
    }
    return stage;
}
