/*
 * Normalises elQuat rotations, builds them from an axis and angle, interpolates between them, and
 * writes them into the 3x3 part of an elMatrix43.
 */
#include "engine/core/math/quat.h"

void elQuat::normalise() {
  const float n2 = x * x + y * y + z * z + w * w;
  if (n2 <= kFloatEpsilon) {
    x = y = z = w = 0.0f;
    return;
  }
  // Skips the square root and divide when the quaternion is already close to unit length.
  if (std::fabs(n2 - 1.0f) <= kFloatEpsilon) return;
  const float k = 1.0f / mathSqrt(n2);
  x *= k;
  y *= k;
  z *= k;
  w *= k;
}

void elQuat::setAxisAngle(const elVec3& u, float angle) {
  const float half = angle / 2.0f;
  const float s = mathSin(half);
  w = mathCos(half);
  x = u.x * s;
  y = u.y * s;
  z = u.z * s;
  normalise();
}

void elQuat::toMatrix(const elQuat& q, elMatrix43& m) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  m.row[0] = elVec3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w));
  m.row[1] = elVec3(2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w));
  m.row[2] = elVec3(2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y));
}

bool elQuat::slerp(const elQuat& from, const elQuat& to, float t, elQuat& out) {
  float d = dot(from, to);
  elQuat target = to;
  // q and -q are the same rotation; flipping to a non-negative dot makes the interpolation take
  // the shorter arc.
  if (d < 0.0f) {
    target = elQuat(-to.x, -to.y, -to.z, -to.w);
    d = -d;
  }
  float k1, k2;
  // Near d = 1, sin(theta) approaches 0, so a small d gap uses linear weights instead; for example
  // d = 0.95 uses 1 - t and t.
  if (1.0f - d > 0.1f) {
    const float theta = safeAcos(d);
    const float st = mathSin(theta);
    k1 = mathSin((1.0f - t) * theta) / st;
    k2 = mathSin(t * theta) / st;
  } else {
    k1 = 1.0f - t;
    k2 = t;
  }
  out = elQuat(from.x * k1 + target.x * k2, from.y * k1 + target.y * k2, from.z * k1 + target.z * k2,
               from.w * k1 + target.w * k2);
  return true;
}
