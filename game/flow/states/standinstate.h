// A state whose screen or race mode arrives with a later part of the game: it keeps its
// class name, id and loader mask and counts the calls it receives.
#pragma once
#include <cstdint>

#include "game/flow/state.h"

class gaStandInState : public gaState {
public:
    gaStandInState(const char* className, int32_t id, int32_t loaderMask)
        : gaState(id, loaderMask), m_className(className) {}

    void enter(int32_t previousId) override {
        ++enters;
        lastPreviousId = previousId;
    }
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
