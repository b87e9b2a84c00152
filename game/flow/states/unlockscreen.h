// The unlock screen (state 18). Until the screen itself arrives it collects what
// the last event opened, traces the names and returns to the hub as the screen
// does: the race's statistics go into the career (not in hot seat), the hub is
// set up for the driver colour and the load/save state saves the profile and
// loads the hub.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"
#include "game/base/gamehost.h"
#include "game/base/state.h"

class gaUnlockScreen : public gaState {
public:
    gaUnlockScreen() : gaState(18, gaState::kInLevel) {}
    // Entered with the screen faded to black: the view shows clear again.
    void enter(int32_t previousId) override {
        started = 0;
        gaGameHost::current().startFade(0, 0.0f, 0.0f);
    }
    void update() override;
    const char* className() const override { return "gaUnlockScreen"; }

    // What the last visit found newly opened.
    std::vector<elName> unlocked;
    uint8_t started = 0;
    // The hub stage before the last event (-1: not yet known) and after it, set by
    // the pre-results so that a newly opened stage can be announced.
    int32_t previousHubStage = -1;
    int32_t hubStage = -1;
};
