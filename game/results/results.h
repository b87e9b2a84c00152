// The results screen (state 16): shown after the pre-results settled the race. It
// darkens the race scene, counts the result up, and offers retry (back into the race
// state), exit (on to the unlock screen) and a switch to the race snapshots. In hot-seat
// play exit hands the event to the next player and, after the last one, shows the
// standings. This file owns the life cycle, the per-frame flow, input and actions.
#pragma once
#include <cstdint>

#include "game/flow/state.h"
#include "game/results/resultstally.h"

class gaResults : public gaState {
public:
    // Pending actions.
    static constexpr int32_t kNoAction = -1;
    static constexpr int32_t kWait = 0;
    static constexpr int32_t kExit = 1;
    static constexpr int32_t kRetry = 2;
    static constexpr int32_t kRebuild = 3;
    // Prompt items the pointer can pick.
    static constexpr int32_t kRetryItem = 200;
    static constexpr int32_t kExitItem = 201;
    // Buttons.
    static constexpr uint32_t kRetryButton = 0x1;
    static constexpr uint32_t kExitButton = 0x2;
    static constexpr uint32_t kToggleButton = 0x4;
    static constexpr uint32_t kSkipButton = 0x8;
    static constexpr float kFadeSeconds = 0.3f;

    gaResults() : gaState(16, gaState::kInLevel) {}

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaResults"; }

    // The darkening and the deferred action; true while the screen is busy.
    bool runPendingAction();
    void handleInput();
    void exitToNext();
    void retry();
    void showSnapshotView(bool show);

    // The values of the current event: target and start of the count, the goal
    // targets, time bonus and time left, the unit label's offset; decides `failed`.
    void setupValues();

    // The race state a retry returns to, by the event's name.
    static int32_t retryStateFor(const char* eventName);

    int32_t pendingAction = kNoAction;
    int32_t darkenMode = 0;
    float darkenLevel = 0.0f;
    int32_t savedControlMask = 0;
    bool newRecord = false;
    int32_t retryStateId = 28;
    bool imperialUnits = false;
    bool failed = false;
    bool snapshotView = false;
    bool standingsShown = false;
    bool retryRequested = false;
    bool online = false;
    // Whether the toggle and skip prompts are shown (the sheet decides).
    bool togglePromptShown = true;
    bool skipPromptShown = true;
    // Built on entry, torn down on a real exit.
    bool built = false;

    // The values (see setupValues) and the intro and count.
    float displayedValue = 0.0f;
    float targetValue = 0.0f;
    float startValue = 0.0f;
    float goalTargets[3] = {};
    int32_t timeBonus = 0;
    float timeLeft = 0.0f;
    bool lowerIsBetter = false;
    int32_t valueKind = 7;
    float valueOffsetX = 0.0f;
    float valueOffsetY = 0.0f;
    gaResultsTally tally;
};
