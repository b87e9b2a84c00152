// The collision grid's line walk: a line is clipped to the grid's box before it
// is walked, so a line from far away (or a grid placed far away, whose lines
// lose their precision) walks no more cells than the grid has; a grid whose
// box or cells per unit are not finite is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/files/hzcfile.h"
#include "tools/hzcwriter.h"

namespace {

// A damaged model found by fuzzing: its grid origin is about -1.7e38, so every
// query line near it maps to grid coordinates of the order of 1e31.
const uint8_t kFarGrid[] = {
    0x17, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xad, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x69,
    0xb1, 0x00, 0x00, 0x40, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x20, 0x41,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x20, 0x41, 0x2c, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,
    0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0xff, 0xff, 0xff, 0xfe, 0x00, 0x00, 0x00, 0x7a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41,
    0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x20, 0x66, 0x0c, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff,
    0x07, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0x01, 0x00, 0xff, 0xff, 0x09, 0x00, 0x49, 0x00,
};

uint32_t gridSteps(const wsCollisionModel& model) {
    const int32_t* n = model.cellCounts();
    return uint32_t(n[0] + n[1] + n[2]) + 3u;
}

// A 4 x 1 x 4 grid over a 10 x 10 square at y = 0.
elSSP<wsCollisionModel> walkSquareModel(const float origin[3], const float size[3]) {
    elHzcData model = makeHzcModel({0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0}, {0, 1, 2, 0, 2, 3}, {}, 4, 1, 4, {});
    buildHzcGrid(model, 4, 1, 4, origin, size);
    const std::vector<uint8_t> bytes = writeHzc(model);
    elSSP<wsCollisionModel> made(new wsCollisionModel());
    if (!made->loadFromMemory(bytes.data(), bytes.size())) return elSSP<wsCollisionModel>();
    return made;
}

}  // namespace

TEST(HzcGridWalk, AGridFarAwayWalksNoMoreCellsThanItHas) {
    elSSP<wsCollisionModel> model(new wsCollisionModel());
    ASSERT_TRUE(model->loadFromMemory(kFarGrid, sizeof kFarGrid));
    const elVec3 origin = model->gridOrigin();
    const elHzcData& d = model->data();
    const elVec3 span(d.gridSize[0], d.gridSize[1], d.gridSize[2]);
    const elVec3 lines[][2] = {
        {origin - span * 0.1f, origin + span * 1.1f},
        {origin + span, origin},
        {origin + elVec3(span.x * 0.5f, span.y * 2.0f, span.z * 0.5f), origin + elVec3(span.x * 0.5f, -span.y, span.z * 0.5f)},
        {elVec3(0, 0, 0), elVec3(1, 1, 1)},
    };
    std::vector<uint32_t> found;
    for (const auto& l : lines) {
        found.clear();
        model->gatherLine(elCollisionLine::fromPoints(l[0], l[1]), &found);
        EXPECT_LE(model->lastLineWalkSteps, gridSteps(*model));
        for (uint32_t t : found) EXPECT_LT(t, model->triangleCount());
    }
}

TEST(HzcGridWalk, ALineFromFarOutsideIsClippedToTheGrid) {
    const float origin[3] = {0, -1, 0}, size[3] = {10, 2, 10};
    elSSP<wsCollisionModel> model = walkSquareModel(origin, size);
    ASSERT_TRUE(model);
    const struct {
        elVec3 from, to;
        bool hits;
    } cases[] = {
        // Straight down through the square from far above: the cells at its foot.
        {elVec3(5, 1e6f, 5), elVec3(5, -1, 5), true},
        {elVec3(-1e6f, 0.5f, -1e6f), elVec3(5, -0.5f, 5), true},
        // From so far that the line's own numbers say little: still bounded.
        {elVec3(5, 1e30f, 5), elVec3(5, -1, 5), false},
        {elVec3(-1e30f, 0, 5), elVec3(1e30f, 0, 5), false},
        {elVec3(-1e30f, 0.5f, -1e30f), elVec3(5, -0.5f, 5), false},
        // Entirely outside the grid's box.
        {elVec3(20, 5, 20), elVec3(30, -5, 30), false},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> found;
        model->gatherLine(elCollisionLine::fromPoints(c.from, c.to), &found);
        EXPECT_LE(model->lastLineWalkSteps, gridSteps(*model)) << c.from.x << " " << c.from.y;
        if (c.hits) EXPECT_FALSE(found.empty()) << c.from.x << " " << c.from.y;
    }
}

TEST(HzcGridWalk, AGridWhoseExtentIsNotFiniteIsRefused) {
    const struct {
        float origin[3], size[3];
    } cases[] = {
        {{3.0e38f, 0, 0}, {1.0e38f, 2, 10}},   // the box's far side overflows
        {{0, -1, 0}, {1.0e-44f, 2, 10}},      // cells per unit overflow
    };
    for (const auto& c : cases) {
        elHzcData model = makeHzcModel({0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0}, {0, 1, 2, 0, 2, 3}, {}, 4, 1, 4, {});
        const float fine[3] = {0, -1, 0}, fineSize[3] = {10, 2, 10};
        buildHzcGrid(model, 4, 1, 4, fine, fineSize);
        for (int i = 0; i < 3; ++i) {
            model.gridOrigin[i] = c.origin[i];
            model.gridSize[i] = c.size[i];
        }
        const std::vector<uint8_t> bytes = writeHzc(model);
        elHzcData back;
        std::string error;
        EXPECT_FALSE(parseHzc(bytes.data(), bytes.size(), back, &error)) << c.origin[0] << " " << c.size[0];
        EXPECT_EQ("collision model: grid extent is not finite", error);
    }
}
