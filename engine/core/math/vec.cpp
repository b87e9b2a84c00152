/*
 * elVec3 helpers for removing an axis, the angle between vectors and a capped turn towards a
 * target.
 */
#include "engine/core/math/vec.h"

void elVec3::makeOrthogonalTo(const elVec3& axis) {
  elVec3 a = axis.normalised();
  *this = *this - a * dot(*this, a);
  normalise();
}

float elVec3::angleBetween(const elVec3& a, const elVec3& b) {
  float lengths = a.length() * b.length();
  // A zero length gives 0 rather than dividing by zero.
  if (floatIsZero(lengths)) return 0.0f;
  return safeAcos(dot(a, b) / lengths);
}

bool elVec3::rotateTowards(const elVec3& target, float maxAngle) {
  const elVec3 entry = *this;
  const float len = entry.length();
  const elVec3 a = entry.normalised();
  const elVec3 b = target.normalised();
  const float c = mathCos(maxAngle);
  if (c <= dot(a, b)) {
    *this = b * len;
    return true;
  }
  elVec3 n = cross(a, b);
  if (n.lengthSquared() < 0.0001f) {
    // Parallel or opposite: pick the plane that also holds target + Z.
    n = cross(a, b + elVec3(0.0f, 0.0f, 1.0f));
  }
  // p is perpendicular to both n and a, so the result is a turned by maxAngle in the plane normal
  // to n, with its length kept.
  const elVec3 p = cross(n, entry).normalised();
  const float s = mathSin(maxAngle);
  *this = a * (c * len) + p * (s * len);
  return false;
}
