// Helpers the OpenGL device's files share: format, state and blend
// translations, counted bindings and the clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gl.h"
#include "platform/host/gpu/gpuformat.h"

namespace hostgpu::devicegl {

// Passed as the sampler parameter name when applySamplers sets a stage's anisotropy level.
constexpr GLenum kMaxAnisotropyParameter = 0x84FE;
// GL compressed-format names that compressedFormatOf hands out for the three DXT formats.
constexpr GLenum kCompressedDxt1 = 0x83F1, kCompressedDxt3 = 0x83F2, kCompressedDxt5 = 0x83F3;

// Maps a block-compressed format to its GL compressed format. Every other format yields 0, so the
// result can be tested as a flag.
inline GLenum compressedFormatOf(Format f) {
  switch (f) {
    case FMT_DXT1: return kCompressedDxt1;
    case FMT_DXT3: return kCompressedDxt3;
    case FMT_DXT5: return kCompressedDxt5;
    default: return 0;
  }
}
// Front faces are the ones that wind clockwise on screen, as the renderer's data expects.
constexpr GLenum kFrontFace = GL_CW;

// Moves a counted binding from whatever slot holds to value. The new object gets its reference
// before the old one is released, so an object kept alive only through the old binding cannot be
// freed first. Slot is updated before the release, so it never points at a freed object. Rebinding
// the same pointer changes no counts, and a null value just drops the old reference.
template <class T>
inline void bindRef(T*& slot, T* value) {
  if (slot == value) return;
  if (value) value->addRef();
  T* old = slot;
  slot = value;
  if (old) old->release();
}

// Reinterprets the 32-bit pattern that float-valued states are stored as. memcpy copies the bits
// without an aliasing cast, and both helpers assume a 4-byte float.
inline float asFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
// Inverse of asFloat; for example, floatBits(1.0f) is the pattern defaultRenderState stores for
// the fog-end and point-scale entries.
inline uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

inline GLenum compareFunc(uint32_t v) {
  // The table is indexed by the Compare numbers, which start at 1, so slot 0 is filler. For
  // example, CMP_LESSEQUAL (4) picks GL_LEQUAL.
  static const GLenum k[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  // 0 and anything above 8 fall back to GL_ALWAYS.
  return v < 9 ? k[v] : GL_ALWAYS;
}

// Unknown factors, including 0, become GL_ONE. The two "both" values map here to their source half
// only; blendPair fills in the destination.
inline GLenum blendFactor(uint32_t v) {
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
inline void blendPair(uint32_t src, uint32_t dst, GLenum& s, GLenum& d) {
  s = blendFactor(src);
  d = blendFactor(dst);
  // Both overrides run after the plain lookup, so dst is ignored for them. BLEND_BOTHSRCALPHA
  // yields (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) and BLEND_BOTHINVSRCALPHA yields the swapped pair.
  if (src == BLEND_BOTHSRCALPHA) { s = GL_SRC_ALPHA; d = GL_ONE_MINUS_SRC_ALPHA; }
  if (src == BLEND_BOTHINVSRCALPHA) { s = GL_ONE_MINUS_SRC_ALPHA; d = GL_SRC_ALPHA; }
}

// BLENDOP_ADD, 0 and unknown values all give GL_FUNC_ADD.
inline GLenum blendEquation(uint32_t v) {
  switch (v) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

inline GLenum stencilOp(uint32_t v) {
  // Indexed by StencilOp numbers starting at 1. The saturating STENCILOP_INCRSAT (4) and DECRSAT
  // (5) become GL_INCR and GL_DECR, while STENCILOP_INCR (7) and DECR (8) become the wrapping
  // forms.
  static const GLenum k[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  // Values outside the table leave the stencil value unchanged.
  return v < 9 ? k[v] : GL_KEEP;
}

// TADDRESS_WRAP, 0 and any unknown mode all repeat.
inline GLenum addressMode(uint32_t v) {
  switch (v) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case TADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// Unpacks a colour packed as 0xAARRGGBB into red, green, blue and alpha in the range 0..1; for
// example, 0x80FF0000 gives (1, 0, 0, 0.502).
inline void colourFloats(uint32_t argb, float out[4]) {
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

// Attribute location of a declaration usage; -1 when the usage has none.
inline int attributeLocation(uint32_t usage, uint32_t index) {
  // Locations form a fixed layout of 16 slots, 0 to 15, which fits the 16-bit enable mask
  // applyVertexInput keeps. The two colours take 4 and 5 and the eight texture coordinates take 8
  // to 15, so TEXCOORD index 3 lands on 11. PSIZE, FOG and the other usages get no slot.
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

// Turns a primitive count into the GL mode and the number of vertices it consumes. For example, 10
// triangles need 12 vertices as a strip and 30 as a list. An unknown type returns false and leaves
// both outputs untouched.
inline bool primitiveInfo(PrimitiveType type, uint32_t count, GLenum& mode, uint32_t& vertices) {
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

// Seconds from the steady clock. Its epoch is arbitrary, so only the difference between two
// readings means anything, and the value never goes back when the wall clock is changed.
inline double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Gives each render state its starting value in the packed form the state array holds. Modes are
// enumerant numbers (RS_ZFUNC starts at CMP_LESSEQUAL and RS_CULLMODE at 3, which is CULL_CCW),
// masks are all ones, and the fog, point and tessellation entries are float bit patterns. Every
// state not listed starts at 0.
inline uint32_t defaultRenderState(uint32_t s) {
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
    // All four channels are enabled; applyRenderStates reads bits 1, 2, 4 and 8 as red, green,
    // blue and alpha.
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

}  // namespace hostgpu::devicegl
