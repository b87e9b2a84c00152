// The holder of the one pending leaderboard request, made on first use. Leaderboard
// requests arrive with the online subsystem; until then nothing is ever pending.
#pragma once
#include <cstdint>

#include "game/flow/singleton.h"

namespace gaOnline {

class Requests : public gaSingleton<Requests> {
public:
    static constexpr const char* kSingletonName = "gaOnline::Requests";

    // True when a new request may start.
    bool isIdle() const { return true; }
    // Runs the pending request (every game sub-step).
    void pump() { ++pumps; }
    // Drops the pending request (level unload).
    void flush() {}

    uint8_t signedIn = 0;
    uint32_t pumps = 0;
};

}  // namespace gaOnline
