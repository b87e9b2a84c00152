// The start-up logos (state 1). Until the menus arrive it goes straight to an event:
// the one named by the environment switch PELMAR_EVENT, or the sample time trial.
#pragma once
#include <cstdint>

#include "game/flow/state.h"

class gaLogos : public gaState {
public:
    // The event started when PELMAR_EVENT is not set.
    static constexpr const char* kDefaultEvent = "tst_dragrace";

    gaLogos() : gaState(1, 0) {}
    void update() override;
    const char* className() const override { return "gaLogos"; }

    // The event to start: PELMAR_EVENT when set and not empty, else the default.
    static const char* chosenEvent();

    uint8_t started = 0;
};
