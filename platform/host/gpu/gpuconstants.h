// Numbers of the graphics stand-in: formats, states, flags and result codes.
// The values are the ones the renderer's tables, saved settings and draw items
// are written in, so every caller can keep using its own numbers unchanged.
#pragma once
#include <cstdint>

namespace hostgpu {

using Result = int32_t;

// Result codes.
constexpr Result kOk = 0;
constexpr Result kFalse = 1;  // success, "not yet" (queries)
// Every error code has the top bit set, so it is negative as a signed 32-bit value; failed and
// succeeded test only that sign.
constexpr Result kErrFail = static_cast<Result>(0x80004005u);
constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kErrInvalidCall = static_cast<Result>(0x8876086Cu);
constexpr Result kErrNotAvailable = static_cast<Result>(0x8876086Au);
constexpr Result kErrNotFound = static_cast<Result>(0x88760866u);
constexpr Result kErrDeviceLost = static_cast<Result>(0x88760868u);
constexpr Result kErrDeviceNotReset = static_cast<Result>(0x88760869u);
constexpr Result kErrOutOfVideoMemory = static_cast<Result>(0x8876017Cu);
constexpr Result kErrWasStillDrawing = static_cast<Result>(0x8876021Cu);
constexpr Result kErrInvalidData = static_cast<Result>(0x88760B59u);

// kOk and kFalse both count as success; for example, a query whose result is still pending returns
// kFalse, which succeeded accepts.
inline bool failed(Result r) { return r < 0; }
inline bool succeeded(Result r) { return r >= 0; }

// Pixel formats.
enum Format : uint32_t {
  // The numbers have gaps and must be kept as they are; FMT_UNKNOWN is 0.
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_A8 = 28,
  FMT_A2B10G10R10 = 31,
  FMT_A8B8G8R8 = 32,
  FMT_X8B8G8R8 = 33,
  FMT_G16R16 = 34,
  FMT_A2R10G10B10 = 35,
  FMT_A16B16G16R16 = 36,
  FMT_L8 = 50,
  FMT_A8L8 = 51,
  FMT_A4L4 = 52,
  FMT_D16_LOCKABLE = 70,
  FMT_D32 = 71,
  FMT_D15S1 = 73,
  FMT_D24S8 = 75,
  FMT_D24X8 = 77,
  FMT_D24X4S4 = 79,
  FMT_D16 = 80,
  FMT_L16 = 81,
  FMT_D32F_LOCKABLE = 82,
  FMT_INDEX16 = 101,
  FMT_INDEX32 = 102,
  FMT_R16F = 111,
  FMT_G16R16F = 112,
  FMT_A16B16G16R16F = 113,
  FMT_R32F = 114,
  FMT_G32R32F = 115,
  FMT_A32B32G32R32F = 116,
  FMT_DXT1 = 0x31545844u,  // four-character codes "DXT1", "DXT3", "DXT5"
  FMT_DXT3 = 0x33545844u,
  FMT_DXT5 = 0x35545844u,
};

// No resource type uses the value 4.
enum ResourceType : uint32_t { RTYPE_SURFACE = 1, RTYPE_VOLUME = 2, RTYPE_TEXTURE = 3, RTYPE_CUBETEXTURE = 5, RTYPE_VERTEXBUFFER = 6, RTYPE_INDEXBUFFER = 7 };
enum DeviceType : uint32_t { DEVTYPE_HAL = 1, DEVTYPE_REF = 2 };
enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

// Usage flags.
constexpr uint32_t USAGE_RENDERTARGET = 0x1;
// Usage flags are separate bits combined with or. setRenderTarget requires USAGE_RENDERTARGET on
// its surface, and setDepthStencilSurface requires USAGE_DEPTHSTENCIL.
constexpr uint32_t USAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t USAGE_WRITEONLY = 0x8;
constexpr uint32_t USAGE_DONOTCLIP = 0x20;
constexpr uint32_t USAGE_POINTS = 0x40;
constexpr uint32_t USAGE_DYNAMIC = 0x200;

// Lock flags.
constexpr uint32_t LOCK_READONLY = 0x10;
// Buffer::lock records the lock flags, but of these only LOCK_READONLY changes what unlock does:
// it then sends nothing to GL.
constexpr uint32_t LOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t LOCK_DISCARD = 0x2000;

// Clear flags.
constexpr uint32_t CLEAR_TARGET = 0x1;
// Clear flags are bits and may be combined to clear several buffers at once.
constexpr uint32_t CLEAR_ZBUFFER = 0x2;
constexpr uint32_t CLEAR_STENCIL = 0x4;

// Device creation behaviour.
constexpr uint32_t CREATE_PUREDEVICE = 0x10;
constexpr uint32_t CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t CREATE_HARDWARE_VERTEXPROCESSING = 0x40;

// Capability bits.
constexpr uint32_t DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr uint32_t DEVCAPS_PUREDEVICE = 0x100000;
constexpr uint32_t PTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t PTEXTURECAPS_SQUAREONLY = 0x20;
constexpr uint32_t PTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
constexpr uint32_t PTEXTURECAPS_MIPMAP = 0x4000;
constexpr uint32_t PTEXTURECAPS_CUBEMAP = 0x800;
constexpr uint32_t PTFILTERCAPS_MINFANISOTROPIC = 0x400;
constexpr uint32_t PTFILTERCAPS_MAGFANISOTROPIC = 0x4000000;
// The version word puts major in bits 8 to 15 and minor in bits 0 to 7, under a fixed top half
// that tells the two shader kinds apart. For example, shaderVersionVS(3, 0) is 0xFFFE0300 and
// shaderVersionPS(2, 0) is 0xFFFF0200. A minor above 255 would run into major.
constexpr uint32_t shaderVersionVS(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t shaderVersionPS(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }

// Presentation.
constexpr uint32_t SWAPEFFECT_DISCARD = 1;
constexpr uint32_t PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;
constexpr uint32_t PRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t PRESENT_INTERVAL_ONE = 1;
// The immediate interval uses only the top bit, keeping it apart from the small counted intervals.
constexpr uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Default value of width/height/levels in the texture-from-file helpers.
constexpr uint32_t DEFAULT_SIZE = 0xFFFFFFFFu;         // keep file size, rounded to powers of two
constexpr uint32_t DEFAULT_NONPOW2 = 0xFFFFFFFEu;      // keep file size exactly
constexpr uint32_t FROM_FILE = 0xFFFFFFFDu;            // levels as in the file

// Primitive types.
enum PrimitiveType : uint32_t { PT_POINTLIST = 1, PT_LINELIST = 2, PT_LINESTRIP = 3, PT_TRIANGLELIST = 4, PT_TRIANGLESTRIP = 5, PT_TRIANGLEFAN = 6 };

// Query types.
enum QueryType : uint32_t { QUERY_EVENT = 8, QUERY_OCCLUSION = 9, QUERY_TIMESTAMP = 10, QUERY_TIMESTAMPDISJOINT = 11, QUERY_TIMESTAMPFREQ = 12 };
// Query::issue tests ISSUE_BEGIN first, so a call with both bits begins an occlusion query without
// ending it.
constexpr uint32_t ISSUE_END = 0x1;
constexpr uint32_t ISSUE_BEGIN = 0x2;
// In Query::getData this flag flushes commands when a query result is pending, or sets the flush
// bit on an event's fence wait.
constexpr uint32_t GETDATA_FLUSH = 0x1;

// Render states (numbers 0..209).
enum RenderState : uint32_t {
  // Numbers are sparse; a number the enumeration skips still has a slot in the state array but is
  // not applied to GL.
  RS_ZENABLE = 7, RS_FILLMODE = 8, RS_SHADEMODE = 9, RS_ZWRITEENABLE = 14, RS_ALPHATESTENABLE = 15,
  RS_LASTPIXEL = 16, RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_CULLMODE = 22, RS_ZFUNC = 23,
  RS_ALPHAREF = 24, RS_ALPHAFUNC = 25, RS_DITHERENABLE = 26, RS_ALPHABLENDENABLE = 27,
  RS_FOGENABLE = 28, RS_SPECULARENABLE = 29, RS_FOGCOLOR = 34, RS_FOGTABLEMODE = 35,
  RS_FOGSTART = 36, RS_FOGEND = 37, RS_FOGDENSITY = 38, RS_RANGEFOGENABLE = 48,
  RS_STENCILENABLE = 52, RS_STENCILFAIL = 53, RS_STENCILZFAIL = 54, RS_STENCILPASS = 55,
  RS_STENCILFUNC = 56, RS_STENCILREF = 57, RS_STENCILMASK = 58, RS_STENCILWRITEMASK = 59,
  RS_TEXTUREFACTOR = 60, RS_WRAP0 = 128, RS_WRAP7 = 135, RS_CLIPPING = 136, RS_LIGHTING = 137,
  RS_AMBIENT = 139, RS_FOGVERTEXMODE = 140, RS_COLORVERTEX = 141, RS_LOCALVIEWER = 142,
  RS_NORMALIZENORMALS = 143, RS_DIFFUSEMATERIALSOURCE = 145, RS_SPECULARMATERIALSOURCE = 146,
  RS_AMBIENTMATERIALSOURCE = 147, RS_EMISSIVEMATERIALSOURCE = 148, RS_VERTEXBLEND = 151,
  RS_CLIPPLANEENABLE = 152, RS_POINTSIZE = 154, RS_POINTSIZE_MIN = 155, RS_POINTSPRITEENABLE = 156,
  RS_POINTSCALEENABLE = 157, RS_POINTSCALE_A = 158, RS_POINTSCALE_B = 159, RS_POINTSCALE_C = 160,
  RS_MULTISAMPLEANTIALIAS = 161, RS_MULTISAMPLEMASK = 162, RS_PATCHEDGESTYLE = 163,
  RS_DEBUGMONITORTOKEN = 165, RS_POINTSIZE_MAX = 166, RS_INDEXEDVERTEXBLENDENABLE = 167,
  RS_COLORWRITEENABLE = 168, RS_TWEENFACTOR = 170, RS_BLENDOP = 171, RS_POSITIONDEGREE = 172,
  RS_NORMALDEGREE = 173, RS_SCISSORTESTENABLE = 174, RS_SLOPESCALEDEPTHBIAS = 175,
  RS_ANTIALIASEDLINEENABLE = 176, RS_MINTESSELLATIONLEVEL = 178, RS_MAXTESSELLATIONLEVEL = 179,
  RS_ADAPTIVETESS_X = 180, RS_ADAPTIVETESS_Y = 181, RS_ADAPTIVETESS_Z = 182, RS_ADAPTIVETESS_W = 183,
  RS_ENABLEADAPTIVETESSELLATION = 184, RS_TWOSIDEDSTENCILMODE = 185, RS_CCW_STENCILFAIL = 186,
  RS_CCW_STENCILZFAIL = 187, RS_CCW_STENCILPASS = 188, RS_CCW_STENCILFUNC = 189,
  RS_COLORWRITEENABLE1 = 190, RS_COLORWRITEENABLE2 = 191, RS_COLORWRITEENABLE3 = 192,
  RS_BLENDFACTOR = 193, RS_SRGBWRITEENABLE = 194, RS_DEPTHBIAS = 195, RS_WRAP8 = 198, RS_WRAP15 = 205,
  RS_SEPARATEALPHABLENDENABLE = 206, RS_SRCBLENDALPHA = 207, RS_DESTBLENDALPHA = 208, RS_BLENDOPALPHA = 209,
};
// One past the highest state, RS_BLENDOPALPHA (209). setRenderState accepts every index below this
// and refuses the rest.
constexpr uint32_t kRenderStateCount = 210;
// True for the numbers the render-state enumeration defines.
bool isRenderState(uint32_t state);

// Sampler states start at 1, so slot 0 of each stage's array is never named.
enum SamplerState : uint32_t {
  SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_ADDRESSW = 3, SAMP_BORDERCOLOR = 4, SAMP_MAGFILTER = 5,
  SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7, SAMP_MIPMAPLODBIAS = 8, SAMP_MAXMIPLEVEL = 9,
  SAMP_MAXANISOTROPY = 10, SAMP_SRGBTEXTURE = 11, SAMP_ELEMENTINDEX = 12, SAMP_DMAPOFFSET = 13,
};
// Covers the numbers 0 to 13.
constexpr uint32_t kSamplerStateCount = 14;
// Each stage owns one bit in the sampler and texture dirty masks, so 1u << stage stays inside 32
// bits.
constexpr uint32_t kSamplerStages = 16;

// The filter numbers are ordered, which applySamplers relies on when it treats anything at or
// above TEXF_LINEAR as linear.
enum TextureFilter : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };
// No mode is 0; addressMode turns 0 or any unknown value into repeat.
enum TextureAddress : uint32_t { TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4, TADDRESS_MIRRORONCE = 5 };
// Numbering starts at 1. The two BOTH values set the source and destination factors together
// through blendPair.
enum Blend : uint32_t {
  BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
  BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9,
  BLEND_INVDESTCOLOR = 10, BLEND_SRCALPHASAT = 11, BLEND_BOTHSRCALPHA = 12, BLEND_BOTHINVSRCALPHA = 13,
  BLEND_BLENDFACTOR = 14, BLEND_INVBLENDFACTOR = 15,
};
enum BlendOp : uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5 };
// Comparisons start at 1, which is why compareFunc's table has filler at slot 0 and CMP_ALWAYS at
// 8.
enum Compare : uint32_t { CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5, CMP_NOTEQUAL = 6, CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8 };
// applyRenderStates treats any value other than CW or CCW as no culling.
enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
// applyRenderStates fills polygons for FILL_SOLID and for any value it does not recognise.
enum Fill : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
// The saturating INCRSAT and DECRSAT come before the wrapping INCR and DECR, and stencilOp's table
// follows that order.
enum StencilOp : uint32_t { STENCILOP_KEEP = 1, STENCILOP_ZERO = 2, STENCILOP_REPLACE = 3, STENCILOP_INCRSAT = 4, STENCILOP_DECRSAT = 5, STENCILOP_INVERT = 6, STENCILOP_INCR = 7, STENCILOP_DECR = 8 };

// Vertex declaration element types and usages.
enum DeclType : uint8_t {
  // Each element's type is stored in one byte. applyVertexInput gives UDEC3, DEC3N and UNUSED no
  // GL format.
  DECLTYPE_FLOAT1 = 0, DECLTYPE_FLOAT2 = 1, DECLTYPE_FLOAT3 = 2, DECLTYPE_FLOAT4 = 3, DECLTYPE_COLOR = 4,
  DECLTYPE_UBYTE4 = 5, DECLTYPE_SHORT2 = 6, DECLTYPE_SHORT4 = 7, DECLTYPE_UBYTE4N = 8, DECLTYPE_SHORT2N = 9,
  DECLTYPE_SHORT4N = 10, DECLTYPE_USHORT2N = 11, DECLTYPE_USHORT4N = 12, DECLTYPE_UDEC3 = 13, DECLTYPE_DEC3N = 14,
  DECLTYPE_FLOAT16_2 = 15, DECLTYPE_FLOAT16_4 = 16, DECLTYPE_UNUSED = 17,
};
// attributeLocation gives slots to position, pre-transformed position, blend weight, blend
// indices, normal, colour, tangent, binormal and texture coordinates; PSIZE, TESSFACTOR, FOG,
// DEPTH and SAMPLE get none.
enum DeclUsage : uint8_t {
  DECLUSAGE_POSITION = 0, DECLUSAGE_BLENDWEIGHT = 1, DECLUSAGE_BLENDINDICES = 2, DECLUSAGE_NORMAL = 3,
  DECLUSAGE_PSIZE = 4, DECLUSAGE_TEXCOORD = 5, DECLUSAGE_TANGENT = 6, DECLUSAGE_BINORMAL = 7,
  DECLUSAGE_TESSFACTOR = 8, DECLUSAGE_POSITIONT = 9, DECLUSAGE_COLOR = 10, DECLUSAGE_FOG = 11,
  DECLUSAGE_DEPTH = 12, DECLUSAGE_SAMPLE = 13,
};
constexpr uint8_t DECLMETHOD_DEFAULT = 0;

// Size in bytes of one declaration element type (0 for unused or unknown).
uint32_t declTypeSize(uint32_t type);

}  // namespace hostgpu
