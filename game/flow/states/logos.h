// The start-up logos (state 1). Until the menus arrive it shows nothing and goes on
// through the load/save state, which checks and loads the profile, to the start menu.
#pragma once
#include <cstdint>

#include "game/flow/state.h"

class gaLogos : public gaState {
public:
    gaLogos() : gaState(1, 0) {}
    void enter(int32_t previousId) override { started = 0; }
    void update() override;
    const char* className() const override { return "gaLogos"; }

    uint8_t started = 0;
};
