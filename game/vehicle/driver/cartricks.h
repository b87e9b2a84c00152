#pragma once
// Where the rider's trick messages go: the race's data tracker scores a points
// message for a player (true when points were given) and plays voice-over
// events. The flow installs them; without them tricks run and score nothing.

#include <cstdint>

struct gaCarTrickScoring {
    static inline bool (*scoreMessage)(int32_t player, int32_t message, float value) = nullptr;
    static inline void (*scoreMessageWithVoice)(int32_t player, int32_t message, float value, int32_t voice) = nullptr;
    static inline void (*voiceEvent)(int32_t player, int32_t voice) = nullptr;
};
