#pragma once
// Angles and the stunt voice line shared by the stunt tracker's detector files.
#include <cmath>
#include <cstdint>

#include "engine/core/math/vec.h"
#include "game/stunts/stunthost.h"

inline constexpr float kHalfTurn = 3.14159265f;
inline constexpr float kFullTurn = 6.2831855f;
inline constexpr int32_t kVoiceStunt = 13;

// The angle between two vectors, radians; a half turn when either has no length.
inline float angleBetween(const elVec3& a, const elVec3& b) {
    const float la = a.length(), lb = b.length();
    if (la <= 0.0f || lb <= 0.0f) return kHalfTurn;
    float c = elVec3::dot(a, b) / (la * lb);
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    return std::acos(c);
}

// Scores a stunt message with the stunt voice line; a negative id scores nothing.
inline void scoreStunt(int32_t id, float value) {
    if (id >= 0) gaStuntHost::current().scoreMessageWithVoice(id, value, kVoiceStunt);
}
