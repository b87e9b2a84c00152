/*
 * Produces triangle-info data and bytes. computeTriangleInfo builds the physics library's triangle
 * mesh and BVH shape from plain arrays and has the edge utility fill a triangle-info map. It then
 * copies the map's tolerances and hash arrays into an elTriangleInfoData along with the mesh's
 * key. writeTriangleInfo turns such a record into a 60-byte header of magic, version, key,
 * tolerances and counts, followed by the arrays. The two are separate, so a record can be altered
 * before it is written.
 */
#include "tools/btinfowriter.h"

#include <cstring>
#include <memory>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

namespace {

// Least significant byte first, whatever the host order.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putF32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}

// The library keeps the map's hash arrays to itself; a derived map can read them.
struct TriangleInfoMapArrays : btTriangleInfoMap {
    // Tolerances and angles are narrowed to float, and each key keeps only its first id.
    void copyTo(elTriangleInfoData& out) const {
        out.convexEpsilon = float(m_convexEpsilon);
        out.planarEpsilon = float(m_planarEpsilon);
        out.equalVertexThreshold = float(m_equalVertexThreshold);
        out.edgeDistanceThreshold = float(m_edgeDistanceThreshold);
        out.zeroAreaThreshold = float(m_zeroAreaThreshold);
        out.buckets.assign(m_hashTable.size(), 0);
        for (int i = 0; i < m_hashTable.size(); ++i) out.buckets[i] = m_hashTable[i];
        out.next.assign(m_next.size(), 0);
        for (int i = 0; i < m_next.size(); ++i) out.next[i] = m_next[i];
        out.values.resize(m_valueArray.size());
        for (int i = 0; i < m_valueArray.size(); ++i) {
            out.values[i].flags = m_valueArray[i].m_flags;
            out.values[i].edgeAngle[0] = float(m_valueArray[i].m_edgeV0V1Angle);
            out.values[i].edgeAngle[1] = float(m_valueArray[i].m_edgeV1V2Angle);
            out.values[i].edgeAngle[2] = float(m_valueArray[i].m_edgeV2V0Angle);
        }
        out.keys.assign(m_keyArray.size(), 0);
        for (int i = 0; i < m_keyArray.size(); ++i) out.keys[i] = int32_t(m_keyArray[i].getUid1());
    }
};

} // namespace

std::vector<uint8_t> writeTriangleInfo(const elTriangleInfoData& info) {
    std::vector<uint8_t> out;
    putU32(out, elTriangleInfoData::kMagic);
    putU32(out, elTriangleInfoData::kVersion);
    // The 64-bit key goes low word first.
    putU32(out, uint32_t(info.meshKey));
    putU32(out, uint32_t(info.meshKey >> 32));
    putF32(out, info.convexEpsilon);
    putF32(out, info.planarEpsilon);
    putF32(out, info.equalVertexThreshold);
    putF32(out, info.edgeDistanceThreshold);
    putF32(out, info.zeroAreaThreshold);
    // Counts are written as next, buckets, values, keys, while the arrays that follow come as
    // buckets, next, values, keys.
    putU32(out, uint32_t(info.next.size()));
    putU32(out, uint32_t(info.buckets.size()));
    putU32(out, uint32_t(info.values.size()));
    putU32(out, uint32_t(info.keys.size()));
    putU32(out, 0);
    for (int32_t v : info.buckets) putU32(out, uint32_t(v));
    for (int32_t v : info.next) putU32(out, uint32_t(v));
    // Each value takes 16 bytes: flags, then three edge angles.
    for (const elTriangleInfoRecord& r : info.values) {
        putU32(out, uint32_t(r.flags));
        for (float a : r.edgeAngle) putF32(out, a);
    }
    for (int32_t v : info.keys) putU32(out, uint32_t(v));
    return out;
}

elTriangleInfoData computeTriangleInfo(const std::vector<float>& vertices, const std::vector<uint16_t>& triangles) {
    elTriangleInfoData out;
    // The mesh uses 16-bit indices and four-component vertices; passing false to findOrAddVertex
    // adds every vertex without merging, so input indices stay valid. Leftover floats or indices
    // short of a full vertex or triangle are dropped.
    btTriangleMesh mesh(false, true);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3)
        mesh.findOrAddVertex(btVector3(vertices[i], vertices[i + 1], vertices[i + 2]), false);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        mesh.addTriangleIndices(triangles[t], triangles[t + 1], triangles[t + 2]);
    // The edge utility works on the shape, so a quantized BVH shape is built over the mesh first.
    btBvhTriangleMeshShape shape(&mesh, true, true);
    TriangleInfoMapArrays map;
    btGenerateInternalEdgeInfo(&shape, &map);
    map.copyTo(out);
    out.meshKey = elTriangleMeshKey(vertices.data(), uint32_t(vertices.size() / 3), 3, triangles.data(),
                                    uint32_t(triangles.size() / 3));
    return out;
}
