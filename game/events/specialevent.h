#pragma once
// What the special-event race states share: a restart by event name (the
// results' retry and the event selection reach every special event the same
// way), the finish that keeps the base race's result reset, and the duel gauge.
#include <cstdint>

#include "game/race/race.h"

class gaVFXInstance;

class gaRaceSpecialEvent : public gaRace {
public:
    // The race snapshots' reason for a special event's deciding moment.
    static constexpr int32_t kEventSnapshot = 7;
    explicit gaRaceSpecialEvent(int32_t id) : gaRace(id) {}

    // A special event shows the HUDs for its own reason, runs the race's
    // entry, then hides them for the special-event start reason.
    void enter(int32_t previousId) override;
    // Whether the HUDs hide for the special-event start reason on entry.
    virtual bool hidesHudOnEntry() const { return true; }

    // Restarts the event (the object's own restart).
    virtual void restartEvent() { restart(); }
    // The finish of the special events is the base race's result reset.
    virtual void finishRace(bool keepDelay) { resetResults(keepDelay); }
};

// The duel gauge: lead over a divisor, with values just either side of zero
// shown as 0.1 and -0.1 so that the gauge never reads level.
float gaDuelGaugeValue(float lead, float divisor);
// A line of the game's state trace ("pelmar: ..." on the error stream, only
// while state changes are traced): what a special event set up and how it ended.
void gaEventTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Moves a value toward a target by at most a step, without overshooting.
float gaApproach(float value, float target, float maxStep);
// A level effect started without time limit, or stopped; null is skipped.
void gaStartEventEffect(gaVFXInstance* effect);
void gaStopEventEffect(gaVFXInstance* effect);
