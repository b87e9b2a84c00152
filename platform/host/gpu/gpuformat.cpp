/*
 * Describes every pixel format the GPU layer holds and answers size questions about them. The
 * kFormats table pairs each Format with its byte size, either per pixel or per 4x4 block, with its
 * allowed uses, and with the OpenGL internal format, upload format, type and channel swizzle.
 * findFormat is the way into the table, and rowPitch and levelSize read bytesPerPixel or
 * bytesPerBlock from the record it returns. The second namespace block holds two separate lookups:
 * a membership test for render-state numbers, and the byte size of each vertex-declaration element
 * type.
 */
#include "platform/host/gpu/gpuformat.h"

#include "platform/host/gpu/gl.h"

namespace hostgpu {

namespace {

// Short names for the swizzle column. Each row's swizzle says which stored channel or constant
// feeds the R, G, B and A the shader samples. A8 is stored in a one-channel red texture, and
// {ZERO, ZERO, ZERO, R} turns it into (0, 0, 0, a). L8 repeats red into RGB with alpha one. The X
// formats force alpha to ONE, so their unused bits never appear as sampled alpha. Block formats
// have bytesPerPixel 0, and no depth format is marked usable as a texture or colour target.
constexpr uint32_t R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, ONE = GL_ONE, ZERO = GL_ZERO;

// Memory layouts are little-endian words: A8R8G8B8 is the bytes B, G, R, A.
// Block-compressed images are decoded on upload and held as RGBA8.
const FormatInfo kFormats[] = {
    {FMT_A8R8G8B8, "A8R8G8B8", 4, 0, true, true, false, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, A}},
    {FMT_X8R8G8B8, "X8R8G8B8", 4, 0, true, true, false, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, ONE}},
    {FMT_A8B8G8R8, "A8B8G8R8", 4, 0, true, true, false, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}},
    {FMT_X8B8G8R8, "X8B8G8R8", 4, 0, true, true, false, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, ONE}},
    {FMT_R8G8B8, "R8G8B8", 3, 0, true, false, false, 0, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {R, G, B, ONE}},
    {FMT_R5G6B5, "R5G6B5", 2, 0, true, true, false, 0, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, ONE}},
    {FMT_X1R5G5B5, "X1R5G5B5", 2, 0, true, true, false, 0, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, ONE}},
    {FMT_A1R5G5B5, "A1R5G5B5", 2, 0, true, true, false, 0, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}},
    {FMT_A4R4G4B4, "A4R4G4B4", 2, 0, true, true, false, 0, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}},
    {FMT_A2B10G10R10, "A2B10G10R10", 4, 0, true, true, false, 0, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}},
    {FMT_A2R10G10B10, "A2R10G10B10", 4, 0, true, true, false, 0, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}},
    {FMT_A16B16G16R16, "A16B16G16R16", 8, 0, true, true, false, 0, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}},
    {FMT_G16R16, "G16R16", 4, 0, true, true, false, 0, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, ONE, ONE}},
    {FMT_A8, "A8", 1, 0, true, true, false, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {ZERO, ZERO, ZERO, R}},
    {FMT_L8, "L8", 1, 0, true, true, false, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, ONE}},
    {FMT_A8L8, "A8L8", 2, 0, true, true, false, 0, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}},
    {FMT_L16, "L16", 2, 0, true, true, false, 0, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {R, R, R, ONE}},
    {FMT_R16F, "R16F", 2, 0, true, true, false, 0, GL_R16F, GL_RED, GL_HALF_FLOAT, {R, ONE, ONE, ONE}},
    {FMT_G16R16F, "G16R16F", 4, 0, true, true, false, 0, GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, ONE, ONE}},
    {FMT_A16B16G16R16F, "A16B16G16R16F", 8, 0, true, true, false, 0, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}},
    {FMT_R32F, "R32F", 4, 0, true, true, false, 0, GL_R32F, GL_RED, GL_FLOAT, {R, ONE, ONE, ONE}},
    {FMT_G32R32F, "G32R32F", 8, 0, true, true, false, 0, GL_RG32F, GL_RG, GL_FLOAT, {R, G, ONE, ONE}},
    {FMT_A32B32G32R32F, "A32B32G32R32F", 16, 0, true, true, false, 0, GL_RGBA32F, GL_RGBA, GL_FLOAT, {R, G, B, A}},
    {FMT_DXT1, "DXT1", 0, 8, true, false, false, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}},
    {FMT_DXT3, "DXT3", 0, 16, true, false, false, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}},
    {FMT_DXT5, "DXT5", 0, 16, true, false, false, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}},
    {FMT_D24S8, "D24S8", 4, 0, false, false, true, 8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, G, B, A}},
    {FMT_D24X8, "D24X8", 4, 0, false, false, true, 0, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, {R, G, B, A}},
    {FMT_D32, "D32", 4, 0, false, false, true, 0, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, {R, G, B, A}},
    {FMT_D16, "D16", 2, 0, false, false, true, 0, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, G, B, A}},
    {FMT_D16_LOCKABLE, "D16_LOCKABLE", 2, 0, false, false, true, 0, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, G, B, A}},
    {FMT_D32F_LOCKABLE, "D32F_LOCKABLE", 4, 0, false, false, true, 0, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, {R, G, B, A}},
};

}  // namespace

// Linear scan of the table; the returned pointer refers to static storage and stays valid for the
// program's life. Formats with no row give nullptr, and rowPitch and levelSize take a reference,
// so the result must be checked before calling them.
const FormatInfo* findFormat(Format format) {
  for (const FormatInfo& f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

// Block formats count whole 4x4 blocks, rounding up: DXT1 at width 10 gives (10 + 3) / 4 = 3
// blocks x 8 = 24 bytes, and width 1 still costs one 8-byte block. Plain formats are width x
// bytesPerPixel with no row padding, so R8G8B8 at width 10 is 30 bytes. The product is taken in 64
// bits.
uint64_t rowPitch(const FormatInfo& info, uint32_t width) {
  if (info.bytesPerBlock) return uint64_t((width + 3) / 4) * info.bytesPerBlock;
  return uint64_t(width) * info.bytesPerPixel;
}

// Block formats multiply the block-row pitch by the number of block rows, widening the height
// before adding 3. DXT5 at 10x10 is 3 x 16 = 48 bytes per block row, times 3 block rows, giving
// 144 bytes. Plain formats use one pitch per pixel row.
uint64_t levelSize(const FormatInfo& info, uint32_t width, uint32_t height) {
  if (info.bytesPerBlock) return rowPitch(info, width) * ((uint64_t(height) + 3) / 4);
  return rowPitch(info, width) * height;
}

}  // namespace hostgpu

namespace hostgpu {

// Membership test against a fixed, ascending list of accepted state numbers, scanned linearly. A
// value in a gap (10 to 13, for instance) or above the largest entry, 209, returns false.
bool isRenderState(uint32_t s) {
  static const uint16_t kStates[] = {7, 8, 9, 14, 15, 16, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 34, 35, 36, 37, 38, 48,
                                     52, 53, 54, 55, 56, 57, 58, 59, 60, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
                                     139, 140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 154, 155, 156, 157, 158, 159,
                                     160, 161, 162, 163, 165, 166, 167, 168, 170, 171, 172, 173, 174, 175, 176, 178, 179,
                                     180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 198,
                                     199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209};
  for (uint16_t v : kStates)
    if (v == s) return true;
  return false;
}

// Byte size of one vertex element of the given declaration type. Floats take four bytes per
// component, shorts and half floats two, byte formats one, and the packed three-component types
// four in all. Any value not listed returns 0.
uint32_t declTypeSize(uint32_t type) {
  switch (type) {
    case DECLTYPE_FLOAT1: return 4;
    case DECLTYPE_FLOAT2: return 8;
    case DECLTYPE_FLOAT3: return 12;
    case DECLTYPE_FLOAT4: return 16;
    case DECLTYPE_COLOR: case DECLTYPE_UBYTE4: case DECLTYPE_UBYTE4N: return 4;
    case DECLTYPE_SHORT2: case DECLTYPE_SHORT2N: case DECLTYPE_USHORT2N: return 4;
    case DECLTYPE_SHORT4: case DECLTYPE_SHORT4N: case DECLTYPE_USHORT4N: return 8;
    case DECLTYPE_UDEC3: case DECLTYPE_DEC3N: return 4;
    case DECLTYPE_FLOAT16_2: return 4;
    case DECLTYPE_FLOAT16_4: return 8;
    default: return 0;
  }
}

}  // namespace hostgpu
