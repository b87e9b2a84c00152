#pragma once
// Small vector value types: elVec2, elVec3, elVec4.
//
// Vectors are row vectors; an elMatrix43 maps a point p to
// p.x*row0 + p.y*row1 + p.z*row2 + row3. A vector counts as zero when every
// component is within 1e-6 of zero (a per-component test), and normalising
// such a vector gives (0, 0, 1). The layouts are plain floats in order, since
// frames and files store these records.

#include "engine/core/math/mathfn.h"

class elMatrix43;

struct elVec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr elVec2() = default;
  constexpr elVec2(float x_, float y_) : x(x_), y(y_) {}

  float length() const { return mathSqrt(x * x + y * y); }
  // Divides by the length only when it is above 0; a zero vector stays (0, 0).
  void normalise() {
    float l = length();
    if (l > 0.0f) {
      x /= l;
      y /= l;
    }
  }
  static elVec2 lerp(const elVec2& a, const elVec2& b, float t) {
    return elVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
  }

  elVec2 operator+(const elVec2& o) const { return elVec2(x + o.x, y + o.y); }
  elVec2 operator-(const elVec2& o) const { return elVec2(x - o.x, y - o.y); }
  elVec2 operator*(float s) const { return elVec2(x * s, y * s); }
  elVec2& operator+=(const elVec2& o) { x += o.x; y += o.y; return *this; }
  elVec2& operator-=(const elVec2& o) { x -= o.x; y -= o.y; return *this; }
  elVec2& operator*=(float s) { x *= s; y *= s; return *this; }
  bool operator==(const elVec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const elVec2& o) const { return !(*this == o); }
};

struct elVec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr elVec3() = default;
  constexpr elVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static float dot(const elVec3& a, const elVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static elVec3 cross(const elVec3& a, const elVec3& b) {
    return elVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const { return mathSqrt(lengthSquared()); }
  static float distanceSquared(const elVec3& a, const elVec3& b) { return (b - a).lengthSquared(); }
  static float distance(const elVec3& a, const elVec3& b) { return (b - a).length(); }
  bool isZero() const { return floatIsZero(x) && floatIsZero(y) && floatIsZero(z); }

  // Normalise with the zero rule: a vector that counts as zero becomes (0, 0, 1).
  void normalise() {
    if (isZero()) {
      *this = elVec3(0.0f, 0.0f, 1.0f);
      return;
    }
    normaliseUnchecked();
  }
  elVec3 normalised() const {
    elVec3 v = *this;
    v.normalise();
    return v;
  }
  // Without the zero test: a zero vector becomes non-finite.
  void normaliseUnchecked() {
    float k = 1.0f / mathSqrt(lengthSquared());
    x *= k;
    y *= k;
    z *= k;
  }
  elVec3 normalisedUnchecked() const {
    elVec3 v = *this;
    v.normaliseUnchecked();
    return v;
  }

  static elVec3 lerp(const elVec3& a, const elVec3& b, float t) {
    return elVec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  }
  void lerpTowards(const elVec3& target, float t) { *this = lerp(*this, target, t); }
  // n is taken to be unit length.
  static elVec3 projectOntoPlane(const elVec3& v, const elVec3& n) { return v - n * dot(v, n); }
  // Removes the component along axis (normalised with the zero rule), then
  // normalises the rest with the zero rule.
  void makeOrthogonalTo(const elVec3& axis);
  static float angleBetween(const elVec3& a, const elVec3& b);
  // Turns this direction towards target by at most maxAngle, keeping its
  // length; true when the target direction was reached.
  bool rotateTowards(const elVec3& target, float maxAngle);

  // Through a transform (defined with elMatrix43).
  void rotateBy(const elMatrix43& m);
  elVec3 rotatedBy(const elMatrix43& m) const;
  void transformBy(const elMatrix43& m);
  elVec3 transformedBy(const elMatrix43& m) const;
  elVec3& operator*=(const elMatrix43& m);

  elVec3 operator+(const elVec3& o) const { return elVec3(x + o.x, y + o.y, z + o.z); }
  elVec3 operator-(const elVec3& o) const { return elVec3(x - o.x, y - o.y, z - o.z); }
  elVec3 operator-() const { return elVec3(-x, -y, -z); }
  elVec3 operator*(float s) const { return elVec3(x * s, y * s, z * s); }
  elVec3 operator/(float s) const { return elVec3(x / s, y / s, z / s); }
  elVec3& operator+=(const elVec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  elVec3& operator-=(const elVec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  elVec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  elVec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Exact comparison of all three components.
  bool operator==(const elVec3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const elVec3& o) const { return !(*this == o); }
};

inline elVec3 operator*(float s, const elVec3& v) { return v * s; }

struct elVec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr elVec4() = default;
  constexpr elVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static elVec4 lerp(const elVec4& a, const elVec4& b, float t) {
    return elVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                  a.w + (b.w - a.w) * t);
  }
  bool operator==(const elVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const elVec4& o) const { return !(*this == o); }
};

static_assert(sizeof(elVec2) == 8 && sizeof(elVec3) == 12 && sizeof(elVec4) == 16);
