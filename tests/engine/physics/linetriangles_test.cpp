// The four- and eight-at-once line/triangle tests against the one-at-a-time
// test: the same hits and bit-identical distances, lane by lane, for hits in the open,
// on edges and corners, at the ends of the line, and for triangles that are
// edge-on, parallel, degenerate or behind; and the same nearest hits from a
// model's line walk either way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/collision/linetriangles.h"
#include "tools/hzcwriter.h"

namespace {

// Builds the prepared triangle from corners p, q, r: the two edges from p, their cross product as
// the unscaled normal, and its unit form. For P, Q, R the edges are (0,0,4) and (4,0,0), so the
// normal is (0,16,0), pointing up. Swapping Q and R flips it to (0,-16,0), which is why the
// reversed winding case misses a line coming from above.
elLineTriangle prepared(const elVec3& p, const elVec3& q, const elVec3& r) {
    const elVec3 e1 = q - p, e2 = r - p;
    const elVec3 n = elVec3::cross(e1, e2);
    return elLineTriangle{p, e1, e2, n, n.normalised()};
}

// Takes the raw bits of a float by copying, so the comparisons below demand identical results,
// telling 0 from -0, rather than equal values.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct lineCase {
    const char* name;
    elCollisionLine line;
    elLineTriangle triangle;
    bool hits;
};

// Triangle in the plane y = 0 with corners (0,0,0), (0,0,4), (4,0,0): its
// front faces +y.
const elVec3 P(0, 0, 0), Q(0, 0, 4), R(4, 0, 0);

// A line straight down from height `from` above (x, z), of the given length. The defaults run from
// y = 5 to y = -5, through the plane y = 0. down(1, 1, 5, 5) ends exactly on the plane, and a
// length of 4.999 stops just above it.
elCollisionLine down(float x, float z, float from = 5.0f, float length = 10.0f) {
    return elCollisionLine{elVec3(x, from, z), elVec3(0, -1, 0), length};
}

// The expected hits are those of the one-at-a-time test. Only the front face counts, and an end of
// the line lying on the plane counts. Parallel, edge-on, degenerate, zero-length and not-a-number
// inputs all miss.
std::vector<lineCase> cases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"open hit", down(1, 1), prepared(P, Q, R), true},
        {"from behind", elCollisionLine{elVec3(1, -5, 1), elVec3(0, 1, 0), 10}, prepared(P, Q, R), false},
        {"reversed winding", down(1, 1), prepared(P, R, Q), false},
        {"on the first edge", down(0, 2), prepared(P, Q, R), true},
        {"on the second edge", down(2, 0), prepared(P, Q, R), true},
        {"on the long edge", down(2, 2), prepared(P, Q, R), true},
        {"on a corner", down(4, 0), prepared(P, Q, R), true},
        {"on the first corner", down(0, 0), prepared(P, Q, R), true},
        {"just outside the long edge", down(2.01f, 2.01f), prepared(P, Q, R), false},
        {"ends on the plane", down(1, 1, 5, 5), prepared(P, Q, R), true},
        {"ends 0.001 short", down(1, 1, 5, 4.999f), prepared(P, Q, R), false},
        {"starts on the plane", down(1, 1, 0, 3), prepared(P, Q, R), true},
        {"starts below", down(1, 1, -0.5f, 3), prepared(P, Q, R), false},
        {"parallel above", elCollisionLine{elVec3(-1, 1, 1), elVec3(1, 0, 0), 10}, prepared(P, Q, R), false},
        {"parallel in the plane", elCollisionLine{elVec3(-1, 0, 1), elVec3(1, 0, 0), 10}, prepared(P, Q, R), false},
        {"upright triangle met head-on", elCollisionLine{elVec3(1, 0.5f, 0.5f), elVec3(-1, 0, 0), 10},
         prepared(elVec3(0, 0, 0), elVec3(0, 2, 0), elVec3(0, 0, 2)), true},
        {"edge-on, seen along its plane", down(0, 1), prepared(elVec3(0, 0, 0), elVec3(0, 2, 0), elVec3(0, 0, 2)), false},
        {"degenerate triangle", down(1, 0), prepared(elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(2, 0, 0)), false},
        {"slanted hit", elCollisionLine{elVec3(3, 2, -1), elVec3(-0.6f, -0.64f, 0.48f), 20}, prepared(P, Q, R), true},
        {"zero direction", elCollisionLine{elVec3(1, 1, 1), elVec3(0, 0, 0), 0}, prepared(P, Q, R), false},
        {"not a number", elCollisionLine{elVec3(1, nan, 1), elVec3(0, -1, 0), 10}, prepared(P, Q, R), false},
    };
}

// The several-at-once tests, four and eight wide.
uint32_t together(int width, const elCollisionLine& line, const elLineTriangle* const* tris, float* d) {
    // Any width other than 8 takes the four-wide test.
    return width == 8 ? lineHitsPreparedTriangles8(line, tris, d) : lineHitsPreparedTriangles4(line, tris, d);
}

// Runs a several-wide test with `subject` in lane `lane` and the others
// filled with neighbouring cases (of the same line), and checks every lane.
void expectLaneAgrees(const lineCase& subject, const std::vector<lineCase>& all, int width, int lane) {
    float scalarDistance = -7.0f;
    const bool scalar = lineHitsPreparedTriangle(subject.line, subject.triangle, scalarDistance);
    EXPECT_EQ(scalar, subject.hits) << subject.name;
    const elLineTriangle* tris[8];
    // Lanes other than the subject's take triangles from the table by (k * 5 + 3) mod its size;
    // with 21 cases, lanes 0 to 4 take cases 3, 8, 13, 18 and 2. They are tested with the
    // subject's line, not their own, and each is checked against the one-at-a-time test.
    for (int k = 0; k < width; ++k) tris[k] = &all[(size_t(k) * 5 + 3) % all.size()].triangle;
    tris[lane] = &subject.triangle;
    float d[8];
    const uint32_t mask = together(width, subject.line, tris, d);
    for (int k = 0; k < width; ++k) {
        float one = 0;
        const bool hit = lineHitsPreparedTriangle(subject.line, *tris[k], one);
        // Bit k of the mask answers for lane k, and a distance is compared only where that lane
        // hits.
        ASSERT_EQ(hit, ((mask >> k) & 1) != 0) << subject.name << " width " << width << " lane " << k;
        if (hit) EXPECT_EQ(bits(one), bits(d[k])) << subject.name << " width " << width << " lane " << k;
    }
    if (scalar) EXPECT_EQ(bits(scalarDistance), bits(d[lane])) << subject.name;
}

// Every case in every lane of both widths: 21 cases times 12 lane positions, 252 runs.
TEST(LineTriangles, SeveralAtOnceAgreesWithOneAtATimeOnATableOfCases) {
    const std::vector<lineCase> all = cases();
    for (const lineCase& c : all)
        for (int width : {4, 8})
            for (int lane = 0; lane < width; ++lane) expectLaneAgrees(c, all, width, lane);
}

TEST(LineTriangles, SeveralAtOnceAgreesOnRandomAndGridSnappedTriangles) {
    // Corners and line ends on a coarse grid make exact edge and corner
    // hits common; free ones cover the rest.
    std::mt19937 rng(99);
    // Snapped corners have integer coordinates from -3 to 3, and line ends are such points
    // doubled, so both lie on whole numbers where lines run exactly through edges and corners.
    // Free points are uniform in [-3, 3).
    std::uniform_int_distribution<int> snap(-3, 3);
    std::uniform_real_distribution<float> free(-3.0f, 3.0f);
    int hits = 0;
    for (int round = 0; round < 20000; ++round) {
        // Even rounds snap and odd rounds are free. Rounds 0 and 1 of each four use width 4 and
        // rounds 2 and 3 use width 8, so each width sees both kinds.
        const bool snapped = round % 2 == 0;
        auto point = [&] {
            return snapped ? elVec3(float(snap(rng)), float(snap(rng)), float(snap(rng))) : elVec3(free(rng), free(rng), free(rng));
        };
        const elCollisionLine line = elCollisionLine::fromPoints(point() * 2.0f, point() * 2.0f);
        const int width = round % 4 < 2 ? 4 : 8;
        elLineTriangle tris[8];
        const elLineTriangle* pointers[8];
        for (int k = 0; k < width; ++k) {
            tris[k] = prepared(point(), point(), point());
            pointers[k] = &tris[k];
        }
        float d[8];
        const uint32_t mask = together(width, line, pointers, d);
        for (int k = 0; k < width; ++k) {
            float one = 0;
            const bool hit = lineHitsPreparedTriangle(line, tris[k], one);
            ASSERT_EQ(hit, ((mask >> k) & 1) != 0) << "round " << round << " lane " << k;
            if (hit) {
                ASSERT_EQ(bits(one), bits(d[k])) << "round " << round << " lane " << k;
                ++hits;
            }
        }
    }
    // Guards against draws where nearly every lane misses, which would make agreement trivial.
    EXPECT_GT(hits, 1000) << "the rounds must include many hits";
}

TEST(LineTriangles, ModelLineWalkFindsTheSameNearestHitsEitherWay) {
    // A soup of small triangles in a grid; lines in every direction, asked
    // for the nearest hit and for any hit.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(0.0f, 60.0f), offset(-4.0f, 4.0f);
    elHzcData data;
    // Each of the 900 triangles has three vertices of its own, within 4 of a centre with x and z
    // in [0, 60) and y in [0, 30). The index t * 3 + k reaches at most 2699, which fits in
    // uint16_t.
    for (uint16_t t = 0; t < 900; ++t) {
        const float x = coordinate(rng), y = coordinate(rng) * 0.5f, z = coordinate(rng);
        for (int k = 0; k < 3; ++k) {
            data.vertices.insert(data.vertices.end(), {x + offset(rng), y + offset(rng), z + offset(rng)});
            data.triangles.push_back(uint16_t(t * 3 + k));
        }
    }
    // The grid spans -5 to 65 on x and z and -5 to 35 on y, which holds every vertex, in cells 10
    // units on a side.
    const float origin[3] = {-5, -5, -5}, size[3] = {70, 40, 70};
    buildHzcGrid(data, 7, 4, 7, origin, size);
    const std::vector<uint8_t> bytes = writeHzc(data);
    wsCollisionModel fours, single;
    ASSERT_TRUE(fours.loadFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(single.loadFromMemory(bytes.data(), bytes.size()));
    // Both models load the same bytes; only this one turns off the several-at-once line tests.
    single.setLineTestsTogether(false);
    // Line ends range past the grid on every side, so many lines start or end outside it.
    std::uniform_real_distribution<float> anywhere(-10.0f, 70.0f);
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const elCollisionLine line =
            elCollisionLine::fromPoints(elVec3(anywhere(rng), anywhere(rng), anywhere(rng)), elVec3(anywhere(rng), anywhere(rng), anywhere(rng)));
        // Both the nearest hit and any hit must agree in triangle and distance bits, so even the
        // first hit found must be the same triangle.
        for (bool any : {false, true}) {
            uint32_t ta = 0, tb = 0;
            float da = 0, db = 0;
            const bool a = fours.nearestLineHit(line, any, ta, da);
            const bool b = single.nearestLineHit(line, any, tb, db);
            ASSERT_EQ(a, b) << "line " << i;
            if (!a) continue;
            ++found;
            ASSERT_EQ(ta, tb) << "line " << i;
            ASSERT_EQ(bits(da), bits(db)) << "line " << i;
        }
    }
    // Both paths must also have marked the same triangles as tested, not only found the same hits.
    for (uint32_t t = 0; t < fours.triangleCount(); ++t)
        ASSERT_EQ(fours.wasTested(t), single.wasTested(t)) << "triangle " << t << " marked tested alike";
    EXPECT_GT(found, 500);
}

}  // namespace
