// The game object: the one implementation of the engine's game interface.
#pragma once
#include <cstdint>

#include "engine/core/game.h"

class gaGame : public elGame {
public:
    // Makes the game object once; the global pointer stays null when that fails.
    static gaGame* create();
    static gaGame* instance() { return s_self; }

    gaGame();
    ~gaGame() override;

    void init() override;
    void update(int32_t steps, float seconds) override;
    const char* getTitle() override { return "Pelmar"; }
    // The close answer: marks the game closing (later updates do nothing) and lets the
    // frame loop quit.
    bool onCloseRequest() override { return requestQuit(); }
    bool requestQuit();

    bool initialised = false;
    bool closing = false;
    uint32_t frames = 0;

private:
    static inline gaGame* s_self = nullptr;
};
