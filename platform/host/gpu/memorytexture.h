// A texture held in system memory and filled on the processor: levels of one
// format (DXT1 or A8R8G8B8), each loaded from a BMP file with a triangle
// filter to the level's size; and a GPU texture's level 0 read back as
// 32-bit A8R8G8B8 pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/gpu/gpuconstants.h"

namespace hostgpu {

class Device;
class Texture;

// A BMP file decoded to B, G, R, A bytes per pixel, rows top first: 24- and
// 32-bit uncompressed, either row order. False with a reason otherwise.
bool readBmp(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, std::vector<uint8_t>& bgra,
             std::string& error);

// Resamples B, G, R, A pixels to another size with a triangle (tent) filter.
std::vector<uint8_t> resampleTriangle(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t newWidth, uint32_t newHeight);

class MemoryTexture {
public:
    // levels 0 makes the full chain down to 1 x 1. Null for an unsupported
    // format, a zero or too large size, or when the test fail point is set.
    static MemoryTexture* create(uint32_t width, uint32_t height, uint32_t levels, Format format);
    // The next create fails (tests).
    static void failNextCreate();

    uint32_t levelCount() const { return uint32_t(levels_.size()); }
    uint32_t levelWidth(uint32_t level) const { return width_ >> level ? width_ >> level : 1u; }
    uint32_t levelHeight(uint32_t level) const { return height_ >> level ? height_ >> level : 1u; }
    // Bytes of one row: of blocks for DXT1 (8 per 4 x 4 block), of pixels otherwise.
    uint32_t pitch(uint32_t level) const;
    // Rows of the pitch: blocks high for DXT1, pixels high otherwise.
    uint32_t pitchRows(uint32_t level) const;
    Format format() const { return format_; }
    const std::vector<uint8_t>& level(uint32_t level) const { return levels_[level]; }
    // Loads a BMP file's image into a level, resampled to the level's size.
    bool loadLevelFromBmp(uint32_t level, const uint8_t* file, size_t size, std::string& error);

private:
    MemoryTexture() = default;
    Format format_ = FMT_UNKNOWN;
    uint32_t width_ = 0, height_ = 0;
    std::vector<std::vector<uint8_t>> levels_;
};

// A texture's level 0 as 0xAARRGGBB pixels (B, G, R, A in memory), rows top
// first. False without a texture, or when the level cannot be read or converted.
bool readLevel0Argb(Device& device, Texture* texture, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels);

}  // namespace hostgpu
