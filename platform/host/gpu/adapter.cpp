// The adapter over SDL's displays and the OpenGL driver's limits.
#include <SDL2/SDL.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gl.h"
#include "platform/host/gpu/gpuformat.h"
#include "platform/host/window/window.h"

namespace hostgpu {

namespace {

// Read with glGetFloatv in driverLimits and then filtered through offeredAnisotropy.
constexpr GLenum kMaxAnisotropyLimit = 0x84FF;

// All zeros, with valid false, when the probe window or context could not be made.
struct DriverLimits {
  bool valid = false;
  int maxTextureSize = 0;
  int maxDrawBuffers = 0;
  int maxSamples = 0;
  float maxAnisotropy = 1.0f;
};

}  // namespace

// Returns the anisotropy level to advertise, where 0 means none. The renderer name is lower-cased
// and searched for known software rasterisers, which always get 0. Otherwise the driver maximum is
// truncated if it lies in [2, 1024): 16.0 gives 16, and 1.0 or 2048.0 gives 0. A null renderer
// skips the name check.
uint32_t offeredAnisotropy(const char* renderer, float driverMaximum) {
  if (renderer) {
    std::string name(renderer);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
      if (name.find(software) != std::string::npos) return 0;
  }
  return driverMaximum >= 2.0f && driverMaximum < 1024.0f ? uint32_t(driverMaximum) : 0;
}

namespace {

// Reads the driver's limits once through a small hidden window.
const DriverLimits& driverLimits() {
  static DriverLimits limits;
  static std::once_flag once;
  // call_once runs the probe once, even with concurrent callers; a failed probe is not retried,
  // and every later call sees valid false.
  std::call_once(once, [] {
    // The caller's current context is saved so that it can be made current again after the probe
    // context is gone.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    // These SDL attributes apply to contexts created after this point, not just the probe one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Without a window the probe stops early, leaving the limits invalid and the caller's context
    // untouched.
    if (!window) return;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context) {
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
      glGetIntegerv(GL_MAX_DRAW_BUFFERS, &limits.maxDrawBuffers);
      glGetIntegerv(GL_MAX_SAMPLES, &limits.maxSamples);
      glGetFloatv(kMaxAnisotropyLimit, &limits.maxAnisotropy);
      // The raw driver value is replaced, so a software renderer ends with maxAnisotropy 0 and
      // getDeviceCaps then offers no anisotropic filter caps.
      limits.maxAnisotropy =
          float(offeredAnisotropy(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), limits.maxAnisotropy));
      limits.valid = true;
      // The context is deleted before its window is destroyed.
      SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    // With no context current beforehand, none is current afterwards.
    if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    host::noteGlContextChange();
  });
  return limits;
}

// Displays without a list of their own (offscreen, virtual) offer these sizes.
const DisplayMode kFallbackModes[] = {
    {640, 480, 0, FMT_X8R8G8B8},   {800, 600, 0, FMT_X8R8G8B8},   {1024, 768, 0, FMT_X8R8G8B8},
    {1280, 720, 0, FMT_X8R8G8B8},  {1280, 1024, 0, FMT_X8R8G8B8}, {1366, 768, 0, FMT_X8R8G8B8},
    {1600, 900, 0, FMT_X8R8G8B8},  {1920, 1080, 0, FMT_X8R8G8B8},
};

// Exposes a single adapter, number 0, on SDL display 0, and every mode it lists uses the X8R8G8B8
// format.
class SdlAdapter final : public Adapter {
 public:
  // Lists display 0's modes, skipping those with a non-positive size and turning a negative
  // refresh rate into 0. When none remain, the fallback sizes are used, all carrying the desktop
  // refresh rate, or 0 if that cannot be read.
  SdlAdapter() {
    SDL_DisplayMode mode;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
      if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
        modes_.push_back({uint32_t(mode.w), uint32_t(mode.h), uint32_t(std::max(mode.refresh_rate, 0)), FMT_X8R8G8B8});
    if (modes_.empty()) {
      uint32_t refresh = 0;
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0) refresh = uint32_t(std::max(mode.refresh_rate, 0));
      for (DisplayMode m : kFallbackModes) {
        m.refreshRate = refresh;
        modes_.push_back(m);
      }
    }
  }

  // Reads the live desktop mode on every call rather than the list built at construction.
  Result getAdapterDisplayMode(uint32_t adapter, DisplayMode& mode) override {
    if (adapter != 0) return kErrInvalidCall;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0 || m.w <= 0 || m.h <= 0) return kErrNotAvailable;
    mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(std::max(m.refresh_rate, 0)), FMT_X8R8G8B8};
    return kOk;
  }

  uint32_t getAdapterModeCount(uint32_t adapter, Format format) override {
    // A count of 0 for any other adapter or format matches enumAdapterModes refusing those same
    // arguments.
    return adapter == 0 && format == FMT_X8R8G8B8 ? uint32_t(modes_.size()) : 0;
  }

  Result enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& mode) override {
    if (adapter != 0 || format != FMT_X8R8G8B8 || index >= modes_.size()) return kErrInvalidCall;
    mode = modes_[index];
    return kOk;
  }

  Result checkDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage, ResourceType rtype, Format check) override {
    if (adapter != 0 || type != DEVTYPE_HAL || adapterFormat != FMT_X8R8G8B8) return kErrNotAvailable;
    const FormatInfo* info = findFormat(check);
    if (!info) return kErrNotAvailable;
    // Depth-stencil usage wins over any other bits and is allowed only for surfaces; the resource
    // type is not looked at for the other usages.
    if (usage & USAGE_DEPTHSTENCIL) return info->depth && rtype == RTYPE_SURFACE ? kOk : kErrNotAvailable;
    if (usage & USAGE_RENDERTARGET) return info->renderTarget ? kOk : kErrNotAvailable;
    return info->texture ? kOk : kErrNotAvailable;
  }

  Result checkDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat, Format targetFormat, Format depthFormat) override {
    if (adapter != 0 || type != DEVTYPE_HAL || adapterFormat != FMT_X8R8G8B8) return kErrNotAvailable;
    const FormatInfo* target = findFormat(targetFormat);
    const FormatInfo* depth = findFormat(depthFormat);
    // Each format is checked only for its own role; the pair is not compared further.
    return target && target->renderTarget && depth && depth->depth ? kOk : kErrNotAvailable;
  }

  Result checkDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool, uint32_t samples, uint32_t* quality) override {
    // Quality starts at 0 so that the early refusals report 0.
    if (quality) *quality = 0;
    if (adapter != 0 || type != DEVTYPE_HAL) return kErrNotAvailable;
    const FormatInfo* info = findFormat(format);
    if (!info || !(info->renderTarget || info->depth)) return kErrNotAvailable;
    // A count of 0 means no multisampling and passes for any render-target or depth format.
    // Otherwise a count of 1 is refused, and with maxSamples 8 a count of 4 passes while 16 fails.
    if (samples == 0) return kOk;
    if (quality) *quality = 1;
    return samples >= 2 && int(samples) <= driverLimits().maxSamples ? kOk : kErrNotAvailable;
  }

  Result getDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps& caps) override {
    if (adapter != 0 || type != DEVTYPE_HAL) return kErrInvalidCall;
    const DriverLimits& limits = driverLimits();
    if (!limits.valid) return kErrNotAvailable;
    // Caps are cleared first, so every field not set below reads zero.
    caps = DeviceCaps{};
    caps.devCaps = DEVCAPS_HWTRANSFORMANDLIGHT | DEVCAPS_PUREDEVICE;
    caps.textureCaps = PTEXTURECAPS_MIPMAP | PTEXTURECAPS_CUBEMAP;
    if (limits.maxAnisotropy >= 2.0f) caps.textureFilterCaps = PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC;
    caps.maxTextureWidth = caps.maxTextureHeight = uint32_t(limits.maxTextureSize);
    caps.maxAnisotropy = uint32_t(limits.maxAnisotropy);
    // At most 4 render targets are reported; a driver offering 8 reports 4.
    caps.numSimultaneousRTs = uint32_t(std::min(limits.maxDrawBuffers, 4));
    caps.vertexShaderVersion = shaderVersionVS(3, 0);
    caps.pixelShaderVersion = shaderVersionPS(3, 0);
    caps.maxStreams = 4;
    return kOk;
  }

  Result createDevice(uint32_t adapter, DeviceType type, void* window, uint32_t, PresentParams& params, Device** device) override {
    // Setting the output to null first leaves it null on every failure that follows.
    if (!device) return kErrInvalidCall;
    *device = nullptr;
    DeviceCaps caps;
    // This also checks the adapter and device type and fails when the driver probe failed.
    const Result r = getDeviceCaps(adapter, type, caps);
    if (failed(r)) return r;
    // Counts of 0 and 1 pass this check, and only counts above the probed maximum are refused.
    if (params.multiSampleType >= 2 && int(params.multiSampleType) > driverLimits().maxSamples) return kErrInvalidCall;
    // An explicit window argument takes precedence over the one in the present parameters.
    return makeDevice(window ? window : params.deviceWindow, params, caps, device);
  }

 private:
  std::vector<DisplayMode> modes_;
};

}  // namespace

Adapter* createAdapter() {
  // The video subsystem is started if nobody has started it; the caller owns the returned adapter.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return new SdlAdapter();
}

}  // namespace hostgpu
