// The OpenGL device's objects: textures, surfaces, buffers, shaders and queries.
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
// Objects and resources

uint32_t Object::release() {
  // Decrements first and deletes at zero. The returned count is the value after the decrement, and
  // when it is 0 the object no longer exists, so callers must not touch it again.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Registers the resource in its device's list under deferredLock_, the same lock the destructor
// and the deferred-deletion queue use. Resources that block reset are also counted in
// defaultPoolObjects_. A null device registers nothing.
Resource::Resource(Device* device, Pool pool, bool blocksReset) : device_(device), pool_(pool), blocksReset_(blocksReset) {
  if (device_) {
    std::lock_guard<std::mutex> lock(device_->deferredLock_);
    device_->resources_.push_back(this);
    if (blocksReset_) ++device_->defaultPoolObjects_;
  }
}

// Mirrors the constructor: it removes every list entry for this object and drops its count, so the
// count keeps matching the live blocking resources.
Resource::~Resource() {
  if (!device_) return;
  std::lock_guard<std::mutex> lock(device_->deferredLock_);
  auto& list = device_->resources_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (blocksReset_) --device_->defaultPoolObjects_;
}

// GL calls are allowed only on the device's owning thread, and only once its context is made
// current there; any other thread gets false.
bool Resource::useContext() const {
  return device_ && std::this_thread::get_id() == device_->ownerThread_ && device_->makeCurrent();
}

// Deletes a GL object at once when the context is usable; otherwise it queues the kind, name and
// sync handle on the device's deferred_ list under the lock. A zero name with no sync means there
// is nothing to delete. Sync objects are identified by the pointer and the rest by the name.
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
  // Each level halves the size and stops at 1. For example, a 256x64 texture at level 7 reports
  // 2x1, because 64 >> 7 is 0 and is raised to 1.
  desc.width = std::max(1u, width_ >> level);
  desc.height = std::max(1u, height_ >> level);
  return kOk;
}

Result Texture::getSurfaceLevel(uint32_t level, Surface** surface) {
  // Cube textures need a face, so they must go through getCubeMapSurface; plain textures use face
  // 0.
  if (cube_) return kErrInvalidCall;
  return getCubeMapSurface(0, level, surface);
}

Result Texture::getCubeMapSurface(uint32_t face, uint32_t level, Surface** surface) {
  if (!surface) return kErrInvalidCall;
  *surface = nullptr;
  // The out pointer is cleared before these checks, so every failure leaves it null. Cubes accept
  // faces 0 to 5; other textures accept only face 0.
  if (!device() || level >= levels_ || face >= (cube_ ? 6u : 1u)) return kErrInvalidCall;
  Result r;
  // When the device has a failure queued for this point, its result is returned before anything is
  // created.
  if (device()->takeFailure(FailPoint::GetSurface, r)) return r;
  Surface* s = new Surface(device(), pool(), false);
  // The surface holds a reference on its texture, which Surface's destructor releases, so the
  // texture outlives every surface taken from it.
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
  // Uploading needs the context, and size must cover the whole level as levelSize computes it.
  if (!info || !data || level >= levels_ || face >= (cube_ ? 6u : 1u) || !useContext()) return kErrInvalidCall;
  const uint32_t w = std::max(1u, width_ >> level), h = std::max(1u, height_ >> level);
  if (size < levelSize(*info, w, h)) return kErrInvalidCall;
  // Formats with a GL compressed format send their blocks as they are. Cube faces are addressed as
  // the z offset of a one-deep 3D update.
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
  // Block formats without a GL compressed format are decoded on the CPU into RGBA8, w*h*4 bytes,
  // and uploaded as plain RGBA.
  if (info->bytesPerBlock) {
    rgba.resize(size_t(w) * h * 4);
    decodeBlocks(format_, data, w, h, rgba.data());
    data = rgba.data();
    format = GL_RGBA;
    type = GL_UNSIGNED_BYTE;
  }
  // The caller's rows are tightly packed. With the default alignment of 4, a 3-pixel-wide RGB8
  // level, whose rows are 9 bytes, would be read as if padded.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (cube_)
    glTextureSubImage3D(gl_, GLint(level), 0, 0, GLint(face), GLsizei(w), GLsizei(h), 1, format, type, data);
  else
    glTextureSubImage2D(gl_, GLint(level), 0, 0, GLsizei(w), GLsizei(h), format, type, data);
  return kOk;
}

Surface::~Surface() {
  // Drops the reference getCubeMapSurface took on the parent texture. A surface with a
  // renderbuffer deletes it the same way other objects are deleted.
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
  // Only one lock may be open at a time. Checking offset against the shadow size first keeps
  // shadow_.size() - offset from wrapping below zero.
  if (locked_ || offset > shadow_.size()) return kErrInvalidCall;
  // A size of 0 locks to the end of the buffer; for example, a 1000-byte buffer locked at offset
  // 200 gives 800 bytes.
  if (size == 0) size = uint32_t(shadow_.size()) - offset;
  if (size > shadow_.size() - offset) return kErrInvalidCall;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  // The caller writes into the CPU shadow copy. Nothing reaches GL until unlock, which uses the
  // recorded range and flags.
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
  // The lock ends even when nothing is sent. Read-only locks, empty ranges, buffers with no GL
  // name and calls from a thread without the context all return kOk, with only the shadow copy
  // holding the data.
  if (!gl_ || !useContext() || (lastLockFlags_ & LOCK_READONLY) || lockSize_ == 0) return kOk;
  glNamedBufferSubData(gl_, GLintptr(lockOffset_), GLsizeiptr(lockSize_), shadow_.data() + lockOffset_);
  return kOk;
}

Shader::~Shader() {
  deleteGl(GlKind::Program, program_);
}

Query::~Query() {
  // A query still counting samples is ended first and the device's record is cleared, so
  // activeOcclusion_ never names a deleted query.
  if (gl_ && device() && device()->activeOcclusion_ == gl_ && useContext()) {
    glEndQuery(GL_SAMPLES_PASSED);
    device()->activeOcclusion_ = 0;
  }
  deleteGl(GlKind::Query, gl_);
  // Both deletions go through deleteGl, which does nothing for a zero name or a null fence.
  deleteGl(GlKind::Sync, 0, fence_);
}

Result Query::issue(uint32_t flags) {
  if (!useContext()) return kErrInvalidCall;
  switch (type_) {
    case QUERY_OCCLUSION:
      if (flags & ISSUE_BEGIN) {
        // GL allows one samples-passed query at a time, so beginning a query while another is
        // active ends that one first.
        if (device()->activeOcclusion_) glEndQuery(GL_SAMPLES_PASSED);
        glBeginQuery(GL_SAMPLES_PASSED, gl_);
        device()->activeOcclusion_ = gl_;
        begun_ = true;
        issued_ = false;
      } else if (flags & ISSUE_END) {
        if (!begun_) return kErrInvalidCall;
        // When another query has taken the active slot since this one began, no glEndQuery is
        // issued here, but this query is still marked issued.
        if (device()->activeOcclusion_ == gl_) {
          glEndQuery(GL_SAMPLES_PASSED);
          device()->activeOcclusion_ = 0;
        }
        begun_ = false;
        issued_ = true;
      }
      return kOk;
    case QUERY_TIMESTAMP:
      // Timestamps are recorded only on ISSUE_END; a begin is accepted and ignored.
      if (flags & ISSUE_END) {
        glQueryCounter(gl_, GL_TIMESTAMP);
        issued_ = true;
      }
      return kOk;
    case QUERY_EVENT:
      if (flags & ISSUE_END) {
        // Each end replaces the previous fence, so getData always waits on the latest one.
        if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
        fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        issued_ = true;
      }
      return kOk;
    default:
      // Other types need no GL work and count as issued at once.
      issued_ = true;
      return kOk;
  }
}

Result Query::getData(void* data, uint32_t size, uint32_t flags) {
  if (!useContext()) return kErrInvalidCall;
  if (device()->isLost()) return kErrDeviceLost;
  // kFalse means "not yet": either nothing has been issued since the last begin, or the GPU has
  // not produced the result.
  if (!issued_) return kFalse;
  uint64_t value = 0;
  uint32_t bytes = 8;
  switch (type_) {
    case QUERY_OCCLUSION:
    case QUERY_TIMESTAMP: {
      GLuint available = 0;
      glGetQueryObjectuiv(gl_, GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available) {
        // With GETDATA_FLUSH, a pending result also flushes the command stream, so repeated
        // polling can make progress.
        if (flags & GETDATA_FLUSH) glFlush();
        return kFalse;
      }
      GLuint64 v = 0;
      glGetQueryObjectui64v(gl_, GL_QUERY_RESULT, &v);
      value = v;
      // Occlusion counts are returned in 4 bytes and timestamps in 8.
      if (type_ == QUERY_OCCLUSION) bytes = 4;
      break;
    }
    case QUERY_TIMESTAMPFREQ:
      value = 1000000000ull;  // GL timestamps are nanoseconds
      break;
    case QUERY_EVENT: {
      // A zero timeout polls without blocking. Any state other than a timeout is reported as done.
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
  // Copies the first min(size, bytes) bytes of the 64-bit value; for example, an occlusion result
  // read with size 8 writes only 4 bytes. Null data or a size of 0 only reports status.
  if (data && size) {
    uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    std::memcpy(data, raw, std::min(size, bytes));
  }
  return kOk;
}

}  // namespace hostgpu
