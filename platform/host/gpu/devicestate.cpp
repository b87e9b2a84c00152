// The OpenGL device: state setters and applying state before a draw.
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
// State

Result Device::setRenderState(uint32_t state, uint32_t value) {
  // Any index below kRenderStateCount is stored, whether the enumeration names it or not. Nothing
  // reaches GL until the next prepareDraw calls applyRenderStates.
  if (state >= kRenderStateCount) return kErrInvalidCall;
  log(Call::RenderState, state, value);
  renderStates_[state] = value;
  statesDirty_ = true;
  return kOk;
}

uint32_t Device::getSamplerState(uint32_t stage, uint32_t state) const {
  // An out-of-range stage or state reads as 0 rather than failing.
  return stage < kSamplerStages && state < kSamplerStateCount ? samplerStates_[stage][state] : 0;
}

Result Device::setSamplerState(uint32_t stage, uint32_t state, uint32_t value) {
  if (stage >= kSamplerStages || state >= kSamplerStateCount) return kErrInvalidCall;
  // The log packs stage and state as stage << 8 | state; for example, stage 2, state 5 logs 0x205.
  log(Call::SamplerState, stage << 8 | state, value);
  samplerStates_[stage][state] = value;
  // There is one dirty bit per stage, and applySamplers rewrites only the sampler objects whose
  // bits are set.
  samplersDirty_ |= 1u << stage;
  return kOk;
}

Result Device::setTexture(uint32_t stage, Texture* texture) {
  if (stage >= kSamplerStages) return kErrInvalidCall;
  log(Call::Texture, stage, texture ? 1 : 0);
  bindRef(textures_[stage], texture);
  // The texture unit is rebound in applySamplers, not here.
  texturesDirty_ |= 1u << stage;
  return kOk;
}

Result Device::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  // Four streams, matching the four vertex-buffer bindings that applyVertexInput refreshes.
  if (stream >= 4) return kErrInvalidCall;
  log(Call::StreamSource, stream, stride);
  bindRef(streams_[stream].buffer, buffer);
  streams_[stream].offset = offset;
  streams_[stream].stride = stride;
  // Offset and stride take effect at the next draw, when inputDirty_ makes applyVertexInput rebind
  // all four streams.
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
  // Only the shader kind is checked. A null shader clears the stage, after which prepareDraw
  // refuses to draw. No dirty flag is set because prepareDraw attaches both programs to the
  // pipeline on every draw.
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
  // The index must be below both 4 and the device's simultaneous render-target count.
  if (index >= 4 || (index < caps_.numSimultaneousRTs) == false) return kErrInvalidCall;
  // Target 0 can never be cleared, which also keeps the viewport reset below from reading through
  // null.
  if (index == 0 && !surface) return kErrInvalidCall;
  if (surface && !(surface->usage_ & USAGE_RENDERTARGET)) return kErrInvalidCall;
  log(Call::RenderTarget, index, surface ? 1 : 0);
  bindRef(targets_[index], surface);
  framebufferDirty_ = true;
  if (index == 0) {  // a new first target resets the viewport to its size
    // For example, binding a 1280x720 surface gives a 1280x720 viewport at 0,0 with depth 0..1,
    // replacing any viewport set before.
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
  // Null detaches depth and stencil; any non-null surface must have been created for depth-stencil
  // use.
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
  // Zero sizes are refused because prepareDraw divides by the viewport's width and height.
  if (viewport.width == 0 || viewport.height == 0) return kErrInvalidCall;
  viewport_ = viewport;
  statesDirty_ = true;
  return kOk;
}

Result Device::setScissorRect(const Rect& rect) {
  // Stored as given; applyRenderStates turns a rectangle with right < left or bottom < top into an
  // empty scissor.
  scissor_ = rect;
  statesDirty_ = true;
  return kOk;
}

// ---------------------------------------------------------------------------
// Applying state before a draw

void Device::attachSurface(uint32_t fbo, uint32_t attachment, Surface* s) {
  // A null surface detaches whatever is on the attachment.
  if (!s) {
    glNamedFramebufferTexture(fbo, attachment, 0, 0);
    return;
  }
  // A renderbuffer takes precedence over a texture level. Cube faces are attached as a layer of
  // the cube texture.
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
  // Every slot is rewritten each time so that an unbound slot is detached. Draw buffers keep their
  // positions, with GL_NONE filling gaps; for example, targets in slots 0 and 2 give {ATTACHMENT0,
  // NONE, ATTACHMENT2, NONE}.
  for (uint32_t i = 0; i < 4; ++i) {
    attachSurface(drawFbo_, GL_COLOR_ATTACHMENT0 + i, targets_[i]);
    buffers[i] = targets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
  }
  glNamedFramebufferDrawBuffers(drawFbo_, 4, buffers);
  const FormatInfo* depth = depthStencil_ ? findFormat(depthStencil_->format_) : nullptr;
  // The combined attachment is cleared first so that switching from a stencil format to a
  // depth-only one leaves no stencil image behind. A format with stencil bits is then attached to
  // both depth and stencil; other formats, and null (which detaches), go only to depth.
  glNamedFramebufferTexture(drawFbo_, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
  if (depth && depth->stencilBits)
    attachSurface(drawFbo_, GL_DEPTH_STENCIL_ATTACHMENT, depthStencil_);
  else
    attachSurface(drawFbo_, GL_DEPTH_ATTACHMENT, depthStencil_);
  // Binding after all attachments are set leaves the new framebuffer as the draw target for
  // prepareDraw's check and the draws that follow.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
  framebufferDirty_ = false;
}

void Device::scissorToFirstPixel() {
  // The scissor box runs from 0,0 to 1,1 in window coordinates, so only the first pixel can be
  // written.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
}

void Device::applyRenderStates() {
  const uint32_t* rs = renderStates_;
  // Every GL state this function covers is written in full on each call, which is why one dirty
  // flag is enough.
  glViewport(GLint(viewport_.x), GLint(viewport_.y), GLsizei(viewport_.width), GLsizei(viewport_.height));
  glDepthRangef(viewport_.minZ, viewport_.maxZ);
  if (rs[RS_ZENABLE]) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
  glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  glDepthFunc(compareFunc(rs[RS_ZFUNC]));
  // FILL_SOLID and any unknown mode fill polygons.
  glPolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_POINT ? GL_POINT : rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE : GL_FILL);
  glFrontFace(kFrontFace);
  // Front faces are clockwise, so CULL_CW discards the GL front faces and CULL_CCW discards the
  // back faces. CULL_NONE or any other value turns culling off.
  if (rs[RS_CULLMODE] == CULL_CW || rs[RS_CULLMODE] == CULL_CCW) {
    glEnable(GL_CULL_FACE);
    glCullFace(rs[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (rs[RS_ALPHABLENDENABLE]) glEnable(GL_BLEND); else glDisable(GL_BLEND);
  GLenum s, d, sa, da;
  blendPair(rs[RS_SRCBLEND], rs[RS_DESTBLEND], s, d);
  // Without separate alpha blending, alpha uses the colour factors and the colour operation.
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
  // Each mask has one bit per channel (1 red, 2 green, 4 blue, 8 alpha), so 0x7 writes colour but
  // keeps alpha. All four masks are written whichever targets are bound.
  const uint32_t masks[4] = {rs[RS_COLORWRITEENABLE], rs[RS_COLORWRITEENABLE1], rs[RS_COLORWRITEENABLE2], rs[RS_COLORWRITEENABLE3]};
  for (GLuint i = 0; i < 4; ++i)
    glColorMaski(i, (masks[i] & 1) != 0, (masks[i] & 2) != 0, (masks[i] & 4) != 0, (masks[i] & 8) != 0);
  if (rs[RS_STENCILENABLE]) glEnable(GL_STENCIL_TEST); else glDisable(GL_STENCIL_TEST);
  // Only the low 8 bits of the reference are used; for example, 0x1FF becomes 255.
  const GLint ref = GLint(rs[RS_STENCILREF] & 0xFF);
  glStencilFuncSeparate(GL_FRONT, compareFunc(rs[RS_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
  glStencilOpSeparate(GL_FRONT, stencilOp(rs[RS_STENCILFAIL]), stencilOp(rs[RS_STENCILZFAIL]), stencilOp(rs[RS_STENCILPASS]));
  // Two-sided mode gives back faces their own CCW function and operations. Otherwise back faces
  // repeat the front settings, so both sides behave alike.
  if (rs[RS_TWOSIDEDSTENCILMODE]) {
    glStencilFuncSeparate(GL_BACK, compareFunc(rs[RS_CCW_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
    glStencilOpSeparate(GL_BACK, stencilOp(rs[RS_CCW_STENCILFAIL]), stencilOp(rs[RS_CCW_STENCILZFAIL]), stencilOp(rs[RS_CCW_STENCILPASS]));
  } else {
    glStencilFuncSeparate(GL_BACK, compareFunc(rs[RS_STENCILFUNC]), ref, rs[RS_STENCILMASK]);
    glStencilOpSeparate(GL_BACK, stencilOp(rs[RS_STENCILFAIL]), stencilOp(rs[RS_STENCILZFAIL]), stencilOp(rs[RS_STENCILPASS]));
  }
  glStencilMask(rs[RS_STENCILWRITEMASK]);
  // rasterLimited_ overrides the scissor state entirely.
  if (rasterLimited_) {
    scissorToFirstPixel();
  } else if (rs[RS_SCISSORTESTENABLE]) {
    glEnable(GL_SCISSOR_TEST);
    // Right and bottom are exclusive, so {10, 20, 110, 70} scissors a 100x50 box at 10,20.
    // Negative extents clamp to 0.
    glScissor(scissor_.left, scissor_.top, std::max(0, scissor_.right - scissor_.left), std::max(0, scissor_.bottom - scissor_.top));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  // Both biases are stored as float bit patterns.
  const float bias = asFloat(rs[RS_DEPTHBIAS]), slope = asFloat(rs[RS_SLOPESCALEDEPTHBIAS]);
  if (bias != 0.0f || slope != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The constant bias is scaled by 2^24 - 1 before going to GL's units term; for example, 0.0001
    // becomes about 1678. Only filled polygons are offset, not lines or points.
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
    // Texture bindings and sampler parameters track separate dirty bits, so a stage whose only
    // change is its texture rebinds the unit and skips the parameters.
    if (texturesDirty_ & bit) glBindTextureUnit(stage, textures_[stage] ? textures_[stage]->gl_ : 0);
    if (!(samplersDirty_ & bit)) continue;
    const uint32_t* st = samplerStates_[stage];
    const GLuint sampler = samplers_[stage];
    // TEXF_LINEAR and TEXF_ANISOTROPIC both count as linear because the filter numbers are
    // ordered.
    const bool minLinear = st[SAMP_MINFILTER] >= TEXF_LINEAR;
    GLenum minFilter;
    // The mip filter picks the second half of the GL filter: NONE uses no mip levels, POINT the
    // nearest level, and LINEAR or anything else blends two. For example, a linear min filter with
    // a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
    switch (st[SAMP_MIPFILTER]) {
      case TEXF_NONE: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
      case TEXF_POINT: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
      default: minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, st[SAMP_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    const bool anisotropic = st[SAMP_MINFILTER] == TEXF_ANISOTROPIC || st[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
    // Anisotropy applies only when either filter asks for it, and it is clamped between 1 and the
    // device maximum (itself at least 1). For example, 16 on a device reporting 8 becomes 8; any
    // other filter uses 1.
    const uint32_t aniso = anisotropic ? std::clamp(st[SAMP_MAXANISOTROPY], 1u, std::max(1u, caps_.maxAnisotropy)) : 1u;
    glSamplerParameterf(sampler, kMaxAnisotropyParameter, float(aniso));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, asFloat(st[SAMP_MIPMAPLODBIAS]));
    // The most detailed mip level allowed becomes GL's minimum LOD.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(st[SAMP_MAXMIPLEVEL]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(addressMode(st[SAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(addressMode(st[SAMP_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(addressMode(st[SAMP_ADDRESSW])));
    float border[4];
    colourFloats(st[SAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  }
  // Both masks are cleared only after every stage has been handled.
  samplersDirty_ = texturesDirty_ = 0;
}

void Device::applyVertexInput() {
  uint32_t enabled = 0;
  if (declaration_) {
    // Elements with no attribute slot or an unsupported type are skipped.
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
        // Passing GL_BGRA as the size reads four bytes stored as blue, green, red, alpha and
        // returns them as red, green, blue, alpha, normalised to 0..1.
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
        // UDEC3, DEC3N, UNUSED and unknown types get no attribute.
        default: continue;
      }
      // Offsets are relative to the element's stream, and the stream number is used directly as
      // the binding index.
      glVertexArrayAttribFormat(vao_, loc, size, type, normalized, e.offset);
      glVertexArrayAttribBinding(vao_, loc, e.stream);
      enabled |= 1u << loc;
    }
  }
  // Only locations whose state changed are toggled, compared against the mask from the previous
  // call. Locations from attributeLocation stay below 16.
  for (GLuint loc = 0; loc < 16; ++loc) {
    const uint32_t bit = 1u << loc;
    if ((enabled & bit) && !(enabledAttributes_ & bit)) glEnableVertexArrayAttrib(vao_, loc);
    if (!(enabled & bit) && (enabledAttributes_ & bit)) glDisableVertexArrayAttrib(vao_, loc);
  }
  enabledAttributes_ = enabled;
  // All four bindings are refreshed, so a stream set to null gets buffer 0.
  for (GLuint s = 0; s < 4; ++s) {
    const Stream& st = streams_[s];
    glVertexArrayVertexBuffer(vao_, s, st.buffer ? st.buffer->gl_ : 0, GLintptr(st.offset), GLsizei(st.stride));
  }
  glVertexArrayElementBuffer(vao_, indices_ ? indices_->gl_ : 0);
  inputDirty_ = false;
}

bool Device::prepareDraw() {
  // Nothing is drawn on a lost device, without both shaders and a declaration, or when the context
  // cannot be made current.
  if (lost_ != LostState::None || !vertexShader_ || !pixelShader_ || !declaration_ || !makeCurrent()) return false;
  if (framebufferDirty_) applyFramebuffer();
  // The framebuffer is applied before the completeness check so that the check sees the current
  // targets. An incomplete framebuffer refuses the draw.
  if (glCheckNamedFramebufferStatus(drawFbo_, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  if (statesDirty_) applyRenderStates();
  if (samplersDirty_ || texturesDirty_) applySamplers();
  if (inputDirty_) applyVertexInput();
  // Both stages are attached on every draw, since the shader setters set no dirty flag. For an
  // 800x600 viewport, the pixel-offset uniform below comes to (0.00125, -0.0015625).
  glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, vertexShader_->program_);
  glUseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, pixelShader_->program_);
  // Half a pixel right and down. Down by a little less: targets are held
  // top row first, which turns GL's edge rule upside down, and an edge lying
  // exactly on a row of pixel centres must keep the row below it, as the top
  // edge of a shape does with the renderer's rule.
  if (vertexShader_->pixelOffsetLocation_ >= 0)
    glProgramUniform2f(vertexShader_->program_, vertexShader_->pixelOffsetLocation_, 1.0f / float(viewport_.width),
                       -(1.0f - 1.0f / 16.0f) / float(viewport_.height));
  // The pixel shader receives (function, reference). The function is the alpha compare number
  // clamped to 8, or 0 when alpha test is off, and the reference is the low byte of RS_ALPHAREF.
  // For example, CMP_GREATER (5) with reference 0x180 gives (5, 128).
  if (pixelShader_->alphaTestLocation_ >= 0)
    glProgramUniform2f(pixelShader_->program_, pixelShader_->alphaTestLocation_,
                       renderStates_[RS_ALPHATESTENABLE] ? float(std::min(renderStates_[RS_ALPHAFUNC], 8u)) : 0.0f,
                       float(renderStates_[RS_ALPHAREF] & 0xFF));
  // True means every dirty state has been sent and both programs are attached, so a draw call can
  // follow.
  return true;
}

}  // namespace hostgpu
