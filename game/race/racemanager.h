#pragma once
// The per-level runtime of a race (and of the hub, a race without end): the
// race clocks, the control mask, the race seed and the intro. It resets every
// level manager for a (re)start and updates them each sub-step in a fixed
// order; the race states call its update while they are current.
#include <cstdint>

#include "game/base/singleton.h"
#include "game/race/raceintro.h"

class gaRaceManager : public gaSingleton<gaRaceManager> {
public:
    static constexpr const char* kSingletonName = "gaRaceManager";
    static constexpr int32_t kAllControls = 127;

    // A level's manager starts with its clocks at 0: what an earlier level left
    // on them is not this level's time.
    gaRaceManager();

    // Bit n of the control mask; n < 0: any bit.
    bool isControlEnabled(int32_t n) const;
    void reset();
    // Every player's race start, then the intro (or the race at once).
    void afterReset();
    void restart();
    // One sub-step; `ticks` lets the clocks run.
    void update(bool ticks);
    void tickClocks();
    // The race clocks run: the race has started and is neither finished, over
    // nor paused; in the hub they always run.
    bool clocksRun() const;
    void addTimePenalty(float seconds, float minimum);
    void addTimeBonus(float seconds);
    bool raceStarted() const { return intro.raceStarted != 0; }
    // The pause holds a race that is not over: while it does, the update leaves
    // the world as it stands (cars, cameras, effects, the level), so that a
    // resumed race goes on from where it was paused. A race that is over is
    // paused too, and its update still runs under the results' pop-ups.
    bool heldByPause() const { return paused != 0 && raceOver == 0; }

    int32_t controlMask = kAllControls;
    uint8_t frozen = 0;
    int32_t finished = 0;
    uint8_t restartRequested = 0;
    uint8_t paused = 0;
    uint32_t raceSeed = 0;
    gaRaceIntro intro;
    float previousRaceClock = 0.0f;
    uint8_t inputUpdateEnabled = 1;
    uint8_t raceOver = 0;
    uint8_t showIntro = 1;
    uint8_t secondIntro = 0;
    uint8_t goToResults = 0;
    uint8_t awardFlag = 0;
    uint8_t restartedFromPause = 0;
    // Set by a retry from the pause; a race state entered after a load or the
    // results clears it.
    uint8_t retried = 0;
    float postRaceDelay = -1.0f;
    float hotSeatOverlayTime = 0.0f;
    // Set when the controls were enabled at the control threshold.
    uint8_t controlsEnabled = 0;
    // The replay of player 0's run behind the unlock screen: 0 none, 1 loop, 2 once.
    int32_t replayMode = 0;
    // The results and unlock screens show the cars as in a showroom while set.
    uint8_t presentation = 0;
    // Holds the pads' rumble back while set (car hits, the parachute).
    uint8_t inputLock = 0;
    // The cars' side-skid and engine smoke show only while set.
    uint8_t effects = 1;
    // The intro's skip button of player 0 this sub-step (the input side sets it).
    uint8_t skipPressed = 0;
    // Hot-seat play shows the player-name overlay before the intro.
    static inline bool (*hotSeatActive)() = nullptr;
};
