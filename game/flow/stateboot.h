// The first state: black screen, the menu keys bound, then on to the logos (or to the
// live-link scene when the scene-link switch was given).
#pragma once
#include <cstdint>

#include "game/base/state.h"

class gaStateBoot : public gaState {
public:
    gaStateBoot() : gaState(0, kAllLoaders) {}
    void enter(int32_t previousId) override;
    void update() override;
    const char* className() const override { return "gaStateBoot"; }

    int32_t enterCount = 0;

    // Set by the start-up when the command line asked for the scene link.
    static inline bool sceneLinkSwitch = false;
};
