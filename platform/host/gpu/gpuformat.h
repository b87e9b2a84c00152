// The one table of pixel formats: sizes, what each can be used for, and how it
// is held in OpenGL.
#pragma once
#include <cstdint>

#include "platform/host/gpu/gpuconstants.h"

namespace hostgpu {

struct FormatInfo {
  Format format;
  const char* name;
  uint32_t bytesPerPixel;   // 0 for block-compressed formats
  uint32_t bytesPerBlock;   // 4x4 blocks; 0 for plain formats
  bool texture;             // usable as a sampled texture
  bool renderTarget;        // usable as a colour target
  bool depth;               // a depth(-stencil) format
  uint32_t stencilBits;
  // OpenGL storage: internal format, upload format and type, swizzle (R,G,B,A).
  uint32_t glInternal;
  uint32_t glFormat;
  uint32_t glType;
  uint32_t swizzle[4];
};

// Null for formats the stand-in does not hold at all.
const FormatInfo* findFormat(Format format);

// Bytes of one mip level of a width x height image in this format (block formats round up to 4x4).
uint64_t levelSize(const FormatInfo& info, uint32_t width, uint32_t height);
// Bytes per row (block formats: per row of blocks).
uint64_t rowPitch(const FormatInfo& info, uint32_t width);

}  // namespace hostgpu
