/*
 * Builds grid queries over the triangles decoded from a ".hzc" file. decode() parses the data,
 * prepares each triangle's edges and normals, and derives the grid's scale.
 * gatherBox/gatherSphere, gatherSphereShared and gatherLine then fill lists of triangle indices
 * from the cells a shape touches, and nearestLineHit tests triangles as a walk along the line
 * reaches their cells. Duplicates are filtered in one of three ways: a bit-flag set (m_visit) for
 * box gathers, a per-triangle stamp compared with a walk counter for line walks, or a sort and
 * unique pass in the shared gather, which writes no model state. Line tests mark triangles in
 * m_tested, which debugDraw reads for colouring and then clears.
 */
#include "engine/physics/collision/collisionmodel.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/files/readfile.h"

namespace {
// Upper bound on the steps of one forEachLineCell walk: 1u << 22 is 4,194,304 steps.
constexpr uint32_t kMaxLineWalkSteps = 1u << 22;
}

// Allocated on the first call and never deleted, so no destructor runs for it at exit. The reserve
// means the first 4096 entries need no reallocation. Callers clear the list before and after use.
std::vector<uint32_t>& collisionCandidates() {
    static std::vector<uint32_t>* list = [] {
        auto* l = new std::vector<uint32_t>();
        l->reserve(4096);
        return l;
    }();
    return *list;
}

// The async argument is not used: false is passed to elCreateFileResource whatever the caller
// asked.
elSSP<wsCollisionModel> wsCollisionModel::create(const elModelResource& token, bool) {
    return elCreateFileResource<wsCollisionModel>(token, false, [](wsCollisionModel&) {});
}

wsCollisionModelHandle acquireCollisionModel(const elModelResource& token) {
    return elResourceRegistry<wsCollisionModel>::instance().acquire(token, false);
}

void releaseUnusedCollisionModels() { elResourceRegistry<wsCollisionModel>::instance().releaseUnused(); }

bool wsCollisionModel::load(const char* name) {
    std::vector<uint8_t> bytes;
    // A null name still gives a path, "graphics/.hzc", rather than a null dereference.
    const std::string path = std::string("graphics/") + (name ? name : "") + ".hzc";
    if (!physReadWholeFile(path.c_str(), bytes)) return false;
    return decode(bytes.data(), bytes.size());
}

// On a parse failure, m_data is reset to a default elHzcData so that no half-parsed grid or
// triangle data remains. On success, the per-triangle arrays, flag sets and grid scales are
// rebuilt from the new data.
bool wsCollisionModel::decode(const uint8_t* data, size_t size) {
    std::string error;
    if (!parseHzc(data, size, m_data, &error)) {
        m_data = elHzcData();
        return false;
    }
    const uint32_t T = m_data.triangleCount();
    m_rawNormals.resize(T);
    m_lineTriangles.resize(T);
    for (uint32_t t = 0; t < T; ++t) {
        const elVec3 p = corner(t, 0);
        const elVec3 e1 = corner(t, 1) - p, e2 = corner(t, 2) - p;
        // The raw normal is the unnormalised cross product: twice the triangle's area in length,
        // pointing by the right-hand rule from corner 0 through 1 to 2.
        m_rawNormals[t] = elVec3::cross(e1, e2);
        m_lineTriangles[t] = elLineTriangle{p, e1, e2, m_rawNormals[t], m_rawNormals[t].normalised()};
    }
    // Visit flags: ((T / 8 + 65) with the low five bits cleared) bytes per set.
    const size_t bytes = (size_t(T) / 8 + 65) & ~size_t(31);
    // Example: T = 1000 gives 1000/8 + 65 = 190, which is cleared to 160 bytes, so each set holds
    // 40 words or 1280 bits. Adding 65 before rounding down keeps more bits than there are
    // triangle indices.
    for (auto& set : m_visit) set.assign(bytes / 4, 0);
    // One byte per triangle. markTested sets it, and debugDraw reads it and then zeroes it.
    m_tested.assign(T, 0);
    const float counts[3] = {float(m_data.cellCount[0]), float(m_data.cellCount[1]), float(m_data.cellCount[2])};
    // m_cellsPerUnit turns a model-space offset from gridOrigin into a fractional cell coordinate,
    // and m_cellSize is its inverse. Example: 64 cells over a gridSize of 256 give 0.25 cells per
    // unit and 4-unit cells.
    m_cellsPerUnit = elVec3(counts[0] / m_data.gridSize[0], counts[1] / m_data.gridSize[1], counts[2] / m_data.gridSize[2]);
    m_cellSize = elVec3(m_data.gridSize[0] / counts[0], m_data.gridSize[1] / counts[1], m_data.gridSize[2] / counts[2]);
    return true;
}

// Truncated towards zero and clamped to [0, count - 1]; done on floats first
// so that far-away or non-finite corners cannot overflow the conversion.
int32_t wsCollisionModel::cellCoordinate(float value, int axis) const {
    // Example: cellCount 10 gives top = 9. A value of 3.7 maps to cell 3, 12.0 or +infinity maps
    // to 9, and -2.5 or NaN maps to 0.
    const float top = float(m_data.cellCount[axis] - 1);
    if (!(value > 0.0f)) return 0;  // negative, zero or NaN
    if (value >= top) return int32_t(top);
    return int32_t(value);
}

// Box corners are mapped to cell coordinates and clamped, so a box partly or wholly outside the
// grid still visits the border cells nearest to it. The result is a superset of the triangles that
// actually touch the box. Entries already in `list` are kept but are not checked against the
// flags.
void wsCollisionModel::gatherBox(const elVec3& minimum, const elVec3& maximum, std::vector<uint32_t>& list, int set) {
    const uint32_t T = m_data.triangleCount();
    if (!hasGrid()) {
        // Without a grid, every triangle is appended in index order, with no duplicate check
        // against the list.
        for (uint32_t t = 0; t < T; ++t) list.push_back(t);
        return;
    }
    const elVec3 origin = gridOrigin();
    const float a[3] = {(minimum.x - origin.x) * m_cellsPerUnit.x, (minimum.y - origin.y) * m_cellsPerUnit.y,
                        (minimum.z - origin.z) * m_cellsPerUnit.z};
    const float b[3] = {(maximum.x - origin.x) * m_cellsPerUnit.x, (maximum.y - origin.y) * m_cellsPerUnit.y,
                        (maximum.z - origin.z) * m_cellsPerUnit.z};
    int32_t lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = cellCoordinate(a[i], i);
        hi[i] = cellCoordinate(b[i], i);
    }
    // Only the low bit of `set` counts, so 2 acts as 0. Because the set is zeroed on every call,
    // duplicates are filtered only within this gather.
    std::vector<uint32_t>& flags = m_visit[set & 1];
    std::fill(flags.begin(), flags.end(), 0u);
    const int32_t nx = m_data.cellCount[0], ny = m_data.cellCount[1];
    // Cells are walked with y outermost, then x, then z. This order sets the order of the appended
    // triangles.
    for (int32_t y = lo[1]; y <= hi[1]; ++y)
        for (int32_t x = lo[0]; x <= hi[0]; ++x)
            for (int32_t z = lo[2]; z <= hi[2]; ++z) {
                // Cells are stored with x fastest, then y, then z. In a 4×3×2 grid, cell (1,2,1)
                // is 1 + 4·(2 + 3·1) = 21.
                const size_t cell = size_t(x) + size_t(nx) * (size_t(y) + size_t(ny) * size_t(z));
                // cellOffsets[cell] is the index in cellLists of the cell's first entry. Each
                // cell's run ends with kEndOfCell, so an empty cell's first entry is that marker.
                for (uint32_t i = m_data.cellOffsets[cell]; m_data.cellLists[i] != elHzcData::kEndOfCell; ++i) {
                    const uint32_t t = m_data.cellLists[i];
                    // Triangle t is bit t & 31 of word t >> 5. For example, triangle 37 is bit 5
                    // of word 1.
                    uint32_t& word = flags[t >> 5];
                    const uint32_t bit = 1u << (t & 31);
                    if (word & bit) continue;
                    word |= bit;
                    list.push_back(t);
                }
            }
}

void wsCollisionModel::gatherSphere(const elVec3& centre, float radius, std::vector<uint32_t>& list, int set) {
    const elVec3 r(radius, radius, radius);
    // The sphere is widened to its bounding cube, so triangles near the cube's corners outside the
    // sphere are also returned. Exact tests are left to the caller.
    gatherBox(centre - r, centre + r, list, set);
}

// Selects the same cells as gatherSphere but only reads m_data and the derived scales. A triangle
// listed in several cells is pushed once per cell, and the sort and unique pass then leaves each
// index once, in ascending order.
void wsCollisionModel::gatherSphereShared(const elVec3& centre, float radius, std::vector<uint32_t>& list) const {
    list.clear();
    const uint32_t T = m_data.triangleCount();
    if (!hasGrid()) {
        for (uint32_t t = 0; t < T; ++t) list.push_back(t);
        return;
    }
    const elVec3 origin = gridOrigin();
    const elVec3 r(radius, radius, radius);
    const elVec3 minimum = centre - r, maximum = centre + r;
    const float a[3] = {(minimum.x - origin.x) * m_cellsPerUnit.x, (minimum.y - origin.y) * m_cellsPerUnit.y,
                        (minimum.z - origin.z) * m_cellsPerUnit.z};
    const float b[3] = {(maximum.x - origin.x) * m_cellsPerUnit.x, (maximum.y - origin.y) * m_cellsPerUnit.y,
                        (maximum.z - origin.z) * m_cellsPerUnit.z};
    int32_t lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = cellCoordinate(a[i], i);
        hi[i] = cellCoordinate(b[i], i);
    }
    const int32_t nx = m_data.cellCount[0], ny = m_data.cellCount[1];
    for (int32_t y = lo[1]; y <= hi[1]; ++y)
        for (int32_t x = lo[0]; x <= hi[0]; ++x)
            for (int32_t z = lo[2]; z <= hi[2]; ++z) {
                const size_t cell = size_t(x) + size_t(nx) * (size_t(y) + size_t(ny) * size_t(z));
                for (uint32_t i = m_data.cellOffsets[cell]; m_data.cellLists[i] != elHzcData::kEndOfCell; ++i)
                    list.push_back(m_data.cellLists[i]);
            }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void wsCollisionModel::visitCell(int32_t x, int32_t y, int32_t z, std::vector<uint32_t>& list) {
    // Only the upper counts are checked here. Triangles whose stamp already equals the current
    // walk's are skipped, and the rest are stamped so that later cells in the same walk skip them.
    // startLineWalk must have sized m_lineStamp first.
    if (x >= m_data.cellCount[0] || y >= m_data.cellCount[1] || z >= m_data.cellCount[2]) return;
    const size_t cell = size_t(x) + size_t(m_data.cellCount[0]) * (size_t(y) + size_t(m_data.cellCount[1]) * size_t(z));
    for (uint32_t i = m_data.cellOffsets[cell]; m_data.cellLists[i] != elHzcData::kEndOfCell; ++i) {
        const uint32_t t = m_data.cellLists[i];
        if (m_lineStamp[t] == m_lineWalk) continue;
        m_lineStamp[t] = m_lineWalk;
        list.push_back(t);
    }
}

// Walks the grid cells the line crosses, in crossing order.
template <class Visitor>
void wsCollisionModel::forEachLineCell(const elCollisionLine& line, Visitor&& visitor) {
    // Reset before any early return, so a line that misses the grid reports 0 steps.
    lastLineWalkSteps = 0;
    const elVec3 origin = gridOrigin();
    const elVec3 end = line.origin + line.direction * line.length;
    const elVec3 s = line.origin - origin, e = end - origin;
    // The line's ends in cell units relative to the grid origin: 2.5 on an axis is halfway through
    // cell 2.
    const float g0[3] = {s.x * m_cellsPerUnit.x, s.y * m_cellsPerUnit.y, s.z * m_cellsPerUnit.z};
    const float g1[3] = {e.x * m_cellsPerUnit.x, e.y * m_cellsPerUnit.y, e.z * m_cellsPerUnit.z};
    // A line that does not map to finite grid coordinates crosses no cell.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(g0[i]) || !std::isfinite(g1[i])) return;
    // The direction in double: the difference of two far coordinates may pass
    // the float range.
    const double dd[3] = {double(g1[0]) - g0[0], double(g1[1]) - g0[1], double(g1[2]) - g0[2]};
    // The length is in cell units, not model units. L is passed to the visitor so it can turn
    // cell-unit parameters into distances along the line. A zero-length line leaves u at zero.
    const double length = std::sqrt(dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2]);
    const float L = float(std::min(length, double(std::numeric_limits<float>::max())));
    float u[3] = {0.0f, 0.0f, 0.0f};
    if (length > 0.0)
        for (int i = 0; i < 3; ++i) u[i] = float(dd[i] / length);
    // Only the part of the line inside the grid's box (0 .. count cells on each
    // axis) is walked: a line that starts or ends far outside, however far, walks
    // no more cells than the grid has along it.
    double tIn = 0.0, tOut = 1.0;
    // Slab clipping: on each axis, t0 and t1 are the segment parameters where the coordinate
    // reaches 0 and count, and tIn/tOut narrow to their overlap within [0, 1]. Example: count 10,
    // a = -5 and d = 20 give t0 = 0.25 and t1 = 0.75. An axis with no movement keeps the line only
    // if it lies within 0..count.
    for (int i = 0; i < 3; ++i) {
        const double a = g0[i], d = dd[i], top = double(m_data.cellCount[i]);
        if (d == 0.0) {
            if (a < 0.0 || a > top) return;
            continue;
        }
        double t0 = -a / d, t1 = (top - a) / d;
        if (t0 > t1) std::swap(t0, t1);
        tIn = std::max(tIn, t0);
        tOut = std::min(tOut, t1);
    }
    // Written as a negation so that a NaN also returns. An empty overlap means the segment misses
    // the grid box.
    if (!(tIn <= tOut)) return;
    float gs[3], ge[3];
    for (int i = 0; i < 3; ++i) {
        const double a = g0[i], d = dd[i], top = double(m_data.cellCount[i]);
        // Clamping absorbs rounding, which could otherwise put a clipped end just outside the box
        // faces.
        gs[i] = float(std::clamp(a + d * tIn, 0.0, top));
        ge[i] = float(std::clamp(a + d * tOut, 0.0, top));
    }
    // Steps are measured from the clipped start; the visitor gets them from the
    // line's own start.
    const float base = float(std::min(tIn * length, double(std::numeric_limits<float>::max())));
    // Cell indices are kept in 64 bits.
    int64_t c[3], last[3], step[3];
    float tMax[3], tDelta[3];
    // Negative or zero floors map to cell 0. A coordinate equal to count gives index count, which
    // visit() skips.
    auto cellOf = [](float g) {
        const double f = std::floor(double(g));
        return f <= 0 ? int64_t(0) : int64_t(f);
    };
    for (int i = 0; i < 3; ++i) {
        c[i] = cellOf(gs[i]);
        last[i] = cellOf(ge[i]);
        step[i] = u[i] > 0 ? 1 : -1;
        if (u[i] == 0) {
            // An axis the line does not move along gets a large tMax and no increment, so any axis
            // with a smaller tMax is chosen first.
            tMax[i] = 2147483648.0f;
            tDelta[i] = 0;
        } else {
            // tMax is the cell-unit distance from the clipped start to the first boundary on the
            // axis, and tDelta is the spacing of later boundaries. Example: gs = 2.3 and u = 0.5
            // give tMax = (3 − 2.3)/0.5 = 1.4 and tDelta = 2.
            tMax[i] = (float(step[i] > 0 ? c[i] + 1 : c[i]) - gs[i]) / u[i];
            tDelta[i] = float(step[i]) / u[i];
        }
    }
    // Cells beyond the grid's counts are skipped; the visitor gets the grid
    // parameter at which the line enters the cell and stops the walk with false.
    float entered = base;
    auto visit = [&] {
        if (c[0] < m_data.cellCount[0] && c[1] < m_data.cellCount[1] && c[2] < m_data.cellCount[2])
            return visitor(int32_t(c[0]), int32_t(c[1]), int32_t(c[2]), entered, L);
        return true;
    };
    // The starting cell is visited before any step. A false return from the visitor ends the walk
    // here.
    if (!visit()) return;
    // The clipped segment's length in cell units, plus a small margin so that a boundary reached
    // exactly at the end still counts.
    const float limit = float(std::min((tOut - tIn) * length, double(std::numeric_limits<float>::max()))) + 0.001f;
    // A bound on the steps of one walk, far above any line a game asks for; it
    // keeps a line millions of cells long (a grid of microscopic cells in a
    // damaged file) from stalling the game.
    for (uint32_t steps = 0; steps < kMaxLineWalkSteps; ++steps) {
        // The walk stops on reaching the end cell, or when every next boundary lies beyond the
        // clipped end.
        if (c[0] == last[0] && c[1] == last[1] && c[2] == last[2]) break;
        if (tMax[0] > limit && tMax[1] > limit && tMax[2] > limit) break;
        bool advance[3] = {false, false, false};
        // The first three branches each pick one axis with the smallest tMax and break some ties
        // to a single axis. The remaining cases, including all three being equal, advance every
        // axis whose tMax equals the minimum, stepping diagonally through an edge or corner.
        if (tMax[0] <= tMax[1] && tMax[0] < tMax[2]) advance[0] = true;
        else if (tMax[0] >= tMax[1] && tMax[1] < tMax[2]) advance[1] = true;
        else if (tMax[0] >= tMax[2] && tMax[1] > tMax[2]) advance[2] = true;
        else {
            const float m = std::min(tMax[0], std::min(tMax[1], tMax[2]));
            for (int i = 0; i < 3; ++i) advance[i] = tMax[i] == m;
        }
        bool moved = false;
        // The cell-unit parameter, measured from the line's own start, at which the next cell is
        // entered. The visitor receives it for that cell.
        entered = base + std::min(tMax[0], std::min(tMax[1], tMax[2]));
        for (int i = 0; i < 3; ++i)
            if (advance[i]) {
                c[i] += step[i];
                tMax[i] += tDelta[i];
                moved = true;
            }
        // If no axis was chosen, the walk ends instead of repeating the same cell.
        if (!moved) break;
        ++lastLineWalkSteps;
        // A negative index means the walk has left the grid on its lower side.
        if (c[0] < 0 || c[1] < 0 || c[2] < 0) break;
        // Moving further out along an axis already past the grid reaches no cell.
        bool outside = false;
        for (int i = 0; i < 3; ++i)
            if (step[i] > 0 && u[i] != 0 && c[i] >= m_data.cellCount[i]) outside = true;
        if (outside) break;
        if (!visit()) return;
    }
}

// Stamps are resized when the triangle count changes, for example on the first walk. When the
// 32-bit counter wraps to 0, all stamps are cleared and counting restarts at 1, because 0 is the
// value that fresh stamps hold. Indices in `found` at or past T are ignored.
void wsCollisionModel::startLineWalk(const std::vector<uint32_t>& found) {
    const uint32_t T = m_data.triangleCount();
    if (m_lineStamp.size() != T) {
        m_lineStamp.assign(T, 0);
        m_lineWalk = 0;
    }
    if (++m_lineWalk == 0) {
        std::fill(m_lineStamp.begin(), m_lineStamp.end(), 0u);
        m_lineWalk = 1;
    }
    // What the list holds already counts as found.
    for (uint32_t t : found)
        if (t < T) m_lineStamp[t] = m_lineWalk;
}

void wsCollisionModel::gatherLine(const elCollisionLine& line, std::vector<uint32_t>* target) {
    // With no target, the shared candidate list is used. Its current contents are kept, and with a
    // grid they are never appended again.
    std::vector<uint32_t>& list = target ? *target : collisionCandidates();
    const uint32_t T = m_data.triangleCount();
    if (!hasGrid()) {
        for (uint32_t t = 0; t < T; ++t) list.push_back(t);
        return;
    }
    startLineWalk(list);
    // The visitor ignores the entry parameter and always returns true, so every crossed cell is
    // gathered.
    forEachLineCell(line, [&](int32_t x, int32_t y, int32_t z, float, float) {
        visitCell(x, y, z, list);
        return true;
    });
}

bool wsCollisionModel::nearestLineHit(const elCollisionLine& line, bool any, uint32_t& triangle, float& distance) {
    bool found = false;
    // Takes the answer for triangle t, in candidate order: true ends the test.
    auto take = [&](uint32_t t, bool hit, float d) {
        markTested(t);
        if (!hit) return false;
        if (!found || d < distance) {
            distance = d;
            triangle = t;
            found = true;
        }
        return any;
    };
    auto test = [&](uint32_t t) {
        float d = 0;
        const bool hit = lineHitsPreparedTriangle(line, m_lineTriangles[t], d);
        return take(t, hit, d);
    };
    // A cell's new candidates are listed first (their triangles fetched
    // meanwhile), then tested eight (or four) at a time and taken in list order.
    constexpr uint32_t kRun = 64;
    // Up to kRun new candidates gather here before a test is forced mid-cell.
    uint32_t run[kRun + 7];
    uint32_t listed = 0;
    const uint32_t width = lineTestsEightWide() ? 8 : 4;
    auto testRun = [&] {
        const uint32_t n = listed;
        listed = 0;
        // Slots from n up to the next multiple of width are filled with run[0], a valid index, so
        // the wide test reads only real triangles. Their answers are dropped, because only `lanes`
        // results are taken. Example: n = 11 with width 8 fills run[11..15].
        for (uint32_t k = n; k < (n + width - 1) / width * width; ++k) run[k] = run[0];  // lanes past the end, not taken
        for (uint32_t k = 0; k < n; k += width) {
            const elLineTriangle* tris[8];
            for (uint32_t j = 0; j < width; ++j) tris[j] = &m_lineTriangles[run[k + j]];
            float d[8];
            const uint32_t hits = width == 8 ? lineHitsPreparedTriangles8(line, tris, d) : lineHitsPreparedTriangles4(line, tris, d);
            const uint32_t lanes = n - k < width ? n - k : width;
            // A block with no hit only marks its triangles. Otherwise the lanes go through take()
            // in list order, so ties resolve as in the one-at-a-time path.
            if (hits == 0) {
                for (uint32_t j = 0; j < lanes; ++j) markTested(run[k + j]);
                continue;
            }
            for (uint32_t j = 0; j < lanes; ++j)
                if (take(run[k + j], (hits >> j) & 1, d[j])) return true;
        }
        return false;
    };
    const uint32_t T = m_data.triangleCount();
    if (!hasGrid()) {
        // Without a grid, triangles are tested in index order.
        for (uint32_t t = 0; t < T; ++t)
            if (test(t)) return true;
        return found;
    }
    static const std::vector<uint32_t> none;
    // No triangle is pre-stamped, so every triangle in a crossed cell is tested once.
    startLineWalk(none);
    forEachLineCell(line, [&](int32_t x, int32_t y, int32_t z, float entered, float gridLength) {
        // A hit lies in a cell that lists its triangle, and every point of
        // this cell and those after it is at least `entered` along the
        // line: once the nearest hit is nearer than that, by more than the
        // rounding of the two scales, the walk can end.
        if (found && gridLength > 0) {
            // entered and gridLength are both in cell units, so this is the entry distance in
            // model units. Example: a 100-unit line that is 20 cells long enters a cell at 5
            // cells, which is 25 units. The tolerance is 1e-4·26 = 0.0026, so a hit at 24.9 ends
            // the walk and one at 24.999 does not.
            const float enteredDistance = entered * (line.length / gridLength);
            if (distance < enteredDistance - 1e-4f * (1.0f + enteredDistance)) return false;
        }
        const size_t cell = size_t(x) + size_t(m_data.cellCount[0]) * (size_t(y) + size_t(m_data.cellCount[1]) * size_t(z));
        // One-at-a-time path: each new triangle is stamped and tested as soon as it is read.
        if (!m_lineTestsTogether) {
            for (uint32_t i = m_data.cellOffsets[cell]; m_data.cellLists[i] != elHzcData::kEndOfCell; ++i) {
                const uint32_t t = m_data.cellLists[i];
                if (m_lineStamp[t] == m_lineWalk) continue;
                m_lineStamp[t] = m_lineWalk;
                if (test(t)) return false;
            }
            return true;
        }
        // Locals, so that the stores below are not taken to change them.
        const uint16_t* lists = m_data.cellLists.data();
        uint32_t* stamps = m_lineStamp.data();
        const elLineTriangle* prepared = m_lineTriangles.data();
        const uint32_t walk = m_lineWalk;
        uint32_t n = listed;
        for (uint32_t i = m_data.cellOffsets[cell]; lists[i] != elHzcData::kEndOfCell; ++i) {
            // Without a branch on whether the triangle is new: it is written
            // to the run either way and counted only when new.
            const uint32_t t = lists[i];
            // A repeated triangle is still written at run[n], but n does not advance, so the next
            // new triangle overwrites it.
            const bool fresh = stamps[t] != walk;
            stamps[t] = walk;
            // A GCC/Clang hint to start loading the prepared triangle before the tests read it.
            __builtin_prefetch(&prepared[t]);
            run[n] = t;
            n += fresh ? 1 : 0;
            // A full run is tested mid-cell, and a hit ended by `any` stops the walk.
            if (n == kRun) {
                listed = n;
                if (testRun()) return false;
                n = 0;
            }
        }
        listed = n;
        // The whole cell is tested before the next cell's early end is judged.
        if (listed > 0 && testRun()) return false;
        return true;
    });
    // Returns false when no triangle was hit, leaving triangle and distance as the caller passed
    // them.
    return found;
}

namespace {

// Fifteen colours indexed by surface value. The last entry also serves every value out of range.
const elColour kPalette[15] = {
    {0.55f, 0.55f, 0.55f, 1}, {0.65f, 0.65f, 0.35f, 1}, {0.65f, 0.45f, 0.25f, 1}, {0.75f, 0, 0.75f, 1},
    {0.35f, 0.75f, 0.35f, 1}, {0, 0.75f, 0, 1},          {0.75f, 0, 0, 1},          {0, 0, 0.75f, 1},
    {0.35f, 0.35f, 0.75f, 1}, {0.75f, 0.55f, 0.55f, 1}, {0.55f, 0.15f, 0.55f, 1}, {0.75f, 0.55f, 0.35f, 1},
    {0.75f, 0.75f, 0.65f, 1}, {0.7f, 0.7f, 0.99f, 1},   {0.99f, 0, 0.99f, 1},
};

// Surface values outside 0..14, including those with higher bits set, use entry 14.
elColour paletteEntry(int32_t surfaceValue) {
    return (surfaceValue < 0 || surfaceValue > 14) ? kPalette[14] : kPalette[surfaceValue];
}

// The top three bytes are red, green and blue; the low byte is ignored and alpha is 1. Example:
// 0xFF800000 gives (1, 128/255, 0, 1).
elColour unpackRgba(uint32_t word) {
    return elColour(float((word >> 24) & 255) / 255.0f, float((word >> 16) & 255) / 255.0f,
                    float((word >> 8) & 255) / 255.0f, 1.0f);
}

} // namespace

// Does nothing without a sink or before the model is loaded. The triangle gather uses `centre` as
// given, against model-space grid coordinates, while the grid pass compares transformed cell
// corners with it. The gather uses flag set 0 and the shared list, which is cleared afterwards.
void wsCollisionModel::debugDraw(const elMatrix43& transform, const elVec3& centre, bool drawGrid) {
    elPhysDrawSink* sink = elPhysDrawSink::get();
    if (!sink || !m_loaded) return;
    std::vector<uint32_t>& list = collisionCandidates();
    list.clear();
    gatherSphere(centre, 40.0f, list, 0);
    const elColour edge(1, 0, 0, 0.75f);
    sink->setColour(edge);
    for (uint32_t t : list) {
        elVec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = corner(t, k).transformedBy(transform);
        sink->line(p[0], p[1]);
        sink->line(p[1], p[2]);
        sink->line(p[2], p[0]);
        // The fill colour shows whether a line test marked the triangle since the previous draw.
        sink->setColour(wasTested(t) ? elColour(0.5f, 0.8f, 0, 0.55f) : elColour(0.5f, 0, 0, 0.55f));
        // The fill is drawn 0.01 units along the unit normal, off the plane of the edge lines.
        const elVec3 lift = unitNormal(t) * 0.01f;
        elColour cc[3];
        for (int k = 0; k < 3; ++k)
            cc[k] = m_data.colours.empty() ? paletteEntry(surfaceValue(t)) : unpackRgba(m_data.colours[m_data.triangles[t * 3 + uint32_t(k)]]);
        sink->triangle(p[0] + lift, p[1] + lift, p[2] + lift, cc[0], cc[1], cc[2]);
        sink->setColour(edge);
    }
    list.clear();
    if (drawGrid && hasGrid()) {
        const elVec3 origin = gridOrigin();
        // Each cell within 150 units of `centre` gets three edges from its lowest corner. A cell
        // that lists any triangle also gets a filled triangle over half of its lowest-y face.
        for (int32_t z = 0; z < m_data.cellCount[2]; ++z)
            for (int32_t y = 0; y < m_data.cellCount[1]; ++y)
                for (int32_t x = 0; x < m_data.cellCount[0]; ++x) {
                    const elVec3 local = origin + elVec3(float(x) * m_cellSize.x, float(y) * m_cellSize.y, float(z) * m_cellSize.z);
                    const elVec3 c = local.transformedBy(transform);
                    if ((c - centre).length() > 150.0f) continue;
                    sink->line(c, (local + elVec3(m_cellSize.x, 0, 0)).transformedBy(transform));
                    sink->line(c, (local + elVec3(0, m_cellSize.y, 0)).transformedBy(transform));
                    sink->line(c, (local + elVec3(0, 0, m_cellSize.z)).transformedBy(transform));
                    const size_t cell = size_t(x) + size_t(m_data.cellCount[0]) * (size_t(y) + size_t(m_data.cellCount[1]) * size_t(z));
                    if (m_data.cellLists[m_data.cellOffsets[cell]] != elHzcData::kEndOfCell) {
                        const elColour fill(0.1f, 1, 0.1f, 0.5f);
                        const elVec3 a = c, b = (local + elVec3(m_cellSize.x, 0, 0)).transformedBy(transform);
                        const elVec3 d = (local + elVec3(0, 0, m_cellSize.z)).transformedBy(transform);
                        sink->triangle(a, b, d, fill, fill, fill);
                    }
                }
    }
    // Clearing here means each draw shows only the tests made since the previous draw.
    std::fill(m_tested.begin(), m_tested.end(), uint8_t(0));
}
