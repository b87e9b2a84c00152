/*
 * Turns an elBulletFileDesc into a .bullet file by building physics-library objects and letting
 * its default serializer write them. Shapes are built in list order, then bodies that name shapes
 * by index, then constraints that name bodies by index; local vectors own them all until the
 * buffer is copied out. Names are registered before serialization starts. Shapes and bodies are
 * written only when the description asks, constraints always. Files with 8-byte pointers then get
 * an empty REND chunk inserted right after the header.
 */
#include "tools/bulletwriter.h"

#include <cstring>
#include <memory>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btSerializer.h>

namespace {
constexpr size_t kBulletHeaderSize = 12;
// Code, length, old address, struct index and count, with the address taking 8 bytes.
constexpr size_t kBulletChunkHeaderSize = 24;  // with 8-byte pointers
// Far from the serializer's own chunk addresses (small counted ids).
constexpr uint64_t kBulletMarkerAddress = 0x7E4D41524B455221ull;
}  // namespace

std::vector<uint8_t> writeBulletFile(const elBulletFileDesc& desc) {
    using Kind = elBulletFileDesc::Shape::Kind;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Meshes refer to their arrays and maps; they must outlive the writing.
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes;
    std::vector<std::unique_ptr<btTriangleInfoMap>> edgeMaps;
    for (const elBulletFileDesc::Shape& s : desc.shapes) {
        switch (s.kind) {
        case Kind::Sphere:
            // The radius is size[0]; the default case makes a box with the three sizes as half
            // extents.
            shapes.emplace_back(new btSphereShape(s.size[0]));
            break;
        case Kind::ConvexHull:
            shapes.emplace_back(new btConvexHullShape(s.points.data(), int(s.points.size() / 3), 3 * sizeof(float)));
            break;
        case Kind::TriangleMesh: {
            // Indices are 32-bit ints, three per triangle. The library keeps pointers into the
            // description's own arrays, which live for this call.
            meshes.emplace_back(new btTriangleIndexVertexArray(
                int(s.indices.size() / 3), const_cast<int*>(s.indices.data()), 3 * sizeof(int),
                int(s.points.size() / 3), const_cast<float*>(s.points.data()), 3 * sizeof(float)));
            auto* mesh = new btBvhTriangleMeshShape(meshes.back().get(), true);
            if (s.edgeInfo) {
                edgeMaps.emplace_back(new btTriangleInfoMap());
                // The edge utility also attaches the map to the mesh shape, so it is written with
                // the shape; edgeMaps keeps it alive.
                btGenerateInternalEdgeInfo(mesh, edgeMaps.back().get());
            }
            shapes.emplace_back(mesh);
            break;
        }
        case Kind::Compound: {
            auto* compound = new btCompoundShape();
            for (const elBulletFileDesc::Shape::Child& c : s.children) {
                btTransform t = btTransform::getIdentity();
                t.setOrigin(btVector3(c.origin[0], c.origin[1], c.origin[2]));
                // Children name shapes by index through at(), so a child must come earlier in the
                // list than its compound, or out_of_range is thrown.
                compound->addChildShape(t, shapes.at(size_t(c.shape)).get());
            }
            shapes.emplace_back(compound);
            break;
        }
        default:
            shapes.emplace_back(new btBoxShape(btVector3(s.size[0], s.size[1], s.size[2])));
        }
    }
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const elBulletFileDesc::Body& b : desc.bodies) {
        btCollisionShape* shape = shapes.at(size_t(b.shape)).get();
        btVector3 inertia(0, 0, 0);
        // Mass 0 gives a static body with zero inertia, and concave shapes such as triangle meshes
        // are never given inertia.
        if (b.mass != 0 && !shape->isConcave()) shape->calculateLocalInertia(b.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(b.origin[0], b.origin[1], b.origin[2]));
        bodies.emplace_back(new btRigidBody(info));
    }
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    for (const elBulletFileDesc::Constraint& c : desc.constraints) {
        btRigidBody& a = *bodies.at(size_t(c.bodyA));
        btVector3 pa(c.pivotA[0], c.pivotA[1], c.pivotA[2]);
        btVector3 pb(c.pivotB[0], c.pivotB[1], c.pivotB[2]);
        if (c.kind == elBulletFileDesc::Constraint::PointToPoint) {
            // A negative bodyB ties the joint to the world through the one-body constructor.
            if (c.bodyB >= 0)
                constraints.emplace_back(new btPoint2PointConstraint(a, *bodies.at(size_t(c.bodyB)), pa, pb));
            else
                constraints.emplace_back(new btPoint2PointConstraint(a, pa));
        } else {
            btTransform fa = btTransform::getIdentity();
            btTransform fb = btTransform::getIdentity();
            fa.setOrigin(pa);
            fb.setOrigin(pb);
            if (c.bodyB >= 0)
                constraints.emplace_back(new btHingeConstraint(a, *bodies.at(size_t(c.bodyB)), fa, fb));
            else
                constraints.emplace_back(new btHingeConstraint(a, fa));
        }
    }

    btDefaultSerializer serializer;
    // Registered names point into desc's strings, which outlive the serializer; empty names are
    // skipped.
    for (size_t i = 0; i < desc.shapes.size(); ++i)
        if (!desc.shapes[i].name.empty()) serializer.registerNameForPointer(shapes[i].get(), desc.shapes[i].name.c_str());
    for (size_t i = 0; i < desc.bodies.size(); ++i)
        if (!desc.bodies[i].name.empty()) serializer.registerNameForPointer(bodies[i].get(), desc.bodies[i].name.c_str());

    serializer.startSerialization();
    if (desc.writeShapes)
        for (auto& s : shapes) s->serializeSingleShape(&serializer);
    if (desc.writeBodies)
        for (auto& b : bodies) b->serializeSingleObject(&serializer);
    for (auto& c : constraints) {
        // Each constraint gets a chunk of its own serialized size, filled by serialize, which
        // returns the struct type name; the chunk is finalized with the constraint's address as
        // its old pointer.
        btChunk* chunk = serializer.allocate(size_t(c->calculateSerializeBufferSize()), 1);
        const char* structType = c->serialize(chunk->m_oldPtr, &serializer);
        serializer.finalizeChunk(chunk, structType, BT_CONSTRAINT_CODE, c.get());
    }
    serializer.finishSerialization();

    const uint8_t* bytes = serializer.getBufferPointer();
    std::vector<uint8_t> file(bytes, bytes + serializer.getCurrentBufferSize());
    // The reader looks for its type description by comparing marker texts at
    // every byte of the file, and stops early only once it has also seen a
    // "REND" marker; the description (some 14 KB, most of the file) is then
    // not scanned. An empty chunk of that code leads the chunks: it holds no
    // struct, and no pointer names its address.
    if (file.size() >= kBulletHeaderSize && file[7] == '-') {
        // Byte 7 of the header is '-' when the serializer wrote 8-byte pointers, the case this
        // 24-byte chunk layout fits.
        uint8_t marker[kBulletChunkHeaderSize] = {'R', 'E', 'N', 'D'};
        const uint64_t address = kBulletMarkerAddress;
        const int32_t noStruct = -1;
        std::memcpy(marker + 8, &address, 8);
        std::memcpy(marker + 16, &noStruct, 4);
        // The length at bytes 4 to 7 and the count at 20 to 23 stay zero.
        file.insert(file.begin() + kBulletHeaderSize, marker, marker + sizeof marker);
    }
    return file;
}
