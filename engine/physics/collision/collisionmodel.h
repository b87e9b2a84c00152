#pragma once
// wsCollisionModel: the static collision geometry of a track or a large level
// object, loaded from a ".hzc" file: a triangle soup with a 16-bit surface
// value per triangle and a uniform grid listing, per cell, the triangles that
// touch it. Every query starts with one of the two grid traversals here: the
// walk along a line and the gathering of a box.
//
// Main game thread only: the visit flags and the shared candidate list make
// queries non-re-entrant.

#include <cstdint>
#include <vector>

#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/physics/collision/linetriangles.h"
#include "engine/physics/files/hzcfile.h"

struct elCollisionLine;

// The candidate list every triangle-mesh query fills with triangle indices;
// one list for the whole process (room for 4096 entries is kept).
std::vector<uint32_t>& collisionCandidates();

class wsCollisionModel : public elResourceFileInstance<elModelResource> {
public:
    wsCollisionModel() = default;
    ~wsCollisionModel() override = default;

    // The registry's create function: made and loaded at once (collision
    // models never load asynchronously).
    static elSSP<wsCollisionModel> create(const elModelResource& token, bool async);

    // Loads "graphics/<name>.hzc" through the file manager.
    bool load(const char* name) override;
    // Decodes the bytes of a ".hzc" file; false leaves an empty model.
    bool decode(const uint8_t* data, size_t size);
    // decode() followed by the end of the load attempt, for models made from memory.
    bool loadFromMemory(const uint8_t* data, size_t size) {
        const bool ok = decode(data, size);
        finishLoad(ok);
        return ok;
    }

    // Appends the triangles of the cells the line crosses, in crossing order,
    // each once (to the shared candidate list unless another list is given).
    void gatherLine(const elCollisionLine& line, std::vector<uint32_t>* list = nullptr);
    // The nearest triangle whose front the line meets, and its distance:
    // the triangles of the cells crossed are tested as the walk reaches
    // them, and the walk ends once the cells left lie beyond the nearest hit.
    // With `any`, the first hit ends it. Every triangle tested is marked.
    bool nearestLineHit(const elCollisionLine& line, bool any, uint32_t& triangle, float& distance);
    // The triangles are tested several at a time unless this is switched off
    // (for checks that the two forms agree); the answers are the same.
    void setLineTestsTogether(bool on) { m_lineTestsTogether = on; }
    // Appends each triangle of the cells the box touches, once; visit-flag set 0 or 1.
    void gatherBox(const elVec3& minimum, const elVec3& maximum, std::vector<uint32_t>& list, int set);
    void gatherSphere(const elVec3& centre, float radius, std::vector<uint32_t>& list, int set);
    // The same gathering without the model's visit flags: duplicates are
    // removed by sorting the caller's list, so readers on another thread
    // (the renderers) never touch state the game thread's queries write.
    // The list is emptied first and ends sorted.
    void gatherSphereShared(const elVec3& centre, float radius, std::vector<uint32_t>& list) const;
    // Draws the triangles around the centre (and the grid when asked) through
    // the debug drawing sink.
    void debugDraw(const elMatrix43& transform, const elVec3& centre, bool drawGrid);

    uint32_t vertexCount() const { return m_data.vertexCount(); }
    uint32_t triangleCount() const { return m_data.triangleCount(); }
    const float* vertices() const { return m_data.vertices.data(); }
    const uint16_t* triangles() const { return m_data.triangles.data(); }
    const uint16_t* surfaceValues() const { return m_data.hasSurfaceValues() ? m_data.surfaceValues.data() : nullptr; }
    const std::vector<uint32_t>& colours() const { return m_data.colours; }
    uint32_t headerValue0() const { return m_data.headerValue0; }
    uint32_t headerValue1() const { return m_data.headerValue1; }
    elVec3 vertex(uint32_t i) const { return elVec3(m_data.vertices[i * 3], m_data.vertices[i * 3 + 1], m_data.vertices[i * 3 + 2]); }
    // Corner k (0..2) of triangle t.
    elVec3 corner(uint32_t t, int k) const { return vertex(m_data.triangles[t * 3 + uint32_t(k)]); }
    const elVec3& rawNormal(uint32_t t) const { return m_rawNormals[t]; }
    const elVec3& unitNormal(uint32_t t) const { return m_lineTriangles[t].unit; }
    // Triangle t as prepared for the line tests.
    const elLineTriangle& lineTriangle(uint32_t t) const { return m_lineTriangles[t]; }
    int32_t surfaceValue(uint32_t t) const { return m_data.hasSurfaceValues() ? int32_t(m_data.surfaceValues[t]) : 0; }
    bool hasGrid() const { return !m_data.cellOffsets.empty(); }
    const int32_t* cellCounts() const { return m_data.cellCount; }
    const elVec3& cellsPerUnit() const { return m_cellsPerUnit; }
    const elVec3& cellSize() const { return m_cellSize; }
    elVec3 gridOrigin() const { return elVec3(m_data.gridOrigin[0], m_data.gridOrigin[1], m_data.gridOrigin[2]); }
    const elHzcData& data() const { return m_data; }
    // Marks a triangle as tested by a line test, for debug drawing.
    void markTested(uint32_t t) {
        if (t < m_tested.size()) m_tested[t] = 1;
    }
    bool wasTested(uint32_t t) const { return t < m_tested.size() && m_tested[t]; }
    // Steps the last line walk took through the grid (diagnostics and tests).
    uint32_t lastLineWalkSteps = 0;

private:
    void visitCell(int32_t x, int32_t y, int32_t z, std::vector<uint32_t>& list);
    template <class Visitor>
    void forEachLineCell(const elCollisionLine& line, Visitor&& visitor);
    void startLineWalk(const std::vector<uint32_t>& found);
    int32_t cellCoordinate(float value, int axis) const;

    elHzcData m_data;
    std::vector<elVec3> m_rawNormals;
    elVec3 m_cellsPerUnit;
    elVec3 m_cellSize;
    std::vector<uint32_t> m_visit[2];
    std::vector<uint8_t> m_tested;
    // Triangles already in the list of the line walk under way: a triangle
    // is in when its stamp equals the walk's, so that no search of the list
    // is needed.
    std::vector<uint32_t> m_lineStamp;
    // Each triangle's first corner, edges, cross product and unit normal, one
    // cache line per triangle for the line tests.
    std::vector<elLineTriangle> m_lineTriangles;
    bool m_lineTestsTogether = true;
    uint32_t m_lineWalk = 0;
};

using wsCollisionModelHandle = elResourceHandle<wsCollisionModel>;

// The collision model of that name from the collision-model cache, loaded on
// first request; a model whose load failed stays cached unloaded.
wsCollisionModelHandle acquireCollisionModel(const elModelResource& token);
// Drops the cached models nobody else holds.
void releaseUnusedCollisionModels();
