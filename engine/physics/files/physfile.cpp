/*
 * Loads ".bullet" physics files through the library's world importer and brings their contents to
 * world scale. Every buffer first passes checkBulletFile and is copied with zero padding before
 * the importer sees it. elPhysFile owns one importer and scales its bodies and shapes once;
 * elPhysWorld::loadObjectSet imports an object set into the dynamics world, wraps each rigid body
 * in an elPhysBody and links constraints to those bodies; elPhysBody::loadTriangleInfo fills a
 * triangle info map from a ".btinfo" file only when that file fits the shape's mesh.
 */
#include "engine/physics/files/physfile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <btBulletWorldImporter.h>

#include "engine/physics/files/btinfofile.h"
#include "engine/physics/files/physfilecheck.h"
#include "engine/physics/files/readfile.h"
#include "engine/physics/physbody.h"
#include "engine/physics/physworld.h"

namespace {
// Factor from file units to world units: a length of 250 in the file becomes 2.5.
constexpr float kWorldScale = 0.01f;

// A checked copy of the file for the parser, with zeros after its end for the
// parser's marker scan. Empty when the check refuses the file.
std::vector<char> parserBuffer(const uint8_t* data, size_t size, const char* what) {
    std::string error;
    // A refusal is printed to stderr with the caller's label; the empty vector tells the caller to
    // stop.
    if (!checkBulletFile(data, size, &error)) {
        std::fprintf(stderr, "%s: %s\n", what, error.c_str());
        return {};
    }
    // The zero padding lies past the copied bytes; callers still hand the parser the unpadded
    // size.
    std::vector<char> buffer(size + kBulletFileTailPadding, 0);
    std::memcpy(buffer.data(), data, size);
    return buffer;
}
}

std::string formatBulletPath(const char* name) {
    char path[512];
    // %.255s caps the name so the path always fits the 512-byte buffer; a null name gives
    // "graphics/.bullet".
    std::snprintf(path, sizeof path, "graphics/%.255s.bullet", name ? name : "");
    return path;
}

elSSP<elPhysFile> elPhysFile::create(const elPhysResource& token, bool) {
    // The async argument is ignored and false is passed on, so the file is made and loaded at
    // once.
    return elCreateFileResource<elPhysFile>(token, false, [](elPhysFile&) {});
}

elPhysFileHandle acquirePhysFile(const elPhysResource& token) {
    return elResourceRegistry<elPhysFile>::instance().acquire(token, false);
}

bool elPhysFile::exists(const elPhysResource& token) { return physFileExists(formatBulletPath(token.c_str()).c_str()); }

elPhysFile::~elPhysFile() {
    // deleteAllData frees the shapes, bodies and other objects the importer made; pointers from
    // findShape, body() or shape() are invalid afterwards.
    if (m_importer) {
        m_importer->deleteAllData();
        delete m_importer;
    }
}

bool elPhysFile::load(const char* name) {
    std::vector<uint8_t> bytes;
    if (!physReadWholeFile(formatBulletPath(name).c_str(), bytes)) return false;
    return decode(bytes.data(), bytes.size());
}

bool elPhysFile::decode(const uint8_t* data, size_t size) {
    // Works once per instance: an existing importer refuses a second call. Sizes above 0x7FFFFFFF
    // are refused because the importer takes an int length.
    if (m_importer || !data || size == 0 || size > 0x7FFFFFFF) return false;
    std::vector<char> buffer = parserBuffer(data, size, "physics file refused");
    if (buffer.empty()) return false;
    m_importer = new btBulletWorldImporter(nullptr);
    // On a parse failure the importer is kept and the destructor frees it.
    if (!m_importer->loadFileFromMemory(buffer.data(), int(size))) return false;
    m_bodyCount = m_importer->getNumRigidBodies();
    m_shapeCount = m_importer->getNumCollisionShapes();
    // A file with neither bodies nor shapes counts as a failure, and the importer is dropped at
    // once.
    if (m_bodyCount == 0 && m_shapeCount == 0) {
        m_importer->deleteAllData();
        delete m_importer;
        m_importer = nullptr;
        return false;
    }
    // Shape scaling does not move a body, so each body's origin is scaled too; its rotation is
    // kept.
    const btVector3 scale(kWorldScale, kWorldScale, kWorldScale);
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        btCollisionObject* object = m_importer->getRigidBodyByIndex(i);
        // setLocalScaling sets an absolute value, so a shape reached both here and through the
        // shape list ends at 0.01, not 0.0001.
        if (btCollisionShape* shape = object->getCollisionShape()) shape->setLocalScaling(scale);
        object->getWorldTransform().setOrigin(object->getWorldTransform().getOrigin() * kWorldScale);
    }
    for (int32_t i = 0; i < m_shapeCount; ++i) {
        btCollisionShape* shape = m_importer->getCollisionShapeByIndex(i);
        shape->setLocalScaling(scale);
        if (!shape->isCompound()) continue;
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        for (int c = 0; c < compound->getNumChildShapes(); ++c) {
            btCollisionShape* child = compound->getChildShape(c);
            // GImpact children cache their bounds, which the new scaling made stale; they are
            // refreshed before the compound recomputes its own box.
            if (child->getShapeType() == GIMPACT_SHAPE_PROXYTYPE) {
                btGImpactShapeInterface* gimpact = static_cast<btGImpactShapeInterface*>(child);
                gimpact->updateBound();  // recomputes only bounds that are out of date
            }
            // Only the last child passes true, so the compound's bounding box is recomputed once,
            // after every child is updated.
            compound->updateChildTransform(c, compound->getChildTransform(c), c + 1 == compound->getNumChildShapes());
        }
    }
    return true;
}

btCollisionShape* elPhysFile::findShape(const char* name) const {
    // A missing importer or a null name gives null without asking the importer.
    return (m_importer && name) ? m_importer->getCollisionShapeByName(name) : nullptr;
}

btCollisionObject* elPhysFile::body(int32_t i) const {
    // An index outside 0 to m_bodyCount - 1 gives null, as shape() does for shapes.
    return (m_importer && i >= 0 && i < m_bodyCount) ? m_importer->getRigidBodyByIndex(i) : nullptr;
}

btCollisionShape* elPhysFile::shape(int32_t i) const {
    return (m_importer && i >= 0 && i < m_shapeCount) ? m_importer->getCollisionShapeByIndex(i) : nullptr;
}

// ---------------------------------------------------------------------------

bool elPhysWorld::loadObjectSet(btBulletWorldImporter& importer, const char* name, std::vector<elPhysBody*>& bodies,
                                std::vector<elPhysConstraintLink*>& links) {
    // Failure cleanup below removes objects from m_dynamicsWorld, so without one nothing is
    // loaded.
    if (!m_dynamicsWorld) return false;
    char path[256];
    // The set's name is both folder and file name, as
    // "graphics/misc/bulletobjects/crate/crate.bullet" for "crate"; a path over 255 characters is
    // cut.
    std::snprintf(path, sizeof path, "graphics/misc/bulletobjects/%s/%s.bullet", name ? name : "", name ? name : "");
    if (!physFileExists(path)) return false;
    std::vector<uint8_t> bytes;
    // Counts taken before loading mark where this file's objects begin in the importer's arrays,
    // which may hold objects of earlier loads.
    const int bodiesBefore = importer.getNumRigidBodies();
    const int constraintsBefore = importer.getNumConstraints();
    const bool importerWasEmpty = bodiesBefore == 0 && constraintsBefore == 0 && importer.getNumCollisionShapes() == 0 &&
                                  importer.getNumBvhs() == 0 && importer.getNumTriangleInfoMaps() == 0;
    if (physReadWholeFile(path, bytes) && !bytes.empty()) {
        std::vector<char> buffer = parserBuffer(bytes.data(), bytes.size(), path);
        if (buffer.empty()) return false;
        // The parser's return value is not looked at; the body and shape counts below judge the
        // result.
        importer.loadFileFromMemory(buffer.data(), int(bytes.size()));
    }
    const int count = importer.getNumRigidBodies();
    // Accepted only with at least one body and exactly as many shapes as bodies, since shape i is
    // paired with body i below.
    if (count < 1 || importer.getNumCollisionShapes() != count) {
        // Refused as a whole: what this file put into the world comes out
        // again. An importer that held nothing before is emptied; one that
        // holds earlier objects keeps owning the new ones, out of the world.
        for (int i = importer.getNumConstraints() - 1; i >= constraintsBefore; --i)
            m_dynamicsWorld->removeConstraint(importer.getConstraintByIndex(i));
        // Removal runs from the newest object down to the first this file added, so earlier
        // objects stay in the world.
        for (int i = count - 1; i >= bodiesBefore; --i) {
            btCollisionObject* object = importer.getRigidBodyByIndex(i);
            if (btRigidBody* rb = btRigidBody::upcast(object))
                m_dynamicsWorld->removeRigidBody(rb);
            else
                m_dynamicsWorld->removeCollisionObject(object);
        }
        // Only an importer that held nothing before is emptied; otherwise the refused objects stay
        // owned by it, outside the world.
        if (importerWasEmpty) importer.deleteAllData();
        return false;
    }

    std::vector<elPhysBody*> made;
    // Body i is paired with the importer's shape i; objects that are not rigid bodies are skipped
    // and get no elPhysBody.
    for (int i = 0; i < count; ++i) {
        btRigidBody* rb = btRigidBody::upcast(importer.getRigidBodyByIndex(i));
        btCollisionShape* shape = importer.getCollisionShapeByIndex(i);
        if (!rb) continue;
        // The new elPhysBody becomes the rigid body's motion state, so later transforms pass
        // through it.
        elPhysBody* body = new elPhysBody(0);
        btTransform t = rb->getWorldTransform();
        t.setOrigin(t.getOrigin() * kWorldScale);
        body->setWorldTransform(t);
        rb->setMotionState(body);
        btTransform stored;
        // The transform is read back from the motion state, so the rigid body holds exactly what
        // the elPhysBody stored.
        body->getWorldTransform(stored);
        rb->setWorldTransform(stored);
        // The transform motion states are interpolated from must move too,
        // or a sub-step without an internal step hands out the file-scale place.
        rb->setInterpolationWorldTransform(stored);
        // Multiplies the shape's current scaling by 0.01 rather than setting it, unlike
        // elPhysFile::decode.
        shape->setLocalScaling(shape->getLocalScaling() * kWorldScale);
        if (btBroadphaseProxy* proxy = rb->getBroadphaseHandle()) {
            // The filter group and mask are written into the existing broadphase proxy; the body
            // is not re-added to the world.
            proxy->m_collisionFilterGroup = 128;
            proxy->m_collisionFilterMask = 32767;
        }
        body->setName(elPhysName(importer.getNameForPointer(rb)));
        body->attachRigidBody(rb, shape, toEngineTransform(stored));
        // The importer entered the body at file scale; steps refresh only
        // active bodies' bounds, so a static one must be refreshed here.
        if (rb->getBroadphaseHandle()) m_dynamicsWorld->updateSingleAabb(rb);
        made.push_back(body);
    }
    bodies.insert(bodies.end(), made.begin(), made.end());

    // Finds the elPhysBody made by this call for a rigid body; any other body, such as one from an
    // earlier load, gives null.
    auto setBody = [&](const btRigidBody* rb) -> elPhysBody* {
        for (elPhysBody* b : made)
            if (b->m_rigidBody == rb) return b;
        return nullptr;
    };
    // Every constraint the importer holds is linked, counted from index 0.
    for (int i = 0; i < importer.getNumConstraints(); ++i) {
        btTypedConstraint* constraint = importer.getConstraintByIndex(i);
        elPhysConstraintLink* link = new elPhysConstraintLink();
        link->active = true;
        link->constraint = constraint;
        constraint->setDbgDrawSize(5.0f);
        if (constraint->getConstraintType() == POINT2POINT_CONSTRAINT_TYPE) {
            btPoint2PointConstraint* p2p = static_cast<btPoint2PointConstraint*>(constraint);
            // Point-to-point pivots are offsets in file units and are scaled like body origins.
            p2p->setPivotA(p2p->getPivotInA() * kWorldScale);
            p2p->setPivotB(p2p->getPivotInB() * kWorldScale);
        } else if (constraint->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
            btHingeConstraint* hinge = static_cast<btHingeConstraint*>(constraint);
            btTransform a = hinge->getAFrame();
            btTransform b = hinge->getBFrame();
            a.setOrigin(a.getOrigin() * kWorldScale);
            b.setOrigin(b.getOrigin() * kWorldScale);
            // Only the frames' origins are scaled; rotations are kept, and other constraint types
            // keep their file-scale data.
            hinge->setFrames(a, b);
        }
        link->first = setBody(&constraint->getRigidBodyA());
        link->second = setBody(&constraint->getRigidBodyB());
        links.push_back(link);
    }
    return true;
}

// ---------------------------------------------------------------------------

bool elPhysBody::loadTriangleInfo(btBvhTriangleMeshShape* shape, btTriangleInfoMap* map, const char* name) {
    // Any missing argument, or an empty name, returns false before the file is read.
    if (!shape || !map || !name || !name[0]) return false;
    char path[256];
    // The ".btinfo" file sits under graphics/ like ".bullet" files; a path over 255 characters is
    // cut.
    std::snprintf(path, sizeof path, "graphics/%s.btinfo", name);
    std::vector<uint8_t> bytes;
    if (!physReadWholeFile(path, bytes)) return false;
    elTriangleInfoData info;
    // A file that fails to parse gives false without a message, and the caller then computes the
    // map.
    if (!parseTriangleInfo(bytes.data(), bytes.size(), info, nullptr)) return false;
    // Data computed for another mesh (the mesh changed after the file was
    // written, or the file is damaged) would bend contacts on the wrong edges:
    // it is refused and the caller computes the map for this mesh.
    uint64_t meshKey = 0;
    uint32_t triangleCount = 0;
    // Only a one-part mesh gets a key; with several parts meshKey stays 0 and the file is refused
    // below.
    if (btStridingMeshInterface* mesh = shape->getMeshInterface(); mesh && mesh->getNumSubParts() == 1) {
        const unsigned char* vertexBase = nullptr;
        const unsigned char* indexBase = nullptr;
        int vertexCount = 0, vertexStride = 0, indexStride = 0, faceCount = 0;
        PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_SHORT;
        mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase,
                                               indexStride, faceCount, indexType, 0);
        // The key is computed only for float vertices whose stride is a whole number of floats and
        // for 16-bit indices packed three to a 6-byte triangle, the layout elTriangleMeshKey
        // reads.
        if (vertexType == PHY_FLOAT && indexType == PHY_SHORT && vertexStride % 4 == 0 && indexStride == 6 &&
            vertexCount >= 0 && faceCount >= 0) {
            meshKey = elTriangleMeshKey(reinterpret_cast<const float*>(vertexBase), uint32_t(vertexCount),
                                        uint32_t(vertexStride / 4), reinterpret_cast<const uint16_t*>(indexBase),
                                        uint32_t(faceCount));
            triangleCount = uint32_t(faceCount);
        }
        // Unlocks part 0 whatever the layout checks decided, pairing with the read-only lock
        // above.
        mesh->unLockReadOnlyVertexBase(0);
    }
    if (meshKey == 0 || !triangleInfoFitsMesh(info, meshKey, triangleCount)) {
        std::fprintf(stderr, "%s does not fit its mesh: the edge information is computed\n", path);
        return false;
    }
    // The file's tolerances replace the map's before the entries are filled.
    map->m_convexEpsilon = info.convexEpsilon;
    map->m_planarEpsilon = info.planarEpsilon;
    map->m_equalVertexThreshold = info.equalVertexThreshold;
    map->m_edgeDistanceThreshold = info.edgeDistanceThreshold;
    map->m_zeroAreaThreshold = info.zeroAreaThreshold;
    // The map is rebuilt from the keys and values: the file's bucket and chain
    // arrays are not trusted to steer lookups, and the library's hashing may
    // differ from the one the file was written with.
    map->clear();
    for (size_t i = 0; i < info.keys.size(); ++i) {
        btTriangleInfo value;
        value.m_flags = info.values[i].flags;
        value.m_edgeV0V1Angle = info.values[i].edgeAngle[0];
        value.m_edgeV1V2Angle = info.values[i].edgeAngle[1];
        value.m_edgeV2V0Angle = info.values[i].edgeAngle[2];
        // Keys are inserted in file order; parseTriangleInfo guarantees one value per key, and
        // triangleInfoFitsMesh that each key names a triangle of this mesh.
        map->insert(btHashInt(info.keys[i]), value);
    }
    shape->setTriangleInfoMap(map);
    return true;
}
