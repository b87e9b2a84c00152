/*
 * Builds and serialises .hzc collision models. makeHzcModel copies the geometry, measures its
 * bounds and calls buildHzcGrid. buildHzcGrid files each triangle into the cells its bounding box
 * covers and packs those lists. writeHzc writes the header counts and then each section in order,
 * little-endian.
 */
#include "tools/hzcwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Writes the low byte first; writeHzc writes every integer and float through these helpers.
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void hzcPutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Copies the float's bit pattern and writes it as a little-endian integer.
void hzcPutF32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    hzcPutU32(out, bits);
}

} // namespace

std::vector<uint8_t> writeHzc(const elHzcData& model) {
    std::vector<uint8_t> out;
    putU16(out, model.version);
    // Counts are in whole vertices and whole triangles, stored in 16 bits.
    putU16(out, uint16_t(model.vertices.size() / 3));
    putU16(out, uint16_t(model.triangles.size() / 3));
    putU16(out, 0);
    putU16(out, uint16_t(model.colours.size()));
    putU16(out, 0);
    hzcPutU32(out, model.headerValue0);
    hzcPutU32(out, model.headerValue1);
    for (float f : model.vertices) hzcPutF32(out, f);
    for (uint16_t i : model.triangles) putU16(out, i);
    for (uint32_t c : model.colours) hzcPutU32(out, c);
    hzcPutU32(out, uint32_t(model.cellOffsets.size()));
    for (uint32_t o : model.cellOffsets) hzcPutU32(out, o);
    for (int32_t c : model.cellCount) hzcPutU32(out, uint32_t(c));
    for (float f : model.gridOrigin) hzcPutF32(out, f);
    for (float f : model.gridSize) hzcPutF32(out, f);
    hzcPutU32(out, uint32_t(model.cellLists.size()));
    for (uint16_t t : model.cellLists) putU16(out, t);
    // An empty list writes nothing here, which is how a model without surface values leaves the
    // section out.
    for (uint16_t s : model.surfaceValues) putU16(out, s);
    return out;
}

void buildHzcGrid(elHzcData& model, int nx, int ny, int nz, const float origin[3], const float size[3]) {
    const int counts[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        model.cellCount[a] = counts[a];
        model.gridOrigin[a] = origin[a];
        model.gridSize[a] = size[a];
    }
    const size_t cells = size_t(nx) * size_t(ny) * size_t(nz);
    std::vector<std::vector<uint16_t>> perCell(cells);
    const uint32_t triCount = model.triangleCount();
    // Maps a coordinate to its cell on axis a, clamped into the grid. With origin 0, size 10 and 4
    // cells, 7.3 gives 2.92 and cell 2, while 10 gives 4 and is clamped to 3. A size of 0 puts
    // every coordinate in cell 0.
    auto cellOf = [&](float v, int a) {
        float perUnit = size[a] > 0 ? float(counts[a]) / size[a] : 0.0f;
        float g = (v - origin[a]) * perUnit;
        int c = int(std::floor(g));
        return std::clamp(c, 0, counts[a] - 1);
    };
    for (uint32_t t = 0; t < triCount; ++t) {
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = hi[a] = model.vertices[size_t(model.triangles[t * 3]) * 3 + a];
            for (int k = 1; k < 3; ++k) {
                float v = model.vertices[size_t(model.triangles[t * 3 + k]) * 3 + a];
                lo[a] = std::min(lo[a], v);
                hi[a] = std::max(hi[a], v);
            }
        }
        int c0[3], c1[3];
        for (int a = 0; a < 3; ++a) {
            c0[a] = cellOf(lo[a], a);
            c1[a] = cellOf(hi[a], a);
        }
        // Cells are numbered with x varying fastest, then y, then z.
        for (int z = c0[2]; z <= c1[2]; ++z)
            for (int y = c0[1]; y <= c1[1]; ++y)
                for (int x = c0[0]; x <= c1[0]; ++x)
                    perCell[size_t(x) + size_t(nx) * (size_t(y) + size_t(ny) * size_t(z))].push_back(uint16_t(t));
    }
    // A cell's offset is where its list starts in cellLists. Every list ends with kEndOfCell, so
    // an empty cell holds the marker alone.
    model.cellOffsets.assign(cells, 0);
    model.cellLists.clear();
    for (size_t c = 0; c < cells; ++c) {
        model.cellOffsets[c] = uint32_t(model.cellLists.size());
        for (uint16_t t : perCell[c]) model.cellLists.push_back(t);
        model.cellLists.push_back(elHzcData::kEndOfCell);
    }
}

elHzcData makeHzcModel(const std::vector<float>& vertices, const std::vector<uint16_t>& triangles,
                       const std::vector<uint16_t>& surfaceValues, int nx, int ny, int nz,
                       const std::vector<uint32_t>& colours) {
    elHzcData model;
    model.vertices = vertices;
    model.triangles = triangles;
    model.surfaceValues = surfaceValues;
    model.colours = colours;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // Bounds start from the first vertex. One or two trailing floats that do not make a whole
    // vertex are ignored, and with no vertices the bounds stay at 0.
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            if (i == 0 || vertices[i + a] < lo[a]) lo[a] = vertices[i + a];
            if (i == 0 || vertices[i + a] > hi[a]) hi[a] = vertices[i + a];
        }
    }
    float size[3];
    // Each axis spans at least 1, so a flat model, such as one whose y values are all equal, still
    // gets a grid of nonzero size.
    for (int a = 0; a < 3; ++a) size[a] = std::max(hi[a] - lo[a], 1.0f);
    buildHzcGrid(model, nx, ny, nz, lo, size);
    return model;
}
