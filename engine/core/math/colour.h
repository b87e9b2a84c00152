#pragma once
// elColour: four float channels r, g, b, a, nominally 0..1.
//
// Packed forms: ARGB word 0xAARRGGBB (what the graphics device takes) and
// RGBA word 0xRRGGBBAA.

#include <cstdint>

#include "engine/core/math/mathfn.h"

struct elColour {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  // Default construction gives opaque white.
  constexpr elColour() = default;
  constexpr elColour(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  static elColour lerp(const elColour& from, const elColour& to, float t) {
    return elColour(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                    from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t);
  }
  // Modulation: channel by channel product.
  elColour operator*(const elColour& o) const { return elColour(r * o.r, g * o.g, b * o.b, a * o.a); }
  bool operator==(const elColour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const elColour& o) const { return !(*this == o); }

  // Sets the channels from an RGBA word, each byte divided by 255.
  void fromPackedRgba(uint32_t word);
  static elColour makeFromPackedRgba(uint32_t word) {
    elColour c;
    c.fromPackedRgba(word);
    return c;
  }

  // Each channel becomes the byte trunc(channel * 255.99). Channels are first
  // held to 0..1 (NaN counts as 0): an over-bright tint or a fade above 1
  // saturates instead of wrapping round to a near-black byte.
  uint32_t packArgb() const;
  uint32_t packRgba() const;

  // Byte of one channel as packArgb/packRgba make it.
  static uint32_t channelByte(float c);
};

static_assert(sizeof(elColour) == 16);
