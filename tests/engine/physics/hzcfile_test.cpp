/*
 * Checks the collision model file reader against the writer tool. A model is built by makeHzcModel
 * or gridded by buildHzcGrid, written with writeHzc, optionally damaged as bytes, and read back
 * with parseHzc. A clean round trip must keep every section and both header values. A file cut
 * inside or before its last section must still load, without surface values. Each case that breaks
 * one rule of the format must be refused with a non-empty error message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/physics/files/hzcfile.h"
#include "tools/hzcwriter.h"

namespace {

// Two triangles forming a 10 x 10 square at y = 0, facing up.
elHzcData squareModel() {
    // The four vertices are the corners of the square, and the two triangles split it along the
    // diagonal from corner 0 to corner 2. The cell counts 2, 1, 2 come back in the round trip
    // below. The four colours give one per vertex, which the malformed cases break by cutting them
    // to two.
    return makeHzcModel({0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0}, {0, 1, 2, 0, 2, 3}, {9, 73}, 2, 1, 2,
                        {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu});
}

bool parse(const std::vector<uint8_t>& bytes, elHzcData& out, std::string* error = nullptr) {
    return parseHzc(bytes.data(), bytes.size(), out, error);
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Writes v little-endian into four bytes already in the buffer, low byte first, so 0x40000000
    // becomes 00 00 00 40. It never grows the buffer, so at + 4 must not exceed its size.
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

} // namespace

TEST(HzcFile, RoundTripKeepsEverySection) {
    elHzcData model = squareModel();
    model.headerValue0 = 0x12345678;
    model.headerValue1 = 7;
    elHzcData back;
    std::string error;
    ASSERT_TRUE(parse(writeHzc(model), back, &error)) << error;
    EXPECT_EQ(back.headerValue0, 0x12345678u);
    EXPECT_EQ(back.headerValue1, 7u);
    EXPECT_EQ(back.vertices, model.vertices);
    EXPECT_EQ(back.triangles, model.triangles);
    EXPECT_EQ(back.colours, model.colours);
    EXPECT_EQ(back.cellOffsets, model.cellOffsets);
    EXPECT_EQ(back.cellLists, model.cellLists);
    EXPECT_EQ(back.surfaceValues, model.surfaceValues);
    EXPECT_EQ(back.cellCount[0], 2);
    EXPECT_EQ(back.cellCount[1], 1);
    EXPECT_EQ(back.cellCount[2], 2);
    EXPECT_FLOAT_EQ(back.gridSize[0], 10.0f);
}

TEST(HzcFile, MissingSurfaceValuesLoadWithoutThem) {
    elHzcData model = squareModel();
    std::vector<uint8_t> bytes = writeHzc(model);
    // Cutting 4 bytes drops the last section whole, and cutting 1 leaves it partial; both files
    // must still parse.
    for (size_t cut : {size_t(4), size_t(1)}) {  // section gone, or cut short
        std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - long(cut));
        elHzcData back;
        ASSERT_TRUE(parse(shorter, back));
        EXPECT_FALSE(back.hasSurfaceValues());
    }
}

// Each case breaks one rule of the format; the reader must refuse the file.
TEST(HzcFile, MalformedFilesAreRefused) {
    const elHzcData good = squareModel();
    // Byte offset of the grid section: a 20-byte header, 12 bytes per vertex, 6 per triangle, 4
    // per colour, then a 4-byte offset count and 4 bytes per cell offset. With four offsets that
    // is 20 + 48 + 12 + 16 + 4 + 16 = 116, and the offset count itself sits at 96.
    const size_t gridAt = 20 + 4 * 12 + 2 * 6 + 4 * 4 + 4 + 4 * good.cellOffsets.size();
    // The grid section is 36 bytes, so the cell list count follows at gridAt + 36; the byte edits
    // below overwrite or truncate at these offsets.
    const size_t listsAt = gridAt + 36;
    struct Case {
        const char* what;
        std::function<void(elHzcData&)> editModel;
        std::function<void(std::vector<uint8_t>&)> editBytes;
    };
    const Case cases[] = {
        {"version 278", [](elHzcData& m) { m.version = 278; }, nullptr},
        {"no vertices", [](elHzcData& m) { m.vertices.clear(); m.triangles.clear(); }, nullptr},
        {"no triangles", [](elHzcData& m) { m.triangles.clear(); }, nullptr},
        {"index past the vertices", [](elHzcData& m) { m.triangles[4] = 4; }, nullptr},
        {"fewer colours than vertices", [](elHzcData& m) { m.colours.resize(2); }, nullptr},
        {"cell offset past the lists", [](elHzcData& m) { m.cellOffsets[1] = uint32_t(m.cellLists.size()); }, nullptr},
        {"cell names a missing triangle", [](elHzcData& m) { m.cellLists[0] = 2; }, nullptr},
        {"run without its end mark", [](elHzcData& m) { m.cellLists.back() = 0; }, nullptr},
        {"grid count does not match offsets", [](elHzcData& m) { m.cellCount[0] = 3; }, nullptr},
        {"zero grid count", [](elHzcData& m) { m.cellCount[1] = 0; }, nullptr},
        {"grid size 0 on x", [](elHzcData& m) { m.gridSize[0] = 0; }, nullptr},
        {"grid size 0 on y", [](elHzcData& m) { m.gridSize[1] = 0; }, nullptr},
        {"grid size 0 on z", [](elHzcData& m) { m.gridSize[2] = -0.0f; }, nullptr},
        {"negative grid size", [](elHzcData& m) { m.gridSize[0] = -10; }, nullptr},
        {"grid size not a number", [](elHzcData& m) { m.gridSize[1] = std::nanf(""); }, nullptr},
        {"infinite grid size", [](elHzcData& m) { m.gridSize[2] = INFINITY; }, nullptr},
        {"header cut", nullptr, [](std::vector<uint8_t>& b) { b.resize(19); }},
        {"vertices cut", nullptr, [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"huge offset count", nullptr, [&](std::vector<uint8_t>& b) { putU32(b, 20 + 48 + 12 + 16, 0x40000000u); }},
        {"grid cut", nullptr, [&](std::vector<uint8_t>& b) { b.resize(gridAt + 20); }},
        {"huge list count", nullptr, [&](std::vector<uint8_t>& b) { putU32(b, listsAt, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        elHzcData model = good;
        // Model edits are made before writing, so the writer itself encodes the invalid value;
        // byte edits act on the written file.
        if (c.editModel) c.editModel(model);
        std::vector<uint8_t> bytes = writeHzc(model);
        if (c.editBytes) c.editBytes(bytes);
        elHzcData back;
        std::string error;
        EXPECT_FALSE(parse(bytes, back, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(HzcFile, GridWriterListsATriangleInEveryCellItTouches) {
    // One small triangle straddling the middle of a 2 x 1 x 2 grid over a 10 x 10 square.
    elHzcData model;
    model.vertices = {4, 0, 4, 6, 0, 4, 4, 0, 6};
    model.triangles = {0, 1, 2};
    const float origin[3] = {0, 0, 0}, size[3] = {10, 1, 10};
    // The triangle spans x and z from 4 to 6, and each of the 2 x 2 cells is 5 units wide. It
    // therefore crosses the boundary at 5 on both axes and touches all four cells.
    buildHzcGrid(model, 2, 1, 2, origin, size);
    ASSERT_EQ(model.cellOffsets.size(), 4u);
    for (uint32_t offset : model.cellOffsets) {
        EXPECT_EQ(model.cellLists[offset], 0);
        EXPECT_EQ(model.cellLists[offset + 1], elHzcData::kEndOfCell);
    }
}
