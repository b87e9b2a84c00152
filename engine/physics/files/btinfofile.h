#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Contents of a ".btinfo" triangle-info file: precomputed internal-edge data of
// one triangle-mesh body. Little-endian; a 56-byte header (magic "KVBI" read as
// a 32-bit word, version 2, the mesh key in the 8 bytes after the version (0:
// not given), five float tolerances, the four
// array counts and 4 reserved bytes), then the bucket array (i32), the chain
// array (i32), the triangle records (i32 flags and three float edge angles)
// and the keys (i32).
struct elTriangleInfoRecord {
    int32_t flags = 0;
    float edgeAngle[3] = {0, 0, 0};
};

struct elTriangleInfoData {
    static constexpr uint32_t kMagic = 0x4B564249;  // 'K','V','B','I' as a word; bytes I B V K
    static constexpr uint32_t kVersion = 2;
    static constexpr size_t kHeaderSize = 56;

    // The key of the mesh the data was computed for (elTriangleMeshKey), 0
    // when the writer gave none.
    uint64_t meshKey = 0;
    float convexEpsilon = 0;
    float planarEpsilon = 0;
    float equalVertexThreshold = 0;
    float edgeDistanceThreshold = 0;
    float zeroAreaThreshold = 0;
    std::vector<int32_t> buckets;
    std::vector<int32_t> next;
    std::vector<elTriangleInfoRecord> values;
    std::vector<int32_t> keys;
};

// Decodes a whole ".btinfo" file. A short file, a wrong magic or version, or
// arrays that do not fit the file are refused with a message; so is a file
// whose value and key counts differ, since value i belongs to key i.
bool parseTriangleInfo(const uint8_t* data, size_t size, elTriangleInfoData& out, std::string* error);

// A key of a triangle mesh's geometry: its vertex positions (x, y, z, `stride`
// floats apart) and triangle indices. Never 0, so that 0 can mean "no key".
// Data computed for one mesh is not used for a mesh with another key.
uint64_t elTriangleMeshKey(const float* vertices, uint32_t vertexCount, uint32_t stride, const uint16_t* triangles,
                           uint32_t triangleCount);

// Whether parsed data can belong to a mesh of `triangleCount` triangles (one
// part) whose key is `meshKey`: a key given by the file must match, every key
// must name a triangle of the mesh, no more records than triangles.
bool triangleInfoFitsMesh(const elTriangleInfoData& info, uint64_t meshKey, uint32_t triangleCount);
