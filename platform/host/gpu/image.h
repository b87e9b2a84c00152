// Images read from texture files in memory, and the block (DXT) codec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/gpu/gpuconstants.h"

namespace hostgpu {

// One decoded texture file: faces (1, or 6 for a cube) x levels, each level
// in `format`'s memory layout, rows top first.
struct Image {
  Format format = FMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levels = 0;
  bool cube = false;
  // levelData[face * levels + level]
  std::vector<std::vector<uint8_t>> levelData;

  uint32_t faces() const { return cube ? 6u : 1u; }
  uint32_t levelWidth(uint32_t level) const { return width >> level ? width >> level : 1u; }
  uint32_t levelHeight(uint32_t level) const { return height >> level ? height >> level : 1u; }
  const std::vector<uint8_t>& data(uint32_t face, uint32_t level) const { return levelData[face * levels + level]; }
};

// Largest edge accepted from a file.
constexpr uint32_t kMaxImageEdge = 16384;

// DDS files: uncompressed RGB/luminance/alpha layouts, DXT1/3/5, float formats by
// their format number, cube maps with all six faces, mip chains. False with a
// reason in `error` for anything else or any size that does not fit the buffer.
bool readDds(const uint8_t* data, size_t size, Image& out, std::string& error);

// TGA files: uncompressed or run-length true-colour (16, 24, 32 bits) and grey
// (8 bits), either row order. 24-bit images become X8R8G8B8.
bool readTga(const uint8_t* data, size_t size, Image& out, std::string& error);

// Reads a DDS or TGA (told apart by the DDS magic).
bool readImageFile(const uint8_t* data, size_t size, Image& out, std::string& error);

// Decodes block-compressed data of a width x height level into RGBA bytes (R, G, B, A).
void decodeBlocks(Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba);
// Converts a level of any held format to RGBA bytes; false when the format has no conversion.
bool convertToRgba(Format format, const uint8_t* src, uint32_t width, uint32_t height, uint8_t* rgba);

// Writers used for built-in images and test fixtures.
// Compresses RGBA bytes (R, G, B, A) into DXT1, DXT3 or DXT5 blocks.
std::vector<uint8_t> encodeBlocks(Format format, const uint8_t* rgba, uint32_t width, uint32_t height);
// A DDS file holding `image` (its level data already in the image's format).
std::vector<uint8_t> writeDds(const Image& image);
// An uncompressed TGA of `width` x `height` pixels given as B, G, R(, A) bytes, rows top first.
std::vector<uint8_t> writeTga(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const uint8_t* pixels);

}  // namespace hostgpu
