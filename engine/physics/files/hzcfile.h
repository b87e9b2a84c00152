#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Contents of a ".hzc" collision model file, decoded from little-endian bytes
// into plain arrays. Layout of the file, front to back:
//   header (20 bytes): version u16 (279), vertex count u16, triangle count u16,
//     reserved u16, colour count u16, reserved u16, header value 0 u32,
//     header value 1 u32
//   vertices: V x 3 floats
//   triangles: T x 3 u16 vertex indices
//   vertex colours: K x u32 packed RGBA
//   cell offsets: u32 N, then N x u32
//   grid: 3 x i32 cell counts, 3 floats origin, 3 floats size
//   cell lists: u32 M, then M x u16 triangle indices, each cell's run ended by 0xFFFF
//   surface values (optional): T x u16
struct elHzcData {
    static constexpr uint16_t kVersion = 279;
    static constexpr uint16_t kEndOfCell = 0xFFFF;

    uint16_t version = kVersion;
    uint32_t headerValue0 = 0;
    uint32_t headerValue1 = 0;
    std::vector<float> vertices;          // 3 per vertex
    std::vector<uint16_t> triangles;      // 3 per triangle
    std::vector<uint32_t> colours;        // packed RGBA, one per vertex or none
    std::vector<uint32_t> cellOffsets;    // one per grid cell
    int32_t cellCount[3] = {100, 1, 100};
    float gridOrigin[3] = {0, 0, 0};
    float gridSize[3] = {0, 0, 0};
    std::vector<uint16_t> cellLists;
    std::vector<uint16_t> surfaceValues;  // one per triangle, or empty when absent

    uint32_t vertexCount() const { return uint32_t(vertices.size() / 3); }
    uint32_t triangleCount() const { return uint32_t(triangles.size() / 3); }
    bool hasSurfaceValues() const { return !surfaceValues.empty(); }
};

// Decodes a whole ".hzc" file. Every count, index and offset is checked
// against the buffer and against the arrays it refers to, so a malformed file
// is refused with a message instead of being read out of bounds. Only a short
// surface-value section is tolerated: the model then has no surface values.
bool parseHzc(const uint8_t* data, size_t size, elHzcData& out, std::string* error);
