// The OpenGL device behind the graphics stand-in.
#include "platform/host/gpu/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/host/gpu/gl.h"
#include "platform/host/gpu/gpuformat.h"
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {

constexpr GLenum kMaxAnisotropyParameter = 0x84FE;
constexpr GLenum kCompressedDxt1 = 0x83F1, kCompressedDxt3 = 0x83F2, kCompressedDxt5 = 0x83F3;

GLenum compressedFormatOf(Format f) {
  switch (f) {
    case FMT_DXT1: return kCompressedDxt1;
    case FMT_DXT3: return kCompressedDxt3;
    case FMT_DXT5: return kCompressedDxt5;
    default: return 0;
  }
}
// Front faces are the ones that wind clockwise on screen, as the renderer's data expects.
constexpr GLenum kFrontFace = GL_CW;

template <class T>
void bindRef(T*& slot, T* value) {
  if (slot == value) return;
  if (value) value->addRef();
  T* old = slot;
  slot = value;
  if (old) old->release();
}

float asFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

GLenum compareFunc(uint32_t v) {
  static const GLenum k[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return v < 9 ? k[v] : GL_ALWAYS;
}

GLenum blendFactor(uint32_t v) {
  switch (v) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: case BLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: case BLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case BLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case BLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// The "both" factors set the destination factor as well.
void blendPair(uint32_t src, uint32_t dst, GLenum& s, GLenum& d) {
  s = blendFactor(src);
  d = blendFactor(dst);
  if (src == BLEND_BOTHSRCALPHA) { s = GL_SRC_ALPHA; d = GL_ONE_MINUS_SRC_ALPHA; }
  if (src == BLEND_BOTHINVSRCALPHA) { s = GL_ONE_MINUS_SRC_ALPHA; d = GL_SRC_ALPHA; }
}

GLenum blendEquation(uint32_t v) {
  switch (v) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum stencilOp(uint32_t v) {
  static const GLenum k[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return v < 9 ? k[v] : GL_KEEP;
}

GLenum addressMode(uint32_t v) {
  switch (v) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case TADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

void colourFloats(uint32_t argb, float out[4]) {
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

// Attribute location of a declaration usage; -1 when the usage has none.
int attributeLocation(uint32_t usage, uint32_t index) {
  switch (usage) {
    case DECLUSAGE_POSITION: case DECLUSAGE_POSITIONT: return index == 0 ? 0 : -1;
    case DECLUSAGE_BLENDWEIGHT: return index == 0 ? 1 : -1;
    case DECLUSAGE_BLENDINDICES: return index == 0 ? 2 : -1;
    case DECLUSAGE_NORMAL: return index == 0 ? 3 : -1;
    case DECLUSAGE_COLOR: return index < 2 ? int(4 + index) : -1;
    case DECLUSAGE_TANGENT: return index == 0 ? 6 : -1;
    case DECLUSAGE_BINORMAL: return index == 0 ? 7 : -1;
    case DECLUSAGE_TEXCOORD: return index < 8 ? int(8 + index) : -1;
    default: return -1;
  }
}

bool primitiveInfo(PrimitiveType type, uint32_t count, GLenum& mode, uint32_t& vertices) {
  switch (type) {
    case PT_POINTLIST: mode = GL_POINTS; vertices = count; return true;
    case PT_LINELIST: mode = GL_LINES; vertices = count * 2; return true;
    case PT_LINESTRIP: mode = GL_LINE_STRIP; vertices = count + 1; return true;
    case PT_TRIANGLELIST: mode = GL_TRIANGLES; vertices = count * 3; return true;
    case PT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; vertices = count + 2; return true;
    case PT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; vertices = count + 2; return true;
    default: return false;
  }
}

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t defaultRenderState(uint32_t s) {
  switch (s) {
    case RS_ZENABLE: case RS_ZWRITEENABLE: case RS_LASTPIXEL: case RS_DESTBLEND: case RS_CLIPPING: case RS_LIGHTING:
    case RS_COLORVERTEX: case RS_LOCALVIEWER: case RS_DIFFUSEMATERIALSOURCE: case RS_MULTISAMPLEANTIALIAS:
    case RS_BLENDOP: case RS_NORMALDEGREE: case RS_STENCILFAIL: case RS_STENCILZFAIL: case RS_STENCILPASS:
    case RS_CCW_STENCILFAIL: case RS_CCW_STENCILZFAIL: case RS_CCW_STENCILPASS: case RS_DESTBLENDALPHA:
    case RS_BLENDOPALPHA:
      return 1;
    case RS_SHADEMODE: case RS_SRCBLEND: case RS_SPECULARMATERIALSOURCE: case RS_SRCBLENDALPHA: return 2;
    case RS_FILLMODE: case RS_CULLMODE: case RS_POSITIONDEGREE: return 3;
    case RS_ZFUNC: return CMP_LESSEQUAL;
    case RS_ALPHAFUNC: case RS_STENCILFUNC: case RS_CCW_STENCILFUNC: return CMP_ALWAYS;
    case RS_COLORWRITEENABLE: case RS_COLORWRITEENABLE1: case RS_COLORWRITEENABLE2: case RS_COLORWRITEENABLE3: return 0xF;
    case RS_STENCILMASK: case RS_STENCILWRITEMASK: case RS_TEXTUREFACTOR: case RS_MULTISAMPLEMASK: case RS_BLENDFACTOR:
      return 0xFFFFFFFFu;
    case RS_FOGEND: case RS_FOGDENSITY: case RS_POINTSIZE_MIN: case RS_POINTSCALE_A: case RS_MINTESSELLATIONLEVEL:
    case RS_MAXTESSELLATIONLEVEL: case RS_ADAPTIVETESS_Z:
      return floatBits(1.0f);
    case RS_POINTSIZE: case RS_POINTSIZE_MAX: return floatBits(64.0f);
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Objects and resources

uint32_t Object::release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

Resource::Resource(Device* device, Pool pool, bool blocksReset) : device_(device), pool_(pool), blocksReset_(blocksReset) {
  if (device_) {
    std::lock_guard<std::mutex> lock(device_->deferredLock_);
    device_->resources_.push_back(this);
    if (blocksReset_) ++device_->defaultPoolObjects_;
  }
}

Resource::~Resource() {
  if (!device_) return;
  std::lock_guard<std::mutex> lock(device_->deferredLock_);
  auto& list = device_->resources_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (blocksReset_) --device_->defaultPoolObjects_;
}

bool Resource::useContext() const {
  return device_ && std::this_thread::get_id() == device_->ownerThread_ && device_->makeCurrent();
}

void Resource::deleteGl(GlKind kind, uint32_t name, void* sync) const {
  if (!device_ || (!name && !sync)) return;
  if (!useContext()) {
    std::lock_guard<std::mutex> lock(device_->deferredLock_);
    device_->deferred_.push_back({kind, name, sync});
    return;
  }
  switch (kind) {
    case GlKind::Texture: glDeleteTextures(1, &name); break;
    case GlKind::Buffer: glDeleteBuffers(1, &name); break;
    case GlKind::Renderbuffer: glDeleteRenderbuffers(1, &name); break;
    case GlKind::Program: glDeleteProgram(name); break;
    case GlKind::Query: glDeleteQueries(1, &name); break;
    case GlKind::Sync: glDeleteSync(static_cast<GLsync>(sync)); break;
  }
}

Texture::~Texture() {
  deleteGl(GlKind::Texture, gl_);
}

Result Texture::getLevelDesc(uint32_t level, SurfaceDesc& desc) const {
  if (level >= levels_) return kErrInvalidCall;
  desc = SurfaceDesc{};
  desc.format = format_;
  desc.type = RTYPE_SURFACE;
  desc.usage = usage_;
  desc.pool = pool();
  desc.width = std::max(1u, width_ >> level);
  desc.height = std::max(1u, height_ >> level);
  return kOk;
}

Result Texture::getSurfaceLevel(uint32_t level, Surface** surface) {
  if (cube_) return kErrInvalidCall;
  return getCubeMapSurface(0, level, surface);
}

Result Texture::getCubeMapSurface(uint32_t face, uint32_t level, Surface** surface) {
  if (!surface) return kErrInvalidCall;
  *surface = nullptr;
  if (!device() || level >= levels_ || face >= (cube_ ? 6u : 1u)) return kErrInvalidCall;
  Result r;
  if (device()->takeFailure(FailPoint::GetSurface, r)) return r;
  Surface* s = new Surface(device(), pool(), false);
  s->texture_ = this;
  addRef();
  s->level_ = level;
  s->face_ = face;
  s->format_ = format_;
  s->width_ = std::max(1u, width_ >> level);
  s->height_ = std::max(1u, height_ >> level);
  s->usage_ = usage_;
  *surface = s;
  return kOk;
}

Result Texture::writeLevel(uint32_t face, uint32_t level, const uint8_t* data, size_t size) {
  const FormatInfo* info = findFormat(format_);
  if (!info || !data || level >= levels_ || face >= (cube_ ? 6u : 1u) || !useContext()) return kErrInvalidCall;
  const uint32_t w = std::max(1u, width_ >> level), h = std::max(1u, height_ >> level);
  if (size < levelSize(*info, w, h)) return kErrInvalidCall;
  if (compressedFormat_) {
    const GLsizei bytes = GLsizei(levelSize(*info, w, h));
    if (cube_)
      glCompressedTextureSubImage3D(gl_, GLint(level), 0, 0, GLint(face), GLsizei(w), GLsizei(h), 1, compressedFormat_, bytes, data);
    else
      glCompressedTextureSubImage2D(gl_, GLint(level), 0, 0, GLsizei(w), GLsizei(h), compressedFormat_, bytes, data);
    return kOk;
  }
  std::vector<uint8_t> rgba;
  GLenum format = info->glFormat, type = info->glType;
  if (info->bytesPerBlock) {
    rgba.resize(size_t(w) * h * 4);
    decodeBlocks(format_, data, w, h, rgba.data());
    data = rgba.data();
    format = GL_RGBA;
    type = GL_UNSIGNED_BYTE;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (cube_)
    glTextureSubImage3D(gl_, GLint(level), 0, 0, GLint(face), GLsizei(w), GLsizei(h), 1, format, type, data);
  else
    glTextureSubImage2D(gl_, GLint(level), 0, 0, GLsizei(w), GLsizei(h), format, type, data);
  return kOk;
}

Surface::~Surface() {
  if (texture_) texture_->release();
  deleteGl(GlKind::Renderbuffer, renderbuffer_);
}

Result Surface::getDesc(SurfaceDesc& desc) const {
  desc = SurfaceDesc{};
  desc.format = format_;
  desc.type = RTYPE_SURFACE;
  desc.usage = usage_;
  desc.pool = pool();
  desc.multiSampleType = samples_;
  desc.width = width_;
  desc.height = height_;
  return kOk;
}

Buffer::~Buffer() {
  deleteGl(GlKind::Buffer, gl_);
}

Result Buffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data) return kErrInvalidCall;
  *data = nullptr;
  if (locked_ || offset > shadow_.size()) return kErrInvalidCall;
  if (size == 0) size = uint32_t(shadow_.size()) - offset;
  if (size > shadow_.size() - offset) return kErrInvalidCall;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  lastLockFlags_ = flags;
  *data = shadow_.data() + offset;
  return kOk;
}

// The locked range reaches the GPU. A discarding lock only says the old
// contents may go; GL keeps commands in order, so writing the range into the
// same storage gives the same picture. Re-specifying or invalidating the
// storage instead would make a software driver allocate and clear the whole
// buffer on every discard (once a frame for the shared geometry buffer).
Result Buffer::unlock() {
  if (!locked_) return kErrInvalidCall;
  locked_ = false;
  if (!gl_ || !useContext() || (lastLockFlags_ & LOCK_READONLY) || lockSize_ == 0) return kOk;
  glNamedBufferSubData(gl_, GLintptr(lockOffset_), GLsizeiptr(lockSize_), shadow_.data() + lockOffset_);
  return kOk;
}

Shader::~Shader() {
  deleteGl(GlKind::Program, program_);
}

Query::~Query() {
  if (gl_ && device() && device()->activeOcclusion_ == gl_ && useContext()) {
    glEndQuery(GL_SAMPLES_PASSED);
    device()->activeOcclusion_ = 0;
  }
  deleteGl(GlKind::Query, gl_);
  deleteGl(GlKind::Sync, 0, fence_);
}

Result Query::issue(uint32_t flags) {
  if (!useContext()) return kErrInvalidCall;
  switch (type_) {
    case QUERY_OCCLUSION:
      if (flags & ISSUE_BEGIN) {
        if (device()->activeOcclusion_) glEndQuery(GL_SAMPLES_PASSED);
        glBeginQuery(GL_SAMPLES_PASSED, gl_);
        device()->activeOcclusion_ = gl_;
        begun_ = true;
        issued_ = false;
      } else if (flags & ISSUE_END) {
        if (!begun_) return kErrInvalidCall;
        if (device()->activeOcclusion_ == gl_) {
          glEndQuery(GL_SAMPLES_PASSED);
          device()->activeOcclusion_ = 0;
        }
        begun_ = false;
        issued_ = true;
      }
      return kOk;
    case QUERY_TIMESTAMP:
      if (flags & ISSUE_END) {
        glQueryCounter(gl_, GL_TIMESTAMP);
        issued_ = true;
      }
      return kOk;
    case QUERY_EVENT:
      if (flags & ISSUE_END) {
        if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
        fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        issued_ = true;
      }
      return kOk;
    default:
      issued_ = true;
      return kOk;
  }
}

Result Query::getData(void* data, uint32_t size, uint32_t flags) {
  if (!useContext()) return kErrInvalidCall;
  if (device()->isLost()) return kErrDeviceLost;
  if (!issued_) return kFalse;
  uint64_t value = 0;
  uint32_t bytes = 8;
  switch (type_) {
    case QUERY_OCCLUSION:
    case QUERY_TIMESTAMP: {
      GLuint available = 0;
      glGetQueryObjectuiv(gl_, GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available) {
        if (flags & GETDATA_FLUSH) glFlush();
        return kFalse;
      }
      GLuint64 v = 0;
      glGetQueryObjectui64v(gl_, GL_QUERY_RESULT, &v);
      value = v;
      if (type_ == QUERY_OCCLUSION) bytes = 4;
      break;
    }
    case QUERY_TIMESTAMPFREQ:
      value = 1000000000ull;  // GL timestamps are nanoseconds
      break;
    case QUERY_EVENT: {
      const GLenum state = glClientWaitSync(static_cast<GLsync>(fence_), (flags & GETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
      if (state == GL_TIMEOUT_EXPIRED) return kFalse;
      value = 1;
      bytes = 4;
      break;
    }
    default:
      value = 0;
      bytes = 4;
      break;
  }
  if (data && size) {
    uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    std::memcpy(data, raw, std::min(size, bytes));
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// Device

Device::Device() = default;

Device::~Device() {
  makeCurrent();
  releaseBindings();
  releaseImplicitSurfaces();
  {
    std::lock_guard<std::mutex> lock(deferredLock_);
    for (Resource* r : resources_) {  // outliving objects become inert
      r->orphan();
      r->device_ = nullptr;
    }
    resources_.clear();
  }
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
  }
}

bool Device::makeCurrent() const {
  if (!context_) return false;
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
  return true;
}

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

Result Device::init(void* window, const PresentParams& params, const DeviceCaps& caps) {
  SDL_Window* sdl = static_cast<SDL_Window*>(window);
  if (!sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) return kErrInvalidCall;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) return kErrNotAvailable;
  window_ = sdl;
  context_ = context;
  ownerThread_ = std::this_thread::get_id();
  caps_ = caps;
  params_ = params;
  if (params_.windowed && (params_.backBufferWidth == 0 || params_.backBufferHeight == 0)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    if (params_.backBufferWidth == 0) params_.backBufferWidth = uint32_t(std::max(w, 1));
    if (params_.backBufferHeight == 0) params_.backBufferHeight = uint32_t(std::max(h, 1));
  }
  if (params_.backBufferFormat == FMT_UNKNOWN) params_.backBufferFormat = FMT_X8R8G8B8;
  SDL_DisplayMode desktop;
  virtualRefresh_ = SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.refresh_rate == 0;

  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  for (GLint i = 0; i < extensions; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) blockCompression_ = true;
  }
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glCreateFramebuffers(1, &drawFbo_);
  glCreateFramebuffers(1, &readFbo_);
  glCreateFramebuffers(1, &blitFbo_);
  glCreateVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  // A declaration without a first colour reads white, as the fixed pipeline's
  // diffuse colour does, so prelit meshes without colours are not black.
  glVertexAttrib4f(GLuint(attributeLocation(DECLUSAGE_COLOR, 0)), 1.0f, 1.0f, 1.0f, 1.0f);
  glCreateProgramPipelines(1, &pipeline_);
  glBindProgramPipeline(pipeline_);
  glCreateSamplers(GLsizei(kSamplerStages), samplers_);
  for (uint32_t i = 0; i < kSamplerStages; ++i) glBindSampler(i, samplers_[i]);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  SDL_GL_SetSwapInterval(params_.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  if (!params_.windowed) SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN);

  const Result r = createImplicitSurfaces();
  if (failed(r)) return r;
  resetStates();
  return kOk;
}

// The driver leaves a renderbuffer it cannot make without storage and says
// nothing; sizes and sample counts beyond its limits are refused up front.
bool Device::renderbufferFits(uint32_t width, uint32_t height, uint32_t samples) const {
  GLint maxSize = 0, maxSamples = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  return width <= uint32_t(std::max(maxSize, 0)) && height <= uint32_t(std::max(maxSize, 0)) &&
         (samples < 2 || samples <= uint32_t(std::max(maxSamples, 0)));
}

Result Device::createImplicitSurfaces() {
  const FormatInfo* colour = findFormat(params_.backBufferFormat);
  if (!colour || !colour->renderTarget || params_.backBufferWidth == 0 || params_.backBufferHeight == 0) return kErrInvalidCall;
  const uint32_t samples = params_.multiSampleType >= 2 ? params_.multiSampleType : 0;
  if (!renderbufferFits(params_.backBufferWidth, params_.backBufferHeight, samples)) return kErrInvalidCall;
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
void Device::allowReset() {
  if (lost_ == LostState::Lost) lost_ = LostState::NotReset;
}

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
  if (wanted.backBufferFormat == FMT_UNKNOWN) wanted.backBufferFormat = params_.backBufferFormat;
  const PresentParams previous = params_;
  releaseImplicitSurfaces();
  params_ = wanted;
  r = createImplicitSurfaces();
  if (failed(r)) {
    params_ = previous;
    createImplicitSurfaces();
    resetStates();
    lost_ = LostState::NotReset;
    return r;
  }
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), params_.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
  SDL_GL_SetSwapInterval(params_.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  params.backBufferWidth = params_.backBufferWidth;
  params.backBufferHeight = params_.backBufferHeight;
  params.backBufferFormat = params_.backBufferFormat;
  resetStates();
  lost_ = LostState::None;
  return kOk;
}

Result Device::beginScene() { return kOk; }
Result Device::endScene() { return kOk; }

Result Device::getBackBuffer(uint32_t index, Surface** surface) {
  if (!surface) return kErrInvalidCall;
  *surface = nullptr;
  if (index != 0 || !backBuffer_) return kErrInvalidCall;
  backBuffer_->addRef();
  *surface = backBuffer_;
  return kOk;
}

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
  glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Targets keep their first row at the top; the window's first row is at the bottom.
  glBlitNamedFramebuffer(source, 0, 0, 0, bw, bh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (dw == bw && dh == bh) ? GL_NEAREST : GL_LINEAR);
  glNamedFramebufferRenderbuffer(readFbo_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  statesDirty_ = true;
  deleteDeferred();
  SDL_GL_SwapWindow(sdl);
  ++presents_;
  // A display that reports no refresh rate (offscreen, virtual) does not hold
  // presents; hold them to a 60 Hz refresh so that frame pacing still works.
  if (virtualRefresh_ && params_.presentationInterval != PRESENT_INTERVAL_IMMEDIATE) {
    const double period = 1.0 / 60.0;
    double t = nowSeconds();
    if (nextVirtualRefresh_ > t && nextVirtualRefresh_ - t < 1.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(nextVirtualRefresh_ - t));
      t = nextVirtualRefresh_;
    }
    nextVirtualRefresh_ = t + period;
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// Resource creation

Result Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  const FormatInfo* info = findFormat(format);
  if (!info || width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight) return kErrInvalidCall;
  if ((usage & USAGE_RENDERTARGET) && (!info->renderTarget || pool != POOL_DEFAULT)) return kErrInvalidCall;
  if ((usage & USAGE_DEPTHSTENCIL) && (!info->depth || pool != POOL_DEFAULT)) return kErrInvalidCall;
  if (!(usage & USAGE_DEPTHSTENCIL) && !info->texture) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateTexture, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  uint32_t maxLevels = 1;
  for (uint32_t e = std::max(width, height); e > 1; e >>= 1) ++maxLevels;
  if (levels == 0 || levels > maxLevels) levels = maxLevels;
  Texture* t = new Texture(this, pool);
  t->format_ = format;
  t->width_ = width;
  t->height_ = height;
  t->levels_ = levels;
  t->usage_ = usage;
  if (blockCompression_) t->compressedFormat_ = compressedFormatOf(format);
  glCreateTextures(GL_TEXTURE_2D, 1, &t->gl_);
  glTextureStorage2D(t->gl_, GLsizei(levels), t->compressedFormat_ ? t->compressedFormat_ : info->glInternal, GLsizei(width),
                     GLsizei(height));
  glTextureParameteri(t->gl_, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  if (!info->depth) glTextureParameteriv(t->gl_, GL_TEXTURE_SWIZZLE_RGBA, reinterpret_cast<const GLint*>(info->swizzle));
  *out = t;
  return kOk;
}

Result Device::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  const FormatInfo* info = findFormat(format);
  if (!info || !info->texture || edge == 0 || edge > caps_.maxTextureWidth) return kErrInvalidCall;
  if ((usage & USAGE_RENDERTARGET) && (!info->renderTarget || pool != POOL_DEFAULT)) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateTexture, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  uint32_t maxLevels = 1;
  for (uint32_t e = edge; e > 1; e >>= 1) ++maxLevels;
  if (levels == 0 || levels > maxLevels) levels = maxLevels;
  Texture* t = new Texture(this, pool);
  t->cube_ = true;
  t->format_ = format;
  t->width_ = t->height_ = edge;
  t->levels_ = levels;
  t->usage_ = usage;
  if (blockCompression_) t->compressedFormat_ = compressedFormatOf(format);
  glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &t->gl_);
  glTextureStorage2D(t->gl_, GLsizei(levels), t->compressedFormat_ ? t->compressedFormat_ : info->glInternal, GLsizei(edge),
                     GLsizei(edge));
  glTextureParameteri(t->gl_, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  glTextureParameteriv(t->gl_, GL_TEXTURE_SWIZZLE_RGBA, reinterpret_cast<const GLint*>(info->swizzle));
  *out = t;
  return kOk;
}

// Stand-alone colour target or depth-stencil buffer: a renderbuffer of `usage`
// (USAGE_RENDERTARGET or USAGE_DEPTHSTENCIL), multisampled when `samples` >= 2.
Result Device::createStandaloneSurface(uint32_t width, uint32_t height, Format format, uint32_t samples, uint32_t usage,
                                       Surface** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  const FormatInfo* info = findFormat(format);
  const bool formatFits = info && (usage == USAGE_DEPTHSTENCIL ? info->depth : info->renderTarget);
  if (!formatFits || width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateTexture, r)) return r;
  if (!makeCurrent() || !renderbufferFits(width, height, samples)) return kErrInvalidCall;
  Surface* s = new Surface(this, POOL_DEFAULT, true);
  s->format_ = format;
  s->width_ = width;
  s->height_ = height;
  s->samples_ = samples >= 2 ? samples : 0;
  s->usage_ = usage;
  glCreateRenderbuffers(1, &s->renderbuffer_);
  glNamedRenderbufferStorageMultisample(s->renderbuffer_, GLsizei(s->samples_), info->glInternal, GLsizei(width), GLsizei(height));
  *out = s;
  return kOk;
}

Result Device::createRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t samples, Surface** out) {
  return createStandaloneSurface(width, height, format, samples, USAGE_RENDERTARGET, out);
}

Result Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t samples, Surface** out) {
  return createStandaloneSurface(width, height, format, samples, USAGE_DEPTHSTENCIL, out);
}

Result Device::createVertexBuffer(uint32_t length, uint32_t usage, Pool pool, VertexBuffer** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (length == 0) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateVertexBuffer, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  VertexBuffer* b = new VertexBuffer(this, pool);
  b->shadow_.assign(length, 0);
  b->usage_ = usage;
  glCreateBuffers(1, &b->gl_);
  glNamedBufferData(b->gl_, GLsizeiptr(length), nullptr, (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  *out = b;
  return kOk;
}

Result Device::createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateIndexBuffer, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  IndexBuffer* b = new IndexBuffer(this, pool);
  b->shadow_.assign(length, 0);
  b->usage_ = usage;
  b->format_ = format;
  glCreateBuffers(1, &b->gl_);
  glNamedBufferData(b->gl_, GLsizeiptr(length), nullptr, (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  *out = b;
  return kOk;
}

Result Device::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) {
  if (!out || !elements) return kErrInvalidCall;
  *out = nullptr;
  std::vector<VertexElement> list;
  for (const VertexElement* e = elements; e->stream != 0xFF; ++e) {
    if (list.size() >= 16 || e->stream >= 4 || declTypeSize(e->type) == 0 || e->type == DECLTYPE_UDEC3 || e->type == DECLTYPE_DEC3N)
      return kErrInvalidCall;
    list.push_back(*e);
  }
  Result r;
  if (takeFailure(FailPoint::CreateDeclaration, r)) return r;
  VertexDeclaration* d = new VertexDeclaration(this);
  d->elements_ = std::move(list);
  *out = d;
  return kOk;
}

Result Device::createQuery(QueryType type, Query** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (type != QUERY_EVENT && type != QUERY_OCCLUSION && type != QUERY_TIMESTAMP && type != QUERY_TIMESTAMPDISJOINT && type != QUERY_TIMESTAMPFREQ)
    return kErrNotAvailable;
  Result r;
  if (takeFailure(FailPoint::CreateQuery, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  Query* q = new Query(this);
  q->type_ = type;
  if (type == QUERY_OCCLUSION) glCreateQueries(GL_SAMPLES_PASSED, 1, &q->gl_);
  if (type == QUERY_TIMESTAMP) glCreateQueries(GL_TIMESTAMP, 1, &q->gl_);
  *out = q;
  return kOk;
}

// ---------------------------------------------------------------------------
// State

Result Device::setRenderState(uint32_t state, uint32_t value) {
  if (state >= kRenderStateCount) return kErrInvalidCall;
  log(Call::RenderState, state, value);
  renderStates_[state] = value;
  statesDirty_ = true;
  return kOk;
}

uint32_t Device::getSamplerState(uint32_t stage, uint32_t state) const {
  return stage < kSamplerStages && state < kSamplerStateCount ? samplerStates_[stage][state] : 0;
}

Result Device::setSamplerState(uint32_t stage, uint32_t state, uint32_t value) {
  if (stage >= kSamplerStages || state >= kSamplerStateCount) return kErrInvalidCall;
  log(Call::SamplerState, stage << 8 | state, value);
  samplerStates_[stage][state] = value;
  samplersDirty_ |= 1u << stage;
  return kOk;
}

Result Device::setTexture(uint32_t stage, Texture* texture) {
  if (stage >= kSamplerStages) return kErrInvalidCall;
  log(Call::Texture, stage, texture ? 1 : 0);
  bindRef(textures_[stage], texture);
  texturesDirty_ |= 1u << stage;
  return kOk;
}

Result Device::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  if (stream >= 4) return kErrInvalidCall;
  log(Call::StreamSource, stream, stride);
  bindRef(streams_[stream].buffer, buffer);
  streams_[stream].offset = offset;
  streams_[stream].stride = stride;
  inputDirty_ = true;
  return kOk;
}

Result Device::setIndices(IndexBuffer* buffer) {
  log(Call::Indices, 0, buffer ? 1 : 0);
  bindRef(indices_, buffer);
  inputDirty_ = true;
  return kOk;
}

Result Device::setVertexDeclaration(VertexDeclaration* decl) {
  log(Call::Declaration, 0, decl ? 1 : 0);
  bindRef(declaration_, decl);
  inputDirty_ = true;
  return kOk;
}

Result Device::setVertexShader(Shader* shader) {
  if (shader && shader->isPixelShader()) return kErrInvalidCall;
  bindRef(vertexShader_, shader);
  return kOk;
}

Result Device::setPixelShader(Shader* shader) {
  if (shader && !shader->isPixelShader()) return kErrInvalidCall;
  bindRef(pixelShader_, shader);
  return kOk;
}

Result Device::setRenderTarget(uint32_t index, Surface* surface) {
  if (index >= 4 || (index < caps_.numSimultaneousRTs) == false) return kErrInvalidCall;
  if (index == 0 && !surface) return kErrInvalidCall;
  if (surface && !(surface->usage_ & USAGE_RENDERTARGET)) return kErrInvalidCall;
  log(Call::RenderTarget, index, surface ? 1 : 0);
  bindRef(targets_[index], surface);
  framebufferDirty_ = true;
  if (index == 0) {  // a new first target resets the viewport to its size
    viewport_ = Viewport{0, 0, surface->width_, surface->height_, 0.0f, 1.0f};
    statesDirty_ = true;
  }
  return kOk;
}

Result Device::getRenderTarget(uint32_t index, Surface** surface) {
  if (!surface || index >= 4) return kErrInvalidCall;
  *surface = targets_[index];
  if (!*surface) return kErrNotFound;
  (*surface)->addRef();
  return kOk;
}

Result Device::setDepthStencilSurface(Surface* surface) {
  if (surface && !(surface->usage_ & USAGE_DEPTHSTENCIL)) return kErrInvalidCall;
  log(Call::DepthStencil, 0, surface ? 1 : 0);
  bindRef(depthStencil_, surface);
  framebufferDirty_ = true;
  return kOk;
}

Result Device::getDepthStencilSurface(Surface** surface) {
  if (!surface) return kErrInvalidCall;
  *surface = depthStencil_;
  if (!*surface) return kErrNotFound;
  (*surface)->addRef();
  return kOk;
}

Result Device::setViewport(const Viewport& viewport) {
  if (viewport.width == 0 || viewport.height == 0) return kErrInvalidCall;
  viewport_ = viewport;
  statesDirty_ = true;
  return kOk;
}

Result Device::setScissorRect(const Rect& rect) {
  scissor_ = rect;
  statesDirty_ = true;
  return kOk;
}

// ---------------------------------------------------------------------------
// Applying state before a draw

void Device::attachSurface(uint32_t fbo, uint32_t attachment, Surface* s) {
  if (!s) {
    glNamedFramebufferTexture(fbo, attachment, 0, 0);
    return;
  }
  if (s->renderbuffer_) {
    glNamedFramebufferRenderbuffer(fbo, attachment, GL_RENDERBUFFER, s->renderbuffer_);
  } else if (s->texture_) {
    if (s->texture_->cube_)
      glNamedFramebufferTextureLayer(fbo, attachment, s->texture_->gl_, GLint(s->level_), GLint(s->face_));
    else
      glNamedFramebufferTexture(fbo, attachment, s->texture_->gl_, GLint(s->level_));
  }
}

void Device::applyFramebuffer() {
  GLenum buffers[4];
  for (uint32_t i = 0; i < 4; ++i) {
    attachSurface(drawFbo_, GL_COLOR_ATTACHMENT0 + i, targets_[i]);
    buffers[i] = targets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
  }
  glNamedFramebufferDrawBuffers(drawFbo_, 4, buffers);
  const FormatInfo* depth = depthStencil_ ? findFormat(depthStencil_->format_) : nullptr;
  glNamedFramebufferTexture(drawFbo_, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
  if (depth && depth->stencilBits)
    attachSurface(drawFbo_, GL_DEPTH_STENCIL_ATTACHMENT, depthStencil_);
  else
    attachSurface(drawFbo_, GL_DEPTH_ATTACHMENT, depthStencil_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
  framebufferDirty_ = false;
}

void Device::applyRenderStates() {
  const uint32_t* rs = renderStates_;
  glViewport(GLint(viewport_.x), GLint(viewport_.y), GLsizei(viewport_.width), GLsizei(viewport_.height));
  glDepthRangef(viewport_.minZ, viewport_.maxZ);
  if (rs[RS_ZENABLE]) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
  glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  glDepthFunc(compareFunc(rs[RS_ZFUNC]));
  glPolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_POINT ? GL_POINT : rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE : GL_FILL);
  glFrontFace(kFrontFace);
  if (rs[RS_CULLMODE] == CULL_CW || rs[RS_CULLMODE] == CULL_CCW) {
    glEnable(GL_CULL_FACE);
    glCullFace(rs[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (rs[RS_ALPHABLENDENABLE]) glEnable(GL_BLEND); else glDisable(GL_BLEND);
  GLenum s, d, sa, da;
  blendPair(rs[RS_SRCBLEND], rs[RS_DESTBLEND], s, d);
  if (rs[RS_SEPARATEALPHABLENDENABLE]) {
    blendPair(rs[RS_SRCBLENDALPHA], rs[RS_DESTBLENDALPHA], sa, da);
    glBlendEquationSeparate(blendEquation(rs[RS_BLENDOP]), blendEquation(rs[RS_BLENDOPALPHA]));
  } else {
    sa = s;
    da = d;
    glBlendEquation(blendEquation(rs[RS_BLENDOP]));
  }
  glBlendFuncSeparate(s, d, sa, da);
  float factor[4];
  colourFloats(rs[RS_BLENDFACTOR], factor);
  glBlendColor(factor[0], factor[1], factor[2], factor[3]);
  const uint32_t masks[4] = {rs[RS_COLORWRITEENABLE], rs[RS_COLORWRITEENABLE1], rs[RS_COLORWRITEENABLE2], rs[RS_COLORWRITEENABLE3]};
  for (GLuint i = 0; i < 4; ++i)
    glColorMaski(i, (masks[i] & 1) != 0, (masks[i] & 2) != 0, (masks[i] & 4) != 0, (masks[i] & 8) != 0);
  if (rs[RS_STENCILENABLE]) glEnable(GL_STENCIL_TEST); else glDisable(GL_STENCIL_TEST);
  const GLint ref = GLint(rs[RS_STENCILREF] & 0xFF);
  glStencilFuncSeparate(GL_FRONT, compareFunc(rs[RS_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
  glStencilOpSeparate(GL_FRONT, stencilOp(rs[RS_STENCILFAIL]), stencilOp(rs[RS_STENCILZFAIL]), stencilOp(rs[RS_STENCILPASS]));
  if (rs[RS_TWOSIDEDSTENCILMODE]) {
    glStencilFuncSeparate(GL_BACK, compareFunc(rs[RS_CCW_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
    glStencilOpSeparate(GL_BACK, stencilOp(rs[RS_CCW_STENCILFAIL]), stencilOp(rs[RS_CCW_STENCILZFAIL]), stencilOp(rs[RS_CCW_STENCILPASS]));
  } else {
    glStencilFuncSeparate(GL_BACK, compareFunc(rs[RS_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
    glStencilOpSeparate(GL_BACK, stencilOp(rs[RS_STENCILFAIL]), stencilOp(rs[RS_STENCILZFAIL]), stencilOp(rs[RS_STENCILPASS]));
  }
  glStencilMask(rs[RS_STENCILWRITEMASK]);
  if (rs[RS_SCISSORTESTENABLE]) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor_.left, scissor_.top, std::max(0, scissor_.right - scissor_.left), std::max(0, scissor_.bottom - scissor_.top));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  const float bias = asFloat(rs[RS_DEPTHBIAS]), slope = asFloat(rs[RS_SLOPESCALEDEPTHBIAS]);
  if (bias != 0.0f || slope != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(slope, bias * 16777215.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (rs[RS_MULTISAMPLEANTIALIAS]) glEnable(GL_MULTISAMPLE); else glDisable(GL_MULTISAMPLE);
  statesDirty_ = false;
}

void Device::applySamplers() {
  for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
    const uint32_t bit = 1u << stage;
    if (texturesDirty_ & bit) glBindTextureUnit(stage, textures_[stage] ? textures_[stage]->gl_ : 0);
    if (!(samplersDirty_ & bit)) continue;
    const uint32_t* st = samplerStates_[stage];
    const GLuint sampler = samplers_[stage];
    const bool minLinear = st[SAMP_MINFILTER] >= TEXF_LINEAR;
    GLenum minFilter;
    switch (st[SAMP_MIPFILTER]) {
      case TEXF_NONE: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
      case TEXF_POINT: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
      default: minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, st[SAMP_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    const bool anisotropic = st[SAMP_MINFILTER] == TEXF_ANISOTROPIC || st[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
    const uint32_t aniso = anisotropic ? std::clamp(st[SAMP_MAXANISOTROPY], 1u, std::max(1u, caps_.maxAnisotropy)) : 1u;
    glSamplerParameterf(sampler, kMaxAnisotropyParameter, float(aniso));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, asFloat(st[SAMP_MIPMAPLODBIAS]));
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(st[SAMP_MAXMIPLEVEL]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(addressMode(st[SAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(addressMode(st[SAMP_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(addressMode(st[SAMP_ADDRESSW])));
    float border[4];
    colourFloats(st[SAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  }
  samplersDirty_ = texturesDirty_ = 0;
}

void Device::applyVertexInput() {
  uint32_t enabled = 0;
  if (declaration_) {
    for (const VertexElement& e : declaration_->elements_) {
      const int location = attributeLocation(e.usage, e.usageIndex);
      if (location < 0) continue;
      const GLuint loc = GLuint(location);
      GLint size = 4;
      GLenum type = GL_FLOAT;
      GLboolean normalized = GL_FALSE;
      switch (e.type) {
        case DECLTYPE_FLOAT1: size = 1; break;
        case DECLTYPE_FLOAT2: size = 2; break;
        case DECLTYPE_FLOAT3: size = 3; break;
        case DECLTYPE_FLOAT4: size = 4; break;
        case DECLTYPE_COLOR: size = GL_BGRA; type = GL_UNSIGNED_BYTE; normalized = GL_TRUE; break;
        case DECLTYPE_UBYTE4: type = GL_UNSIGNED_BYTE; break;
        case DECLTYPE_UBYTE4N: type = GL_UNSIGNED_BYTE; normalized = GL_TRUE; break;
        case DECLTYPE_SHORT2: size = 2; type = GL_SHORT; break;
        case DECLTYPE_SHORT4: type = GL_SHORT; break;
        case DECLTYPE_SHORT2N: size = 2; type = GL_SHORT; normalized = GL_TRUE; break;
        case DECLTYPE_SHORT4N: type = GL_SHORT; normalized = GL_TRUE; break;
        case DECLTYPE_USHORT2N: size = 2; type = GL_UNSIGNED_SHORT; normalized = GL_TRUE; break;
        case DECLTYPE_USHORT4N: type = GL_UNSIGNED_SHORT; normalized = GL_TRUE; break;
        case DECLTYPE_FLOAT16_2: size = 2; type = GL_HALF_FLOAT; break;
        case DECLTYPE_FLOAT16_4: type = GL_HALF_FLOAT; break;
        default: continue;
      }
      glVertexArrayAttribFormat(vao_, loc, size, type, normalized, e.offset);
      glVertexArrayAttribBinding(vao_, loc, e.stream);
      enabled |= 1u << loc;
    }
  }
  for (GLuint loc = 0; loc < 16; ++loc) {
    const uint32_t bit = 1u << loc;
    if ((enabled & bit) && !(enabledAttributes_ & bit)) glEnableVertexArrayAttrib(vao_, loc);
    if (!(enabled & bit) && (enabledAttributes_ & bit)) glDisableVertexArrayAttrib(vao_, loc);
  }
  enabledAttributes_ = enabled;
  for (GLuint s = 0; s < 4; ++s) {
    const Stream& st = streams_[s];
    glVertexArrayVertexBuffer(vao_, s, st.buffer ? st.buffer->gl_ : 0, GLintptr(st.offset), GLsizei(st.stride));
  }
  glVertexArrayElementBuffer(vao_, indices_ ? indices_->gl_ : 0);
  inputDirty_ = false;
}

bool Device::prepareDraw() {
  if (lost_ != LostState::None || !vertexShader_ || !pixelShader_ || !declaration_ || !makeCurrent()) return false;
  if (framebufferDirty_) applyFramebuffer();
  if (glCheckNamedFramebufferStatus(drawFbo_, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  if (statesDirty_) applyRenderStates();
  if (samplersDirty_ || texturesDirty_) applySamplers();
  if (inputDirty_) applyVertexInput();
  glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, vertexShader_->program_);
  glUseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, pixelShader_->program_);
  // Half a pixel right and down. Down by a little less: targets are held
  // top row first, which turns GL's edge rule upside down, and an edge lying
  // exactly on a row of pixel centres must keep the row below it, as the top
  // edge of a shape does with the renderer's rule.
  if (vertexShader_->pixelOffsetLocation_ >= 0)
    glProgramUniform2f(vertexShader_->program_, vertexShader_->pixelOffsetLocation_, 1.0f / float(viewport_.width),
                       -(1.0f - 1.0f / 16.0f) / float(viewport_.height));
  if (pixelShader_->alphaTestLocation_ >= 0)
    glProgramUniform2f(pixelShader_->program_, pixelShader_->alphaTestLocation_,
                       renderStates_[RS_ALPHATESTENABLE] ? float(std::min(renderStates_[RS_ALPHAFUNC], 8u)) : 0.0f,
                       float(renderStates_[RS_ALPHAREF] & 0xFF));
  return true;
}

Result Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  GLenum mode;
  uint32_t count;
  if (!primitiveInfo(type, primitiveCount, mode, count) || primitiveCount == 0) return kErrInvalidCall;
  log(Call::Draw, type, primitiveCount);
  if (lost_ != LostState::None) return kOk;
  const Stream& s = streams_[0];
  if (!s.buffer || s.stride == 0 || (uint64_t(startVertex) + count) * s.stride + s.offset > s.buffer->shadow_.size()) return kErrInvalidCall;
  if (!prepareDraw()) return kErrInvalidCall;
  glDrawArrays(mode, GLint(startVertex), GLsizei(count));
  return kOk;
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                    uint32_t primitiveCount) {
  GLenum mode;
  uint32_t count;
  if (!primitiveInfo(type, primitiveCount, mode, count) || primitiveCount == 0) return kErrInvalidCall;
  log(Call::Draw, type, primitiveCount);
  if (lost_ != LostState::None) return kOk;
  if (!indices_ || !streams_[0].buffer) return kErrInvalidCall;
  const uint32_t indexSize = indices_->format_ == FMT_INDEX32 ? 4 : 2;
  if ((uint64_t(startIndex) + count) * indexSize > indices_->shadow_.size()) return kErrInvalidCall;
  if (!prepareDraw()) return kErrInvalidCall;
  glDrawElementsBaseVertex(mode, GLsizei(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize), baseVertex);
  (void)minIndex;
  (void)numVertices;
  return kOk;
}

Result Device::clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  log(Call::Clear, flags, colour);
  if (lost_ != LostState::None) return kOk;
  if (!makeCurrent()) return kErrInvalidCall;
  if (framebufferDirty_) applyFramebuffer();
  if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !depthStencil_) return kErrInvalidCall;
  const FormatInfo* depth = depthStencil_ ? findFormat(depthStencil_->format_) : nullptr;
  if ((flags & CLEAR_STENCIL) && (!depth || !depth->stencilBits)) return kErrInvalidCall;
  float c[4];
  colourFloats(colour, c);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glEnable(GL_SCISSOR_TEST);
  const uint32_t areas = rects && rectCount ? rectCount : 1;
  for (uint32_t i = 0; i < areas; ++i) {
    // Clears stay inside the viewport.
    int32_t l = int32_t(viewport_.x), t = int32_t(viewport_.y);
    int32_t r = l + int32_t(viewport_.width), b = t + int32_t(viewport_.height);
    if (rects && rectCount) {
      l = std::max(l, rects[i].left);
      t = std::max(t, rects[i].top);
      r = std::min(r, rects[i].right);
      b = std::min(b, rects[i].bottom);
    }
    if (r <= l || b <= t) continue;
    glScissor(l, t, r - l, b - t);
    if (flags & CLEAR_TARGET)
      for (GLint k = 0; k < 4; ++k)
        if (targets_[k]) glClearNamedFramebufferfv(drawFbo_, GL_COLOR, k, c);
    const GLint s = GLint(stencil & 0xFF);
    if ((flags & CLEAR_ZBUFFER) && (flags & CLEAR_STENCIL)) glClearNamedFramebufferfi(drawFbo_, GL_DEPTH_STENCIL, 0, z, s);
    else if (flags & CLEAR_ZBUFFER) glClearNamedFramebufferfv(drawFbo_, GL_DEPTH, 0, &z);
    else if (flags & CLEAR_STENCIL) glClearNamedFramebufferiv(drawFbo_, GL_STENCIL, 0, &s);
  }
  statesDirty_ = true;
  return kOk;
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, TextureFilter filter) {
  if (!source || !dest || source == dest || !makeCurrent()) return kErrInvalidCall;
  if (lost_ != LostState::None) return kOk;
  const Rect full{0, 0, int32_t(source->width_), int32_t(source->height_)};
  const Rect fullDest{0, 0, int32_t(dest->width_), int32_t(dest->height_)};
  const Rect s = sourceRect ? *sourceRect : full;
  const Rect d = destRect ? *destRect : fullDest;
  auto inside = [](const Rect& r, const Surface* surf) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int32_t(surf->width_) && r.bottom <= int32_t(surf->height_);
  };
  if (!inside(s, source) || !inside(d, dest)) return kErrInvalidCall;
  const bool isDepth = (source->usage_ & USAGE_DEPTHSTENCIL) != 0;
  if (isDepth != ((dest->usage_ & USAGE_DEPTHSTENCIL) != 0)) return kErrInvalidCall;
  const GLenum attachment = isDepth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
  attachSurface(readFbo_, attachment, source);
  attachSurface(blitFbo_, attachment, dest);
  if (!isDepth) {
    glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(blitFbo_, GL_COLOR_ATTACHMENT0);
  }
  glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glBlitNamedFramebuffer(readFbo_, blitFbo_, s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                         isDepth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                         (!isDepth && filter >= TEXF_LINEAR) ? GL_LINEAR : GL_NEAREST);
  attachSurface(readFbo_, attachment, nullptr);
  attachSurface(blitFbo_, attachment, nullptr);
  statesDirty_ = true;
  return kOk;
}

Result Device::readSurface(Surface* surface, std::vector<uint8_t>& out) {
  out.clear();
  if (!surface || !makeCurrent() || (surface->usage_ & USAGE_DEPTHSTENCIL)) return kErrInvalidCall;
  const FormatInfo* info = findFormat(surface->format_);
  if (!info) return kErrInvalidCall;
  const GLsizei w = GLsizei(surface->width_), h = GLsizei(surface->height_);
  if (surface->texture_ && surface->texture_->compressedFormat_) {  // not a colour target: read the level itself
    out.resize(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureSubImage(surface->texture_->gl_, GLint(surface->level_), 0, 0, GLint(surface->face_), w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         GLsizei(out.size()), out.data());
    return kOk;
  }
  GLuint source = readFbo_;
  GLuint tempFbo = 0, tempRb = 0;
  attachSurface(readFbo_, GL_COLOR_ATTACHMENT0, surface);
  glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
  if (surface->samples_) {
    glCreateFramebuffers(1, &tempFbo);
    glCreateRenderbuffers(1, &tempRb);
    glNamedRenderbufferStorage(tempRb, info->glInternal, w, h);
    glNamedFramebufferRenderbuffer(tempFbo, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, tempRb);
    glDisable(GL_SCISSOR_TEST);
    glBlitNamedFramebuffer(readFbo_, tempFbo, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    statesDirty_ = true;
    source = tempFbo;
  }
  const bool block = info->bytesPerBlock != 0;
  out.resize(block ? size_t(w) * h * 4 : size_t(levelSize(*info, uint32_t(w), uint32_t(h))));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, block ? GL_RGBA : info->glFormat, block ? GL_UNSIGNED_BYTE : info->glType, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  attachSurface(readFbo_, GL_COLOR_ATTACHMENT0, nullptr);
  if (tempFbo) glDeleteFramebuffers(1, &tempFbo);
  if (tempRb) glDeleteRenderbuffers(1, &tempRb);
  return kOk;
}

// ---------------------------------------------------------------------------

Result Adapter::makeDevice(void* window, PresentParams& params, const DeviceCaps& caps, Device** device) {
  if (!device) return kErrInvalidCall;
  *device = nullptr;
  Device* d = new Device();
  const Result r = d->init(window, params, caps);
  if (failed(r)) {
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
