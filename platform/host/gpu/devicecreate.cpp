// The OpenGL device: making textures, targets, buffers, declarations and queries.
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

namespace hostgpu {

using namespace devicegl;

// ---------------------------------------------------------------------------
// Resource creation

Result Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out) {
  // Each later failure returns with *out already set to nullptr. Only a null out pointer is
  // rejected before that.
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  const FormatInfo* info = findFormat(format);
  // Zero and oversized dimensions are refused. The limits come from caps_, so the largest allowed
  // size depends on the device's reported caps.
  if (!info || width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight) return kErrInvalidCall;
  // Render-target and depth-stencil textures must live in POOL_DEFAULT and need a format that
  // supports that use.
  if ((usage & USAGE_RENDERTARGET) && (!info->renderTarget || pool != POOL_DEFAULT)) return kErrInvalidCall;
  if ((usage & USAGE_DEPTHSTENCIL) && (!info->depth || pool != POOL_DEFAULT)) return kErrInvalidCall;
  // A format without texture support is still accepted when the texture is a depth-stencil one.
  if (!(usage & USAGE_DEPTHSTENCIL) && !info->texture) return kErrInvalidCall;
  Result r;
  // If takeFailure reports a failure for this point, its result r is returned before the context
  // is made current or any GL object exists.
  if (takeFailure(FailPoint::CreateTexture, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  uint32_t maxLevels = 1;
  // Counts the full mip chain down to 1x1. For 300x100, e steps through 300, 150, 75, 37, 18, 9,
  // 4, 2, which gives 9 levels.
  for (uint32_t e = std::max(width, height); e > 1; e >>= 1) ++maxLevels;
  // A request of 0 levels means the full chain, and a larger request is clamped to it.
  if (levels == 0 || levels > maxLevels) levels = maxLevels;
  Texture* t = new Texture(this, pool);
  t->format_ = format;
  t->width_ = width;
  t->height_ = height;
  t->levels_ = levels;
  t->usage_ = usage;
  // A non-zero compressedFormat_ replaces the format's own internal format in the storage call
  // below.
  if (blockCompression_) t->compressedFormat_ = compressedFormatOf(format);
  glCreateTextures(GL_TEXTURE_2D, 1, &t->gl_);
  // Immutable storage for every level is allocated at once, with no pixel data.
  glTextureStorage2D(t->gl_, GLsizei(levels), t->compressedFormat_ ? t->compressedFormat_ : info->glInternal, GLsizei(width),
                     GLsizei(height));
  // Sampling is capped at the last allocated level; for 9 levels the maximum is 8.
  glTextureParameteri(t->gl_, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  // Depth formats skip the per-format channel swizzle.
  if (!info->depth) glTextureParameteriv(t->gl_, GL_TEXTURE_SWIZZLE_RGBA, reinterpret_cast<const GLint*>(info->swizzle));
  *out = t;
  return kOk;
}

Result Device::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  const FormatInfo* info = findFormat(format);
  // The cube edge is limited by maxTextureWidth alone, because every face is square.
  if (!info || !info->texture || edge == 0 || edge > caps_.maxTextureWidth) return kErrInvalidCall;
  if ((usage & USAGE_RENDERTARGET) && (!info->renderTarget || pool != POOL_DEFAULT)) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateTexture, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  uint32_t maxLevels = 1;
  // The same chain count as for 2D textures, from the edge: an edge of 256 gives 9 levels.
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
  // The swizzle is applied unconditionally here, since a cube needs a format with texture support.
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
  // Only USAGE_DEPTHSTENCIL checks for a depth format. Any other usage value is checked as a
  // colour target.
  const bool formatFits = info && (usage == USAGE_DEPTHSTENCIL ? info->depth : info->renderTarget);
  if (!formatFits || width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateTexture, r)) return r;
  // The size and sample count must also pass renderbufferFits before anything is allocated.
  if (!makeCurrent() || !renderbufferFits(width, height, samples)) return kErrInvalidCall;
  Surface* s = new Surface(this, POOL_DEFAULT, true);
  s->format_ = format;
  s->width_ = width;
  s->height_ = height;
  // Sample counts of 0 and 1 are both stored as 0, so 1 gives a plain single-sample renderbuffer
  // and 4 stays 4.
  s->samples_ = samples >= 2 ? samples : 0;
  s->usage_ = usage;
  glCreateRenderbuffers(1, &s->renderbuffer_);
  // A sample count of 0 makes this multisample call allocate ordinary single-sample storage.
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
  // shadow_ holds length zeroed bytes on the CPU side. Draw calls check their vertex ranges
  // against its size.
  b->shadow_.assign(length, 0);
  b->usage_ = usage;
  glCreateBuffers(1, &b->gl_);
  // GL storage is sized but not filled. USAGE_DYNAMIC only selects the usage hint.
  glNamedBufferData(b->gl_, GLsizeiptr(length), nullptr, (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  *out = b;
  return kOk;
}

Result Device::createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  // Only 16- and 32-bit index formats are accepted.
  if (length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return kErrInvalidCall;
  Result r;
  if (takeFailure(FailPoint::CreateIndexBuffer, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  IndexBuffer* b = new IndexBuffer(this, pool);
  // The shadow size is in bytes. drawIndexedPrimitive bounds startIndex plus count, times the
  // index size, against it.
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
  // The element list ends at the first entry whose stream is 0xFF, and that entry is not copied.
  // At most 16 elements are allowed, each on streams 0 to 3 and with a type of known size. UDEC3
  // and DEC3N are refused.
  for (const VertexElement* e = elements; e->stream != 0xFF; ++e) {
    if (list.size() >= 16 || e->stream >= 4 || declTypeSize(e->type) == 0 || e->type == DECLTYPE_UDEC3 || e->type == DECLTYPE_DEC3N)
      return kErrInvalidCall;
    list.push_back(*e);
  }
  Result r;
  // No context is made current, since the declaration only keeps the copied elements and creates
  // no GL object here.
  if (takeFailure(FailPoint::CreateDeclaration, r)) return r;
  VertexDeclaration* d = new VertexDeclaration(this);
  d->elements_ = std::move(list);
  *out = d;
  return kOk;
}

Result Device::createQuery(QueryType type, Query** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  // Query types outside the five listed return kErrNotAvailable rather than kErrInvalidCall.
  if (type != QUERY_EVENT && type != QUERY_OCCLUSION && type != QUERY_TIMESTAMP && type != QUERY_TIMESTAMPDISJOINT && type != QUERY_TIMESTAMPFREQ)
    return kErrNotAvailable;
  Result r;
  if (takeFailure(FailPoint::CreateQuery, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  Query* q = new Query(this);
  q->type_ = type;
  // Only occlusion and timestamp queries get a GL query object here. The event, disjoint and
  // frequency types are created without one.
  if (type == QUERY_OCCLUSION) glCreateQueries(GL_SAMPLES_PASSED, 1, &q->gl_);
  if (type == QUERY_TIMESTAMP) glCreateQueries(GL_TIMESTAMP, 1, &q->gl_);
  *out = q;
  return kOk;
}

}  // namespace hostgpu
