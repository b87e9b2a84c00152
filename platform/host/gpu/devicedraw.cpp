// The OpenGL device: draws, clears, copies between surfaces and read-back.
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

Result Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  GLenum mode;
  uint32_t count;
  // primitiveInfo turns the primitive count into a GL mode and a vertex count. A count of zero is
  // refused even when the conversion succeeds.
  if (!primitiveInfo(type, primitiveCount, mode, count) || primitiveCount == 0) return kErrInvalidCall;
  // The call is logged before the lost check. While the device is lost, draws are recorded and
  // report kOk without drawing.
  log(Call::Draw, type, primitiveCount);
  if (lost_ != LostState::None) return kOk;
  const Stream& s = streams_[0];
  // Stream 0 must cover the whole range, computed in 64 bits so a large start cannot wrap. For
  // start 10, 6 vertices, stride 32 and offset 0, at least 512 bytes of shadow are needed.
  if (!s.buffer || s.stride == 0 || (uint64_t(startVertex) + count) * s.stride + s.offset > s.buffer->shadow_.size()) return kErrInvalidCall;
  // A false result from prepareDraw stops the draw before any GL draw call is issued.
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
  // Stream 0 must have a buffer, but its length is not checked against the index range here.
  if (!indices_ || !streams_[0].buffer) return kErrInvalidCall;
  const uint32_t indexSize = indices_->format_ == FMT_INDEX32 ? 4 : 2;
  // For startIndex 100, 36 indices and 16-bit indices, the index buffer needs at least 272 bytes.
  if ((uint64_t(startIndex) + count) * indexSize > indices_->shadow_.size()) return kErrInvalidCall;
  if (!prepareDraw()) return kErrInvalidCall;
  // The byte offset into the bound index buffer is passed as a pointer value, and baseVertex is
  // added to each fetched index.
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
  // Pending target changes are applied first, so drawFbo_ has the currently set targets attached
  // when it is cleared.
  if (framebufferDirty_) applyFramebuffer();
  if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !depthStencil_) return kErrInvalidCall;
  const FormatInfo* depth = depthStencil_ ? findFormat(depthStencil_->format_) : nullptr;
  // Clearing stencil needs a depth surface whose format has stencil bits.
  if ((flags & CLEAR_STENCIL) && (!depth || !depth->stencilBits)) return kErrInvalidCall;
  float c[4];
  colourFloats(colour, c);
  // Write masks are fully opened so the clear reaches every channel. statesDirty_ is set at the
  // end so the next draw restores the masks.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glEnable(GL_SCISSOR_TEST);
  // With no rectangles, a single pass clears the whole viewport.
  const uint32_t areas = rects && rectCount ? rectCount : 1;
  for (uint32_t i = 0; i < areas; ++i) {
    // Clears stay inside the viewport.
    int32_t l = int32_t(viewport_.x), t = int32_t(viewport_.y);
    // Each rectangle is intersected with the viewport. A 640x480 viewport at the origin and rect
    // {100,50,700,300} give scissor (100,50,540,250).
    int32_t r = l + int32_t(viewport_.width), b = t + int32_t(viewport_.height);
    if (rects && rectCount) {
      l = std::max(l, rects[i].left);
      t = std::max(t, rects[i].top);
      r = std::min(r, rects[i].right);
      b = std::min(b, rects[i].bottom);
    }
    // Rectangles that fall entirely outside the viewport clear nothing.
    if (r <= l || b <= t) continue;
    // When rasterLimited_ is set, the scissor is shrunk to one pixel at the origin, whatever the
    // rectangle.
    if (rasterLimited_)
      glScissor(0, 0, 1, 1);
    else
      glScissor(l, t, r - l, b - t);
    // Each bound colour target among the four slots gets the same colour.
    if (flags & CLEAR_TARGET)
      for (GLint k = 0; k < 4; ++k)
        if (targets_[k]) glClearNamedFramebufferfv(drawFbo_, GL_COLOR, k, c);
    // Only the low 8 bits of stencil are used, so 0x1FF clears to 0xFF.
    const GLint s = GLint(stencil & 0xFF);
    // When both depth and stencil are requested, they are cleared together in one combined call.
    if ((flags & CLEAR_ZBUFFER) && (flags & CLEAR_STENCIL)) glClearNamedFramebufferfi(drawFbo_, GL_DEPTH_STENCIL, 0, z, s);
    else if (flags & CLEAR_ZBUFFER) glClearNamedFramebufferfv(drawFbo_, GL_DEPTH, 0, &z);
    else if (flags & CLEAR_STENCIL) glClearNamedFramebufferiv(drawFbo_, GL_STENCIL, 0, &s);
  }
  statesDirty_ = true;
  return kOk;
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, TextureFilter filter) {
  // A surface cannot be copied onto itself. The context is made current before the lost check.
  if (!source || !dest || source == dest || !makeCurrent()) return kErrInvalidCall;
  if (lost_ != LostState::None) return kOk;
  const Rect full{0, 0, int32_t(source->width_), int32_t(source->height_)};
  const Rect fullDest{0, 0, int32_t(dest->width_), int32_t(dest->height_)};
  const Rect s = sourceRect ? *sourceRect : full;
  const Rect d = destRect ? *destRect : fullDest;
  // A rectangle must be non-empty and lie wholly inside its surface; the right and bottom edges
  // are exclusive.
  auto inside = [](const Rect& r, const Surface* surf) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int32_t(surf->width_) && r.bottom <= int32_t(surf->height_);
  };
  if (!inside(s, source) || !inside(d, dest)) return kErrInvalidCall;
  const bool isDepth = (source->usage_ & USAGE_DEPTHSTENCIL) != 0;
  // Depth can only be copied to depth, and colour only to colour.
  if (isDepth != ((dest->usage_ & USAGE_DEPTHSTENCIL) != 0)) return kErrInvalidCall;
  const GLenum attachment = isDepth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
  attachSurface(readFbo_, attachment, source);
  attachSurface(blitFbo_, attachment, dest);
  if (!isDepth) {
    glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(blitFbo_, GL_COLOR_ATTACHMENT0);
  }
  if (rasterLimited_)
    scissorToFirstPixel();
  else
    glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Linear filtering is used only for colour with filter at or above TEXF_LINEAR. Depth is always
  // copied with nearest filtering.
  glBlitNamedFramebuffer(readFbo_, blitFbo_, s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                         isDepth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                         (!isDepth && filter >= TEXF_LINEAR) ? GL_LINEAR : GL_NEAREST);
  attachSurface(readFbo_, attachment, nullptr);
  attachSurface(blitFbo_, attachment, nullptr);
  statesDirty_ = true;
  return kOk;
}

Result Device::readSurface(Surface* surface, std::vector<uint8_t>& out) {
  // out is emptied first, so every failure path returns an empty vector.
  out.clear();
  if (!surface || !makeCurrent()) return kErrInvalidCall;
  const FormatInfo* info = findFormat(surface->format_);
  if (!info) return kErrInvalidCall;
  const GLsizei w = GLsizei(surface->width_), h = GLsizei(surface->height_);
  Result failure = kOk;
  if (surface->usage_ & USAGE_DEPTHSTENCIL) {
    if (takeFailure(FailPoint::ReadDepth, failure)) return failure;
    // Depth as 32-bit floats, 0 near and 1.0 far, rows top first.
    GLuint tempFbo = 0, tempRb = 0;
    GLuint source = readFbo_;
    // Formats with stencil bits must be attached as depth-stencil to match their storage.
    const GLenum attachment = info->stencilBits ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    attachSurface(readFbo_, attachment, surface);
    // Multisampled depth is first resolved by a blit into a temporary single-sample renderbuffer,
    // which is then read.
    if (surface->samples_) {
      glCreateFramebuffers(1, &tempFbo);
      glCreateRenderbuffers(1, &tempRb);
      glNamedRenderbufferStorage(tempRb, info->glInternal, w, h);
      glNamedFramebufferRenderbuffer(tempFbo, attachment, GL_RENDERBUFFER, tempRb);
      glDisable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glBlitNamedFramebuffer(readFbo_, tempFbo, 0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      statesDirty_ = true;
      source = tempFbo;
    }
    // The result uses 4 bytes per pixel, so 640x480 depth gives 1,228,800 bytes.
    out.resize(size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // Packing with alignment 1 keeps rows tightly packed whatever the width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, out.data());
    // The read binding and the attachment are both undone before returning, so readFbo_ is left
    // empty.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    attachSurface(readFbo_, attachment, nullptr);
    if (tempFbo) glDeleteFramebuffers(1, &tempFbo);
    if (tempRb) glDeleteRenderbuffers(1, &tempRb);
    return kOk;
  }
  if (takeFailure(FailPoint::ReadSurface, failure)) return failure;
  // The texture level is read straight through its face index as 8-bit RGBA, 4 bytes per pixel.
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
  // A multisampled colour surface is resolved into a temporary renderbuffer before reading, just
  // as for depth.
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
  // Block formats are read back as 8-bit RGBA. Other formats use their own GL format and type,
  // sized by levelSize.
  const bool block = info->bytesPerBlock != 0;
  out.resize(block ? size_t(w) * h * 4 : size_t(levelSize(*info, uint32_t(w), uint32_t(h))));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, block ? GL_RGBA : info->glFormat, block ? GL_UNSIGNED_BYTE : info->glType, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The colour attachment is removed and the temporary objects deleted, so only out remains.
  attachSurface(readFbo_, GL_COLOR_ATTACHMENT0, nullptr);
  if (tempFbo) glDeleteFramebuffers(1, &tempFbo);
  if (tempRb) glDeleteRenderbuffers(1, &tempRb);
  return kOk;
}

}  // namespace hostgpu
