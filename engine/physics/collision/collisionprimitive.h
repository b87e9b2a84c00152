#pragma once
// Collision primitives of the engine's own collision device: an infinite
// plane, or a triangle mesh over a ".hzc" collision model. Counted objects.

#include <cstdint>
#include <vector>

#include "engine/core/files/resourceregistry.h"
#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elCollisionPrimitive3d;
class wsCollisionModel;

// A line: origin, unit direction, length.
struct elCollisionLine {
    elVec3 origin;
    elVec3 direction;
    float length = 0;

    // From a start and an end point; coinciding points give a zero direction.
    static elCollisionLine fromPoints(const elVec3& start, const elVec3& end);
};

struct elCollisionHit {
    float distance = -1.0f;
    elVec3 point;
    elVec3 normal;
    int32_t surfaceValue = -1;
    elCollisionPrimitive3d* primitive = nullptr;
    elColour colour{1, 1, 1, 1};
};

struct elCollisionQueuedLine {
    elCollisionLine line;
    std::vector<elCollisionHit>* hits = nullptr;  // required
    int32_t word = 0;                             // the caller's, stored and not used
};

struct elCollisionTriangle {
    elVec3 v[3];
    int32_t surfaceValue = 0;
};

struct elCollisionTriangleInfo {
    elVec3 v[3];
    int32_t surfaceValue = 0;
    elVec3 normal;
    elColour colour{1, 1, 1, 1};
};

struct elCollisionGroundTriangle {
    elVec3 v[3];
    float normalY = 0;
};

class elCollisionPrimitive3d : public virtual elSSPBase {
public:
    enum Kind : int32_t { KIND_TRIMESH = 2, KIND_PLANE = 3 };

    elCollisionPrimitive3d(int32_t kind, int32_t group) : m_kind(kind), m_group(group) {}
    ~elCollisionPrimitive3d() override = default;

    // True when the line hits; fills the hit when one is given.
    virtual bool lineTest(const elCollisionLine& line, elCollisionHit* hit) = 0;
    virtual bool containsPoint(const elCollisionLine&) { return false; }
    // Stores the matrix and its inverse; false when it cannot be inverted.
    virtual bool setTransform(const elMatrix43& m);
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }

    // Whether the primitive takes part under an include and an exclude mask.
    bool passesFilter(int32_t include, int32_t exclude) const {
        return (m_group & include) != 0 && (m_group & exclude) == 0 && m_enabled;
    }

    int32_t m_kind;
    int32_t m_group;
    elMatrix43 m_transform;
    elMatrix43 m_inverse;
    bool m_identity = true;
    bool m_enabled = true;
};

class elSingleSurfaceTypePrimitive3d : public elCollisionPrimitive3d {
public:
    using elCollisionPrimitive3d::elCollisionPrimitive3d;
};

// Infinite plane: points p with normal . p + w = 0.
class elPlane3dPrimitive : public elSingleSurfaceTypePrimitive3d {
public:
    elPlane3dPrimitive(const elVec3& normal, float offset, int32_t group, int32_t surfaceValue);
    // Hits only lines that do not run away from the plane's front. The hit's
    // primitive and colour fields are left as they were.
    bool lineTest(const elCollisionLine& line, elCollisionHit* hit) override;

    elPlane m_plane;
    elVec3 m_facingNormal;
    int32_t m_surfaceValue;
};

class wsPlane3dPrimitive : public elPlane3dPrimitive {
    EL_BLOCK_POOLED(wsPlane3dPrimitive, elPoolId::wsPlane3dPrimitive)
public:
    using elPlane3dPrimitive::elPlane3dPrimitive;
};
EL_BLOCK_POOL_BIND(wsPlane3dPrimitive)

// Triangle mesh over a collision model; also the mesh source of triangle-mesh
// physics bodies and of the physics ray tests' surface values.
class elTrimeshPrimitive : public elCollisionPrimitive3d {
public:
    elTrimeshPrimitive(const elModelResource& model, int32_t group)
        : elCollisionPrimitive3d(KIND_TRIMESH, group), m_modelName(model) {}

    virtual void debugDraw(const elVec3& centre, bool drawGrid) = 0;
    virtual void allTriangles(std::vector<elCollisionTriangle>& out) = 0;
    virtual void trianglesInSphere(const elVec3& centre, float radius, std::vector<elCollisionTriangle>& out,
                                   std::vector<uint32_t>* scratch) = 0;
    virtual void trianglesInSphereWithNormals(const elVec3& centre, float radius,
                                              std::vector<elCollisionTriangleInfo>& out,
                                              std::vector<uint32_t>* scratch) = 0;
    virtual void groundTriangles(const elVec3& centre, float radius, float minNormalY, float maxAbove,
                                 float maxBelow, int32_t excludeBits, const elMatrix43& transform,
                                 bool inModelSpace, std::vector<elCollisionGroundTriangle>& out,
                                 std::vector<uint32_t>* scratch) {}
    virtual const uint16_t* triangles() const = 0;
    virtual uint32_t triangleCount() const = 0;
    virtual const float* vertices() const = 0;
    virtual uint32_t vertexCount() const = 0;
    virtual const uint16_t* surfaceValues() const = 0;
    virtual uint32_t headerValue0() const = 0;
    virtual uint32_t headerValue1() const = 0;
    // Every queued line against the triangles of the cells touching the
    // bounds; every hit is appended to its line's list.
    virtual bool lineTestBatch(std::vector<elCollisionQueuedLine>& lines, const elVec3& boundsMin,
                               const elVec3& boundsMax) = 0;
    virtual void trianglesInSphereWithNormals2(const elVec3& centre, float radius,
                                               std::vector<elCollisionTriangleInfo>& out,
                                               std::vector<uint32_t>& scratch) = 0;

    elModelResource m_modelName;
};

class wsTrimeshPrimitive : public elTrimeshPrimitive {
    EL_BLOCK_POOLED(wsTrimeshPrimitive, elPoolId::wsTrimeshPrimitive)
public:
    // Acquires the collision model (loading it when it is not cached yet).
    wsTrimeshPrimitive(const elModelResource& model, int32_t group);
    ~wsTrimeshPrimitive() override;

    bool lineTest(const elCollisionLine& line, elCollisionHit* hit) override;
    void debugDraw(const elVec3& centre, bool drawGrid) override;
    void allTriangles(std::vector<elCollisionTriangle>& out) override;
    void trianglesInSphere(const elVec3& centre, float radius, std::vector<elCollisionTriangle>& out,
                           std::vector<uint32_t>* scratch) override;
    void trianglesInSphereWithNormals(const elVec3& centre, float radius, std::vector<elCollisionTriangleInfo>& out,
                                      std::vector<uint32_t>* scratch) override;
    void groundTriangles(const elVec3& centre, float radius, float minNormalY, float maxAbove, float maxBelow,
                         int32_t excludeBits, const elMatrix43& transform, bool inModelSpace,
                         std::vector<elCollisionGroundTriangle>& out, std::vector<uint32_t>* scratch) override;
    const uint16_t* triangles() const override;
    uint32_t triangleCount() const override;
    const float* vertices() const override;
    uint32_t vertexCount() const override;
    const uint16_t* surfaceValues() const override;
    uint32_t headerValue0() const override;
    uint32_t headerValue1() const override;
    bool lineTestBatch(std::vector<elCollisionQueuedLine>& lines, const elVec3& boundsMin,
                       const elVec3& boundsMax) override;
    void trianglesInSphereWithNormals2(const elVec3& centre, float radius, std::vector<elCollisionTriangleInfo>& out,
                                       std::vector<uint32_t>& scratch) override;

    // Every triangle of the cells the sphere's box touches, each once, with
    // its unit normal and surface value (bit 7: never decorated). Reads only
    // the loaded model, so the render thread may call it while the game
    // thread queries the same mesh; `work` is the caller's index list.
    void collectTriangles(const elVec3& centre, float radius, std::vector<elCollisionTriangleInfo>& out,
                          std::vector<uint32_t>& work) const;

    bool isLoaded() const;
    wsCollisionModel* model() const { return m_model.get(); }

private:
    void sphereTriangles(const elVec3& centre, float radius, std::vector<uint32_t>& list, int set);
    // Appends corners, surface value and unit normal of each listed triangle,
    // then empties the list.
    void appendTriangleInfos(std::vector<uint32_t>& list, std::vector<elCollisionTriangleInfo>& out) const;

    elResourceHandle<wsCollisionModel> m_model;
};
EL_BLOCK_POOL_BIND(wsTrimeshPrimitive)

// One-sided line-triangle test: the line must meet the triangle's front face
// (the side its winding normal points out of) within its length. Gives the
// distance along the line.
bool lineHitsTriangleFront(const elVec3& origin, const elVec3& direction, float length, const elVec3& p,
                           const elVec3& q, const elVec3& r, float& distance);
