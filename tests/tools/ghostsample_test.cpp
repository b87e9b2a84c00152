// The sample time trial's ghost points against the loop level it is raced on: the
// level is a 160 m square of path nodes around the origin with its grid at (0, -80)
// heading +X, so the ghost must start there, stay on the square and go once round it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ghostwriter/ghostrecording.h"

namespace {

std::vector<ghostWriterPoint> samplePoints() {
    const char* source = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tools/ghostwriter/samples/tst_timetrial.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ghostWriterPoint> points;
    std::string error;
    EXPECT_TRUE(readGhostWriterPoints(text.str(), points, error)) << error;
    return points;
}

// Distance from the square's edges (|x| = 80 or |z| = 80, each within the square).
float offRoute(const ghostWriterPoint& p) {
    const float ax = std::fabs(p.x), az = std::fabs(p.z);
    const float toX = std::fabs(ax - 80.0f) + std::fmax(0.0f, az - 80.0f);
    const float toZ = std::fabs(az - 80.0f) + std::fmax(0.0f, ax - 80.0f);
    return std::fmin(toX, toZ);
}

TEST(GhostSample, TheTimeTrialGhostDrivesOneLapOfTheLoopLevel) {
    const std::vector<ghostWriterPoint> points = samplePoints();
    ASSERT_GT(points.size(), 600u);
    EXPECT_NEAR(points.front().x, 0.0f, 1.0f) << "starts on the grid";
    EXPECT_NEAR(points.front().z, -80.0f, 1.0f);
    EXPECT_NEAR(std::sin(points.front().heading), 1.0f, 0.01f) << "heading +X as the grid does";
    // Each edge's middle is passed, in the loop's order: east, north, west, back south.
    const float marks[][2] = {{80, 0}, {0, 80}, {-80, 0}, {-40, -80}};
    size_t next = 0;
    for (const ghostWriterPoint& p : points) {
        EXPECT_LT(offRoute(p), 9.0f) << "at " << p.x << " " << p.z;
        if (next < 4 && std::hypot(p.x - marks[next][0], p.z - marks[next][1]) < 3.0f) ++next;
    }
    EXPECT_EQ(next, 4u) << "once round the square";
    EXPECT_GT(points.back().x, -10.0f) << "over the finish line just behind the grid";
    EXPECT_NEAR(points.back().z, -80.0f, 1.0f);
    for (size_t i = 10; i < points.size(); i += 10) {
        const float dx = points[i].x - points[i - 10].x, dz = points[i].z - points[i - 10].z;
        if (std::hypot(dx, dz) < 0.5f) continue;
        const float along = (dx * std::sin(points[i].heading) + dz * std::cos(points[i].heading)) / std::hypot(dx, dz);
        EXPECT_GT(along, 0.9f) << "point " << i;
    }
}

}  // namespace
