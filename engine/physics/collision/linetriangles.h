#pragma once
// The one-sided line/triangle test of the collision models, on triangles
// prepared at load (first corner, edges and their cross product), one at a
// time or four at once. Both forms do the same float operations in the same
// order, so they give the same hits and bit-identical distances.

#include <cstdint>

#include "engine/core/math/vec.h"

struct elCollisionLine;

// One cache line per triangle: what a line test reads, and the unit normal
// a hit reports.
struct alignas(64) elLineTriangle {
    elVec3 p, e1, e2, n;  // n = e1 x e2
    elVec3 unit;          // n normalised ((0, 0, 1) when it counts as zero)
};

// True when the line meets the triangle's front face (the side n points out
// of) within its length; the distance along the line is written then.
bool lineHitsPreparedTriangle(const elCollisionLine& line, const elLineTriangle& tri, float& distance);

// The same test of four triangles: bit i of the result is set when
// triangles[i] is hit, and distances[i] is written for each hit.
uint32_t lineHitsPreparedTriangles4(const elCollisionLine& line, const elLineTriangle* const triangles[4],
                                    float distances[4]);

// The same test of eight triangles, with AVX where the processor has it
// (else as two fours); bit i of the result for triangles[i].
uint32_t lineHitsPreparedTriangles8(const elCollisionLine& line, const elLineTriangle* const triangles[8],
                                    float distances[8]);
// Whether lineHitsPreparedTriangles8 runs as one eight-wide test.
bool lineTestsEightWide();
