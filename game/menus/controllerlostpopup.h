// The pop-up shown when a player's controller goes away. Its screen arrives with the
// menus; until then it never shows, but the state machine already honours the flag.
#pragma once
#include <cstdint>

class gaControllerLostPopup {
public:
    void createUI() {}
    void destroyUI() {}
    void update() { ++updates; }

    uint8_t showing = 0;
    uint32_t updates = 0;
};
