/*
 * Turns the race's scoring calls into one gaRaceStats record. Each scored message adds to its
 * per-id tally and to either the banked total or the pending combo sum, and messages of priority 2
 * or more extend the combo, whose length sets the multiplier within 1..99. When the combo ends,
 * bankCombo adds pending times the multiplier into banked. The combo timer counts down in update
 * unless a timer observer is attached. Achievements and voice events go out through singleton
 * managers, and each is skipped when its manager is absent. commitCareerStats folds the race
 * record into the save game's statistics chunk and marks the chunk dirty where a value changed.
 */
#include "game/stats/datatracker.h"

#include <algorithm>
#include <cstdio>

#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/stats/msggroupmanager.h"
#include "game/online/achievementmanager.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/stats/datatrackertimerobserver.h"
#include "game/stats/timersubject.h"

namespace {
// What sets a message apart, one bit each, looked up instead of compared: the
// scorers call with ids in no order, and a chain of compares mispredicts.
constexpr uint8_t kBankedAtOnce = 1;  // banked at once
constexpr uint8_t kRepeatable = 2;    // may repeat within a combo
constexpr uint8_t kCountsTwice = 4;   // counts once more in its tally when it extends the combo

// Built at compile time. An id listed several times gets several bits: 0 is repeatable and counts
// twice, while 4 is only repeatable.
struct messageKinds {
    uint8_t bits[kMessageCount] = {};
    constexpr messageKinds() {
        bits[65] |= kBankedAtOnce;
        bits[104] |= kBankedAtOnce;
        for (int32_t id : {0, 4, 55, 58, 103}) bits[id] |= kRepeatable;
        for (int32_t id : {0, 55, 58, 103}) bits[id] |= kCountsTwice;
    }
};
constexpr messageKinds kKinds;

// Ids outside 0..kMessageCount-1 have no kind, so all three tests below are false for them.
uint8_t kindOf(int32_t id) { return id >= 0 && id < kMessageCount ? kKinds.bits[id] : 0; }
bool isBankedAtOnce(int32_t id) { return (kindOf(id) & kBankedAtOnce) != 0; }
bool isRepeatable(int32_t id) { return (kindOf(id) & kRepeatable) != 0; }
bool countsTwice(int32_t id) { return (kindOf(id) & kCountsTwice) != 0; }

// The event set-up's mode while the hub is played.
constexpr int32_t kHubMode = 0;

// -1 without an event set-up, so no test of the type against 7 matches.
int32_t eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

gaSaveGameChunkStats* careerStats() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? &save->stats : nullptr;
}

// The caller passes a valid counter id. Without a save game the career value reads 0.
float careerValue(int32_t id) {
    gaSaveGameChunkStats* career = careerStats();
    return career ? career->counters[id].value : 0.0f;
}

// Sums that stay in the int32 range instead of overflowing.
int32_t satAdd(int32_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// Adds a race count into a 16-bit career counter without wrapping past its top.
void addCount(uint16_t& counter, uint32_t amount, uint8_t& changed) {
    // A zero amount returns here and never marks the chunk changed.
    if (amount == 0) return;
    // The sum is widened to 32 bits before it is capped: 65530 + 10 gives 65535.
    const uint32_t sum = std::min<uint32_t>(static_cast<uint32_t>(counter) + amount, 0xFFFFu);
    // The flag is set only when the counter really moves, so a counter already at 65535 leaves the
    // chunk clean.
    if (sum != counter) {
        counter = static_cast<uint16_t>(sum);
        changed = 1;
    }
}
// The end-to-end runs read what a race scored from the trace.
void traceScore(int32_t id, int32_t points, int32_t player) {
    // Writes nothing unless the state manager's trace flag is on.
    if (gaStateManager::traceChanges)
        std::fprintf(stderr, "pelmar: scored message %d points %d player %d\n", id, points, player);
}
}  // namespace

// False when there is no group manager or no group is enabled. The scorers test this first.
bool gaDataTracker::messagesEnabled() {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups && groups->enabledCount != 0;
}

bool gaDataTracker::isAllowed(int32_t id) {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups && groups->isEnabled(id);
}

// -1 without a group manager, which is below the priority 2 that lets a message extend the combo.
int32_t gaDataTracker::priorityOf(int32_t id) {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups ? groups->getPriority(id) : -1;
}

void gaDataTracker::award(int32_t id) {
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(id);
}

void gaDataTracker::voice(int32_t id) {
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->triggerEvent(id);
}

gaRaceStats* gaDataTracker::getPlayerStats(int32_t player) {
    gaEventSetup* setup = gaEventSetup::instance();
    // In set-up mode 0 (kHubMode) every player shares the one record. Otherwise only its owner
    // gets it, and other players get null.
    if (setup && setup->mode == 0) return &stats;
    return stats.owner == player ? &stats : nullptr;
}

void gaDataTracker::claimStats(int32_t player) {
    // Only an unowned record (owner -1) is claimed. A later claim neither resets the stats nor
    // changes the owner.
    if (stats.owner != -1) return;
    stats.reset();
    stats.owner = player;
}

void gaDataTracker::update() {
    // Active entries age on every step, even with no timer running, so the repeat tests see the
    // scaled time since each entry was added.
    for (gaComboMessage& m : stats.active) m.age += stepTimeScaled;
    // With an observer attached, the timer is left to it. Only a positive timer counts down here.
    if (stats.comboTimer > 0.0f && !stats.observer()) {
        stats.comboTimer -= stepTimeScaled;
        // The combo display of the owner's HUD plays its end and banks; without one the
        // tracker banks itself.
        if (stats.comboTimer <= 0.0f && !(comboDisplayEnds && comboDisplayEnds(stats.owner))) bankCombo(stats.owner);
    }
}

void gaDataTracker::hideComboDisplay() {
    if (comboDisplayStop) comboDisplayStop();
}

void gaDataTracker::bankCombo(int32_t player) {
    gaRaceStats& s = stats;
    if (s.pending != 0) {
        // Pending times the multiplier is computed in 64 bits and then saturated: 40000 pending at
        // x60 banks 2400000, and anything past INT32_MAX stops there.
        s.banked = satAdd(s.banked, static_cast<int64_t>(s.pending) * s.multiplier);
        if (gaStateManager::traceChanges)
            std::fprintf(stderr, "pelmar: combo banked %d x %d total %d\n", s.pending, s.multiplier, s.banked);
        if (eventType() == 7 && s.banked > 99999) award(22);
    }
    // The reset runs even with nothing pending: the per-combo tallies, the timer, the active list
    // and the multiplier all return to their idle values.
    s.pending = 0;
    for (gaMessageTally& t : s.tallies) t.comboCount = 0;
    // The observer expires its own timer. Without one, the timer takes the kExpired value.
    if (gaTimerObserver* observer = s.observer())
        observer->expireTimer();
    else
        s.comboTimer = gaRaceStats::kExpired;
    s.clearActive();
    s.multiplier = 1;
}

void gaDataTracker::endCombo(int32_t player, bool withVoice) {
    if (!messagesEnabled()) return;
    // Voice 17 plays only when the multiplier is above 1, which is tested before bankCombo resets
    // it to 1.
    if (withVoice && stats.multiplier > 1) voice(17);
    bankCombo(player);
}

void gaDataTracker::addMessageScore(int32_t player, int32_t id, int32_t points, bool toBanked, bool toPending) {
    // Out-of-range ids are dropped because they index the tallies, and every score is dropped
    // while not recording.
    if (!messagesEnabled() || id < 0 || id >= kMessageCount || !recording) return;
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return;
    // Each score is also kept, in the order scored, in messages.
    s->messages.push_back(gaScoredMessage{points, id});
    gaMessageTally& t = s->tallies[id];
    t.total = satAdd(t.total, points);
    ++t.count;
    ++t.comboCount;
    t.highest = std::max(t.highest, points);
    // The two flags are independent: with both set the points add to both sums, and with neither
    // set they stay only in the tally.
    if (toBanked) s->banked = satAdd(s->banked, points);
    if (toPending) s->pending = satAdd(s->pending, points);
    traceScore(id, points, player);
}

// The multiplier becomes `updated` (1..99): the highest kept, the voice when it
// rises, the awards of its marks.
inline void gaDataTracker::setMultiplierTo(int32_t updated) {
    gaRaceStats& s = stats;
    // The old value is kept so that the rise voice plays only on an increase. The awards test the
    // new value alone, so later calls at the same level ask for them again.
    const int32_t old = s.multiplier;
    s.multiplier = updated;
    s.highestMultiplier = std::max(s.highestMultiplier, updated);
    if (updated > old) voice(16);
    // The marks are more than 9, 19, 49 and 98, that is, multipliers 10, 20, 50 and 99.
    if (updated > 9) award(24);
    if (updated > 19) award(25);
    if (updated > 49) award(40);
    if (updated > 98) award(44);
}

int32_t gaDataTracker::scoreMessage(int32_t id, int32_t player, float value) {
    static_assert(gaMsgGroupManager::kMessages == kMessageCount);
    // The hottest scorer: the group manager and the record are looked up once, and
    // the checks addMessageScore and extendCombo repeat are already known to pass
    // here (an allowed id lies in 0..106).
    const gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    if (!groups || groups->enabledCount == 0 || !recording || !groups->isEnabled(id)) return 0;
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return 0;
    // The kind is read once and serves both the combo step and the choice between the banked and
    // pending sums.
    const uint8_t kind = kKinds.bits[id];
    gaMessageTally& t = s->tallies[id];
    // A priority below 2 scores without touching the combo or its timer, unlike scoreFixedMessage,
    // which restarts the timer.
    if (groups->getPriority(id) >= 2) {
        // extendCombo, with the record in hand.
        t.count += (kind & kCountsTwice) != 0;
        bool extends = (kind & kRepeatable) != 0;
        if (!extends) {
            const gaComboMessage* latest = s->latestActiveOf(id);
            // A non-repeatable id extends the combo only when it has no active entry or its latest
            // entry is at least kRepeatSeconds old.
            extends = !latest || !(latest->age < kRepeatSeconds);
        }
        if (extends) {
            // addActive and setComboMultiplier(player, active size, true), inline:
            // the id is in range and the tracker records.
            s->latestActive[id] = static_cast<int32_t>(s->active.size());
            s->active.push_back(gaComboMessage{id, 0.0f});
            const int32_t n = static_cast<int32_t>(s->active.size());
            // The combo length becomes the multiplier: the fifth active entry sets x5, and the
            // hundredth still gives 99.
            setMultiplierTo(static_cast<int32_t>(std::clamp<int64_t>(n, 1, 99)));
            if (!s->observer()) s->comboTimer = g_chainDuration;
        }
    }
    // The points come from the id and the caller's value, after the combo step.
    const int32_t points = getMessagePoints(id, value);
    s->messages.push_back(gaScoredMessage{points, id});
    t.total = satAdd(t.total, points);
    ++t.count;
    ++t.comboCount;
    t.highest = std::max(t.highest, points);
    // Ids marked banked at once (65 and 104) go straight to banked. Every other id waits in
    // pending until bankCombo.
    int32_t& sum = (kind & kBankedAtOnce) ? s->banked : s->pending;
    sum = satAdd(sum, points);
    // Adds 1 unless the count already stands at 65535, so it never wraps. commitCareerStats later
    // adds these counts into trickUse.
    s->raceCounts[id] = static_cast<uint16_t>(s->raceCounts[id] + (s->raceCounts[id] != 0xFFFF));
    traceScore(id, points, player);
    return points;
}

int32_t gaDataTracker::scoreMessageWithVoice(int32_t id, int32_t player, float value, int32_t voiceEvent) {
    const int32_t points = scoreMessage(id, player, value);
    // The voice plays only for a non-zero score, so a gated or zero-point message stays silent.
    if (points != 0) voice(voiceEvent);
    return points;
}

int32_t gaDataTracker::scoreFixedMessage(int32_t points, int32_t id, int32_t player, bool banked) {
    if (!messagesEnabled()) return 0;
    const int32_t type = eventType();
    // Kept as is: smash points outside the crash-course event score nothing.
    if (id == 67 && type != 7) return 0;
    // Crash damage is added for ids 66 and 67 before the recording and allowed checks, so it
    // counts even when the message itself scores nothing.
    if (id == 67 || id == 66) addCrashDamage(player, points);
    if (!recording || !isAllowed(id)) return 0;
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return 0;
    // A low-priority message only restarts the combo timer (unless an observer owns the timer).
    // Any other message extends the combo.
    if (priorityOf(id) < 2) {
        if (!s->observer()) s->comboTimer = g_chainDuration;
    } else {
        extendCombo(player, id);
    }
    // Passing banked is not enough: only a banked-at-once id goes to banked. Exactly one of the
    // two sums receives the points.
    const bool toBanked = banked && isBankedAtOnce(id);
    addMessageScore(player, id, points, toBanked, !toBanked);
    // After the combo step, id 0 raises the multiplier by one more, relative to its current value.
    if (id == 0) setComboMultiplier(player, 1, false);
    return points;
}

int32_t gaDataTracker::scoreFixedMessageWithVoice(int32_t points, int32_t id, int32_t player, bool banked) {
    const int32_t scored = scoreFixedMessage(points, id, player, banked);
    // Voice 13 plays for every fixed message that scored.
    if (scored != 0) voice(13);
    return scored;
}

void gaDataTracker::extendCombo(int32_t player, int32_t id) {
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return;
    // The same combo step as in scoreMessage, here through the range-checked helpers.
    if (countsTwice(id)) ++s->tallies[id].count;
    // Entries are only ever appended, so the latest entry of an id is its youngest.
    if (!isRepeatable(id))
        if (const gaComboMessage* latest = s->latestActiveOf(id))
            if (latest->age < kRepeatSeconds) return;
    s->addActive(id);
    setComboMultiplier(player, static_cast<int32_t>(s->active.size()), true);
    if (!s->observer()) s->comboTimer = g_chainDuration;
}

void gaDataTracker::setComboMultiplier(int32_t player, int32_t n, bool absolute) {
    if (!recording) return;
    // A relative step adds to the current multiplier. Either way the result is clamped to 1..99,
    // so 97 + 5 gives 99.
    const int64_t wanted = absolute ? static_cast<int64_t>(n) : static_cast<int64_t>(stats.multiplier) + n;
    setMultiplierTo(static_cast<int32_t>(std::clamp<int64_t>(wanted, 1, 99)));
}

void gaDataTracker::addComboBonus() {
    // Raises the multiplier by 5 and calls addActive five times with id -1, an id outside the
    // message range.
    setComboMultiplier(0, 5, false);
    for (int i = 0; i < 5; ++i) stats.addActive(-1);
}

// Restarts the timer even when an observer is attached.
void gaDataTracker::touchCombo() { stats.comboTimer = g_chainDuration; }

void gaDataTracker::addCrashDamage(int32_t player, int32_t points) {
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return;
    s->crashDamage = satAdd(s->crashDamage, points);
    // The test adds career damage to this race's damage so far, so the award can come mid-race:
    // 99980 career plus 19 does not earn it, while plus 20 does.
    if (careerValue(gaSaveGameChunkStats::STAT_DamageCaused) + static_cast<float>(s->crashDamage) > 99999.0f) award(22);
}

void gaDataTracker::countSpecialUsed(int32_t player) {
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return;
    ++s->specialsUsed;
    // The test is >= 100, so 99 career uses plus the first use in this race earn award 34.
    if (careerValue(gaSaveGameChunkStats::STAT_SpecialsUsed) + static_cast<float>(s->specialsUsed) >= 100.0f) award(34);
}

// A boost pad driven over (pickup kind 0): one boost used; 5000 over the career
// earn their achievement.
void gaDataTracker::countTokenPickup(int32_t player) {
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return;
    ++s->boostsUsed;
    if (careerValue(gaSaveGameChunkStats::STAT_BoostsUsed) + static_cast<float>(s->boostsUsed) >= 5000.0f) award(37);
}

void gaDataTracker::addRaceToken(int32_t player) {
    // Only counts. Unlike the counters above, it asks for no achievement.
    if (gaRaceStats* s = getPlayerStats(player)) ++s->tokenPickups;
}

void gaDataTracker::countSpecialEarned(int32_t player) {
    if (gaRaceStats* s = getPlayerStats(player)) ++s->specialsEarned;
}

void gaDataTracker::recordLongestWheelie(int32_t player, float seconds) {
    // Each record keeps the largest value seen in the race, so smaller ones are ignored.
    if (gaRaceStats* s = getPlayerStats(player)) s->longestWheelie = std::max(s->longestWheelie, seconds);
}

void gaDataTracker::recordLongestStoppie(int32_t player, float seconds) {
    if (gaRaceStats* s = getPlayerStats(player)) s->longestStoppie = std::max(s->longestStoppie, seconds);
}

void gaDataTracker::recordLongestTwoWheel(int32_t player, float seconds) {
    if (gaRaceStats* s = getPlayerStats(player)) s->longestTwoWheel = std::max(s->longestTwoWheel, seconds);
}

void gaDataTracker::recordLongestDrift(int32_t player, float metres) {
    if (gaRaceStats* s = getPlayerStats(player)) s->longestDrift = std::max(s->longestDrift, metres);
}

void gaDataTracker::setRecordValue(int32_t player, float value) {
    if (gaRaceStats* s = getPlayerStats(player)) s->recordValue = value;
}

void gaDataTracker::setSpecialResult(int32_t player, float value) {
    if (gaRaceStats* s = getPlayerStats(player)) {
        s->specialResult = value;
        // Both setSpecialResult and setFinishValue raise resultFlag, and neither clears it.
        s->resultFlag = 1;
    }
}

void gaDataTracker::setFinishValue(int32_t player, float value) {
    if (gaRaceStats* s = getPlayerStats(player)) {
        s->finishValue = value;
        s->resultFlag = 1;
    }
}

void gaDataTracker::setFinishPosition(int32_t player, int32_t position) {
    if (gaRaceStats* s = getPlayerStats(player)) s->finishPosition = position;
}

void gaDataTracker::setResultInvalid(int32_t player, bool invalid) {
    if (gaRaceStats* s = getPlayerStats(player)) s->resultInvalid = invalid ? 1 : 0;
}

void gaDataTracker::recordEventGrade(int32_t player, int32_t grade) {
    gaRaceStats* s = getPlayerStats(player);
    if (!s) return;
    s->eventGrade = grade;
    // Grade 3 or 4 earns award 1 at once. The tier awards below also need a progression.
    if (grade == 3 || grade == 4) award(1);
    gaProgression* progression = gaProgression::instance();
    if (!progression) return;
    gaEventSetup* setup = gaEventSetup::instance();
    const gaEventInfo* current = setup ? &setup->event : nullptr;
    // Per driver colour green, blue, yellow, red, then all colours.
    struct Tier {
        int32_t grade;
        int32_t ids[5];
    };
    static constexpr Tier kTiers[3] = {
        {1, {5, 4, 3, 2, 6}},
        {3, {11, 10, 9, 8, 41}},
        {4, {45, 47, 46, 48, 49}},
    };
    for (const Tier& tier : kTiers) {
        // The tiers are cumulative: grade 4 checks all three, while grade 2 checks only the first.
        // Each tier asks allEventsHaveGrade for colours 0..3 and then for -1, meaning all colours.
        if (grade < tier.grade) continue;
        for (int32_t colour = 0; colour < 4; ++colour)
            if (progression->allEventsHaveGrade(tier.grade, current, colour, true)) award(tier.ids[colour]);
        if (progression->allEventsHaveGrade(tier.grade, current, -1, true)) award(tier.ids[4]);
    }
}

void gaDataTracker::collectPickup(const char* name, int32_t listIndex) {
    gaSaveGame* save = gaSaveGame::instance();
    if (!save || !save->progression || !name) return;
    // The chunk lower-cases the name in place: work on a copy.
    char copy[128];
    // A name longer than 127 characters is cut to fit, and the copy is always terminated.
    std::snprintf(copy, sizeof copy, "%s", name);
    // Collected only when findTokenPickup finds the name in that list.
    if (save->progression->findTokenPickup(copy, listIndex, 0)) save->progression->collectTokenPickup(copy, listIndex);
}

void gaDataTracker::attachComboTimer(gaTimerSubject* driftGraceTimer) {
    gaEventSetup* setup = gaEventSetup::instance();
    const bool blue = setup && setup->driverColour == kDriverBlue;
    gaRaceStats* s = getPlayerStats(0);
    // An observer is made only for the blue driver, with a timer and a record. Every other case
    // detaches any observer.
    if (blue && driftGraceTimer && s) {
        auto* observer = new gaDataTrackerTimerObserver(driftGraceTimer, s);
        s->setObserver(observer);
        driftGraceTimer->addObserver(observer);
    } else {
        stats.setObserver(nullptr);
    }
}

void gaDataTracker::commitCareerStats(float raceClock) {
    // Nothing is committed while hot-seat multiplayer is active.
    if (gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance())
        if (hotSeat->active) return;
    gaSaveGame* save = gaSaveGame::instance();
    if (!save) return;
    using stat = gaSaveGameChunkStats;
    stat& career = save->stats;
    // add ignores zero and negative amounts, and keepMax ignores values that are not larger. The
    // chunk is therefore dirtied only by a real change.
    auto add = [&](int32_t id, float amount) {
        if (amount > 0.0f) {
            career.counters[id].value += amount;
            career.dirty = 1;
        }
    };
    auto keepMax = [&](int32_t id, float value) {
        if (value > career.counters[id].value) {
            career.counters[id].value = value;
            career.dirty = 1;
        }
    };
    // 1.
    add(stat::STAT_TotalTime, raceClock);
    // 2.
    if (save->progression) keepMax(stat::STAT_TokensCollect, static_cast<float>(save->progression->countCollectedTokens()));
    // 3.
    if (gaRaceStats* s = getPlayerStats(0)) {
        add(stat::STAT_DistTravelled, s->distance);
        add(stat::STAT_TotalAirTime, s->totalAirTime);
        keepMax(stat::STAT_LongestAirTime, s->longestAirTime);
        keepMax(stat::STAT_LongestDrift, s->longestDrift);
        keepMax(stat::STAT_HighestCombo, static_cast<float>(s->highestMultiplier));
        // Crash score is kept only in event type 7.
        if (eventType() == 7) keepMax(stat::STAT_CrashScore, s->baseResult);
        if (s->longestTwoWheel > 0.0f) keepMax(stat::STAT_LongestSki, s->longestTwoWheel);
        add(stat::STAT_PickupsUniversal, static_cast<float>(s->universalPickups));
    }
    // 4. Per driver colour, per colour and chosen vehicle (six per colour), per event type.
    // These count the runs the player raced: an event whose clock ran. A commit
    // with no run behind it (a level's first start, a restart before the go)
    // and a spell in the hub add nothing here, so the favourites follow the races.
    gaEventSetup* setup = gaEventSetup::instance();
    const bool raced = raceClock > 0.0f && setup && setup->mode != kHubMode;
    const int32_t colour = raced ? setup->driverColour : -1;
    // Colour is -1 when no run was raced, so this range test fails.
    if (colour >= 0 && colour < stat::kDrivers) {
        addCount(career.driverUse[colour], 1, career.dirty);
        const int32_t vehicle = save->settings.chosenVehicle[colour];
        // There are six vehicle counters per colour: colour 2 with vehicle 3 uses vehicleUse[15].
        if (vehicle >= 0 && vehicle < 6) addCount(career.vehicleUse[colour * 6 + vehicle], 1, career.dirty);
    }
    // Event game 0 or -1 counts no challenge.
    if (raced && setup->event.game != 0 && setup->event.game != -1) {
        const int32_t type = setup->eventType();
        if (type >= 0 && type < stat::kChallenges) addCount(career.challengeUse[type], 1, career.dirty);
    }
    // 5.
    for (int32_t id = 0; id < kMessageCount; ++id) addCount(career.trickUse[id], stats.raceCounts[id], career.dirty);
    // 6.
    add(stat::STAT_DamageCaused, static_cast<float>(stats.crashDamage));
    // These race counts, like the trickUse counts above, are read from the shared record directly
    // rather than through getPlayerStats.
    add(stat::STAT_SpecialsEarned, static_cast<float>(stats.specialsEarned));
    add(stat::STAT_SpecialsUsed, static_cast<float>(stats.specialsUsed));
    add(stat::STAT_BoostsUsed, static_cast<float>(stats.boostsUsed));
}
