/*
 * Keeps the list of collision primitives and answers line queries against it, either at once or in
 * a batch. queueLineTest records lines and grows one bounding box over their ends.
 * runQueuedLineTests then runs every queued line against every primitive passing the queue filter,
 * and empties the queue. Triangle meshes get the whole batch and its box in one call; other
 * primitives test each line alone. Every hit is stamped with its primitive in white, and each hit
 * list is sorted by distance.
 */
#include "engine/physics/collision/collisiondevice.h"

#include <algorithm>
#include <string>

#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/files/readfile.h"

namespace {

void sortByDistance(std::vector<elCollisionHit>& hits) {
    // Sorted by ascending distance; std::sort is not stable, so hits at equal distance come in no
    // set order.
    std::sort(hits.begin(), hits.end(),
              [](const elCollisionHit& a, const elCollisionHit& b) { return a.distance < b.distance; });
}

// A plane's own test leaves the hit's primitive and colour alone; every hit
// the device hands out names what was hit, in white, as mesh hits do.
void nameHit(elCollisionHit& hit, elCollisionPrimitive3d* primitive) {
    hit.primitive = primitive;
    hit.colour = elColour(1, 1, 1, 1);
}

// A model named "track/wall" gives "graphics/track/wall.hzc".
std::string modelPath(const elModelResource& model) { return std::string("graphics/") + model.c_str() + ".hzc"; }

elVec3 minVec(const elVec3& a, const elVec3& b) {
    return elVec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
elVec3 maxVec(const elVec3& a, const elVec3& b) {
    return elVec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

} // namespace

wsCollisionDevice3d::wsCollisionDevice3d() : elSingleton<elCollisionDevice3d>(this) {
    // These are capacities only; every list still grows past them.
    m_primitives.reserve(256);
    m_queuedLines.reserve(16);
    m_batchLines.reserve(16);
    collisionCandidates().reserve(4096);
    elResourceRegistry<wsCollisionModel>::instance().reserve(1024);
    // Planes and triangle meshes come from their two block pools.
    elPoolTable::warm(elPoolId::wsPlane3dPrimitive);
    elPoolTable::warm(elPoolId::wsTrimeshPrimitive);
}

wsCollisionDevice3d::~wsCollisionDevice3d() {
    m_queuedLines.clear();
    m_primitives.clear();
}

wsCollisionDevice3d* wsCollisionDevice3d::create() { return new wsCollisionDevice3d(); }

elSSP<elCollisionPrimitive3d> wsCollisionDevice3d::createPlane(const elVec3& normal, float offset, int32_t group,
                                                               int32_t surfaceValue) {
    return elSSP<elCollisionPrimitive3d>(new wsPlane3dPrimitive(normal, offset, group, surfaceValue));
}

elSSP<elCollisionPrimitive3d> wsCollisionDevice3d::createTrimesh(const elModelResource& model, int32_t group) {
    return elSSP<elCollisionPrimitive3d>(new wsTrimeshPrimitive(model, group));
}

elSSP<elCollisionPrimitive3d> wsCollisionDevice3d::createTrimesh(const elModelResource& model, int32_t, int32_t,
                                                                 int32_t, int32_t group) {
    return createTrimesh(model, group);
}

void wsCollisionDevice3d::addPrimitive(elCollisionPrimitive3d* primitive) {
    if (!primitive) return;  // a primitive whose allocation failed
    // There is no duplicate check: a primitive added twice is tested, and can hit, twice.
    m_primitives.push_back(elSSP<elCollisionPrimitive3d>(primitive));
}

void wsCollisionDevice3d::removePrimitive(elCollisionPrimitive3d* primitive) {
    for (size_t i = 0; i < m_primitives.size(); ++i) {
        if (m_primitives[i].get() != primitive) continue;
        // The last entry fills the gap, so order is not kept: removing A from [A, B, C] leaves [C,
        // B]. Only the first match goes, and an unknown pointer changes nothing.
        if (i + 1 != m_primitives.size()) m_primitives[i] = m_primitives.back();
        m_primitives.pop_back();
        return;
    }
}

void wsCollisionDevice3d::removeAll() {
    // The list is emptied before the release, so the release runs with no primitive left in it.
    m_primitives.clear();
    releaseUnusedModels();
}

void wsCollisionDevice3d::releaseUnusedModels() { releaseUnusedCollisionModels(); }

bool wsCollisionDevice3d::lineTest(const elCollisionLine& line, std::vector<elCollisionHit>* hits, int32_t include,
                                   int32_t exclude) {
    // The call is counted even when the list is empty and nothing is tested.
    ++m_queryCount;
    if (m_primitives.empty()) return false;
    elCollisionHit working;
    bool result = false;
    for (size_t i = 0; i < m_primitives.size(); ++i) {
        elCollisionPrimitive3d* p = m_primitives[i].get();
        if (!p->passesFilter(include, exclude)) continue;
        if (!p->lineTest(line, hits ? &working : nullptr)) continue;
        // Without a list, the answer comes from the first primitive in list order that hits, not
        // the nearest.
        if (!hits) return true;
        nameHit(working, p);
        hits->push_back(working);
        result = true;
    }
    // The sort covers the whole list, including hits the caller already had in it, even when
    // nothing new hit.
    if (hits) sortByDistance(*hits);
    return result;
}

void wsCollisionDevice3d::setQueueFilter(int32_t include, int32_t exclude) {
    m_queueInclude = include;
    m_queueExclude = exclude;
}

void wsCollisionDevice3d::queueLineTest(const elCollisionLine& line, std::vector<elCollisionHit>& hits, int32_t word) {
    elCollisionQueuedLine queued;
    queued.line = line;
    // Only the address is kept, so the list must live until runQueuedLineTests has run.
    queued.hits = &hits;
    queued.word = word;
    // The first line since the queue emptied seeds the box; later lines only grow it. Origin
    // (0,0,0), direction (1,0,0) and length 5 give the box (0,0,0) to (5,0,0).
    if (m_queuedLines.empty()) {
        m_queueMin = line.origin;
        m_queueMax = line.origin;
    } else {
        m_queueMin = minVec(m_queueMin, line.origin);
        m_queueMax = maxVec(m_queueMax, line.origin);
    }
    const elVec3 end = line.origin + line.direction * line.length;
    m_queueMin = minVec(m_queueMin, end);
    m_queueMax = maxVec(m_queueMax, end);
    m_queuedLines.push_back(queued);
    ++m_queryCount;
}

bool wsCollisionDevice3d::runQueuedLineTests() {
    bool any = false;
    if (!m_primitives.empty() && !m_queuedLines.empty()) {
        for (size_t i = 0; i < m_primitives.size(); ++i) {
            elCollisionPrimitive3d* p = m_primitives[i].get();
            // The filter read here is the one set last, not the one in force when the lines were
            // queued.
            if (!p->passesFilter(m_queueInclude, m_queueExclude)) continue;
            if (p->m_kind == elCollisionPrimitive3d::KIND_TRIMESH) {
                // Each mesh gets a fresh copy of the queue, so changes it makes to m_batchLines do
                // not reach the next primitive.
                m_batchLines = m_queuedLines;
                if (static_cast<elTrimeshPrimitive*>(p)->lineTestBatch(m_batchLines, m_queueMin, m_queueMax)) any = true;
                m_batchLines.clear();
            } else {
                for (elCollisionQueuedLine& queued : m_queuedLines) {
                    elCollisionHit hit;
                    if (p->lineTest(queued.line, &hit)) {
                        nameHit(hit, p);
                        queued.hits->push_back(hit);
                        any = true;
                    }
                }
            }
        }
        // Every queued list is sorted, including those that no primitive hit.
        for (elCollisionQueuedLine& queued : m_queuedLines) sortByDistance(*queued.hits);
    }
    // The queue empties on every path, even with no primitives, so each line runs once; the next
    // queueLineTest reseeds the box.
    m_queuedLines.clear();
    return any;
}

void wsCollisionDevice3d::preloadModel(const elModelResource& model) { acquireCollisionModel(model); }

int32_t wsCollisionDevice3d::modelFileSize(const elModelResource& model) {
    return physFileSize(modelPath(model).c_str());
}

bool wsCollisionDevice3d::modelFileExists(const elModelResource& model) {
    return physFileExists(modelPath(model).c_str());
}

void wsCollisionDevice3d::debugDraw(const elVec3& centre, bool drawGrid) {
    for (size_t i = 0; i < m_primitives.size(); ++i) {
        elCollisionPrimitive3d* p = m_primitives[i].get();
        // The sink may be absent. White is set for every primitive, though only meshes draw
        // anything.
        if (elPhysDrawSink* sink = elPhysDrawSink::get()) sink->setColour(elColour(1, 1, 1, 1));
        if (p->m_kind == elCollisionPrimitive3d::KIND_TRIMESH) static_cast<elTrimeshPrimitive*>(p)->debugDraw(centre, drawGrid);
    }
}

bool wsCollisionDevice3d::testPrimitive(elCollisionPrimitive3d*, elCollisionHit*, int32_t, int32_t) {
    // No pair of primitive kinds has a test: the answer is always no contact.
    return false;
}
