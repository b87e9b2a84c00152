// DDS and TGA writers for the built-in images and test fixtures.
#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {
// Stores v as four little-endian bytes at byte offset at. It writes by index and never grows the
// vector, so out must already be at least at + 4 bytes long.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
}  // namespace

// Fills a zero-initialised 128-byte header with little-endian fields at fixed offsets, then
// appends every levelData entry in stored order, face by face. The mip count is written only when
// levels > 1. Formats outside the named cases store their own Format value as the pixel-format
// code, and the pitch field is set only for formats findFormat knows that have no block size.
std::vector<uint8_t> writeDds(const Image& image) {
  std::vector<uint8_t> out(128, 0);
  put32(out, 0, 0x20534444u);
  put32(out, 4, 124);
  put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (image.levels > 1 ? 0x20000u : 0u));
  put32(out, 12, image.height);
  put32(out, 16, image.width);
  put32(out, 28, image.levels > 1 ? image.levels : 0);
  put32(out, 76, 32);
  const FormatInfo* info = findFormat(image.format);
  switch (image.format) {
    case FMT_A8R8G8B8: case FMT_X8R8G8B8:
      put32(out, 80, 0x40 | (image.format == FMT_A8R8G8B8 ? 0x1u : 0u));
      put32(out, 88, 32); put32(out, 92, 0xFF0000); put32(out, 96, 0xFF00); put32(out, 100, 0xFF);
      put32(out, 104, image.format == FMT_A8R8G8B8 ? 0xFF000000u : 0u);
      break;
    case FMT_L8:
      put32(out, 80, 0x20000); put32(out, 88, 8); put32(out, 92, 0xFF);
      break;
    case FMT_A8:
      put32(out, 80, 0x2); put32(out, 88, 8); put32(out, 104, 0xFF);
      break;
    default:  // compressed and float formats by their number
      put32(out, 80, 0x4); put32(out, 84, image.format);
      break;
  }
  put32(out, 108, 0x1000 | (image.levels > 1 ? 0x400008u : 0u) | (image.cube ? 0x8u : 0u));
  put32(out, 112, image.cube ? 0x200u | 0xFC00u : 0u);
  if (info && info->bytesPerBlock == 0) put32(out, 20, uint32_t(rowPitch(*info, image.width)));
  for (const auto& level : image.levelData) out.insert(out.end(), level.begin(), level.end());
  return out;
}

// Builds an 18-byte header holding the low 16 bits of width and height, little-endian. It then
// appends width x height x bitsPerPixel / 8 pixel bytes unchanged; for example, 2x2 at 24 bits
// copies 12 bytes.
std::vector<uint8_t> writeTga(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const uint8_t* pixels) {
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = uint8_t(width); out[13] = uint8_t(width >> 8);
  out[14] = uint8_t(height); out[15] = uint8_t(height >> 8);
  out[16] = uint8_t(bitsPerPixel);
  out[17] = uint8_t(0x20 | (bitsPerPixel == 32 ? 8 : 0));  // rows top first
  out.insert(out.end(), pixels, pixels + size_t(width) * height * (bitsPerPixel / 8));
  return out;
}

}  // namespace hostgpu
