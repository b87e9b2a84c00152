// Hot-seat play: up to four players taking turns on one machine. The turns and standings
// arrive with hot-seat play; until then it is never active.
#pragma once
#include <cstdint>

#include "game/flow/singleton.h"

class gaHotSeatMultiplayerManager : public gaSingleton<gaHotSeatMultiplayerManager> {
public:
    static constexpr const char* kSingletonName = "gaHotSeatMultiplayerManager";

    // Starts a session (2..4 players) from the hub's event select.
    void start(int32_t players) {
        playerCount = players;
        currentTurn = 0;
        active = 1;
    }

    uint8_t active = 0;
    int32_t playerCount = 0;
    int32_t currentTurn = 0;
};
