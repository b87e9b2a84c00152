#pragma once
// The engine's two random generators and a bounded random walk.
//
// elRandom: a generator without an object; its whole state is one 32-bit
// word owned by the caller and advanced in place, so any object can keep a
// private, reproducible stream. One step (modulo 2^32):
//   s = rotate-left(s * 39 + 665034383, 13).
// elRandomMT: the published MT19937 generator.
// In the game both are seeded from the performance counter; tests seed them
// with fixed values. Neither takes a lock: one thread at a time per state.

#include <cstdint>
#include <type_traits>

#include "engine/core/math/vec.h"

// A caller's state word: signed or unsigned 32-bit, any value valid.
template <typename W>
concept elRandomWord = std::is_integral_v<W> && sizeof(W) == 4;

// Index into a table of count entries from a unit value u in [0, 1]. u can
// be exactly 1, which would index one past the end; it is held to count - 1
// (and 0 for an empty table).
inline uint32_t unitToIndex(float u, uint32_t count) {
  if (count == 0 || !(u > 0.0f)) return 0;
  const float scaled = u * static_cast<float>(count);
  if (!(scaled < static_cast<float>(count))) return count - 1;
  const uint32_t i = static_cast<uint32_t>(scaled);
  return i < count ? i : count - 1;
}

struct elRandom {
  // One step of the generator on a state value.
  static constexpr uint32_t step(uint32_t s) {
    s = s * 39u + 665034383u;
    return (s << 13) | (s >> 19);
  }

  // Advances the word and returns the new state as unsigned.
  template <elRandomWord W>
  static uint32_t advance(W& s) {
    const uint32_t u = step(static_cast<uint32_t>(s));
    s = static_cast<W>(u);
    return u;
  }

  // Low 16 bits of a state over 65535: 0 to 1, both ends possible (callers
  // that index with it use unitToIndex).
  static float unitOf(uint32_t state) { return static_cast<float>(state & 0xFFFFu) / 65535.0f; }

  template <elRandomWord W>
  static float nextUnit(W& s) {
    return unitOf(advance(s));
  }
  // -1 when bit 15 of the new state is set, otherwise +1.
  template <elRandomWord W>
  static float nextSign(W& s) {
    return (advance(s) & 0x8000u) ? -1.0f : 1.0f;
  }
  // lo + (state & 0x7FFFFFFF) mod (hi - lo + 1), in unsigned arithmetic.
  // Bounds given the wrong way round are swapped, and the full 32-bit range
  // (where hi - lo + 1 wraps to 0) takes the value unreduced: no bounds make
  // it divide by zero.
  template <elRandomWord W>
  static int32_t nextIntRange(W& s, int32_t lo, int32_t hi) {
    return intInRange(advance(s) & 0x7FFFFFFFu, lo, hi);
  }
  // lo + (hi - lo) * u.
  template <elRandomWord W>
  static float nextRange(W& s, float lo, float hi) {
    return lo + (hi - lo) * nextUnit(s);
  }
  // Three draws: z first, then y, then x, each between the corners.
  template <elRandomWord W>
  static elVec3 pointInBox(W& s, const elVec3& a, const elVec3& b) {
    uint32_t u = static_cast<uint32_t>(s);
    elVec3 p;
    p.z = a.z + (b.z - a.z) * unitOf(u = step(u));
    p.y = a.y + (b.y - a.y) * unitOf(u = step(u));
    p.x = a.x + (b.x - a.x) * unitOf(u = step(u));
    s = static_cast<W>(u);
    return p;
  }
  // A point inside the ball of radius r by rejection (x and y tested first).
  template <elRandomWord W>
  static elVec3 pointInSphere(W& s, float r) {
    uint32_t u = static_cast<uint32_t>(s);
    const elVec3 p = pointInSphereFrom(u, r);
    s = static_cast<W>(u);
    return p;
  }
  // A point inside the horizontal disc of radius r (y = 0) by rejection.
  template <elRandomWord W>
  static elVec3 pointInDiscXZ(W& s, float r) {
    uint32_t u = static_cast<uint32_t>(s);
    const elVec3 p = pointInDiscXZFrom(u, r);
    s = static_cast<W>(u);
    return p;
  }
  // A vector of length r from two angles (not uniform over the sphere).
  template <elRandomWord W>
  static elVec3 randomDirection(W& s, float r) {
    const float theta = kTwoPi * nextUnit(s);
    const float phi = kTwoPi * nextUnit(s);
    return directionFromAngles(theta, phi, r);
  }
  // A horizontal vector of length r.
  template <elRandomWord W>
  static elVec3 randomDirectionXZ(W& s, float r) {
    const float phi = kTwoPi * nextUnit(s);
    return elVec3(r * mathSin(phi), 0.0f, r * mathCos(phi));
  }

  // Shared by the generators: lo + value mod (hi - lo + 1), made safe for
  // swapped bounds and the full range.
  static int32_t intInRange(uint32_t value, int32_t lo, int32_t hi);
  static elVec3 pointInSphereFrom(uint32_t& state, float r);
  static elVec3 pointInDiscXZFrom(uint32_t& state, float r);
  static elVec3 directionFromAngles(float theta, float phi, float r);
};

class elRandomMT {
 public:
  static constexpr int kStateSize = 624;

  elRandomMT() = default;

  // The published initialisation; the next draw regenerates the block.
  void seed(uint32_t value);
  // Regenerates the state block (seeding with 5489 when never seeded).
  void reload();
  // One tempered 32-bit output.
  uint32_t next();

  // Output over 2^32, in [0, 1). An output within 128 of 2^32 would round
  // to exactly 1.0 as a float; it gives the largest float below 1 instead,
  // so callers may scale it into an index or a half-open range.
  float nextUnit();
  // -1 when bit 15 of the output is set, otherwise +1.
  float nextSign();
  // lo + output mod (hi - lo + 1), unsigned; bounds as elRandom::nextIntRange.
  int32_t nextIntRange(int32_t lo, int32_t hi);
  // A point inside the ball of radius r by rejection.
  elVec3 pointInSphere(float r);

  bool isSeeded() const { return seeded_ != 0; }

 private:
  // Outputs left in the block plus one; the draw that counts it to 0 reloads.
  int32_t left_ = 1;
  int32_t seeded_ = 0;
  // Index of the word the next draw tempers. The block lives inside the
  // object, so a generator can neither fail to allocate nor be left without
  // its state.
  int32_t next_ = 0;
  uint32_t state_[kStateSize] = {};
};

// A bounded, wandering jitter value driven by an elRandom word.
struct gaRandomWalk {
  float limit = 0.0f;      // largest magnitude of the drift
  float amplitude = 0.0f;  // largest random change of the drift per step
  float range = 0.0f;      // largest distance of the value from the centre
  float value = 0.0f;      // current output
  float drift = 0.0f;      // added to the value each step

  // Advances the walk around centre and returns the new value; excess beyond
  // the band is reflected back into it.
  template <elRandomWord W>
  float step(W& word, float centre) {
    return stepWith(elRandom::nextRange(word, -amplitude, amplitude), centre);
  }
  float stepWith(float change, float centre);
};
