/*
 * Decodes the triangle-info byte layout into elTriangleInfoData, computes a 64-bit key of a
 * triangle mesh's geometry, and decides whether decoded data may be used for a given mesh. A
 * caller parses the file, computes the key of its own mesh with elTriangleMeshKey, and passes both
 * to triangleInfoFitsMesh before using any record.
 */
#include "engine/physics/files/btinfofile.h"

#include <cstring>

namespace {

// Assembles the bytes least significant first, so the value is the same on any host byte order.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float readF32(const uint8_t* p) {
    uint32_t bits = readU32(p);
    float f;
    // The bits are copied into the float with memcpy rather than read through a cast pointer.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool infoFail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool parseTriangleInfo(const uint8_t* data, size_t size, elTriangleInfoData& out, std::string* error) {
    // Reset first, so a file refused at the header leaves out empty.
    out = elTriangleInfoData();
    if (!data || size < elTriangleInfoData::kHeaderSize) return infoFail(error, "triangle info: header is short");
    if (readU32(data) != elTriangleInfoData::kMagic) return infoFail(error, "triangle info: wrong magic");
    if (readU32(data + 4) != elTriangleInfoData::kVersion) return infoFail(error, "triangle info: unsupported version");
    out.meshKey = uint64_t(readU32(data + 8)) | (uint64_t(readU32(data + 12)) << 32);
    out.convexEpsilon = readF32(data + 16);
    out.planarEpsilon = readF32(data + 20);
    out.equalVertexThreshold = readF32(data + 24);
    out.edgeDistanceThreshold = readF32(data + 28);
    out.zeroAreaThreshold = readF32(data + 32);
    // Counts are widened to 64 bits so the byte total below cannot wrap: each term is at most 16 x
    // (2^32 - 1).
    const uint64_t nNext = readU32(data + 36);
    const uint64_t nBuckets = readU32(data + 40);
    const uint64_t nValues = readU32(data + 44);
    const uint64_t nKeys = readU32(data + 48);

    const uint64_t need = 4 * nBuckets + 4 * nNext + 16 * nValues + 4 * nKeys;
    // The header length was checked above, so this subtraction cannot underflow. Example: 2
    // buckets, 2 chain entries, 3 values and 3 keys need 8 + 8 + 48 + 12 = 76 bytes after the
    // 56-byte header.
    if (need > size - elTriangleInfoData::kHeaderSize) return infoFail(error, "triangle info: arrays are short");
    if (nValues != nKeys) return infoFail(error, "triangle info: value and key counts differ");

    const uint8_t* p = data + elTriangleInfoData::kHeaderSize;
    out.buckets.resize(nBuckets);
    for (int32_t& v : out.buckets) { v = int32_t(readU32(p)); p += 4; }
    out.next.resize(nNext);
    for (int32_t& v : out.next) { v = int32_t(readU32(p)); p += 4; }
    out.values.resize(nValues);
    for (elTriangleInfoRecord& rec : out.values) {
        rec.flags = int32_t(readU32(p));
        rec.edgeAngle[0] = readF32(p + 4);
        rec.edgeAngle[1] = readF32(p + 8);
        rec.edgeAngle[2] = readF32(p + 12);
        p += 16;
    }
    out.keys.resize(nKeys);
    for (int32_t& v : out.keys) { v = int32_t(readU32(p)); p += 4; }
    return true;
}

uint64_t elTriangleMeshKey(const float* vertices, uint32_t vertexCount, uint32_t stride, const uint16_t* triangles,
                           uint32_t triangleCount) {
    // 64-bit FNV-1a over 32-bit words: the counts, each vertex's three
    // coordinates' bits and each triangle's three indices.
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint32_t word) {
        h ^= word;
        h *= 0x100000001b3ull;
    };
    mix(vertexCount);
    mix(triangleCount);
    for (uint32_t v = 0; vertices && v < vertexCount; ++v)
        for (uint32_t c = 0; c < 3; ++c) {
            uint32_t bits;
            // stride counts floats, so vertex v starts v x stride floats in. Coordinate bits are
            // hashed rather than values, so 0.0 and -0.0 give different keys.
            std::memcpy(&bits, vertices + size_t(v) * stride + c, 4);
            mix(bits);
        }
    for (uint32_t i = 0; triangles && i < triangleCount * 3; ++i) mix(triangles[i]);
    return h ? h : 1;
}

bool triangleInfoFitsMesh(const elTriangleInfoData& info, uint64_t meshKey, uint32_t triangleCount) {
    // A file key of 0 skips the comparison; only the triangle checks below then apply.
    if (info.meshKey != 0 && info.meshKey != meshKey) return false;
    if (info.keys.size() > triangleCount) return false;
    // The edge utility's key: the part index above bit 21, the triangle below.
    for (int32_t key : info.keys)
        if (key < 0 || (key >> 21) != 0 || uint32_t(key) >= triangleCount) return false;
    // Reached only when each key is non-negative, below 2^21 (part 0) and below triangleCount;
    // duplicate keys are not looked for.
    return true;
}
