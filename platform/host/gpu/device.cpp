// The OpenGL device behind the graphics stand-in: start-up, loss and reset, presenting.
#include "platform/host/gpu/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/host/gpu/devicegl.h"
#include "platform/host/gpu/gl.h"
#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"
#include "platform/host/window/window.h"

namespace hostgpu {

using namespace devicegl;

// ---------------------------------------------------------------------------
// Device

Device::Device() = default;

// Order matters: the context is made current, the bindings and implicit surfaces drop their
// references, and then every resource still held elsewhere is orphaned under the lock. Only after
// that are the deferred names and the device's own GL objects deleted.
Device::~Device() {
  makeCurrent();
  releaseBindings();
  releaseImplicitSurfaces();
  {
    std::lock_guard<std::mutex> lock(deferredLock_);
    for (Resource* r : resources_) {  // outliving objects become inert
      // Clearing device_ keeps an outliving resource from queueing deletes or using a context once
      // it is destroyed.
      r->orphan();
      r->device_ = nullptr;
    }
    resources_.clear();
  }
  // A device whose init failed before creating a context has no GL objects to delete.
  if (context_) {
    deleteDeferred();
    glDeleteFramebuffers(1, &drawFbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteFramebuffers(1, &blitFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveRenderbuffer_) glDeleteRenderbuffers(1, &resolveRenderbuffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgramPipelines(1, &pipeline_);
    glDeleteSamplers(GLsizei(kSamplerStages), samplers_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    // Bumps the change count, so every thread's cached t_currentContext stops matching and
    // makeCurrent asks SDL again.
    host::noteGlContextChange();
  }
}

namespace {
// The context this thread last found or made current, and the count of context
// changes then: while no change has been noted since, it is current still.
thread_local const void* t_currentContext = nullptr;
thread_local uint32_t t_currentChanges = 0;
}  // namespace

// The fast path skips SDL entirely while this thread already made this context current and no
// context change has been noted since. Otherwise SDL is queried and MakeCurrent is called only
// when another context is current.
bool Device::makeCurrent() const {
  if (!context_) return false;
  const uint32_t changes = host::glContextChanges();
  if (t_currentContext == context_ && t_currentChanges == changes) return true;
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
  t_currentContext = context_;
  t_currentChanges = changes;
  return true;
}

// The list is swapped out under the lock and the deletes run outside it, so other threads can keep
// queueing meanwhile. The callers shown call this with the context current.
void Device::deleteDeferred() {
  std::vector<Deferred> pending;
  {
    std::lock_guard<std::mutex> lock(deferredLock_);
    pending.swap(deferred_);
  }
  for (Deferred& d : pending) {
    switch (d.kind) {
      case Resource::GlKind::Texture: glDeleteTextures(1, &d.name); break;
      case Resource::GlKind::Buffer: glDeleteBuffers(1, &d.name); break;
      case Resource::GlKind::Renderbuffer: glDeleteRenderbuffers(1, &d.name); break;
      case Resource::GlKind::Program: glDeleteProgram(d.name); break;
      case Resource::GlKind::Query: glDeleteQueries(1, &d.name); break;
      case Resource::GlKind::Sync: glDeleteSync(static_cast<GLsync>(d.sync)); break;
    }
  }
}

// Example: failOnce(p, err, 2) lets the first two calls pass while counting failAfter_ down to 0.
// The third returns err and resets the slot to kOk, so later calls succeed again.
bool Device::takeFailure(FailPoint point, Result& r) {
  Result& slot = failures_[uint32_t(point)];
  if (slot == kOk) return false;
  if (failAfter_[uint32_t(point)] > 0) {
    --failAfter_[uint32_t(point)];
    return false;
  }
  r = slot;
  slot = kOk;
  return true;
}

void Device::log(Call call, uint32_t a, uint32_t b) {
  if (logCalls) callLog.push_back({call, a, b});
}

// The context attributes must be set before SDL_GL_CreateContext reads them. A window made without
// OpenGL support is refused before any context is attempted.
Result Device::init(void* window, const PresentParams& params, const DeviceCaps& caps) {
  SDL_Window* sdl = static_cast<SDL_Window*>(window);
  if (!sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) return kErrInvalidCall;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  // Noted whether or not creation succeeded, because SDL may have changed the current context
  // either way.
  host::noteGlContextChange();
  if (!context) return kErrNotAvailable;
  window_ = sdl;
  context_ = context;
  ownerThread_ = std::this_thread::get_id();
  caps_ = caps;
  params_ = params;
  // A windowed zero width or height takes the window's size, clamped to at least 1.
  if (params_.windowed && (params_.backBufferWidth == 0 || params_.backBufferHeight == 0)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    if (params_.backBufferWidth == 0) params_.backBufferWidth = uint32_t(std::max(w, 1));
    if (params_.backBufferHeight == 0) params_.backBufferHeight = uint32_t(std::max(h, 1));
  }
  if (params_.backBufferFormat == FMT_UNKNOWN) params_.backBufferFormat = FMT_X8R8G8B8;
  SDL_DisplayMode desktop;
  // A failed desktop-mode query or a reported refresh of 0 turns on the self-paced 60 Hz hold in
  // present.
  virtualRefresh_ = SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.refresh_rate == 0;

  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  // Scans the extension list by index; the core profile offers no single extension string.
  for (GLint i = 0; i < extensions; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) blockCompression_ = true;
  }
  // Gives the depth range 0..1 and top-left origin that targets are held in.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glCreateFramebuffers(1, &drawFbo_);
  glCreateFramebuffers(1, &readFbo_);
  glCreateFramebuffers(1, &blitFbo_);
  glCreateVertexArrays(1, &vao_);
  // One vertex array is created and bound once; vertex input is later set on it in place.
  glBindVertexArray(vao_);
  // A declaration without a first colour reads white, as the fixed pipeline's
  // diffuse colour does, so prelit meshes without colours are not black.
  glVertexAttrib4f(GLuint(attributeLocation(DECLUSAGE_COLOR, 0)), 1.0f, 1.0f, 1.0f, 1.0f);
  // Shader stages are separable programs attached to this single pipeline.
  glCreateProgramPipelines(1, &pipeline_);
  glBindProgramPipeline(pipeline_);
  glCreateSamplers(GLsizei(kSamplerStages), samplers_);
  // Each stage gets its own sampler object, bound to its unit once. Sampler states are written
  // into these objects instead of into textures.
  for (uint32_t i = 0; i < kSamplerStages; ++i) glBindSampler(i, samplers_[i]);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  SDL_GL_SetSwapInterval(params_.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  if (!params_.windowed) SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN);

  // The implicit surfaces must exist before resetStates binds them as target 0 and the depth
  // buffer.
  const Result r = createImplicitSurfaces();
  if (failed(r)) return r;
  resetStates();
  return kOk;
}

// The driver leaves a renderbuffer it cannot make without storage and says
// nothing; sizes and sample counts beyond its limits are refused up front.
bool Device::renderbufferFits(uint32_t width, uint32_t height, uint32_t samples) const {
  // Negative limits are clamped to 0. Sample counts of 0 or 1 skip the sample check, since they
  // mean no multisampling.
  GLint maxSize = 0, maxSamples = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  return width <= uint32_t(std::max(maxSize, 0)) && height <= uint32_t(std::max(maxSize, 0)) &&
         (samples < 2 || samples <= uint32_t(std::max(maxSamples, 0)));
}

Result Device::createImplicitSurfaces() {
  const FormatInfo* colour = findFormat(params_.backBufferFormat);
  if (!colour || !colour->renderTarget || params_.backBufferWidth == 0 || params_.backBufferHeight == 0) return kErrInvalidCall;
  // Any multiSampleType below 2 is stored as 0 samples, a plain renderbuffer.
  const uint32_t samples = params_.multiSampleType >= 2 ? params_.multiSampleType : 0;
  if (!renderbufferFits(params_.backBufferWidth, params_.backBufferHeight, samples)) return kErrInvalidCall;
  // Each surface starts with one reference, held by the device in backBuffer_ or autoDepth_, and
  // is built as a stand-alone renderbuffer of the back buffer's size.
  auto make = [&](Format format, const FormatInfo& info, uint32_t usage) {
    Surface* s = new Surface(this, POOL_DEFAULT, false);
    s->implicit_ = true;
    s->format_ = format;
    s->width_ = params_.backBufferWidth;
    s->height_ = params_.backBufferHeight;
    s->samples_ = samples;
    s->usage_ = usage;
    glCreateRenderbuffers(1, &s->renderbuffer_);
    glNamedRenderbufferStorageMultisample(s->renderbuffer_, GLsizei(samples), info.glInternal, GLsizei(s->width_), GLsizei(s->height_));
    return s;
  };
  backBuffer_ = make(params_.backBufferFormat, *colour, USAGE_RENDERTARGET);
  if (params_.enableAutoDepthStencil) {
    const FormatInfo* depth = findFormat(params_.autoDepthStencilFormat);
    if (!depth || !depth->depth) {
      // Releases the back buffer already made, so a failure leaves neither implicit surface.
      releaseImplicitSurfaces();
      return kErrInvalidCall;
    }
    autoDepth_ = make(params_.autoDepthStencilFormat, *depth, USAGE_DEPTHSTENCIL);
  }
  return kOk;
}

void Device::releaseImplicitSurfaces() {
  if (backBuffer_) backBuffer_->release();
  if (autoDepth_) autoDepth_->release();
  backBuffer_ = autoDepth_ = nullptr;
}

// Puts null in every binding slot through bindRef and zeroes stream offsets and strides.
void Device::releaseBindings() {
  for (auto& t : textures_) bindRef(t, static_cast<Texture*>(nullptr));
  for (auto& s : streams_) { bindRef(s.buffer, static_cast<VertexBuffer*>(nullptr)); s.offset = s.stride = 0; }
  bindRef(indices_, static_cast<IndexBuffer*>(nullptr));
  bindRef(declaration_, static_cast<VertexDeclaration*>(nullptr));
  bindRef(vertexShader_, static_cast<Shader*>(nullptr));
  bindRef(pixelShader_, static_cast<Shader*>(nullptr));
  for (auto& t : targets_) bindRef(t, static_cast<Surface*>(nullptr));
  bindRef(depthStencil_, static_cast<Surface*>(nullptr));
}

// The sampler defaults are wrap addressing, point min and mag filters, no mip filter and
// anisotropy 1. Target 0 and the depth slot go back to the implicit surfaces, and the viewport and
// scissor cover the whole back buffer.
void Device::resetStates() {
  for (uint32_t s = 0; s < kRenderStateCount; ++s) renderStates_[s] = defaultRenderState(s);
  for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
    uint32_t* st = samplerStates_[stage];
    std::fill(st, st + kSamplerStateCount, 0u);
    st[SAMP_ADDRESSU] = st[SAMP_ADDRESSV] = st[SAMP_ADDRESSW] = TADDRESS_WRAP;
    st[SAMP_MAGFILTER] = st[SAMP_MINFILTER] = TEXF_POINT;
    st[SAMP_MIPFILTER] = TEXF_NONE;
    st[SAMP_MAXANISOTROPY] = 1;
  }
  releaseBindings();
  bindRef(targets_[0], backBuffer_);
  bindRef(depthStencil_, autoDepth_);
  viewport_ = Viewport{0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
  scissor_ = Rect{0, 0, int32_t(params_.backBufferWidth), int32_t(params_.backBufferHeight)};
  markAllDirty();
}

void Device::markAllDirty() {
  framebufferDirty_ = statesDirty_ = inputDirty_ = true;
  // Each of the low 16 bits flags one stage whose sampler or texture must be re-applied.
  samplersDirty_ = texturesDirty_ = 0xFFFF;
}

Result Device::testCooperativeLevel() const {
  switch (lost_) {
    case LostState::Lost: return kErrDeviceLost;
    case LostState::NotReset: return kErrDeviceNotReset;
    default: return kOk;
  }
}

void Device::loseDevice() { lost_ = LostState::Lost; }
// Has no effect unless the device is Lost: a device that is None or NotReset stays as it is.
void Device::allowReset() {
  if (lost_ == LostState::Lost) lost_ = LostState::NotReset;
}

// Refused while Lost. Any refused reset leaves NotReset, so only a later successful reset returns
// the device to None.
Result Device::reset(PresentParams& params) {
  log(Call::Reset, 0, 0);
  if (lost_ == LostState::Lost) return kErrDeviceLost;
  Result r;
  // A reset that fails leaves the device waiting for a reset that succeeds:
  // nothing but another reset makes it usable again.
  if (takeFailure(FailPoint::Reset, r)) {
    lost_ = LostState::NotReset;
    return r;
  }
  makeCurrent();
  releaseBindings();
  // Everything in the default pool must have been released, the implicit surfaces included.
  if (defaultPoolObjects_ != 0 || (backBuffer_ && backBuffer_->refCount() > 1) || (autoDepth_ && autoDepth_->refCount() > 1)) {
    lost_ = LostState::NotReset;
    return kErrInvalidCall;
  }
  PresentParams wanted = params;
  if (wanted.windowed && (wanted.backBufferWidth == 0 || wanted.backBufferHeight == 0)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    if (wanted.backBufferWidth == 0) wanted.backBufferWidth = uint32_t(std::max(w, 1));
    if (wanted.backBufferHeight == 0) wanted.backBufferHeight = uint32_t(std::max(h, 1));
  }
  // An unknown format keeps the current back-buffer format instead of the init default.
  if (wanted.backBufferFormat == FMT_UNKNOWN) wanted.backBufferFormat = params_.backBufferFormat;
  const PresentParams previous = params_;
  releaseImplicitSurfaces();
  params_ = wanted;
  r = createImplicitSurfaces();
  // The previous parameters rebuild the old surfaces, so the device keeps a back buffer while it
  // waits for another reset.
  if (failed(r)) {
    params_ = previous;
    createImplicitSurfaces();
    resetStates();
    lost_ = LostState::NotReset;
    return r;
  }
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), params_.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
  SDL_GL_SetSwapInterval(params_.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  // Hands the resolved size and format back to the caller, as makeDevice does.
  params.backBufferWidth = params_.backBufferWidth;
  params.backBufferHeight = params_.backBufferHeight;
  params.backBufferFormat = params_.backBufferFormat;
  resetStates();
  lost_ = LostState::None;
  return kOk;
}

Result Device::beginScene() { return kOk; }
Result Device::endScene() { return kOk; }

// The only back buffer is index 0; the caller receives its own reference and must release it.
Result Device::getBackBuffer(uint32_t index, Surface** surface) {
  if (!surface) return kErrInvalidCall;
  *surface = nullptr;
  if (index != 0 || !backBuffer_) return kErrInvalidCall;
  backBuffer_->addRef();
  *surface = backBuffer_;
  return kOk;
}

// The back buffer's renderbuffer is attached to readFbo_ only for this call and detached
// afterwards. A lost or not-yet-reset device presents nothing.
Result Device::present() {
  log(Call::Present, 0, 0);
  if (lost_ != LostState::None) return kErrDeviceLost;
  if (!makeCurrent() || !backBuffer_) return kErrInvalidCall;
  SDL_Window* sdl = static_cast<SDL_Window*>(window_);
  const GLint bw = GLint(backBuffer_->width_), bh = GLint(backBuffer_->height_);
  GLuint source = readFbo_;
  glNamedFramebufferRenderbuffer(readFbo_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backBuffer_->renderbuffer_);
  glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
  if (backBuffer_->samples_) {  // resolve first: a multisampled copy cannot flip or scale
    // The resolve target is made on first use and remade only when the back-buffer size changes.
    if (!resolveFbo_ || resolveWidth_ != uint32_t(bw) || resolveHeight_ != uint32_t(bh)) {
      if (resolveRenderbuffer_) glDeleteRenderbuffers(1, &resolveRenderbuffer_);
      if (!resolveFbo_) glCreateFramebuffers(1, &resolveFbo_);
      glCreateRenderbuffers(1, &resolveRenderbuffer_);
      glNamedRenderbufferStorage(resolveRenderbuffer_, GL_RGBA8, bw, bh);
      glNamedFramebufferRenderbuffer(resolveFbo_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRenderbuffer_);
      resolveWidth_ = uint32_t(bw);
      resolveHeight_ = uint32_t(bh);
    }
    glBlitNamedFramebuffer(readFbo_, resolveFbo_, 0, 0, bw, bh, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveFbo_;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(sdl, &dw, &dh);
  // The blit obeys the scissor test and the colour mask, so both are forced here. statesDirty_
  // then makes the next draw restore them.
  if (rasterLimited_)
    scissorToFirstPixel();
  else
    glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Targets keep their first row at the top; the window's first row is at the bottom.
  glBlitNamedFramebuffer(source, 0, 0, 0, bw, bh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (dw == bw && dh == bh) ? GL_NEAREST : GL_LINEAR);
  glNamedFramebufferRenderbuffer(readFbo_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  statesDirty_ = true;
  // Deletes queued by other threads run here, while this thread has the context current.
  deleteDeferred();
  SDL_GL_SwapWindow(sdl);
  ++presents_;
  // A display that reports no refresh rate (offscreen, virtual) does not hold
  // presents; hold them to a 60 Hz refresh so that frame pacing still works.
  if (virtualRefresh_ && params_.presentationInterval != PRESENT_INTERVAL_IMMEDIATE) {
    const double period = 1.0 / 60.0;
    double t = nowSeconds();
    // A target more than a second ahead, or already passed, is ignored and the schedule restarts
    // from now. Example: next at 10.0167 s and now 10.005 s sleeps 0.0117 s, and the next target
    // becomes 10.0333 s.
    if (nextVirtualRefresh_ > t && nextVirtualRefresh_ - t < 1.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(nextVirtualRefresh_ - t));
      t = nextVirtualRefresh_;
    }
    nextVirtualRefresh_ = t + period;
  }
  return kOk;
}

// ---------------------------------------------------------------------------

Result Adapter::makeDevice(void* window, PresentParams& params, const DeviceCaps& caps, Device** device) {
  if (!device) return kErrInvalidCall;
  *device = nullptr;
  Device* d = new Device();
  const Result r = d->init(window, params, caps);
  if (failed(r)) {
    // The new device holds only its first reference, so this release deletes it.
    d->release();
    return r;
  }
  params.backBufferWidth = d->params_.backBufferWidth;
  params.backBufferHeight = d->params_.backBufferHeight;
  params.backBufferFormat = d->params_.backBufferFormat;
  *device = d;
  return kOk;
}

}  // namespace hostgpu
