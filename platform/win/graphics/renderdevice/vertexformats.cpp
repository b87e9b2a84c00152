/*
 * Builds, on the first call to vertexFormat, a table of stream-0 vertex declarations from the
 * compact kSpecs rows. The Table constructor walks each row until its END entry. It places each
 * element at a running offset that sums the declTypeSize of the elements before it, closes the row
 * with kDeclEnd and records the final offset as the stride. The table lives in a function-local
 * static, so it is built once and shared by every caller.
 */
#include "platform/win/graphics/renderdevice/vertexformats.h"

using namespace hostgpu;

namespace {

// One element of stream 0; offsets are filled in from the sizes when the table is built.
struct Spec {
    uint8_t type;
    uint8_t usage;
    uint8_t usageIndex;
};

constexpr Spec P{DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0};
constexpr Spec N3{DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0};
constexpr Spec T{DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0};
constexpr Spec T1{DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 1};
constexpr Spec C{DECLTYPE_COLOR, DECLUSAGE_COLOR, 0};
constexpr Spec HN{DECLTYPE_FLOAT16_4, DECLUSAGE_NORMAL, 0};
constexpr Spec HT0{DECLTYPE_FLOAT16_2, DECLUSAGE_TEXCOORD, 0};
constexpr Spec HT1{DECLTYPE_FLOAT16_2, DECLUSAGE_TEXCOORD, 1};
constexpr Spec HT2{DECLTYPE_FLOAT16_2, DECLUSAGE_TEXCOORD, 2};
constexpr Spec HT3{DECLTYPE_FLOAT16_2, DECLUSAGE_TEXCOORD, 3};
constexpr Spec HTAN{DECLTYPE_FLOAT16_4, DECLUSAGE_TANGENT, 0};
constexpr Spec BI{DECLTYPE_UBYTE4, DECLUSAGE_BLENDINDICES, 0};
constexpr Spec BW{DECLTYPE_FLOAT16_4, DECLUSAGE_BLENDWEIGHT, 0};
// Its DECLTYPE_UNUSED type is what stops the builder's loop, so every row must end with it.
constexpr Spec END{DECLTYPE_UNUSED, 0, 0};

// Each row has room for kMaxVertexElements elements plus END; the longest rows here hold seven
// elements.
constexpr Spec kSpecs[kVertexFormatCount][kMaxVertexElements + 1] = {
    {P, END},
    {P, N3, END},
    {P, N3, T, END},
    {P, C, END},
    {P, T, C, END},
    {P, T, T1, C, END},
    {P, N3, T, C, END},
    {P, N3, T, T1, C, END},
    {P, HN, END},
    {P, HN, HT0, END},
    {P, HN, HT0, HT1, END},
    {P, HT0, C, END},
    {P, HT0, HT1, C, END},
    {P, HN, HT0, C, END},
    {P, HN, HT0, HT1, C, END},
    {P, HN, HT0, HTAN, END},
    {P, HN, HT0, C, HTAN, END},
    {P, HN, HT0, HT1, C, HTAN, END},
    {P, HN, HT0, HT1, HTAN, END},
    {P, HN, HT0, BI, BW, END},
    {P, HN, HT0, HT1, BI, BW, END},
    {P, HN, HT0, HTAN, BI, BW, END},
    {P, HN, HT0, HT1, HT2, C, HTAN, END},
    {P, HN, HT0, HT1, HTAN, BI, BW, END},
    {P, HN, HT0, C, BI, BW, END},
    {P, HN, HT0, C, HTAN, BI, BW, END},
    {P, HN, HT0, HT1, HT2, C, END},
    {P, HN, HT0, HT1, HT2, HT3, C, END},
};

struct Table {
    wsVertexFormat formats[kVertexFormatCount];
    Table() {
        for (uint32_t i = 0; i < kVertexFormatCount; ++i) {
            uint16_t offset = 0;
            uint32_t n = 0;
            for (; kSpecs[i][n].type != DECLTYPE_UNUSED; ++n) {
                const Spec& s = kSpecs[i][n];
                formats[i].elements[n] = VertexElement{0, offset, s.type, DECLMETHOD_DEFAULT, s.usage, s.usageIndex};
                // If declTypeSize gives 12 for FLOAT3 and 8 for FLOAT2, the row {P, N3, T} gets
                // offsets 0, 12 and 24 and a stride of 32.
                offset = uint16_t(offset + declTypeSize(s.type));
            }
            // n is at most kMaxVertexElements here, so the marker lands in the extra slot at the
            // latest.
            formats[i].elements[n] = kDeclEnd;
            formats[i].stride = offset;
        }
    }
};

}  // namespace

const wsVertexFormat& vertexFormat(uint32_t index) {
    static const Table table;
    // An out-of-range index falls back to format 0, the position-only layout, rather than reading
    // past the table.
    return table.formats[index < kVertexFormatCount ? index : 0];
}
