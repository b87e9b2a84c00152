/*
 * Resets and queries the single race record. reset returns every field to its start value and
 * reads the event's chain duration. The active combo list keeps, for each id, the position of its
 * latest entry so a lookup needs no scan.
 */
#include "game/stats/racestats.h"

#include "game/base/event/eventinfo.h"
#include "game/base/event/eventsetup.h"
#include "game/stats/timerobserver.h"

float g_chainDuration = kDefaultChainDuration;

// Construction runs reset, so it also reads the current event setup.
gaRaceStats::gaRaceStats() { reset(); }

gaRaceStats::~gaRaceStats() = default;

// Takes ownership of the observer; the previous one is deleted.
void gaRaceStats::setObserver(gaTimerObserver* observer) { m_observer.reset(observer); }

void gaRaceStats::reset() {
    messages.clear();
    clearActive();
    for (gaMessageTally& t : tallies) t = gaMessageTally{};
    banked = 0;
    pending = 0;
    multiplier = 1;
    highestMultiplier = 1;
    owner = -1;
    comboTimer = 0.0f;
    specialResult = 0.0f;
    unknown1 = 0.0f;
    crashDamage = 0;
    specialsEarned = 0;
    specialsUsed = 0;
    boostsUsed = 0;
    unknown2 = 0.0f;
    finishValue = 0.0f;
    finishPosition = -1;
    raceTime = 0.0f;
    unknown3 = -1.0f;
    recordValue = 0.0f;
    resultFlag = 0;
    resultInvalid = 0;
    baseResult = -1.0f;
    distance = 0.0f;
    goalDistance = 0.0f;
    dragRaceFinished = 0;
    longestWheelie = 0.0f;
    longestStoppie = 0.0f;
    longestTwoWheel = 0.0f;
    fourthMaximum = 0.0f;
    for (uint16_t& c : raceCounts) c = 0;
    remainingCountdown = 0.0f;
    timeBonusPoints = 0.0f;
    totalAirTime = 0.0f;
    longestAirTime = 0.0f;
    longestDrift = 0.0f;
    eventGrade = 0;
    unknown4 = 0;
    universalPickups = 0;
    tokenPickups = 0;
    speedCheckTotal = 0.0f;
    // A gaDataTrackerTimerObserver removes itself from its subject in its destructor.
    m_observer.reset();
    gaEventSetup* setup = gaEventSetup::instance();
    // Without an event setup, the default duration is used.
    g_chainDuration = setup ? setup->event.chainDurationTime : kDefaultChainDuration;
}

void gaRaceStats::clearActive() {
    active.clear();
    for (int32_t& i : latestActive) i = -1;
}

const gaComboMessage* gaRaceStats::latestActiveOf(int32_t id) const {
    if (id < 0 || id >= kMessageCount) return nullptr;
    const int32_t i = latestActive[id];
    // The stored position is used only when it is in range and its entry has the same id.
    if (i >= 0 && static_cast<size_t>(i) < active.size() && active[static_cast<size_t>(i)].id == id)
        return &active[static_cast<size_t>(i)];
    // The list was changed from outside: find the latest entry the long way.
    for (size_t j = active.size(); j-- > 0;)
        if (active[j].id == id) return &active[j];
    return nullptr;
}
