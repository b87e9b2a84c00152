// A state whose screen or race mode arrives with a later part of the game: it keeps its
// class name, id and loader mask and counts the calls it receives.
#pragma once
#include <cstdint>

#include "game/base/state.h"
#include "game/base/gamehost.h"

class gaStandInState : public gaState {
public:
    // The ids of the states entered with the screen faded to black.
    enum : int32_t { kVehicleSelect = 7, kUnlockScreen = 18, kHub = 30 };
    gaStandInState(const char* className, int32_t id, int32_t loaderMask)
        : gaState(id, loaderMask), m_className(className) {}

    // The vehicle select, the unlock screen and the hub, entered after the load/save
    // state faded to black, show their view clear.
    void enter(int32_t previousId) override;
    void update() override { ++updates; }
    void exit(int32_t nextId) override {
        ++exits;
        lastNextId = nextId;
    }
    const char* className() const override { return m_className; }

    uint32_t enters = 0;
    uint32_t updates = 0;
    uint32_t exits = 0;
    int32_t lastPreviousId = 51;
    int32_t lastNextId = 51;

private:
    const char* m_className;
};

inline void gaStandInState::enter(int32_t previousId) {
    ++enters;
    lastPreviousId = previousId;
    if (id == kVehicleSelect || id == kUnlockScreen || id == kHub) gaGameHost::current().startFade(0, 0.0f, 0.0f);
}
