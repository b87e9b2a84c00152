/*
 * Implements the stateless shaping functions declared in curve.h. The trigonometric ones go
 * through the double-evaluated mathSin and mathCos. Both move-towards variants share one template
 * that steps along the straight line to the target.
 */
#include "engine/core/math/curve.h"

float smoothStep(float x) { return x * x * (3.0f - 2.0f * x); }

float easeInOutCosine(float x) { return 0.5f - 0.5f * mathCos(kPi * x); }

float easeInSine(float x) { return 1.0f - mathCos(x * kHalfPi); }

float easeOutSine(float x) { return mathSin(x * kHalfPi); }

float linearRamp(float x, float centre, float width) {
  const float half = width / 2.0f;
  const float lo = centre - half;
  if (x < lo) return 0.0f;
  if (x > centre + half) return 1.0f;
  // Only a zero width reaches here with nothing to divide by.
  if (width == 0.0f) return 1.0f;
  // For example, centre 5 and width 2 give lo 4, so x = 4.5 yields 0.25.
  return (x - lo) / width;
}

float applyDeadZone(float v, float inner, float outer) {
  const float m = std::fabs(v);
  float r;
  if (m <= inner) {
    r = 0.0f;
  } else if (m >= outer) {
    r = 1.0f;
  } else {
    r = (m - inner) / (outer - inner);
  }
  // The sign is put back after remapping the magnitude: v = -0.5 with inner 0.2 and outer 0.8
  // gives -0.5.
  return v < 0.0f ? -r : r;
}

float evaluatePiecewiseLinear(int32_t count, float x, const elVec2* points) {
  if (count <= 0 || points == nullptr) return 0.0f;
  if (count == 1) return points[0].y;
  x = clampFloat(x, 0.0f, 1.0f);
  int32_t s = 0;
  // Finds the last segment start at or below x, going no further than count - 2, so s + 1 is
  // always a valid index.
  for (int32_t i = 0; i <= count - 2; ++i) {
    if (points[i].x <= x) {
      s = i;
    } else {
      break;
    }
  }
  const elVec2& a = points[s];
  const elVec2& b = points[s + 1];
  return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

bool approachValue(float& value, float target, float step) {
  if (target < value) {
    value -= step;
    if (value <= target) {
      value = target;
      return true;
    }
    return false;
  }
  value += step;
  if (value >= target) {
    value = target;
    return true;
  }
  return false;
}

namespace {

// Moves a point at most maxStep along the straight line to the target.
template <class Vec>
bool moveTowardsAlongLine(Vec& current, const Vec& target, float maxStep) {
  const Vec d = target - current;
  const float len = d.length();
  // This also catches a zero distance, so len is never divided by zero below when maxStep >= 0.
  if (len <= maxStep) {
    current = target;
    return true;
  }
  current += d * (maxStep / len);
  return false;
}

}  // namespace

bool moveTowards2d(elVec2& current, const elVec2& target, float maxStep) {
  return moveTowardsAlongLine(current, target, maxStep);
}

bool moveVec3Towards(elVec3& current, const elVec3& target, float maxStep) {
  return moveTowardsAlongLine(current, target, maxStep);
}
