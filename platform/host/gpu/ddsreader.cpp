// DDS reader: the 128-byte header decoded field by field, every level checked
// against the buffer before it is copied.
#include <cstring>

#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint32_t kMagic = 0x20534444u;  // "DDS "
constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

struct Masks {
  uint32_t bits, r, g, b, a;
};

Format formatFromMasks(uint32_t flags, const Masks& m) {
  const bool alpha = (flags & kPfAlphaPixels) != 0;
  if (flags & kPfRgb) {
    if (m.bits == 32 && m.r == 0xFF0000 && m.g == 0xFF00 && m.b == 0xFF) return alpha && m.a == 0xFF000000u ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    if (m.bits == 32 && m.r == 0xFF && m.g == 0xFF00 && m.b == 0xFF0000) return alpha && m.a == 0xFF000000u ? FMT_A8B8G8R8 : FMT_X8B8G8R8;
    if (m.bits == 32 && m.r == 0xFFFF && m.g == 0xFFFF0000u && m.b == 0) return FMT_G16R16;
    if (m.bits == 32 && m.r == 0x3FF00000 && m.g == 0xFFC00 && m.b == 0x3FF) return FMT_A2R10G10B10;
    if (m.bits == 32 && m.r == 0x3FF && m.g == 0xFFC00 && m.b == 0x3FF00000) return FMT_A2B10G10R10;
    if (m.bits == 24 && m.r == 0xFF0000 && m.g == 0xFF00 && m.b == 0xFF) return FMT_R8G8B8;
    if (m.bits == 16 && m.r == 0xF800 && m.g == 0x7E0 && m.b == 0x1F) return FMT_R5G6B5;
    if (m.bits == 16 && m.r == 0x7C00 && m.g == 0x3E0 && m.b == 0x1F) return alpha && m.a == 0x8000 ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
    if (m.bits == 16 && m.r == 0xF00 && m.g == 0xF0 && m.b == 0xF) return FMT_A4R4G4B4;
    return FMT_UNKNOWN;
  }
  if (flags & kPfLuminance) {
    if (m.bits == 8 && m.r == 0xFF) return FMT_L8;
    if (m.bits == 16 && m.r == 0xFF && alpha && m.a == 0xFF00) return FMT_A8L8;
    if (m.bits == 16 && m.r == 0xFFFF) return FMT_L16;
    return FMT_UNKNOWN;
  }
  if (flags & kPfAlpha) {
    if (m.bits == 8 && m.a == 0xFF) return FMT_A8;
  }
  return FMT_UNKNOWN;
}

Format formatFromFourCC(uint32_t code) {
  switch (code) {
    case FMT_DXT1: case FMT_DXT3: case FMT_DXT5:
    case FMT_R16F: case FMT_G16R16F: case FMT_A16B16G16R16F:
    case FMT_R32F: case FMT_G32R32F: case FMT_A32B32G32R32F:
    case FMT_A16B16G16R16:
      return Format(code);
    default:
      return FMT_UNKNOWN;
  }
}

}  // namespace

bool readDds(const uint8_t* data, size_t size, Image& out, std::string& error) {
  out = Image{};
  if (!data || size < kHeaderSize) { error = "DDS file shorter than its header"; return false; }
  if (le32(data) != kMagic) { error = "not a DDS file"; return false; }
  if (le32(data + 4) != 124 || le32(data + 76) != 32) { error = "DDS header has the wrong size"; return false; }
  const uint32_t height = le32(data + 12);
  const uint32_t width = le32(data + 16);
  uint32_t mips = le32(data + 28);
  const uint32_t pfFlags = le32(data + 80);
  const uint32_t fourCC = le32(data + 84);
  const Masks masks{le32(data + 88), le32(data + 92), le32(data + 96), le32(data + 100), le32(data + 104)};
  const uint32_t caps2 = le32(data + 112);

  if (width == 0 || height == 0 || width > kMaxImageEdge || height > kMaxImageEdge) { error = "DDS image size out of range"; return false; }
  if (caps2 & kCaps2Volume) { error = "DDS volume textures are not supported"; return false; }
  const bool cube = (caps2 & kCaps2Cube) != 0;
  if (cube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height)) { error = "DDS cube map without six square faces"; return false; }

  Format format = (pfFlags & kPfFourCC) ? formatFromFourCC(fourCC) : formatFromMasks(pfFlags, masks);
  const FormatInfo* info = findFormat(format);
  if (!info || !info->texture) { error = "DDS pixel format not supported"; return false; }

  uint32_t maxLevels = 1;
  for (uint32_t edge = width > height ? width : height; edge > 1; edge >>= 1) ++maxLevels;
  if (mips == 0) mips = 1;
  if (mips > maxLevels) { error = "DDS mip-map count larger than the image allows"; return false; }

  out.format = format;
  out.width = width;
  out.height = height;
  out.levels = mips;
  out.cube = cube;
  size_t offset = kHeaderSize;
  for (uint32_t face = 0; face < out.faces(); ++face) {
    for (uint32_t level = 0; level < mips; ++level) {
      const uint64_t bytes = levelSize(*info, out.levelWidth(level), out.levelHeight(level));
      if (bytes > size - offset) { out = Image{}; error = "DDS file ends inside its image data"; return false; }
      out.levelData.emplace_back(data + offset, data + offset + bytes);
      offset += bytes;
    }
  }
  return true;
}

bool readImageFile(const uint8_t* data, size_t size, Image& out, std::string& error) {
  if (data && size >= 4 && le32(data) == kMagic) return readDds(data, size, out, error);
  return readTga(data, size, out, error);
}

}  // namespace hostgpu
