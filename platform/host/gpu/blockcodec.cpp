// DXT1/3/5 block decoding and a small encoder (for built-in images and fixtures),
// plus the conversion of held formats to RGBA bytes.
#include <cstring>

#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {

void unpack565(uint16_t c, uint8_t out[3]) {
  const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Bit replication spreads 5 or 6 bits over the full byte range: r = 31 gives 248 | 7 = 255, and
  // r = 16 gives 128 | 4 = 132.
  out[0] = uint8_t((r << 3) | (r >> 2));
  out[1] = uint8_t((g << 2) | (g >> 4));
  out[2] = uint8_t((b << 3) | (b >> 2));
}

// Truncates each channel to its top bits; white packs to 0xFFFF.
uint16_t pack565(const uint8_t* rgb) { return uint16_t(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3)); }

// Colour part of a block: 16 RGBA texels; `threeColour` allows DXT1's transparent mode.
void decodeColour(const uint8_t* block, bool allowThree, uint8_t texels[16][4]) {
  const uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
  uint8_t palette[4][4];
  unpack565(c0, palette[0]);
  unpack565(c1, palette[1]);
  palette[0][3] = palette[1][3] = 255;
  // Four-colour mode interpolates at thirds, truncating; with c0 ≤ c1 in DXT1, three-colour mode
  // puts the midpoint at index 2 and transparent black at index 3. DXT3 and DXT5 colour always
  // uses four-colour mode.
  if (c0 > c1 || !allowThree) {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
      palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
    palette[2][3] = 255;
    palette[3][0] = palette[3][1] = palette[3][2] = palette[3][3] = 0;
  }
  for (int t = 0; t < 16; ++t) {
    // Byte 4 + row holds that row's four texels, two bits each, with the leftmost texel in the
    // lowest bits.
    const uint32_t index = (block[4 + t / 4] >> ((t % 4) * 2)) & 3;
    std::memcpy(texels[t], palette[index], 4);
  }
}

void decodeAlpha5(const uint8_t* block, uint8_t alpha[16]) {
  uint32_t a[8];
  a[0] = block[0];
  a[1] = block[1];
  // When a0 > a1 there are six interpolated steps in sevenths; otherwise four steps in fifths,
  // followed by the fixed values 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  uint64_t bits = 0;
  // Six bytes form a 48-bit little-endian field with three bits per texel, texel 0 in the lowest
  // bits.
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int t = 0; t < 16; ++t) alpha[t] = uint8_t(a[(bits >> (3 * t)) & 7]);
}

}  // namespace

// The block data must hold ceil(w/4) × ceil(h/4) blocks of 8 bytes for DXT1 or 16 otherwise, and
// rgba must hold w × h × 4 bytes. Any format other than DXT1 or DXT3 is read as DXT5.
void decodeBlocks(Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba) {
  const uint32_t blockBytes = format == FMT_DXT1 ? 8 : 16;
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* block = blocks + (size_t(by) * bw + bx) * blockBytes;
      uint8_t texels[16][4];
      if (format == FMT_DXT1) {
        decodeColour(block, true, texels);
      } else {
        // In the 16-byte formats, alpha takes the first 8 bytes and colour the second 8.
        decodeColour(block + 8, false, texels);
        if (format == FMT_DXT3) {
          for (int t = 0; t < 16; ++t) {
            const uint32_t nibble = (block[t / 2] >> ((t % 2) * 4)) & 0xF;
            // Multiplying by 17 spreads 4-bit alpha over 0–255, so 15 becomes 255 and 8 becomes
            // 136.
            texels[t][3] = uint8_t(nibble * 17);
          }
        } else {
          uint8_t alpha[16];
          decodeAlpha5(block, alpha);
          for (int t = 0; t < 16; ++t) texels[t][3] = alpha[t];
        }
      }
      for (uint32_t t = 0; t < 16; ++t) {
        const uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
        // Blocks cross the image edge when a size is not a multiple of 4; a width of 5 gives 2
        // block columns, and texels outside the image are dropped.
        if (x < width && y < height) std::memcpy(rgba + (size_t(y) * width + x) * 4, texels[t], 4);
      }
    }
  }
}

bool convertToRgba(Format format, const uint8_t* src, uint32_t width, uint32_t height, uint8_t* rgba) {
  const size_t n = size_t(width) * height;
  switch (format) {
    case FMT_DXT1: case FMT_DXT3: case FMT_DXT5:
      decodeBlocks(format, src, width, height, rgba);
      return true;
    case FMT_A8R8G8B8: case FMT_X8R8G8B8:
      for (size_t i = 0; i < n; ++i) {
        // Source bytes come in blue, green, red, alpha order, so bytes 0 and 2 swap; X8R8G8B8
        // ignores its fourth byte and writes 255.
        rgba[i * 4 + 0] = src[i * 4 + 2];
        rgba[i * 4 + 1] = src[i * 4 + 1];
        rgba[i * 4 + 2] = src[i * 4 + 0];
        rgba[i * 4 + 3] = format == FMT_X8R8G8B8 ? 255 : src[i * 4 + 3];
      }
      return true;
    case FMT_L8:
      for (size_t i = 0; i < n; ++i) { rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = src[i]; rgba[i * 4 + 3] = 255; }
      return true;
    case FMT_A8:
      for (size_t i = 0; i < n; ++i) { rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0; rgba[i * 4 + 3] = src[i]; }
      return true;
    default:
      // Other formats return false and leave rgba unwritten.
      return false;
  }
}

// Produces block data that decodeBlocks reads back, with the same block layout and sizes. Both
// loops run zero times for a zero size, so the clamp below never sees width 0.
std::vector<uint8_t> encodeBlocks(Format format, const uint8_t* rgba, uint32_t width, uint32_t height) {
  const uint32_t blockBytes = format == FMT_DXT1 ? 8 : 16;
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  std::vector<uint8_t> out(size_t(bw) * bh * blockBytes, 0);
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      uint8_t texels[16][4];
      for (uint32_t t = 0; t < 16; ++t) {
        uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
        // Edge blocks repeat the last column and row; with width 6, block column 1 reads x = 4, 5,
        // 5, 5.
        if (x >= width) x = width - 1;
        if (y >= height) y = height - 1;
        std::memcpy(texels[t], rgba + (size_t(y) * width + x) * 4, 4);
      }
      uint8_t* block = &out[(size_t(by) * bw + bx) * blockBytes];
      uint8_t* colour = format == FMT_DXT1 ? block : block + 8;
      // Colour end points: the brightest and darkest texel by the sum of channels.
      int hi = 0, lo = 0;
      // On ties the earliest texel keeps its place as brightest or darkest.
      for (int t = 1; t < 16; ++t) {
        const int s = texels[t][0] + texels[t][1] + texels[t][2];
        if (s > texels[hi][0] + texels[hi][1] + texels[hi][2]) hi = t;
        if (s < texels[lo][0] + texels[lo][1] + texels[lo][2]) lo = t;
      }
      uint16_t c0 = pack565(texels[hi]), c1 = pack565(texels[lo]);
      // Ordering c0 ≥ c1 keeps DXT1 in four-colour mode, which matches the palette built below.
      // When they are equal, every index stays 0, and that decodes to c0 in either mode.
      if (c0 < c1) std::swap(c0, c1);
      colour[0] = uint8_t(c0); colour[1] = uint8_t(c0 >> 8);
      colour[2] = uint8_t(c1); colour[3] = uint8_t(c1 >> 8);
      if (c0 == c1) {
        colour[4] = colour[5] = colour[6] = colour[7] = 0;
      } else {
        uint8_t palette[4][3];
        unpack565(c0, palette[0]);
        unpack565(c1, palette[1]);
        for (int i = 0; i < 3; ++i) {
          // This is the decoder's four-colour palette, computed from the unpacked end points so
          // that the chosen indices give exactly the decoded colours.
          palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
          palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
        }
        for (int t = 0; t < 16; ++t) {
          int best = 0, bestDist = 1 << 30;
          for (int p = 0; p < 4; ++p) {
            int d = 0;
            for (int i = 0; i < 3; ++i) d += (texels[t][i] - palette[p][i]) * (texels[t][i] - palette[p][i]);
            // Choosing by squared RGB distance with a strict less-than keeps the lower index on
            // ties.
            if (d < bestDist) { bestDist = d; best = p; }
          }
          colour[4 + t / 4] = uint8_t(colour[4 + t / 4] | (best << ((t % 4) * 2)));
        }
      }
      if (format == FMT_DXT3) {
        // Alpha keeps its top 4 bits: 255 becomes 15, which decodes back to 255, and 200 becomes
        // 12, which decodes to 204.
        for (int t = 0; t < 16; ++t) block[t / 2] = uint8_t(block[t / 2] | ((texels[t][3] >> 4) << ((t % 2) * 4)));
      } else if (format == FMT_DXT5) {
        // a0 takes the maximum and a1 the minimum, so a0 > a1 whenever they differ and the decoder
        // uses the seven-step table built here.
        uint8_t a0 = 0, a1 = 255;
        for (int t = 0; t < 16; ++t) { if (texels[t][3] > a0) a0 = texels[t][3]; if (texels[t][3] < a1) a1 = texels[t][3]; }
        block[0] = a0;
        block[1] = a1;
        uint64_t bits = 0;
        // With uniform alpha every index stays 0, which decodes to a0.
        if (a0 != a1) {
          uint32_t a[8] = {a0, a1};
          for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a0 + i * a1) / 7;
          for (int t = 0; t < 16; ++t) {
            int best = 0, bestDist = 1 << 30;
            for (int p = 0; p < 8; ++p) {
              const int d = texels[t][3] > int(a[p]) ? texels[t][3] - int(a[p]) : int(a[p]) - texels[t][3];
              if (d < bestDist) { bestDist = d; best = p; }
            }
            bits |= uint64_t(best) << (3 * t);
          }
        }
        for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
      }
    }
  }
  return out;
}

}  // namespace hostgpu
