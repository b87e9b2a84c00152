// Arbitrary floats (as scene files, scripts and physics hand them over) fed
// through the math types: nothing may trap, hang or break its stated result
// ranges, whatever the values (NaN, infinities, huge or tiny).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/math/colour.h"
#include "engine/core/math/curve.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/quat.h"
#include "engine/core/math/random.h"
#include "engine/core/math/spring.h"

namespace {

// Reads the input as little-endian 32-bit words; bytes past the end read as zero, so an input of
// any length yields all the values below.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(pos < size ? data[pos++] : 0) << (8 * i);
    return w;
  }
  float f() {
    const uint32_t w = word();
    float v;
    // Copying the raw bits lets every float pattern occur, including NaNs, infinities and
    // denormals.
    std::memcpy(&v, &w, sizeof v);
    return v;
  }
  elVec3 v3() {
    // x and y are read in their own declarators because the order of evaluating function arguments
    // is unspecified; the reads inside one call could otherwise happen in any order.
    const float x = f(), y = f();
    return elVec3(x, y, f());
  }
};

void check(bool ok) {
  // Trapping marks the input as a crash for the fuzzer.
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const elVec3 a = in.v3(), b = in.v3(), c = in.v3(), d = in.v3();
  const float s = in.f(), t = in.f();

  elMatrix43 m(a, b, c, d);
  elMatrix43 inv = m;
  // A matrix that cannot be inverted must be left equal to a default-constructed one.
  if (!inv.invert()) check(inv == elMatrix43());
  elMatrix43 n = m;
  n.orthonormalise();
  n.rotateByVectorAboutPoint(a, b);
  n.setLookDirection(a, b);
  (void)elMatrix43::interpolate(m, inv, t);
  elMatrix43 self = m;
  // The matrix is applied to itself, so its source and destination alias.
  self.applyTo(self);
  elMatrix43 relaid = m;
  relaid.toMatrix34();
  relaid.fromMatrix34();

  elVec3 v = a;
  v.normalise();
  (void)v.rotateTowards(b, s);
  (void)elVec3::angleBetween(a, c);
  elVec3 o = b;
  o.makeOrthogonalTo(c);

  elQuat q(a.x, a.y, a.z, s), out;
  q.normalise();
  elQuat::toMatrix(q, m);
  // Slerp must report success even for NaN or unnormalised quaternions.
  check(elQuat::slerp(q, elQuat(b.x, b.y, b.z, t), t, out));

  const elPlane plane(a, b);
  elVec3 hit;
  (void)plane.intersectSegment(c, d, hit);
  (void)plane.intersectLine(c, d, hit);

  const elColour colour(a.x, a.y, a.z, s);
  const uint32_t argb = colour.packArgb();
  const uint32_t rgba = colour.packRgba();
  // The RGBA packing must be the ARGB packing rotated left by eight bits: 0xAARRGGBB becomes
  // 0xRRGGBBAA.
  check(((argb << 8) | (argb >> 24)) == rgba);

  const elVec2 points[3] = {{0.0f, a.x}, {b.x, a.y}, {1.0f, a.z}};
  (void)evaluatePiecewiseLinear(3, s, points);
  (void)applyDeadZone(s, t, a.x);
  (void)linearRamp(s, t, a.y);
  float value = s;
  (void)approachValue(value, t, a.x);
  elVec3 cur = a;
  (void)moveVec3Towards(cur, b, s);
  (void)springDampingForStiffness(s);
  gaSpring<elVec3> spring;
  spring.setUp(t, a);
  (void)spring.step(b, s);

  uint32_t word = in.word();
  const int32_t lo = static_cast<int32_t>(in.word()), hi = static_cast<int32_t>(in.word());
  const int32_t r = elRandom::nextIntRange(word, lo, hi);
  // The result must lie between the two bounds in whichever order they arrive; with lo = 5 and hi
  // = -3 it must fall in [-3, 5].
  check(r >= (lo < hi ? lo : hi) && r <= (lo < hi ? hi : lo));
  elRandomMT mt;
  mt.seed(word);
  const int32_t rm = mt.nextIntRange(lo, hi);
  check(rm >= (lo < hi ? lo : hi) && rm <= (lo < hi ? hi : lo));
  const float u = mt.nextUnit();
  check(u >= 0.0f && u < 1.0f);
  const uint32_t count = in.word();
  const uint32_t index = unitToIndex(s, count);
  // A count of zero must give index 0; any other count must give an index below it.
  check(count == 0 ? index == 0 : index < count);
  (void)elRandom::pointInSphere(word, s);
  (void)elRandom::pointInDiscXZ(word, s);
  (void)elRandom::randomDirection(word, s);
  (void)mt.pointInSphere(t);
  gaRandomWalk walk{a.x, a.y, a.z, b.x, b.y};
  (void)walk.step(word, t);
  return 0;
}
