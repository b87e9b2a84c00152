/*
 * Decodes a little-endian collision model buffer into elHzcData through a forward-only Reader.
 * parseHzc reads the sections in file order, checks the length of each with has() before reading
 * it, and checks each index against what it refers to: triangle corners against the vertex count,
 * the cell offset count against the grid's cell counts, and each cell run against the list length
 * and triangle count. On a refusal out keeps whatever sections were read before it, since it is
 * cleared only on entry.
 */
#include "engine/physics/files/hzcfile.h"

#include <cmath>
#include <cstring>

namespace {

// Reads little-endian values at a forward-only position; it checks no bounds itself, so each read
// must follow a has() that covers it.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - pos_; }
    // Compares n with what is left instead of adding n to pos_, so a large n cannot wrap.
    bool has(size_t n) const { return n <= remaining(); }

    uint16_t u16() {
        uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) |
                     (uint32_t(data_[pos_ + 2]) << 16) | (uint32_t(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    float f32() {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool hzcFail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool parseHzc(const uint8_t* data, size_t size, elHzcData& out, std::string* error) {
    out = elHzcData();
    // Null data with size 0 gets past this and is refused by the header length check.
    if (!data && size) return hzcFail(error, "collision model: no data");
    Reader r(data, size);
    if (!r.has(20)) return hzcFail(error, "collision model: header is short");
    out.version = r.u16();
    // Counts are u16, so V, T and K are at most 65535 and the byte sizes checked below cannot
    // overflow.
    const uint32_t V = r.u16();
    const uint32_t T = r.u16();
    r.u16();
    const uint32_t K = r.u16();
    r.u16();
    out.headerValue0 = r.u32();
    out.headerValue1 = r.u32();
    // Checked after the whole 20-byte header is read; the count checks follow it.
    if (out.version != elHzcData::kVersion) return hzcFail(error, "collision model: unsupported version");
    if (V == 0) return hzcFail(error, "collision model: no vertices");
    if (!r.has(size_t(V) * 12)) return hzcFail(error, "collision model: vertices are short");
    out.vertices.resize(size_t(V) * 3);
    for (float& f : out.vertices) f = r.f32();

    if (T == 0) return hzcFail(error, "collision model: no triangles");
    if (!r.has(size_t(T) * 6)) return hzcFail(error, "collision model: triangles are short");
    out.triangles.resize(size_t(T) * 3);
    for (uint16_t& i : out.triangles) {
        i = r.u16();
        // Each corner must name a vertex already read, 0 to V - 1.
        if (i >= V) return hzcFail(error, "collision model: triangle refers to a missing vertex");
    }

    // Colours are per vertex; fewer than the vertex count would leave corners
    // without a colour.
    if (K != 0 && K < V) return hzcFail(error, "collision model: fewer vertex colours than vertices");
    // K of 0 passes here: the model then has no colours.
    if (!r.has(size_t(K) * 4)) return hzcFail(error, "collision model: vertex colours are short");
    out.colours.resize(K);
    for (uint32_t& c : out.colours) c = r.u32();

    if (!r.has(4)) return hzcFail(error, "collision model: cell offsets are missing");
    const uint32_t N = r.u32();
    // Dividing what is left by 4 avoids multiplying N; N = 10 needs 40 bytes left.
    if (size_t(N) > r.remaining() / 4) return hzcFail(error, "collision model: cell offsets are short");
    out.cellOffsets.resize(N);
    for (uint32_t& o : out.cellOffsets) o = r.u32();

    if (!r.has(36)) return hzcFail(error, "collision model: grid is short");
    for (int32_t& c : out.cellCount) c = r.i32();
    for (float& f : out.gridOrigin) f = r.f32();
    for (float& f : out.gridSize) f = r.f32();
    // Each count is at most 65536, so the product, at most 2^48, fits int64. Example: counts 100,
    // 1, 100 require N = 10000 cell offsets.
    int64_t cells = 1;
    for (int32_t c : out.cellCount) {
        if (c <= 0 || c > 65536) return hzcFail(error, "collision model: bad grid cell count");
        cells *= c;
    }
    if (cells != int64_t(N)) return hzcFail(error, "collision model: cell offsets do not match the grid");
    // Cells per unit are count / size: a size of 0 (or one that is not a
    // finite positive length) leaves no grid to walk.
    for (float s : out.gridSize)
        if (!(s > 0.0f) || !std::isfinite(s)) return hzcFail(error, "collision model: bad grid size");
    // The grid's box and its cells per unit must be finite too, or a line cannot
    // be placed in it.
    for (int i = 0; i < 3; ++i) {
        const float far = out.gridOrigin[i] + out.gridSize[i];
        // Even a finite positive size can make this overflow: 65536 over a denormal size such as
        // 1e-40 is about 6.5e44, past the float range, and is refused.
        const float perUnit = float(out.cellCount[i]) / out.gridSize[i];
        if (!std::isfinite(out.gridOrigin[i]) || !std::isfinite(far) || !std::isfinite(perUnit))
            return hzcFail(error, "collision model: grid extent is not finite");
    }

    if (!r.has(4)) return hzcFail(error, "collision model: cell lists are missing");
    const uint32_t M = r.u32();
    if (size_t(M) > r.remaining() / 2) return hzcFail(error, "collision model: cell lists are short");
    out.cellLists.resize(M);
    for (uint16_t& t : out.cellLists) t = r.u16();

    // Every run must start inside the lists, end with 0xFFFF before the end of
    // the lists and name only existing triangles.
    std::vector<uint8_t> runChecked(M, 0);
    // Runs may share tails, since one offset can point into another cell's run; runChecked stops
    // each walk at an entry already checked, so the whole pass visits each list entry at most
    // once.
    for (uint32_t offset : out.cellOffsets) {
        uint32_t i = offset;
        while (true) {
            // An offset at or past M, or a run reaching the end of the lists without 0xFFFF, ends
            // here.
            if (i >= M) return hzcFail(error, "collision model: cell run leaves the cell lists");
            if (runChecked[i]) break;  // the rest of this run was checked already
            runChecked[i] = 1;
            const uint16_t t = out.cellLists[i];
            if (t == elHzcData::kEndOfCell) break;
            if (t >= T) return hzcFail(error, "collision model: cell refers to a missing triangle");
            ++i;
        }
    }

    // Surface values are kept only when all T are present; a shorter tail is ignored and
    // hasSurfaceValues() then reports false.
    if (r.has(size_t(T) * 2)) {
        out.surfaceValues.resize(T);
        for (uint16_t& s : out.surfaceValues) s = r.u16();
    }
    return true;
}
