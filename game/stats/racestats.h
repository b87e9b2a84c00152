// The statistics of the race being driven: points per message, the running combo with
// its multiplier, counters, records and the finish result. One record, owned by one
// player at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/stats/messagepoints.h"

class gaTimerObserver;

struct gaScoredMessage {
    int32_t points;
    int32_t id;
};

struct gaComboMessage {
    int32_t id;
    float age;
};

struct gaMessageTally {
    int32_t total = 0;
    int32_t highest = 0;
    int32_t count = 0;
    int32_t comboCount = 0;
};

// The combo chain duration in seconds: the current event's "chainDurationTime", set at
// every record reset.
extern float g_chainDuration;

class gaRaceStats {
public:
    static constexpr float kExpired = -0.0001f;

    gaRaceStats();
    ~gaRaceStats();
    gaRaceStats(const gaRaceStats&) = delete;
    gaRaceStats& operator=(const gaRaceStats&) = delete;

    // Clears everything as listed (multipliers 1, owner -1, finish position -1), deletes
    // the timer observer and takes the current event's chain duration.
    void reset();
    void setObserver(gaTimerObserver* observer);
    // Appends a message to the active list (inline: every combo message comes here).
    void addActive(int32_t id) {
        if (id >= 0 && id < kMessageCount) latestActive[id] = static_cast<int32_t>(active.size());
        active.push_back(gaComboMessage{id, 0.0f});
    }
    // Empties the active list.
    void clearActive();
    // The latest active entry of an id, or null.
    const gaComboMessage* latestActiveOf(int32_t id) const;
    gaTimerObserver* observer() const { return m_observer.get(); }

    std::vector<gaScoredMessage> messages;
    std::vector<gaComboMessage> active;
    // Position in the active list of each message id's latest entry (-1: none), so that
    // a combo check does not walk the whole list.
    int32_t latestActive[kMessageCount];
    gaMessageTally tallies[kMessageCount];
    int32_t banked = 0;
    int32_t pending = 0;
    int32_t multiplier = 1;
    int32_t highestMultiplier = 1;
    int32_t owner = -1;
    float comboTimer = 0.0f;
    float specialResult = 0.0f;
    float unknown1 = 0.0f;
    int32_t crashDamage = 0;
    int32_t specialsEarned = 0;
    int32_t specialsUsed = 0;
    int32_t boostsUsed = 0;
    float unknown2 = 0.0f;
    float finishValue = 0.0f;
    int32_t finishPosition = -1;
    float raceTime = 0.0f;
    float unknown3 = -1.0f;
    float recordValue = 0.0f;
    uint8_t resultFlag = 0;
    uint8_t resultInvalid = 0;
    float baseResult = -1.0f;
    // Distance driven while the race counts (metres): the career's distance travelled.
    float distance = 0.0f;
    // The drag race's distance still to go to the end line (feet; 0 once over it):
    // its result, lower is better. Kept apart from the distance driven, which the
    // career adds up.
    float goalDistance = 0.0f;
    // The car crossed the drag race's end line.
    uint8_t dragRaceFinished = 0;
    float longestWheelie = 0.0f;
    float longestStoppie = 0.0f;
    float longestTwoWheel = 0.0f;
    float fourthMaximum = 0.0f;
    uint16_t raceCounts[kMessageCount] = {};
    float remainingCountdown = 0.0f;
    float timeBonusPoints = 0.0f;
    float totalAirTime = 0.0f;
    float longestAirTime = 0.0f;
    float longestDrift = 0.0f;
    int32_t eventGrade = 0;
    int32_t unknown4 = 0;
    int32_t universalPickups = 0;
    int32_t tokenPickups = 0;
    // The speeds (mph) shown by the speed-check gates the car drove through, added up.
    float speedCheckTotal = 0.0f;

private:
    std::unique_ptr<gaTimerObserver> m_observer;
};
