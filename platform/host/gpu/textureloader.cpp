/*
 * Builds textures from image files held in memory. The file is decoded into an Image and checked
 * against the requested size. It may be converted to 8-bit B, G, R, A, and then a device texture
 * is created and each face's levels are written into it. When the texture has more levels than the
 * file, the GL makes the missing ones from level 0. A failure after the texture exists releases
 * it, so *out is set only on success.
 */
#include "platform/host/gpu/textureloader.h"

#include <string>

#include "platform/host/gpu/gl.h"
#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {

// Converts every level to A8R8G8B8/X8R8G8B8 memory order (B, G, R, A).
bool convertImage(Image& image, Format target) {
  // convertToRgba writes R, G, B, A, and swapping bytes 0 and 2 of each pixel gives B, G, R, A.
  // Level data is indexed face * levels + level.
  for (uint32_t face = 0; face < image.faces(); ++face) {
    for (uint32_t level = 0; level < image.levels; ++level) {
      auto& data = image.levelData[face * image.levels + level];
      const uint32_t w = image.levelWidth(level), h = image.levelHeight(level);
      std::vector<uint8_t> rgba(size_t(w) * h * 4);
      if (!convertToRgba(image.format, data.data(), w, h, rgba.data())) return false;
      for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
      data = std::move(rgba);
    }
  }
  image.format = target;
  return true;
}

Result upload(Texture* texture, const Image& image) {
  const uint32_t fileLevels = std::min(image.levels, texture->getLevelCount());
  // When the file has 1 level and the texture 9, level 0 is written and the GL generates the rest.
  // The loop below then writes level 0 again; the results of these first writes are not checked.
  if (texture->getLevelCount() > image.levels) {
    for (uint32_t face = 0; face < image.faces(); ++face) {
      const auto& base = image.data(face, 0);
      texture->writeLevel(face, 0, base.data(), base.size());
    }
    glGenerateTextureMipmap(texture->glName());
  }
  for (uint32_t face = 0; face < image.faces(); ++face) {
    for (uint32_t level = 0; level < fileLevels; ++level) {
      const auto& data = image.data(face, level);
      const Result r = texture->writeLevel(face, level, data.data(), data.size());
      if (failed(r)) return r;
    }
  }
  return kOk;
}

}  // namespace

Result createTextureFromFileInMemory(Device* device, const void* data, size_t size, uint32_t width, uint32_t height, uint32_t levels,
                                     uint32_t usage, Format format, Pool pool, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (!device || !data) return kErrInvalidCall;
  Image image;
  std::string error;
  if (!readImageFile(static_cast<const uint8_t*>(data), size, image, error) || image.cube) return kErrInvalidData;
  // 0, DEFAULT_NONPOW2 and DEFAULT_SIZE accept the file's size, and any other value must equal it.
  auto keeps = [](uint32_t asked, uint32_t actual) { return asked == 0 || asked == DEFAULT_NONPOW2 || asked == DEFAULT_SIZE || asked == actual; };
  if (!keeps(width, image.width) || !keeps(height, image.height)) return kErrNotAvailable;
  if (format != FMT_UNKNOWN && format != image.format) {
    if ((format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8) || !convertImage(image, format)) return kErrNotAvailable;
  }
  // FROM_FILE takes the file's level count, and DEFAULT_SIZE becomes 0, which means a full chain.
  const uint32_t count = levels == FROM_FILE ? image.levels : (levels == DEFAULT_SIZE ? 0 : levels);
  // Levels the file lacks are generated from uncompressed data.
  if ((count == 0 || count > image.levels) && (image.format == FMT_DXT1 || image.format == FMT_DXT3 || image.format == FMT_DXT5))
    convertImage(image, FMT_A8R8G8B8);
  Texture* texture = nullptr;
  Result r = device->createTexture(image.width, image.height, count, usage, image.format, pool, &texture);
  if (failed(r)) return r;
  r = upload(texture, image);
  if (failed(r)) {
    texture->release();
    return r;
  }
  *out = texture;
  return kOk;
}

Result createCubeTextureFromFileInMemory(Device* device, const void* data, size_t size, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (!device || !data) return kErrInvalidCall;
  Image image;
  std::string error;
  if (!readDds(static_cast<const uint8_t*>(data), size, image, error) || !image.cube) return kErrInvalidData;
  Texture* texture = nullptr;
  Result r = device->createCubeTexture(image.width, image.levels, 0, image.format, POOL_MANAGED, &texture);
  if (failed(r)) return r;
  r = upload(texture, image);
  if (failed(r)) {
    texture->release();
    return r;
  }
  *out = texture;
  return kOk;
}

}  // namespace hostgpu
