// TGA reader: true-colour and grey images, plain or run-length, either row
// order; every read is bounded by the buffer.
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {
// Reads a little-endian 16-bit field.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool readTga(const uint8_t* data, size_t size, Image& out, std::string& error) {
  out = Image{};
  if (!data || size < 18) { error = "TGA file shorter than its header"; return false; }
  const uint32_t idLength = data[0];
  const uint32_t colourMapType = data[1];
  const uint32_t imageType = data[2];
  const uint32_t mapLength = le16(data + 5);
  const uint32_t mapEntryBits = data[7];
  const uint32_t width = le16(data + 12);
  const uint32_t height = le16(data + 14);
  const uint32_t bits = data[16];
  const uint32_t descriptor = data[17];

  // Image types 2 and 10 are true colour, 3 and 11 are grey, and 10 and 11 are run-length coded.
  const bool rle = imageType == 10 || imageType == 11;
  const bool grey = imageType == 3 || imageType == 11;
  if (!(imageType == 2 || imageType == 3 || rle)) { error = "TGA image type not supported"; return false; }
  if (colourMapType > 1) { error = "TGA colour map type not supported"; return false; }
  if (width == 0 || height == 0 || width > kMaxImageEdge || height > kMaxImageEdge) { error = "TGA image size out of range"; return false; }
  if (grey ? bits != 8 : (bits != 16 && bits != 24 && bits != 32)) { error = "TGA pixel depth not supported"; return false; }

  // The descriptor's low four bits count the alpha bits; a nonzero count picks the formats with
  // alpha.
  const uint32_t alphaBits = descriptor & 0xF;
  Format format;
  uint32_t outBytes;
  if (grey) { format = FMT_L8; outBytes = 1; }
  else if (bits == 16) { format = alphaBits ? FMT_A1R5G5B5 : FMT_X1R5G5B5; outBytes = 2; }
  else if (bits == 24) { format = FMT_X8R8G8B8; outBytes = 4; }
  else { format = alphaBits ? FMT_A8R8G8B8 : FMT_X8R8G8B8; outBytes = 4; }

  // Pixels start after the 18-byte header, the ID field, and any colour map, whose entries are
  // rounded up to whole bytes.
  size_t offset = 18 + size_t(idLength);
  if (colourMapType == 1) offset += size_t(mapLength) * ((mapEntryBits + 7) / 8);
  if (offset > size) { error = "TGA file ends inside its header fields"; return false; }

  const uint32_t inBytes = bits / 8;
  const size_t pixelCount = size_t(width) * height;
  // A file too short for the size it claims is refused before the image's
  // storage is made: every pixel needs its bytes, a run packet at most 128 pixels.
  const size_t leastBytes = rle ? (pixelCount + 127) / 128 * (1 + size_t(inBytes)) : pixelCount * inBytes;
  if (leastBytes > size - offset) { error = "TGA file ends inside its pixels"; return false; }
  std::vector<uint8_t> pixels(pixelCount * outBytes);
  // 24-bit B, G, R pixels are widened to four bytes with alpha 0xFF; other depths are copied as
  // they are.
  auto store = [&](size_t index, const uint8_t* src) {
    uint8_t* dst = &pixels[index * outBytes];
    if (bits == 24) { dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2]; dst[3] = 0xFF; }
    else for (uint32_t i = 0; i < inBytes; ++i) dst[i] = src[i];
  };

  size_t index = 0;
  while (index < pixelCount) {
    if (!rle) {
      if (inBytes > size - offset) { error = "TGA file ends inside its pixels"; return false; }
      store(index++, data + offset);
      offset += inBytes;
      continue;
    }
    if (offset >= size) { error = "TGA file ends inside its pixels"; return false; }
    const uint8_t packet = data[offset++];
    // The low 7 bits plus one give 1 to 128 pixels. With the high bit set, one pixel is repeated;
    // with it clear, that many raw pixels follow.
    const size_t count = (packet & 0x7F) + 1u;
    // A run that would cross the end of the image is refused, not clipped.
    if (count > pixelCount - index) { error = "TGA run goes past the end of the image"; return false; }
    if (packet & 0x80) {
      if (inBytes > size - offset) { error = "TGA file ends inside its pixels"; return false; }
      for (size_t i = 0; i < count; ++i) store(index++, data + offset);
      offset += inBytes;
    } else {
      if (count * inBytes > size - offset) { error = "TGA file ends inside its pixels"; return false; }
      for (size_t i = 0; i < count; ++i) { store(index++, data + offset); offset += inBytes; }
    }
  }

  // Rows are stored bottom first unless the descriptor says top first; keep them top first.
  if (!(descriptor & 0x20)) {
    const size_t pitch = size_t(width) * outBytes;
    for (uint32_t y = 0; y < height / 2; ++y)
      for (size_t x = 0; x < pitch; ++x) std::swap(pixels[y * pitch + x], pixels[(height - 1 - y) * pitch + x]);
  }
  // Mirrors each row when the descriptor marks it as stored right to left.
  if (descriptor & 0x10) {  // right to left
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width / 2; ++x)
        for (uint32_t b = 0; b < outBytes; ++b)
          std::swap(pixels[(size_t(y) * width + x) * outBytes + b], pixels[(size_t(y) * width + width - 1 - x) * outBytes + b]);
  }

  out.format = format;
  out.width = width;
  out.height = height;
  out.levels = 1;
  out.levelData.push_back(std::move(pixels));
  return true;
}

}  // namespace hostgpu
