#pragma once
// elPlane: the points p with dot(n, p) + d == 0. No operation normalises n.

#include "engine/core/math/vec.h"

struct elPlane {
  elVec3 n;
  float d = 0.0f;

  elPlane() = default;
  elPlane(const elVec3& normal, const elVec3& point) { set(normal, point); }

  void set(const elVec3& normal, const elVec3& point) {
    n = normal;
    d = -elVec3::dot(normal, point);
  }
  // Signed: positive on the side n points to.
  float distanceTo(const elVec3& p) const { return elVec3::dot(n, p) + d; }
  elVec3 projectPoint(const elVec3& p) const { return p - n * (elVec3::dot(p, n) + d); }

  // Parameter t where origin + direction * t meets the plane; false (t = 0)
  // only when the direction is exactly parallel to the plane.
  bool rayParameter(const elVec3& origin, const elVec3& direction, float& t) const {
    float denominator = -elVec3::dot(direction, n);
    if (denominator == 0.0f) {
      t = 0.0f;
      return false;
    }
    t = (elVec3::dot(origin, n) + d) / denominator;
    return true;
  }
  // The segment a..b meets the plane at 0 <= t <= 1 (both ends included).
  bool intersectSegment(const elVec3& a, const elVec3& b, elVec3& point) const {
    float t;
    elVec3 dir = b - a;
    if (!rayParameter(a, dir, t) || !(t >= 0.0f && t <= 1.0f)) return false;
    point = a + dir * t;
    return true;
  }
  // The line extends both ways: any t is accepted.
  bool intersectLine(const elVec3& origin, const elVec3& direction, elVec3& point) const {
    float t;
    if (!rayParameter(origin, direction, t)) return false;
    point = origin + direction * t;
    return true;
  }
};

static_assert(sizeof(elPlane) == 16);
