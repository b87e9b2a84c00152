/*
 * Converts between float channels and packed 32-bit words. Both pack orders go through
 * channelByte, so they clamp and truncate each channel the same way.
 */
#include "engine/core/math/colour.h"

void elColour::fromPackedRgba(uint32_t word) {
  r = static_cast<float>((word >> 24) & 0xFFu) / 255.0f;
  g = static_cast<float>((word >> 16) & 0xFFu) / 255.0f;
  b = static_cast<float>((word >> 8) & 0xFFu) / 255.0f;
  a = static_cast<float>(word & 0xFFu) / 255.0f;
}

uint32_t elColour::channelByte(float c) {
  // Written so that NaN fails both tests and ends at 0.
  if (!(c > 0.0f)) return 0u;
  if (!(c < 1.0f)) c = 1.0f;
  // The 255.99 factor lets exactly 1.0 reach 255. For example, 0.5 * 255.99 = 127.995, which
  // truncates to 127.
  return static_cast<uint32_t>(static_cast<int32_t>(c * 255.99f)) & 0xFFu;
}

uint32_t elColour::packArgb() const {
  return (channelByte(a) << 24) | (channelByte(r) << 16) | (channelByte(g) << 8) | channelByte(b);
}

uint32_t elColour::packRgba() const {
  return (channelByte(r) << 24) | (channelByte(g) << 16) | (channelByte(b) << 8) | channelByte(a);
}
