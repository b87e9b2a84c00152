// Textures made from DDS or TGA files held in memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/host/gpu/device.h"

namespace hostgpu {

// Width and height: DEFAULT_NONPOW2, DEFAULT_SIZE or 0 keep the file's size
// (other sizes are refused: images are never rescaled). Levels: 0 or
// DEFAULT_SIZE make a full chain, FROM_FILE takes the file's, any other
// number that many (missing levels are generated). Format FMT_UNKNOWN keeps
// the file's; A8R8G8B8 and X8R8G8B8 convert. A file that cannot be read
// gives kErrInvalidData and no texture.
Result createTextureFromFileInMemory(Device* device, const void* data, size_t size, uint32_t width, uint32_t height, uint32_t levels,
                                     uint32_t usage, Format format, Pool pool, Texture** out);
// A cube texture from a DDS cube map with its six faces and mip levels.
Result createCubeTextureFromFileInMemory(Device* device, const void* data, size_t size, Texture** out);

}  // namespace hostgpu
