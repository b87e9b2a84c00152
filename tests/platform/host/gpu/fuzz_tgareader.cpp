// Any byte string given to the TGA reader gives an image or a clear refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hostgpu::Image image;
  std::string error;
  if (hostgpu::readTga(data, size, image, error)) {
    const hostgpu::FormatInfo* info = hostgpu::findFormat(image.format);
    if (!info || image.levelData.size() != 1 || image.data(0, 0).size() != hostgpu::levelSize(*info, image.width, image.height))
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
