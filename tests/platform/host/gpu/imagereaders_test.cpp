// DDS and TGA readers and the block codec.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/gpu/image.h"

using namespace hostgpu;

namespace {

// Builds a w by h RGBA8 buffer with every pixel set to the same four bytes.
std::vector<uint8_t> solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> v(size_t(w) * h * 4);
  for (size_t i = 0; i < v.size(); i += 4) { v[i] = r; v[i + 1] = g; v[i + 2] = b; v[i + 3] = a; }
  return v;
}

// Gives each face and level a solid colour, with red rising by 40 per face and green falling by 30
// per level, so decoded pixels show which face and level they came from. levelData is pushed face
// by face, with each face's levels in order.
Image blockImage(Format format, uint32_t w, uint32_t h, uint32_t levels, bool cube) {
  Image img;
  img.format = format;
  img.width = w;
  img.height = h;
  img.levels = levels;
  img.cube = cube;
  for (uint32_t face = 0; face < img.faces(); ++face)
    for (uint32_t l = 0; l < levels; ++l) {
      auto rgba = solid(img.levelWidth(l), img.levelHeight(l), uint8_t(40 * face), uint8_t(255 - 30 * l), 0, 255);
      img.levelData.push_back(encodeBlocks(format, rgba.data(), img.levelWidth(l), img.levelHeight(l)));
    }
  return img;
}

// Writes v little-endian at byte offset at, so header fields can be patched in place.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(DdsReader, BlockFormatsRoundTripWithMips) {
  struct Case { Format format; uint32_t w, h, levels; size_t level0Bytes; };
  // level0Bytes is blocks times block size: DXT1 8 x 8 is 2 x 2 blocks of 8 bytes = 32, while DXT3
  // and DXT5 use 16-byte blocks, and 512 x 198 rounds up to 50 block rows, so 128 * 50 * 16 =
  // 102400.
  const Case cases[] = {
      {FMT_DXT1, 8, 8, 4, 32}, {FMT_DXT3, 8, 4, 4, 32}, {FMT_DXT5, 24, 24, 1, 576}, {FMT_DXT5, 8, 1032, 1, 8256}, {FMT_DXT3, 512, 198, 1, 102400},
  };
  for (const Case& c : cases) {
    // Packs width and height into one number for failure messages, so 8 x 1032 shows as 81032.
    SCOPED_TRACE(c.w * 10000 + c.h);
    const auto file = writeDds(blockImage(c.format, c.w, c.h, c.levels, false));
    Image img;
    std::string error;
    ASSERT_TRUE(readDds(file.data(), file.size(), img, error)) << error;
    EXPECT_EQ(img.format, c.format);
    EXPECT_EQ(img.width, c.w);
    EXPECT_EQ(img.height, c.h);
    EXPECT_EQ(img.levels, c.levels);
    EXPECT_EQ(img.data(0, 0).size(), c.level0Bytes);
    std::vector<uint8_t> rgba(size_t(c.w) * c.h * 4);
    decodeBlocks(c.format, img.data(0, 0).data(), c.w, c.h, rgba.data());
    // Solid blocks survive the codec exactly (green 255 is exact in 6 bits).
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[3], 255);
  }
  // The built-in image sizes are the sizes the default textures need.
  EXPECT_EQ(writeDds(blockImage(FMT_DXT5, 8, 1032, 1, false)).size(), 8384u);
  EXPECT_EQ(writeDds(blockImage(FMT_DXT3, 512, 198, 1, false)).size(), 102528u);
  EXPECT_EQ(writeDds(blockImage(FMT_DXT5, 24, 24, 1, false)).size(), 704u);
}

TEST(DdsReader, CubeMapKeepsFaceOrderAndLevels) {
  const auto file = writeDds(blockImage(FMT_DXT1, 8, 8, 2, true));
  Image img;
  std::string error;
  ASSERT_TRUE(readDds(file.data(), file.size(), img, error)) << error;
  ASSERT_TRUE(img.cube);
  // Six faces of two levels each give 12 entries.
  ASSERT_EQ(img.levelData.size(), 12u);
  for (uint32_t face = 0; face < 6; ++face) {
    uint8_t rgba[8 * 8 * 4];
    // Level 1 of an 8 x 8 image is 4 x 4. Red and green are checked loosely because 40 * face and
    // 225 are not all exact in the 5- and 6-bit endpoints.
    decodeBlocks(FMT_DXT1, img.data(face, 1).data(), 4, 4, rgba);
    EXPECT_NEAR(rgba[0], 40 * face, 8) << face;
    EXPECT_NEAR(rgba[1], 225, 4) << face;
  }
}

TEST(DdsReader, MipCountZeroMeansOneLevelAndUncompressedLayouts) {
  Image src;
  src.format = FMT_A8R8G8B8;
  src.width = 2;
  src.height = 1;
  src.levels = 1;
  src.levelData.push_back({1, 2, 3, 4, 5, 6, 7, 8});
  auto file = writeDds(src);
  // Offset 28 holds the mip count. Writing 0 there must still read back as one level, with the
  // uncompressed bytes unchanged.
  put32(file, 28, 0);
  Image img;
  std::string error;
  ASSERT_TRUE(readDds(file.data(), file.size(), img, error)) << error;
  EXPECT_EQ(img.levels, 1u);
  EXPECT_EQ(img.format, FMT_A8R8G8B8);
  EXPECT_EQ(img.data(0, 0), src.levelData[0]);
}

TEST(DdsReader, RefusesDamagedFiles) {
  const auto good = writeDds(blockImage(FMT_DXT5, 8, 8, 2, false));
  struct Case { const char* what; std::vector<uint8_t> file; };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
  cases.push_back({"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  auto f = good; f[0] = 'X'; cases.push_back({"bad magic", f});
  f = good; put32(f, 4, 100); cases.push_back({"bad header size", f});
  f = good; put32(f, 16, 0); cases.push_back({"zero width", f});
  f = good; put32(f, 12, 0x7FFFFFFF); cases.push_back({"huge height", f});
  // An 8 x 8 image allows at most four levels (8, 4, 2, 1), so nine must be refused.
  f = good; put32(f, 28, 9); cases.push_back({"more mips than the size allows", f});
  f = good; put32(f, 84, 0x31495441); cases.push_back({"unknown four-character code", f});
  f = good; put32(f, 112, 0x200 | 0x400); cases.push_back({"cube with one face", f});
  f = good; put32(f, 112, 0x200000); cases.push_back({"volume", f});
  // Every refusal must set an error message and leave no level data in the image.
  for (const Case& c : cases) {
    Image img;
    std::string error;
    EXPECT_FALSE(readDds(c.file.data(), c.file.size(), img, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(img.levelData.empty()) << c.what;
  }
}

TEST(TgaReader, PixelDepthsAndRowOrder) {
  // 2 x 2, bottom row first in the file: bottom = (1,2,3) (4,5,6), top = (7,8,9) (10,11,12).
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Image img;
  std::string error;
  ASSERT_TRUE(readTga(file.data(), file.size(), img, error)) << error;
  EXPECT_EQ(img.format, FMT_X8R8G8B8);
  const std::vector<uint8_t> expect = {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_EQ(img.data(0, 0), expect);

  // The built-in blank texture: 21 bytes, one white pixel.
  const uint8_t white[] = {255, 255, 255};
  const auto blank = writeTga(1, 1, 24, white);
  // 18 header bytes plus one 3-byte pixel make 21.
  ASSERT_EQ(blank.size(), 21u);
  ASSERT_TRUE(readImageFile(blank.data(), blank.size(), img, error)) << error;
  EXPECT_EQ(img.data(0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));

  // 32 bits with alpha, top row first; and 8-bit grey.
  const uint8_t px[] = {1, 2, 3, 4};
  auto f32 = writeTga(1, 1, 32, px);
  ASSERT_TRUE(readTga(f32.data(), f32.size(), img, error));
  EXPECT_EQ(img.format, FMT_A8R8G8B8);
  EXPECT_EQ(img.data(0, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
  // Type 3 with depth 8 and descriptor 0x20 stores one grey byte per pixel, which is kept as L8.
  std::vector<uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 77};
  ASSERT_TRUE(readTga(grey.data(), grey.size(), img, error));
  EXPECT_EQ(img.format, FMT_L8);
  EXPECT_EQ(img.data(0, 0), (std::vector<uint8_t>{77}));
}

TEST(TgaReader, RunLengthPacketsAndDamagedFiles) {
  // 3 x 1 run-length: a run of two (9,9,9) then one raw (1,2,3); top row first.
  std::vector<uint8_t> rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 24, 0x20, 0x81, 9, 9, 9, 0x00, 1, 2, 3};
  Image img;
  std::string error;
  ASSERT_TRUE(readTga(rle.data(), rle.size(), img, error)) << error;
  EXPECT_EQ(img.data(0, 0), (std::vector<uint8_t>{9, 9, 9, 255, 9, 9, 9, 255, 1, 2, 3, 255}));

  struct Case { const char* what; std::vector<uint8_t> file; };
  std::vector<Case> cases;
  cases.push_back({"short header", std::vector<uint8_t>(rle.begin(), rle.begin() + 10)});
  cases.push_back({"pixels cut short", std::vector<uint8_t>(rle.begin(), rle.end() - 1)});
  // 0x83 asks for a run of four pixels in a three-pixel image.
  auto f = rle; f[18] = 0x83; cases.push_back({"run past the image", f});
  f = rle; f[2] = 1; cases.push_back({"colour-mapped", f});
  f = rle; f[16] = 15; cases.push_back({"odd depth", f});
  f = rle; f[12] = 0; cases.push_back({"zero width", f});
  // An id length of 200 runs past the end of the 26-byte file.
  f = rle; f[0] = 200; cases.push_back({"id past the end", f});
  for (const Case& c : cases) {
    EXPECT_FALSE(readTga(c.file.data(), c.file.size(), img, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(TgaReader, ShortFileClaimingTheLargestImageIsRefusedBeforeItsStorage) {
  // 16384 x 16384 claimed by a few bytes: 1 GB of pixels would be made and
  // filled before the reader found out.
  std::vector<uint8_t> rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x40, 32, 0x20, 0xFF, 1, 2, 3, 4};
  std::vector<uint8_t> raw = rle;
  raw[2] = 2;
  for (const auto* file : {&rle, &raw}) {
    Image img;
    std::string error;
    EXPECT_FALSE(readTga(file->data(), file->size(), img, error));
    EXPECT_EQ(error, "TGA file ends inside its pixels");
  }
}

TEST(BlockCodec, TransparentModeAndAlphaChannels) {
  // DXT1 with colour0 <= colour1: index 3 is transparent black.
  const uint8_t dxt1[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t rgba[64];
  decodeBlocks(FMT_DXT1, dxt1, 4, 4, rgba);
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[0], 0);
  // DXT3 explicit alpha of 0xF -> 255, DXT5 interpolated alpha end points.
  uint8_t dxt3[16] = {};
  // The first eight bytes hold the explicit 4-bit alphas, all 0xF, which scale to 255; the colour
  // half stays zero.
  std::memset(dxt3, 0xFF, 8);
  decodeBlocks(FMT_DXT3, dxt3, 4, 4, rgba);
  EXPECT_EQ(rgba[3], 255);
  const auto a = solid(4, 4, 10, 20, 30, 128);
  const auto dxt5 = encodeBlocks(FMT_DXT5, a.data(), 4, 4);
  decodeBlocks(FMT_DXT5, dxt5.data(), 4, 4, rgba);
  // A solid alpha of 128 must survive encoding exactly at both the first and the last pixel;
  // rgba[63] is the alpha of pixel 15.
  EXPECT_EQ(rgba[3], 128);
  EXPECT_EQ(rgba[63], 128);
}
