#pragma once
// elQuat: rotation quaternion (x, y, z vector part, w scalar part).

#include "engine/core/math/matrix43.h"

struct elQuat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr elQuat() = default;
  constexpr elQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static float dot(const elQuat& a, const elQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  // A near-zero quaternion (squared length at most 1e-6) becomes all zeros,
  // not the identity; one already within 1e-6 of unit length is left as is.
  void normalise();
  // w = cos(angle / 2), (x, y, z) = u * sin(angle / 2), then normalise.
  void setAxisAngle(const elVec3& u, float angle);
  // Writes the 3x3 part of m; m's translation is not touched. For a
  // quaternion from setAxisAngle this is the transpose of
  // elMatrix43::setAxisAngle for the same axis and angle.
  static void toMatrix(const elQuat& q, elMatrix43& m);
  // Spherical interpolation along the shorter arc, not renormalised; close
  // quaternions (1 - dot <= 0.1) use linear weights. Always true.
  static bool slerp(const elQuat& from, const elQuat& to, float t, elQuat& out);

  bool operator==(const elQuat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const elQuat& o) const { return !(*this == o); }
};

static_assert(sizeof(elQuat) == 16);
