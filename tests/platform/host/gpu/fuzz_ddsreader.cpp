// Any byte string given to the DDS reader gives an image or a clear refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

// A failed read must carry a non-empty error message. A successful read must name a known format
// and hold faces * levels level buffers; __builtin_trap marks any breach.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hostgpu::Image image;
  std::string error;
  if (hostgpu::readDds(data, size, image, error)) {
    const hostgpu::FormatInfo* info = hostgpu::findFormat(image.format);
    if (!info || image.levelData.size() != size_t(image.faces()) * image.levels) __builtin_trap();
    // Only the smallest mip level is checked against levelSize for its own width and height.
    const auto& level = image.data(0, image.levels - 1);
    const uint32_t w = image.levelWidth(image.levels - 1), h = image.levelHeight(image.levels - 1);
    if (level.size() != hostgpu::levelSize(*info, w, h)) __builtin_trap();
    // Conversion to RGBA is tried only up to 4096 pixels, into a buffer of 4 bytes per pixel.
    if (w * h <= 4096) {
      std::string rgba(size_t(w) * h * 4, '\0');
      hostgpu::convertToRgba(image.format, level.data(), w, h, reinterpret_cast<uint8_t*>(rgba.data()));
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
