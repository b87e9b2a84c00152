#pragma once
// Scalar helpers shared by every math type of the engine.
//
// Numeric rules that hold for all math code:
// - every value is a 32-bit float; square roots, trigonometry and the floating
//   remainder go through the double-precision library functions and are
//   rounded back to float at once, so results are the same on every build;
// - a value counts as zero when its magnitude is at most 1e-6 (as a float);
// - angles are radians.

#include <cmath>
#include <cstdint>

// The zero tolerance: the float nearest to 1e-6.
inline constexpr float kFloatEpsilon = 1e-6f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kTwoPi = 6.2831855f;

// Library functions evaluated in double and rounded back to float.
inline float mathSqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
inline float mathSin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float mathCos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float mathTan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
inline float mathAsin(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
inline float mathAcos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
inline float mathFmod(float a, float b) {
  return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

inline bool floatEquals(float a, float b) { return std::fabs(a - b) <= kFloatEpsilon; }
inline bool floatIsZero(float x) { return std::fabs(x) <= kFloatEpsilon; }
inline bool floatIsOne(float x) { return std::fabs(x - 1.0f) <= kFloatEpsilon; }

// The smaller value; b when they are equal.
inline float minFloat(float a, float b) { return a < b ? a : b; }
// The larger value; a when they are equal.
inline float maxFloat(float a, float b) { return b > a ? b : a; }

inline float signFloat(float x) {
  if (x < 0.0f) return -1.0f;
  if (x > 0.0f) return 1.0f;
  return 0.0f;
}

// The lower bound is tested first, so it wins when the bounds are crossed.
inline float clampFloat(float x, float lo, float hi) {
  if (lo > x) return lo;
  if (x < hi) return x;
  return hi;
}

inline float clampToIntRange(float x, int32_t lo, int32_t hi) {
  return clampFloat(x, static_cast<float>(lo), static_cast<float>(hi));
}

// Remainder that wraps negative values into the positive range:
// fmodPositive(-1, 3) == 2. Kept as is for a = -k*b, which gives abs(b), not 0.
inline float fmodPositive(float a, float b) {
  if (a >= 0.0f) return mathFmod(a, b);
  return std::fabs(b) - mathFmod(-a, b);
}

inline float safeAsin(float x) { return mathAsin(clampFloat(x, -1.0f, 1.0f)); }
inline float safeAcos(float x) { return mathAcos(clampFloat(x, -1.0f, 1.0f)); }
