/*
 * Implements the out-of-line parts of elRandom, the MT19937 state updates of elRandomMT, and the
 * gaRandomWalk step. Both generators share ballByRejection through a lambda that draws one unit
 * value, and the elRandom versions pass the caller's state word by reference. elRandomMT must
 * reload its block before the first output; seed sets left_ so that the next call to next does
 * this.
 */
#include "engine/core/math/random.h"

namespace {

// Rejection loops give up after this many tries and answer the centre, so a
// non-finite or absurd radius can never hang the caller. With a finite radius
// a try succeeds about half the time; the cap is never reached in practice.
constexpr int kMaxRejectionTries = 1000;

template <typename Unit>
elVec3 ballByRejection(float r, Unit&& unit) {
  // x and y are tested before z is drawn, so a pair already outside the circle costs no third
  // draw.
  for (int tries = 0; tries < kMaxRejectionTries; ++tries) {
    const float x = -r + 2.0f * r * unit();
    const float y = -r + 2.0f * r * unit();
    const float r2 = r * r;
    if (x * x + y * y > r2) continue;
    const float z = -r + 2.0f * r * unit();
    if (x * x + y * y + z * z > r2) continue;
    return elVec3(x, y, z);
  }
  return elVec3();
}

constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr int kMiddle = 397;

inline uint32_t twist(uint32_t u, uint32_t v) {
  const uint32_t y = (u & kUpperMask) | (v & kLowerMask);
  return (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

}  // namespace

// ---- elRandom ----

int32_t elRandom::intInRange(uint32_t value, int32_t lo, int32_t hi) {
  if (lo > hi) {
    const int32_t t = lo;
    lo = hi;
    hi = t;
  }
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  // For example, lo = INT32_MIN and hi = INT32_MAX make span wrap to 0, so value is used
  // unreduced; lo = 5 and hi = 2 are swapped first, giving a span of 4.
  const uint32_t offset = span == 0u ? value : value % span;
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

elVec3 elRandom::pointInSphereFrom(uint32_t& state, float r) {
  // Each draw advances the caller's state through step before taking unitOf, so the state ends at
  // the last draw used.
  return ballByRejection(r, [&state] { return unitOf(state = step(state)); });
}

elVec3 elRandom::pointInDiscXZFrom(uint32_t& state, float r) {
  for (int tries = 0; tries < kMaxRejectionTries; ++tries) {
    const float x = -r + 2.0f * r * unitOf(state = step(state));
    const float z = -r + 2.0f * r * unitOf(state = step(state));
    if (x * x + z * z > r * r) continue;
    return elVec3(x, 0.0f, z);
  }
  return elVec3();
}

elVec3 elRandom::directionFromAngles(float theta, float phi, float r) {
  // The Z axis of the identity turned about its X axis by theta, then about
  // its Y axis by phi.
  const float st = mathSin(theta), ct = mathCos(theta);
  const float sp = mathSin(phi), cp = mathCos(phi);
  // theta = phi = 0 gives (0, 0, r).
  return elVec3(sp, -st * cp, ct * cp) * r;
}

// ---- elRandomMT ----

void elRandomMT::seed(uint32_t value) {
  state_[0] = value;
  for (uint32_t i = 1; i < kStateSize; ++i) {
    const uint32_t prev = state_[i - 1];
    state_[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
  }
  // left_ = 1 makes the very next call to next reload the freshly seeded block.
  left_ = 1;
  seeded_ = 1;
}

void elRandomMT::reload() {
  if (!seeded_) seed(5489u);
  uint32_t* p = state_;
  int j = 0;
  for (; j < kStateSize - kMiddle; ++j) p[j] = p[j + kMiddle] ^ twist(p[j], p[j + 1]);
  // Past kStateSize - kMiddle the partner index wraps back to the start of the block, and the last
  // word pairs with p[0].
  for (; j < kStateSize - 1; ++j) p[j] = p[j + kMiddle - kStateSize] ^ twist(p[j], p[j + 1]);
  p[kStateSize - 1] = p[kMiddle - 1] ^ twist(p[kStateSize - 1], p[0]);
  left_ = kStateSize;
  next_ = 0;
}

uint32_t elRandomMT::next() {
  if (--left_ <= 0) reload();
  uint32_t y = state_[next_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

float elRandomMT::nextUnit() {
  // Dividing in double keeps all 32 bits; only the final conversion to float can round up to 1.
  const float u = static_cast<float>(static_cast<double>(next()) / 4294967296.0);
  return u < 1.0f ? u : 0x1.fffffep-1f;
}

float elRandomMT::nextSign() { return (next() & 0x8000u) ? -1.0f : 1.0f; }

int32_t elRandomMT::nextIntRange(int32_t lo, int32_t hi) { return elRandom::intInRange(next(), lo, hi); }

elVec3 elRandomMT::pointInSphere(float r) {
  return ballByRejection(r, [this] { return nextUnit(); });
}

// ---- gaRandomWalk ----

float gaRandomWalk::stepWith(float change, float centre) {
  drift = clampFloat(drift + change, -limit, limit);
  float h = value + drift;
  const float upper = centre + range;
  const float lower = centre - range;
  if (h > upper) {
    // Overshoot is mirrored back into the band: with centre 0 and range 1, h = 1.3 gives 0.7. A
    // jump beyond 2 * range, such as h = 3.5, mirrors to -1.5, which the clamp below holds at -1.
    h = upper - (h - upper);
  } else if (h < lower) {
    h = lower + (lower - h);
  }
  value = clampFloat(h, lower, upper);
  return value;
}
