// Plain records exchanged with the graphics stand-in.
#pragma once
#include <cstdint>

#include "platform/host/gpu/gpuconstants.h"

namespace hostgpu {

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;  // 0: the display does not say
  Format format = FMT_UNKNOWN;
};

// What a device can do; only the fields the renderer looks at.
struct DeviceCaps {
  uint32_t devCaps = 0;
  uint32_t textureCaps = 0;
  uint32_t textureFilterCaps = 0;
  uint32_t maxTextureWidth = 0;
  uint32_t maxTextureHeight = 0;
  uint32_t maxAnisotropy = 0;
  uint32_t numSimultaneousRTs = 0;
  uint32_t vertexShaderVersion = 0;
  uint32_t pixelShaderVersion = 0;
  uint32_t maxStreams = 0;
};

struct PresentParams {
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  Format backBufferFormat = FMT_UNKNOWN;
  uint32_t backBufferCount = 0;
  uint32_t multiSampleType = 0;  // sample count, 0 = none
  uint32_t multiSampleQuality = 0;
  uint32_t swapEffect = 0;
  void* deviceWindow = nullptr;  // the host window (an SDL window)
  int32_t windowed = 0;
  int32_t enableAutoDepthStencil = 0;
  Format autoDepthStencilFormat = FMT_UNKNOWN;
  uint32_t flags = 0;
  uint32_t fullScreenRefreshRate = 0;
  uint32_t presentationInterval = 0;

  bool operator==(const PresentParams&) const = default;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

struct VertexElement {
  uint16_t stream = 0;
  uint16_t offset = 0;
  uint8_t type = DECLTYPE_UNUSED;
  uint8_t method = DECLMETHOD_DEFAULT;
  uint8_t usage = 0;
  uint8_t usageIndex = 0;
};
// The closing entry of a declaration list.
constexpr VertexElement kDeclEnd{0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};

struct SurfaceDesc {
  Format format = FMT_UNKNOWN;
  ResourceType type = RTYPE_SURFACE;
  uint32_t usage = 0;
  Pool pool = POOL_DEFAULT;
  uint32_t multiSampleType = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct LockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};

}  // namespace hostgpu
