// The graphics stand-in: a device shaped like the one the renderer was written
// for (textures, surfaces, buffers, declarations, shader pairs with constant
// tables, states by number, queries, present, loss and reset), drawn through
// OpenGL 4.5 core.
//
// Conventions handled here once, so callers keep the renderer's own:
// - depth range 0..1 and top-left origin: every target, the back buffer
//   included, is held with its first row at the top, and Present flips;
// - pixel centres at whole coordinates (the half-pixel offset is applied to
//   every vertex position);
// - matrices are row-vector matrices: setMatrix(m) gives the shader a matrix
//   whose elements equal m (the shader writes `v * M`); setMatrixTranspose(m)
//   gives m transposed (the shader writes `M * v`);
// - alpha test is done in the pixel shaders from the alpha-test states.
// All calls are made on the thread that created the device.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "platform/host/gpu/gpuconstants.h"
#include "platform/host/gpu/gputypes.h"

namespace hostgpu {

class Device;

// Reference-counted object: starts with one reference; the last release deletes it.
class Object {
 public:
  uint32_t addRef() { return ++refs_ + 0; }
  uint32_t release();
  uint32_t refCount() const { return refs_; }

 protected:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 private:
  std::atomic<uint32_t> refs_{1};
};

// An object made by a device. The device keeps a list of them: one that
// outlives its device is left inert instead of touching a dead context.
class Resource : public Object {
 public:
  Device* device() const { return device_; }
  Pool pool() const { return pool_; }

 protected:
  // Objects in the default pool must all be released before a reset.
  Resource(Device* device, Pool pool, bool blocksReset);
  ~Resource() override;
  // Makes the device's context current; false when the device is gone or the
  // caller is not the device's thread.
  bool useContext() const;
  // Deletes a GL object now on the device's thread, or at the device's next
  // present from any other thread (a context is current on one thread only).
  enum class GlKind { Texture, Buffer, Renderbuffer, Program, Query, Sync };
  void deleteGl(GlKind kind, uint32_t name, void* sync = nullptr) const;
  // Called when the device goes away first: drop GL names without deleting them.
  virtual void orphan() {}

 private:
  friend class Device;
  Device* device_;
  Pool pool_;
  bool blocksReset_;
};

class Surface;

// 2D or cube texture.
class Texture : public Resource {
 public:
  bool isCube() const { return cube_; }
  Format format() const { return format_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t usage() const { return usage_; }
  uint32_t getLevelCount() const { return levels_; }
  Result getLevelDesc(uint32_t level, SurfaceDesc& desc) const;
  // One added reference on the returned surface.
  Result getSurfaceLevel(uint32_t level, Surface** surface);
  Result getCubeMapSurface(uint32_t face, uint32_t level, Surface** surface);
  // Replaces a level with data in the texture's format (rows top first, tightly packed).
  Result writeLevel(uint32_t face, uint32_t level, const uint8_t* data, size_t size);
  uint32_t glName() const { return gl_; }
  // True when levels are held as DXT blocks (no mip generation by the driver).
  bool heldCompressed() const { return compressedFormat_ != 0; }

 private:
  friend class Device;
  Texture(Device* device, Pool pool) : Resource(device, pool, pool == POOL_DEFAULT) {}
  void orphan() override { gl_ = 0; }
  ~Texture() override;
  bool cube_ = false;
  uint32_t compressedFormat_ = 0;  // the GL block format when held compressed, else 0
  Format format_ = FMT_UNKNOWN;
  uint32_t width_ = 0, height_ = 0, levels_ = 0, usage_ = 0;
  uint32_t gl_ = 0;
};

// A 2D image to draw into or copy from: a texture level, a stand-alone target,
// a depth-stencil buffer or the back buffer.
class Surface : public Resource {
 public:
  Result getDesc(SurfaceDesc& desc) const;
  // The texture this surface belongs to (one added reference), or null.
  Texture* container() const { return texture_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  Format format() const { return format_; }

 private:
  friend class Device;
  friend class Texture;
  Surface(Device* device, Pool pool, bool blocksReset) : Resource(device, pool, blocksReset) {}
  void orphan() override { renderbuffer_ = 0; }
  ~Surface() override;
  Texture* texture_ = nullptr;  // owned reference when a texture level
  uint32_t level_ = 0, face_ = 0;
  uint32_t renderbuffer_ = 0;   // stand-alone surfaces
  Format format_ = FMT_UNKNOWN;
  uint32_t width_ = 0, height_ = 0, samples_ = 0, usage_ = 0;
  bool implicit_ = false;       // the back buffer or the automatic depth buffer
};

// Vertex and index buffers: a copy in memory that locks hand out, sent to
// the GPU range by range at unlock.
class Buffer : public Resource {
 public:
  // Locks `size` bytes at `offset` (size 0: to the end). DISCARD gives fresh
  // storage; NOOVERWRITE promises not to touch data in use. The data reaches
  // the GPU at unlock.
  Result lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  Result unlock();
  uint32_t length() const { return uint32_t(shadow_.size()); }
  uint32_t usage() const { return usage_; }
  uint32_t lastLockFlags() const { return lastLockFlags_; }

 protected:
  friend class Device;
  Buffer(Device* device, Pool pool) : Resource(device, pool, pool == POOL_DEFAULT) {}
  ~Buffer() override;
  void orphan() override { gl_ = 0; }
  std::vector<uint8_t> shadow_;
  uint32_t gl_ = 0, usage_ = 0;
  uint32_t lockOffset_ = 0, lockSize_ = 0, lastLockFlags_ = 0;
  bool locked_ = false;
};

class VertexBuffer : public Buffer {
 private:
  friend class Device;
  using Buffer::Buffer;
};

class IndexBuffer : public Buffer {
 public:
  Format format() const { return format_; }

 private:
  friend class Device;
  using Buffer::Buffer;
  Format format_ = FMT_INDEX16;
};

class VertexDeclaration : public Resource {
 public:
  const std::vector<VertexElement>& elements() const { return elements_; }

 private:
  friend class Device;
  VertexDeclaration(Device* device) : Resource(device, POOL_MANAGED, false) {}
  std::vector<VertexElement> elements_;
};

class ConstantTable;

// One compiled shader stage (a separable GLSL program).
class Shader : public Resource {
 public:
  bool isPixelShader() const { return pixel_; }
  uint32_t glProgram() const { return program_; }

 private:
  friend class Device;
  friend class ConstantTable;
  Shader(Device* device, bool pixel) : Resource(device, POOL_MANAGED, false), pixel_(pixel) {}
  void orphan() override { program_ = 0; }
  ~Shader() override;
  bool pixel_;
  uint32_t program_ = 0;
  int32_t pixelOffsetLocation_ = -1;  // vertex stage: half-pixel offset
  int32_t alphaTestLocation_ = -1;    // pixel stage: alpha-test function and reference
};
using VertexShader = Shader;
using PixelShader = Shader;

enum class ConstantClass : uint32_t { Scalar, Vector, MatrixRows, MatrixColumns, Object };

struct ConstantDesc {
  std::string name;
  ConstantClass kind = ConstantClass::Scalar;
  uint32_t rows = 1, columns = 1;
  uint32_t elements = 1;
  uint32_t samplerIndex = 0;  // samplers: the stage they read
  uint32_t tableIndex = 0;    // position in its table: handles resolve without a search
  bool isSampler = false;
  bool isInteger = false;
};

// Handle of one constant: null when the table has no constant of that name.
using ConstantHandle = const ConstantDesc*;

// The constants a shader stage declares, found by exact name.
class ConstantTable : public Object {
 public:
  static Result create(Shader* shader, ConstantTable** table);
  uint32_t getConstantCount() const { return uint32_t(constants_.size()); }
  ConstantHandle getConstant(uint32_t index) const { return index < constants_.size() ? &constants_[index].desc : nullptr; }
  ConstantHandle getConstantByName(const char* name) const;

  Result setFloat(Device* device, ConstantHandle h, float value);
  Result setFloatArray(Device* device, ConstantHandle h, const float* values, uint32_t count);
  Result setInt(Device* device, ConstantHandle h, int32_t value);
  Result setIntArray(Device* device, ConstantHandle h, const int32_t* values, uint32_t count);
  Result setBool(Device* device, ConstantHandle h, bool value);
  Result setVector(Device* device, ConstantHandle h, const float* vec4);
  Result setVectorArray(Device* device, ConstantHandle h, const float* vec4s, uint32_t count);
  // `m` is 16 floats, row after row.
  Result setMatrix(Device* device, ConstantHandle h, const float* m);
  Result setMatrixArray(Device* device, ConstantHandle h, const float* m, uint32_t count);
  Result setMatrixTranspose(Device* device, ConstantHandle h, const float* m);
  Result setMatrixTransposeArray(Device* device, ConstantHandle h, const float* m, uint32_t count);

 private:
  struct Entry {
    ConstantDesc desc;
    int32_t location = -1;
    uint32_t glType = 0;
  };
  ConstantTable() = default;
  ~ConstantTable() override;
  const Entry* entry(ConstantHandle h) const {
    return h && h->tableIndex < constants_.size() && &constants_[h->tableIndex].desc == h ? &constants_[h->tableIndex] : nullptr;
  }
  Result uploadFloats(const Entry& e, const float* values, uint32_t floatCount);
  Result uploadMatrices(const Entry& e, const float* m, uint32_t count, bool transpose);
  Shader* shader_ = nullptr;
  std::vector<Entry> constants_;
};

class Query : public Resource {
 public:
  QueryType type() const { return type_; }
  Result issue(uint32_t flags);
  // kOk with the data, kFalse while the answer is not in yet (never waits).
  Result getData(void* data, uint32_t size, uint32_t flags);

 private:
  friend class Device;
  Query(Device* device) : Resource(device, POOL_DEFAULT, false) {}
  void orphan() override { gl_ = 0; fence_ = nullptr; }
  ~Query() override;
  QueryType type_ = QUERY_EVENT;
  uint32_t gl_ = 0;
  void* fence_ = nullptr;
  bool issued_ = false, begun_ = false;
};

// Calls the device received, for tests of the caches above it.
enum class Call : uint32_t { RenderState, SamplerState, Texture, StreamSource, Indices, Declaration, RenderTarget, DepthStencil, Draw, Clear, Present, Reset };
struct CallRecord {
  Call call;
  uint32_t a;  // state, stage or target index
  uint32_t b;  // value (pointers: 0 for null, 1 otherwise)
};

// Operations a test can make fail once.
enum class FailPoint : uint32_t { CreateTexture, GetSurface, CreateVertexBuffer, CreateIndexBuffer, CreateDeclaration, CreateQuery, CreateShader, Reset, CreateConstantTable,
                                 ReadSurface, ReadDepth, Count };

class Device : public Object {
 public:
  // --- device state and presentation ---
  Result testCooperativeLevel() const;
  Result reset(PresentParams& params);
  Result present();
  // While on, every draw, clear, copy and the presentation write only the
  // target's first pixel: the frame's work is all done (resources made, buffers
  // filled, states set) but the rasteriser has almost nothing to fill. For runs
  // that take pictures and thin out the frames between them.
  void limitRaster(bool on) {
    if (on != rasterLimited_) statesDirty_ = true;
    rasterLimited_ = on;
  }
  bool rasterLimited() const { return rasterLimited_; }
  Result beginScene();
  Result endScene();
  Result getBackBuffer(uint32_t index, Surface** surface);
  const PresentParams& presentParams() const { return params_; }
  const DeviceCaps& caps() const { return caps_; }

  // --- resources ---
  Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out);
  Result createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out);
  Result createRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t samples, Surface** out);
  Result createDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t samples, Surface** out);
  Result createVertexBuffer(uint32_t length, uint32_t usage, Pool pool, VertexBuffer** out);
  Result createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out);
  // `elements` ends with kDeclEnd.
  Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out);
  // GLSL bodies (no #version line); the device adds its own prelude: vertex
  // inputs by usage (iPosition, iBlendWeight, iBlendIndices, iNormal, iColor0,
  // iColor1, iTangent, iBinormal, iTexCoord0..7), pixel outputs oC0..oC3 and
  // hgVPos (pixel position, top-left origin, whole numbers at pixel centres).
  // On failure `log` (when given) receives the compiler's message.
  Result createVertexShader(const char* source, Shader** out, std::string* log = nullptr);
  Result createPixelShader(const char* source, Shader** out, std::string* log = nullptr);
  Result createQuery(QueryType type, Query** out);

  // --- state ---
  Result setRenderState(uint32_t state, uint32_t value);
  uint32_t getRenderState(uint32_t state) const { return state < kRenderStateCount ? renderStates_[state] : 0; }
  Result setSamplerState(uint32_t stage, uint32_t state, uint32_t value);
  uint32_t getSamplerState(uint32_t stage, uint32_t state) const;
  Result setTexture(uint32_t stage, Texture* texture);
  Texture* getTexture(uint32_t stage) const { return stage < kSamplerStages ? textures_[stage] : nullptr; }
  Result setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
  Result setIndices(IndexBuffer* buffer);
  Result setVertexDeclaration(VertexDeclaration* decl);
  Result setVertexShader(Shader* shader);
  Result setPixelShader(Shader* shader);
  Result setRenderTarget(uint32_t index, Surface* surface);
  // One added reference on the returned surface (null when none is set).
  Result getRenderTarget(uint32_t index, Surface** surface);
  Result setDepthStencilSurface(Surface* surface);
  Result getDepthStencilSurface(Surface** surface);
  Result setViewport(const Viewport& viewport);
  Viewport getViewport() const { return viewport_; }
  Result setScissorRect(const Rect& rect);

  // --- drawing ---
  Result clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
  Result drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
  Result drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount);
  Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, TextureFilter filter);
  // Reads a surface back in its format's memory layout, rows top first
  // (block-compressed surfaces as RGBA bytes; depth surfaces as 32-bit
  // floats, 1.0 at the far plane).
  Result readSurface(Surface* surface, std::vector<uint8_t>& out);

  // --- tests and diagnostics ---
  // Makes the device lost, as a display change or lost focus would; then
  // testCooperativeLevel reports DEVICELOST until allowReset().
  void loseDevice();
  void allowReset();
  bool isLost() const { return lost_ != LostState::None; }
  // The call after `after` successful ones fails with `result`.
  void failOnce(FailPoint point, Result result = kErrOutOfVideoMemory, uint32_t after = 0) {
    failures_[uint32_t(point)] = result;
    failAfter_[uint32_t(point)] = after;
  }
  bool logCalls = false;
  std::vector<CallRecord> callLog;
  // Writes of shader constants (each set call that reached the driver).
  uint64_t constantWrites = 0;
  uint32_t presentCount() const { return presents_; }
  // Objects in the default pool the caller still holds (a reset needs 0).
  uint32_t liveDefaultPoolObjects() const { return defaultPoolObjects_.load(); }
  uint32_t liveResources() {
    std::lock_guard<std::mutex> lock(deferredLock_);
    return uint32_t(resources_.size());
  }

 private:
  friend class Adapter;
  friend class SdlAdapter;
  friend class Resource;
  friend class Texture;
  friend class Surface;
  friend class VertexBuffer;
  friend class IndexBuffer;
  friend class Query;
  friend class ConstantTable;
  enum class LostState { None, Lost, NotReset };

  Device();
  ~Device() override;
  Result init(void* window, const PresentParams& params, const DeviceCaps& caps);
  Result createImplicitSurfaces();
  bool renderbufferFits(uint32_t width, uint32_t height, uint32_t samples) const;
  Result createStandaloneSurface(uint32_t width, uint32_t height, Format format, uint32_t samples, uint32_t usage, Surface** out);
  void releaseImplicitSurfaces();
  void resetStates();
  bool takeFailure(FailPoint point, Result& r);
  void log(Call call, uint32_t a, uint32_t b);
  void attachSurface(uint32_t fbo, uint32_t attachment, Surface* surface);
  bool prepareDraw();
  void applyFramebuffer();
  void applyRenderStates();
  void applySamplers();
  void applyVertexInput();
  void markAllDirty();
  Result compileShader(bool pixel, const char* source, Shader** out, std::string* log);
  bool makeCurrent() const;
  void deleteDeferred();
  struct Deferred {
    Resource::GlKind kind;
    uint32_t name;
    void* sync;
  };
  std::mutex deferredLock_;
  std::vector<Deferred> deferred_;
  std::thread::id ownerThread_;
  void releaseBindings();
  uint32_t resolveFbo_ = 0, resolveRenderbuffer_ = 0, resolveWidth_ = 0, resolveHeight_ = 0;
  uint32_t activeOcclusion_ = 0;

  void* window_ = nullptr;
  void* context_ = nullptr;
  PresentParams params_{};
  DeviceCaps caps_{};
  LostState lost_ = LostState::None;
  Result failures_[uint32_t(FailPoint::Count)] = {};
  uint32_t failAfter_[uint32_t(FailPoint::Count)] = {};
  uint32_t presents_ = 0;
  std::atomic<uint32_t> defaultPoolObjects_{0};
  std::vector<Resource*> resources_;
  bool virtualRefresh_ = false;
  double nextVirtualRefresh_ = 0.0;

  Surface* backBuffer_ = nullptr;
  Surface* autoDepth_ = nullptr;
  Surface* targets_[4] = {};
  Surface* depthStencil_ = nullptr;
  Viewport viewport_{};
  Rect scissor_{};

  uint32_t renderStates_[kRenderStateCount] = {};
  uint32_t samplerStates_[kSamplerStages][kSamplerStateCount] = {};
  Texture* textures_[kSamplerStages] = {};
  struct Stream {
    VertexBuffer* buffer = nullptr;
    uint32_t offset = 0, stride = 0;
  } streams_[4];
  IndexBuffer* indices_ = nullptr;
  VertexDeclaration* declaration_ = nullptr;
  Shader* vertexShader_ = nullptr;
  Shader* pixelShader_ = nullptr;

  bool framebufferDirty_ = true, statesDirty_ = true, inputDirty_ = true;
  bool rasterLimited_ = false;
  // With limitRaster on: the scissor test on, at the first pixel.
  void scissorToFirstPixel();
  uint32_t samplersDirty_ = 0xFFFF, texturesDirty_ = 0xFFFF;
  uint32_t drawFbo_ = 0, readFbo_ = 0, blitFbo_ = 0, vao_ = 0, pipeline_ = 0;
  uint32_t samplers_[kSamplerStages] = {};
  uint32_t enabledAttributes_ = 0;
  bool blockCompression_ = false;  // the driver holds DXT blocks as they are
};

// The adapter object: display modes, format and capability answers, and device
// creation. Virtual so tests can stand in a card of their own.
class Adapter : public Object {
 public:
  virtual uint32_t getAdapterCount() { return 1; }
  virtual Result getAdapterDisplayMode(uint32_t adapter, DisplayMode& mode) = 0;
  virtual uint32_t getAdapterModeCount(uint32_t adapter, Format format) = 0;
  virtual Result enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& mode) = 0;
  virtual Result checkDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage, ResourceType rtype, Format check) = 0;
  virtual Result checkDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat, Format targetFormat, Format depthFormat) = 0;
  virtual Result checkDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed, uint32_t samples, uint32_t* quality) = 0;
  virtual Result getDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps& caps) = 0;
  // `window` is the host window (an SDL window made with OpenGL support).
  virtual Result createDevice(uint32_t adapter, DeviceType type, void* window, uint32_t behaviour, PresentParams& params, Device** device) = 0;

 protected:
  // Makes the OpenGL device on the window; for adapters of tests too.
  static Result makeDevice(void* window, PresentParams& params, const DeviceCaps& caps, Device** device);
};

// The real adapter over SDL's display and the OpenGL driver. Null when the
// video system cannot start.
Adapter* createAdapter();

// The anisotropy level the stand-in reports for a driver (its renderer name
// and its own maximum): none for software rasterisers, where anisotropic
// sampling costs several times the linear filter, and none below 2.
uint32_t offeredAnisotropy(const char* renderer, float driverMaximum);

}  // namespace hostgpu
