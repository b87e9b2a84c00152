// Voice-over events by id and the per-level bookkeeping. The voices arrive with the audio
// subsystem; until then the manager records the events asked for.
#pragma once
#include <cstdint>
#include <vector>

#include "game/flow/singleton.h"

class gaVoEventManager : public gaSingleton<gaVoEventManager> {
public:
    static constexpr const char* kSingletonName = "gaVoEventManager";

    void beginLevel() { inLevel = true; }
    void levelReady() {}
    void endLevel() { inLevel = false; }
    // Event ids: 12 respawn, 13 stunt points, 14 power available, 15 specials, 16 combo
    // raised, 17 combo ended, 18 passed event, 19 failed event.
    void playEvent(int32_t id) { events.push_back(id); }
    void triggerEvent(int32_t id) { events.push_back(id); }

    bool inLevel = false;
    std::vector<int32_t> events;
};
