// Shapes, flags and links of the trigger base, tested through the manager's
// per-car test where the contract is about what a car sees.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/triggerbase.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// Tests the trigger base's point, segment and car-box tests for each shape kind, its flag values
// after construction, reset and disabling, its per-view link counting, and how a moved or reshaped
// trigger is derived again. The Recorder subclass logs each callback as text, noting whether the
// car's inside bit is already set at that moment, so a test can compare the log with the expected
// order. The fixture tests create the manager singleton, hand it triggers made with new that the
// tests never delete themselves, drive cars through the race double and destroy the manager in
// TearDown.
elMatrix43 placed(const elVec3& x, const elVec3& y, const elVec3& z, const elVec3& p) { return elMatrix43(x, y, z, p); }

// Builds a transform whose axes are the world axes scaled by sx, sy and sz. What the scale means
// depends on the kind, as ContainsPointPerKind shows: a box and a sphere reach half of each axis,
// an ellipsoid the whole axis.
elMatrix43 scaled(float sx, float sy, float sz, const elVec3& p) {
    return placed(elVec3(sx, 0, 0), elVec3(0, sy, 0), elVec3(0, 0, sz), p);
}

class Recorder : public gaTriggerBase {
public:
    Recorder(int32_t kind, const char* name, const elMatrix43& transform) : gaTriggerBase(kind, name, transform) {
        // Sets the car-distance extra flag so the manager reports a distance through
        // onCarDistance, which CarExactlyAtTheSummedRadiiIsNotTested reads back from lastDistance.
        extraFlags |= kExtraCarDistance;
    }
    void onEnter(int32_t car, const elVec3& point) override {
        // Records whether the car's inside bit is already set when the callback runs; the manager
        // tests expect it to be still clear during enter.
        events.push_back("enter " + std::to_string(car) + (isInside(car) ? " inside" : " outside"));
    }
    void onExit(int32_t car) override {
        events.push_back("exit " + std::to_string(car) + (isInside(car) ? " inside" : " outside"));
    }
    void whileInside(int32_t car, const elVec3&) override { events.push_back("inside " + std::to_string(car)); }
    void onCarDistance(int32_t car, float value) override { lastDistance = value; }
    void onLinkChanged(int32_t view, bool live) override {
        events.push_back("link " + std::to_string(view) + (live ? " on" : " off"));
    }
    std::vector<std::string> events;
    // Starts at 1 so that a reported distance of 0 can be told apart from no call at all.
    float lastDistance = 1.0f;
};

// Builds an unrotated car box at p, with its inverse computed from the transform for local-space
// tests and its radius taken as the half-extent diagonal, so half extents (1, 1, 1) give a radius
// of sqrt 3.
gaTriggerCarBox carBoxAt(const elVec3& p, const elVec3& half) {
    gaTriggerCarBox b;
    b.transform.row[3] = p;
    b.inverse = b.transform;
    b.inverse.invert();
    b.halfExtents = half;
    b.radius = half.length();
    return b;
}

TEST(TriggerBase, FlagsOfANewTriggerAndOfAReset) {
    Recorder t(kTriggerSphere, "t", scaled(2, 2, 2, elVec3()));
    // A new trigger starts with flags 0x03, while reset turns 0xFF into 0x77, clearing bits 0x80
    // and 0x08, and also zeroes the inside mask and every link count.
    EXPECT_EQ(t.flags, 0x03);
    t.flags = 0xFF;
    t.insideMask = 5;
    t.linkCount[3] = 2;
    t.reset();
    EXPECT_EQ(t.flags, 0x77);
    EXPECT_EQ(t.insideMask, 0u);
    EXPECT_EQ(t.linkCount[3], 0);
}

TEST(TriggerBase, ContainsPointPerKind) {
    struct Case {
        int32_t kind;
        elMatrix43 transform;
        elVec3 point;
        float radius;
        bool inside;
        const char* what;
    };
    // With axis scale 2 around x = 10, the box spans 9 to 11 on X, the sphere has radius 1, and
    // the ellipsoid's X semi-axis is 2, so 11.9 is inside. The rectangle is a plate in local Z =
    // 0: a point 0.2 off it is reached by a radius of 0.3 but not by 0.1.
    const elMatrix43 unit = scaled(2, 2, 2, elVec3(10, 0, 0));
    const Case cases[] = {
        {kTriggerBox, unit, elVec3(11, 0, 0), 0.0f, true, "point on a box face, radius 0"},
        {kTriggerBox, unit, elVec3(11.01f, 0, 0), 0.0f, false, "just outside a box face"},
        {kTriggerBox, unit, elVec3(11.5f, 0, 0), 0.6f, true, "outside, reached by the radius"},
        {kTriggerSphere, unit, elVec3(11, 0, 0), 0.0f, true, "sphere radius = half of X"},
        {kTriggerEllipsoid, unit, elVec3(11.9f, 0, 0), 0.0f, true, "ellipsoid semi-axis = full X"},
        {kTriggerDome, unit, elVec3(10, -0.5f, 0), 0.0f, false, "dome keeps local Y >= 0 only"},
        {kTriggerDome, unit, elVec3(10, 0.5f, 0), 0.0f, true, "dome upper half"},
        {kTriggerRectangle, unit, elVec3(10.5f, 0.5f, 0.2f), 0.3f, true, "near the plate"},
        {kTriggerRectangle, unit, elVec3(10.5f, 0.5f, 0.2f), 0.1f, false, "too far off the plate"},
        {kTriggerRectangle, unit, elVec3(12.1f, 0, 0), 0.05f, false, "beside the plate's edge"},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh trigger, so no inside or link state carries over from the case
        // before.
        Recorder t(c.kind, "t", c.transform);
        EXPECT_EQ(t.containsPoint(c.point, c.radius), c.inside) << c.what;
    }
}

TEST(TriggerBase, SegmentsPerKind) {
    struct Case {
        int32_t kind;
        elVec3 a, b;
        bool hit;
        const char* what;
    };
    const Case cases[] = {
        {kTriggerRectangle, elVec3(0.2f, 0.2f, -1), elVec3(0.2f, 0.2f, 1), true, "through the plate"},
        {kTriggerRectangle, elVec3(0.2f, 0.2f, 0.5f), elVec3(0.2f, 0.2f, 1), false, "short of the plate"},
        {kTriggerOrientedBox, elVec3(-5, 0.9f, 0), elVec3(5, 0.9f, 0), true, "through the box"},
        {kTriggerOrientedBox, elVec3(-5, 1.1f, 0), elVec3(5, 1.1f, 0), false, "above the box"},
        {kTriggerDome, elVec3(-5, 0.5f, 0), elVec3(5, 0.5f, 0), true, "through the dome"},
        {kTriggerDome, elVec3(-5, -0.5f, 0), elVec3(5, -0.5f, 0), false, "below the dome"},
    };
    for (const Case& c : cases) {
        Recorder t(c.kind, "t", scaled(2, 2, 2, elVec3()));
        // The out point starts finite, so the check after the call catches any hit or miss that
        // writes NaN or infinity into it.
        elVec3 p(99, 99, 99);
        EXPECT_EQ(t.intersectsSegment(c.a, c.b, &p), c.hit) << c.what;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
    }
}

TEST(TriggerBase, DomeIsNotHitByABoxWhollyBelowIt) {
    Recorder dome(kTriggerDome, "d", scaled(4, 4, 4, elVec3()));
    elVec3 p;
    // Box from y -2.5 to -0.5 overlaps the ellipsoid's lower half only.
    EXPECT_FALSE(dome.testCarBox(0, carBoxAt(elVec3(0, -1.5f, 0), elVec3(1, 1, 1)), p));
    // Raised so that it spans y 0.5 to 2.5, the same box overlaps the dome's upper half and hits.
    EXPECT_TRUE(dome.testCarBox(0, carBoxAt(elVec3(0, 1.5f, 0), elVec3(1, 1, 1)), p));
    Recorder full(kTriggerEllipsoid, "e", scaled(4, 4, 4, elVec3()));
    // A full ellipsoid of the same size is hit by the lower box, so the dome's miss above comes
    // only from its cut at local Y = 0.
    EXPECT_TRUE(full.testCarBox(0, carBoxAt(elVec3(0, -1.5f, 0), elVec3(1, 1, 1)), p));
}

TEST(TriggerBase, ZeroOrNaNAxesNeverHitAndGiveFinitePoints) {
    const float nan = std::nanf("");
    // The degenerate shapes are: every axis zero, a NaN X axis, a flat Z axis and a NaN position.
    const elMatrix43 shapes[] = {scaled(0, 0, 0, elVec3()), scaled(nan, 1, 1, elVec3()), scaled(2, 2, 0, elVec3()),
                                 scaled(1, 1, 1, elVec3(nan, 0, 0))};
    // Runs every kind from kTriggerRectangle through kTriggerDome, which relies on those constants
    // being consecutive.
    for (int32_t kind = kTriggerRectangle; kind <= kTriggerDome; ++kind) {
        for (const elMatrix43& m : shapes) {
            // A plate needs no depth: its zero Z axis is a valid plate.
            if (kind == kTriggerRectangle && &m == &shapes[2]) continue;
            Recorder t(kind, "t", m);
            elVec3 p;
            EXPECT_FALSE(t.testCarBox(0, carBoxAt(elVec3(), elVec3(1, 1, 1)), p)) << kind;
            EXPECT_FALSE(t.containsPoint(elVec3(), 0.0f)) << kind;
            EXPECT_FALSE(t.intersectsSegment(elVec3(-1, 0, 0), elVec3(1, 0, 0), &p)) << kind;
            // Even for a degenerate shape, the derived bounding radius and position must stay
            // finite.
            EXPECT_TRUE(std::isfinite(t.boundingRadius) && std::isfinite(t.position().x)) << kind;
        }
    }
}

TEST(TriggerBase, LinksShapesAndEnabling) {
    Recorder t(kTriggerSphere, "t", scaled(2, 2, 2, elVec3()));
    // Unlinking a view whose count is 0 gives no callback and leaves the count at 0.
    t.setLinked(0, false);
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(t.linkCount[0], 0);
    // Two links in a row log only one "on", and two unlinks in a row below log only one "off".
    t.setLinked(0, true);
    t.setLinked(0, true);
    EXPECT_EQ(t.events, std::vector<std::string>{"link 0 on"});
    t.setLinked(0, false);
    t.setLinked(0, false);
    EXPECT_EQ(t.events.back(), "link 0 off");
    EXPECT_EQ(t.events.size(), 2u);

    // The test expects the earlier position and bounding radius (origin and 1) to remain after
    // this setShape with the same kind.
    t.setShape(kTriggerSphere, scaled(8, 8, 8, elVec3(5, 5, 5)));
    EXPECT_EQ(t.position(), elVec3());
    EXPECT_FLOAT_EQ(t.boundingRadius, 1.0f);

    t.setEnabled(false);
    // Disabling a new trigger is expected to give 0x03, and doing the same with kReplay set is
    // expected to give 0x06.
    EXPECT_EQ(t.flags, 0x03);
    t.flags |= gaTriggerFlags::kReplay;
    t.setEnabled(false);
    EXPECT_EQ(t.flags, 0x06);
}

TEST(TriggerBase, AMovedShapeIsDerivedAgain) {
    Recorder box(kTriggerBox, "b", scaled(2, 2, 2, elVec3()));
    // setPosition derives the shape again, so the box now covers x 9 to 11 and no longer contains
    // the origin.
    box.setPosition(elVec3(10, 0, 0));
    EXPECT_TRUE(box.containsPoint(elVec3(10.9f, 0, 0), 0.0f));
    EXPECT_FALSE(box.containsPoint(elVec3(0, 0, 0), 0.0f));
    Recorder plate(kTriggerRectangle, "r", scaled(2, 2, 2, elVec3()));
    plate.setPosition(elVec3(0, 0, 10));
    // The plate's plane follows the move and passes through the new centre.
    EXPECT_FLOAT_EQ(plate.plane.distanceTo(elVec3(0, 0, 10)), 0.0f);
    Recorder ellipsoid(kTriggerEllipsoid, "e", scaled(1, 1, 1, elVec3()));
    ellipsoid.setPosition(elVec3(5, 0, 0));
    EXPECT_TRUE(ellipsoid.containsPoint(elVec3(5.5f, 0, 0), 0.0f));
}

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        manager = gaTriggerManager::create();
        // Gives each update a 60 Hz frame, so a velocity of 300 moves a car 300 / 60 = 5 units a
        // frame.
        stepTimeScaled = 1.0f / 60.0f;
    }
    void TearDown() override { gaTriggerManager::destroy(); }
    TriggerRaceDouble race;
    gaTriggerManager* manager = nullptr;
};

TEST_F(ManagerFixture, CarExactlyAtTheSummedRadiiIsNotTested) {
    auto* t = new Recorder(kTriggerSphere, "s", scaled(2, 2, 2, elVec3()));
    manager->addTrigger(t);
    // Car box radius: half extents (1.5, 0, 0) give radius 1.5; sphere radius 1.
    auto& car = race.addCar(elVec3(2.5f, 0, 0), true);
    // The centre at 2.5 equals 1.5 + 1 exactly, and the test expects a reported distance of 0 and
    // no enter, so radii that only touch count as not overlapping.
    car.boxSize = elVec3(3, 0, 0);
    manager->update();
    EXPECT_FLOAT_EQ(t->lastDistance, 0.0f);
    EXPECT_TRUE(t->events.empty());
}

TEST_F(ManagerFixture, FastCarCrossingARectangleHitsOnceOnTheFrameItChangesSide) {
    // A 6 by 6 plate lying in local Z = 0.
    auto* t = new Recorder(kTriggerRectangle, "plate", scaled(6, 6, 1, elVec3()));
    manager->addTrigger(t);
    auto& car = race.addCar(elVec3(0, 0, -3), true);
    car.boxSize = elVec3(1, 1, 1);
    car.velocity = elVec3(0, 0, 300);  // 5 units a frame
    // Reset runs after the car is added, and the log is then cleared so that only the three placed
    // frames count.
    manager->resetForRace();
    t->events.clear();
    // The car jumps from z -2.5 to 2.5 to 7.5 and is never on the plate in any frame, so the enter
    // must come from crossing between the first two frames, with the exit on the next frame.
    for (float z : {-2.5f, 2.5f, 7.5f}) {
        race.place(0, elVec3(0, 0, z));
        manager->update();
    }
    EXPECT_EQ(t->events, (std::vector<std::string>{"enter 0 outside", "exit 0 outside"}));
}

}  // namespace
