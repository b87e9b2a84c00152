/*
 * Checks what the collision device and the physics debug drawer send to a recording draw sink. For
 * the device, it checks colours, counts and line-test marks; for the drawer, its focus radius and
 * text handling. The fixture installs the sink globally before each test and removes it before the
 * device is emptied. The first test relies on a fixed order: a line test marks triangles, the next
 * debug draw shows and then clears those marks, and a second draw shows them cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/physworld.h"
#include "support/memoryfiles.h"
#include "tools/hzcwriter.h"

namespace {

// Stamps each line with the colour most recently set. Spheres and texts are kept as given.
class RecordingSink : public elPhysDrawSink {
public:
    void setColour(const elColour& c) override { colour = c; }
    void line(const elVec3& a, const elVec3& b) override { lines.push_back({a, b, colour}); }
    void sphere(const elVec3& c, float r) override { spheres.push_back({c, r}); }
    // Only the current colour and the first corner's colour are kept for a filled triangle; the
    // other corners are ignored.
    void triangle(const elVec3&, const elVec3&, const elVec3&, const elColour& ca, const elColour&,
                  const elColour&) override {
        fills.push_back({colour, ca});
    }
    void text3d(const elVec3&, const char* text) override { texts.push_back(text); }

    struct Line { elVec3 a, b; elColour c; };
    struct Fill { elColour current, corner; };
    elColour colour;
    std::vector<Line> lines;
    std::vector<std::pair<elVec3, float>> spheres;
    std::vector<Fill> fills;
    std::vector<std::string> texts;
};

class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override { elPhysDrawSink::set(&sink); }
    void TearDown() override {
        elPhysDrawSink::set(nullptr);
        device.removeAll();
    }
    RecordingSink sink;
    memoryFileManager files;
    wsCollisionDevice3d device;
};

// Exact comparison on all four channels, since the expected colours are the same literals the
// drawing code is checked against.
bool sameColour(const elColour& a, const elColour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TEST_F(DebugDrawTest, TrianglesUseThePaletteAndShowWhatLineTestsTouched) {
    // Two small up-facing triangles in opposite cells of a 2 x 1 x 2 grid.
    elHzcData m = makeHzcModel({0, 0, 0, 2, 0, 4, 4, 0, 0, 6, 0, 6, 8, 0, 10, 10, 0, 6}, {0, 1, 2, 3, 4, 5}, {9, 73},
                               2, 1, 2);
    files.add("graphics/dbg.hzc", writeHzc(m));
    elSSP<elCollisionPrimitive3d> mesh = device.createTrimesh(elModelResource("dbg"), 1);
    device.addPrimitive(mesh.get());
    // The vertical line at x = 8, z = 8 falls inside triangle (6,6), (8,10), (10,6) in xz and
    // misses (0,0), (2,4), (4,0). No hit list is needed, only the mark.
    device.lineTest(elCollisionLine::fromPoints(elVec3(8, 5, 8), elVec3(8, -5, 8)), nullptr, 1, 0);  // triangle 1 only
    device.debugDraw(elVec3(5, 0, 5), false);
    ASSERT_EQ(sink.fills.size(), 2u);
    EXPECT_EQ(sink.lines.size(), 6u);
    EXPECT_TRUE(sameColour(sink.lines[0].c, elColour(1, 0, 0, 0.75f)));
    // Entry 9 for sand; any value with a flag bit uses entry 14.
    EXPECT_TRUE(sameColour(sink.fills[0].corner, elColour(0.75f, 0.55f, 0.55f, 1)));
    EXPECT_TRUE(sameColour(sink.fills[1].corner, elColour(0.99f, 0, 0.99f, 1)));
    // The untested triangle keeps a dark red fill, while the one the line touched is drawn in a
    // different current colour.
    EXPECT_TRUE(sameColour(sink.fills[0].current, elColour(0.5f, 0, 0, 0.55f)));
    EXPECT_TRUE(sameColour(sink.fills[1].current, elColour(0.5f, 0.8f, 0, 0.55f)));
    // The tested marks are cleared by the drawing.
    sink.fills.clear();
    device.debugDraw(elVec3(5, 0, 5), false);
    ASSERT_EQ(sink.fills.size(), 2u);
    // After the first draw, triangle 1 is back to the untested colour.
    EXPECT_TRUE(sameColour(sink.fills[1].current, elColour(0.5f, 0, 0, 0.55f)));
}

// With radius squared 4 (radius 2), a line is kept if either end lies inside. The contact point at
// distance 1 is drawn, and the text at (9,9,9) is dropped.
TEST_F(DebugDrawTest, PhysicsDrawerHonoursItsFocus) {
    elPhysDebugDraw drawer;
    drawer.m_focusCentre = elVec3(0, 0, 0);
    drawer.m_focusRadiusSquared = 4;
    // Ends at x = 5 and 6 are both beyond 2, so nothing is drawn.
    drawer.drawLine(btVector3(5, 0, 0), btVector3(6, 0, 0), btVector3(1, 0, 0));   // both ends outside
    drawer.drawLine(btVector3(1, 0, 0), btVector3(6, 0, 0), btVector3(0, 1, 0));   // one end inside
    drawer.drawContactPoint(btVector3(0, 1, 0), btVector3(0, 1, 0), 0, 0, btVector3(0, 0, 1));
    drawer.draw3dText(btVector3(9, 9, 9), "far");
    drawer.draw3dText(btVector3(0, 0, 1), "%s%n");
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_TRUE(sameColour(sink.lines[0].c, elColour(0, 1, 0, 1)));
    EXPECT_EQ(sink.lines[1].b, elVec3(0, 3, 0));  // point + 2 x normal
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "%s%n");  // literal, never a format
    drawer.m_focusRadiusSquared = 0;  // no limit
    drawer.drawLine(btVector3(50, 0, 0), btVector3(60, 0, 0), btVector3(1, 1, 1));
    EXPECT_EQ(sink.lines.size(), 3u);
}
