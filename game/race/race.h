#pragma once
// The race state (28): current while a race is driven. Its update runs the
// race manager, the pending actions that wait for a finished fade, the rules
// of the event type, the time limit and the post-race delay, and hands over
// to the pre-results state (15). The test race (39) forwards to it.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "game/base/state.h"

class gaHUDItemEliminationCountdown;
class gaHUDItemGoalSplitTime;

class gaRace : public gaState {
public:
    enum Action : int32_t {
        kNoAction = -1,
        kEnableControls = 0,
        kGoToPreResults = 1,
        kResetRestartPrompt = 2,
        kBackToHub = 3,
        kNextSceneVariant = 4,
    };
    enum WheeliePhase : int32_t { kWaiting = 0, kWheelie = 1, kEnded = 2 };

    gaRace() : gaRace(28) {}
    explicit gaRace(int32_t id) : gaState(id, kInLevel) {}

    void enter(int32_t previousId) override;
    void update() override;
    const char* className() const override { return "gaRace"; }

    virtual void restart();
    virtual void applyPlayerMultipliers();
    virtual void resetResults(bool keepDelay);
    virtual void goToPreResults();
    virtual void openPauseOnRequest() {}
    virtual void updatePostRaceDelay();
    // True when the update must stop here (an action ran or waits for a fade).
    virtual bool runPendingAction();
    virtual void updateSceneSwapFade();
    virtual void checkTimeLimit();
    virtual void hook() {}

    // The rules of the event type (one sub-step).
    void applyEventRules();
    // The wheelie rule of types 23 and 24; pitch in degrees, wheel pairs on the ground.
    void wheelieRule(int32_t type, float pitchDegrees, bool frontDown, bool rearDown, bool crashing);
    // The ghost-driver rule (type 22): returns the points scored (0 for none).
    int32_t ghostDriverScore(const class elMatrix43& player, const class elMatrix43& ghost) const;
    // Every 3 s while the list holds a ghost: the first player's score against the
    // first ghost, added to the combo as message 97.
    void ghostDriverRule(class gaPlayerBase* first);
    // The ghost chase (type 29): the first player and the ghost touch when their
    // spheres, each of half its car's length, meet.
    static bool ghostCaught(const elVec3& player, float playerLength, const elVec3& ghost, float ghostLength);
    // The ghost-chase rule for the first player: the finish is recorded; a
    // caught ghost makes the run valid, awards its achievement and ends the
    // race; otherwise the race ends with a result or when the time is up.
    void ghostChaseRule(class gaPlayerBase* first, bool caught);
    // The tire-burnout rule (type 13) for every local player, one sub-step.
    void burnoutRule();
    // The burnout meter's rise per second from the vehicle's wheel spin: speed in
    // m/s, seconds the wheels have spun, the vehicle's drive state; advances the
    // gain timer once the spin has lasted past 3 s.
    float burnoutGain(float speed, float spinSeconds, int32_t driveState);
    // The four-lane elimination rule (type 10).
    void eliminationRule();
    // The wall-of-death rule (type 25): the first player's height and the
    // vehicle's ground contact (0..1).
    void wallOfDeathRule(float height, float contact);
    // The first local player's countdown item (HUD item 23); null without one.
    static gaHUDItemEliminationCountdown* countdownItem();
    // The first local player's gauge of the burnout and the duels (HUD item
    // 5, its value and flag byte); null without one.
    static gaHUDItemGoalSplitTime* gaugeItem();

    int32_t pendingAction = kNoAction;
    float postRaceDelay = 0.0f;
    uint32_t placementMarker = 0;
    float burnoutGainTimer = 0.0f;
    float wheelieGraceTime = 0.0f;
    int32_t wheeliePhase = kWaiting;
    float wheelieScore = 0.0f;
    int32_t finishedFlag = 0;
    float ghostDriverTimer = 0.0f;
    float wallWarningTimer = 0.0f;
    float wallHeight = 0.0f;
    uint8_t overlayFlag = 0;
    // How long each player's wheels have spun without a break.
    float wheelSpinSeconds[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // The reset key's restart request: the pause menu's retry with this state to
    // return to; the start-up installs it.
    static inline void (*retryFromRequest)(int32_t stateId) = nullptr;

    // The scene variants the race cycles through, and the global index.
    static inline int32_t sceneVariantIndex = 0;
    static const char* const kSceneVariants[3];
    // The scene swapper's queued name set by the last variant action.
    static inline const char* queuedVariant = nullptr;
};

// The test race: the same fields; every operation forwards to the race's.
class gaRaceHoloDeckTest : public gaRace {
public:
    gaRaceHoloDeckTest() : gaRace(39) {}
    const char* className() const override { return "gaRaceHoloDeckTest"; }
};
