/*
 * Declares the abstract collision service and its implementation. Primitives are made by
 * createPlane or createTrimesh and only take part in queries once given to addPrimitive. Queries
 * run one line at a time through lineTest, or by queueing lines and running them together with
 * runQueuedLineTests.
 */
#pragma once
// elCollisionDevice3d: the engine's own collision service for cheap line and
// volume queries against static geometry (planes and ".hzc" triangle meshes),
// independent of the physics library. One instance, made at start-up.

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/core/singleton.h"
#include "engine/physics/collision/collisionprimitive.h"

class elCollisionDevice3d {
public:
    virtual ~elCollisionDevice3d() = default;
    // A plane with normal . p = offset on it; not yet in the list.
    virtual elSSP<elCollisionPrimitive3d> createPlane(const elVec3& normal, float offset, int32_t group,
                                                      int32_t surfaceValue) = 0;
    // A triangle mesh over the named collision model; not yet in the list.
    virtual elSSP<elCollisionPrimitive3d> createTrimesh(const elModelResource& model, int32_t group) = 0;
    // wsCollisionDevice3d ignores the three middle values and builds the same mesh.
    virtual elSSP<elCollisionPrimitive3d> createTrimesh(const elModelResource& model, int32_t, int32_t, int32_t,
                                                        int32_t group) = 0;
    // Takes a raw pointer and wraps it in the list's own elSSP; null is skipped.
    virtual void addPrimitive(elCollisionPrimitive3d* primitive) = 0;
    // Only the first match is removed, and list order is not kept.
    virtual void removePrimitive(elCollisionPrimitive3d* primitive) = 0;
    // Empties the list, then calls releaseUnusedModels.
    virtual void removeAll() = 0;
    virtual void releaseUnusedModels() = 0;
    // Every primitive passing the filter; hits appended and sorted by distance.
    // Without a list: true at the first primitive that hits.
    virtual bool lineTest(const elCollisionLine& line, std::vector<elCollisionHit>* hits, int32_t include,
                          int32_t exclude) = 0;
    // Read when runQueuedLineTests runs, so it applies to every line queued before that.
    virtual void setQueueFilter(int32_t include, int32_t exclude) = 0;
    // hits is kept by address until the run; the line widens the queue's box and counts as a query
    // at once.
    virtual void queueLineTest(const elCollisionLine& line, std::vector<elCollisionHit>& hits, int32_t word) = 0;
    // True when any primitive hit any queued line; the queue is empty afterwards in every case.
    virtual bool runQueuedLineTests() = 0;
    virtual void preloadModel(const elModelResource& model) = 0;
    // Size of "graphics/<name>.hzc", the same path that modelFileExists checks.
    virtual int32_t modelFileSize(const elModelResource& model) = 0;
    virtual void debugDraw(const elVec3& centre, bool drawGrid) = 0;
    virtual bool modelFileExists(const elModelResource& model) = 0;
    // The count covers lineTest and queueLineTest calls since the last reset.
    virtual void resetQueryCount() = 0;
    virtual int32_t getQueryCount() = 0;
    virtual bool testPrimitive(elCollisionPrimitive3d* primitive, elCollisionHit* hit, int32_t include,
                               int32_t exclude) = 0;
    virtual bool debugFlag() = 0;
};

// Its constructor hands itself to the elSingleton base of the abstract type.
class wsCollisionDevice3d : public elCollisionDevice3d, public elSingleton<elCollisionDevice3d> {
public:
    wsCollisionDevice3d();
    ~wsCollisionDevice3d() override;
    static wsCollisionDevice3d* create();

    elSSP<elCollisionPrimitive3d> createPlane(const elVec3& normal, float offset, int32_t group,
                                              int32_t surfaceValue) override;
    elSSP<elCollisionPrimitive3d> createTrimesh(const elModelResource& model, int32_t group) override;
    elSSP<elCollisionPrimitive3d> createTrimesh(const elModelResource& model, int32_t, int32_t, int32_t,
                                                int32_t group) override;
    void addPrimitive(elCollisionPrimitive3d* primitive) override;
    void removePrimitive(elCollisionPrimitive3d* primitive) override;
    void removeAll() override;
    void releaseUnusedModels() override;
    bool lineTest(const elCollisionLine& line, std::vector<elCollisionHit>* hits, int32_t include,
                  int32_t exclude) override;
    void setQueueFilter(int32_t include, int32_t exclude) override;
    void queueLineTest(const elCollisionLine& line, std::vector<elCollisionHit>& hits, int32_t word) override;
    bool runQueuedLineTests() override;
    void preloadModel(const elModelResource& model) override;
    int32_t modelFileSize(const elModelResource& model) override;
    void debugDraw(const elVec3& centre, bool drawGrid) override;
    bool modelFileExists(const elModelResource& model) override;
    void resetQueryCount() override { m_queryCount = 0; }
    int32_t getQueryCount() override { return m_queryCount; }
    bool testPrimitive(elCollisionPrimitive3d* primitive, elCollisionHit* hit, int32_t include,
                       int32_t exclude) override;
    bool debugFlag() override { return m_debugFlag; }

    const std::vector<elSSP<elCollisionPrimitive3d>>& primitives() const { return m_primitives; }
    const std::vector<elCollisionQueuedLine>& queuedLines() const { return m_queuedLines; }
    // The box over every queued line's ends; stale once the queue is empty.
    const elVec3& queueBoundsMin() const { return m_queueMin; }
    const elVec3& queueBoundsMax() const { return m_queueMax; }

private:
    std::vector<elSSP<elCollisionPrimitive3d>> m_primitives;
    std::vector<elCollisionQueuedLine> m_queuedLines;
    // A scratch copy of the queue, refilled for each triangle mesh.
    std::vector<elCollisionQueuedLine> m_batchLines;
    int32_t m_queueInclude = 0;
    int32_t m_queueExclude = 0;
    elVec3 m_queueMin;
    elVec3 m_queueMax;
    bool m_debugFlag = false;
    // Raised by lineTest and queueLineTest only.
    int32_t m_queryCount = 0;
};
