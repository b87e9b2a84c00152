/*
 * Exercises the box-collision helpers. It covers oriented-box overlap and its contact point, the
 * preferred separation direction, segment tests against a box attached to a body, the manager's
 * all and active lists, and averaged contact sums. SetUp creates the collision manager for each
 * test and TearDown destroys it, so boxes registered in one test cannot carry into the next. A
 * physics world stepping at 1/120 s exists for each test's lifetime.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/math/matrix43.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/vehicle/handling/collbox.h"

namespace {

// Only the translation row is written; the other rows stay as elMatrix43 default-constructs them.
elMatrix43 at(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

class CollBoxTest : public ::testing::Test {
protected:
    // The manager has to exist before any box is built, since the list test reaches it through
    // instance() and a destroyed box is expected to leave its lists.
    void SetUp() override { gaCollManager::createIfAbsent(); }
    void TearDown() override { gaCollManager::destroy(); }
    elPhysWorld world{1.0f / 120.0f};
};

}  // namespace

TEST_F(CollBoxTest, HeightDifferenceShrinksTheBoxes) {
    const elVec3 half(1, 2, 1);
    struct Case {
        float height;
        float reach;  // largest sideways gap that still touches
    } cases[] = {{1.0f, 2.0f}, {1.6f, 1.8f}, {2.2f, 1.6f}, {3.0f, 1.6f}};
    for (const Case& c : cases) {
        EXPECT_TRUE(intersectOrientedBoxes(half, half, at(0, 0, 0), at(c.reach - 0.01f, c.height, 0), elVec3(), nullptr))
            << c.height;
        EXPECT_FALSE(intersectOrientedBoxes(half, half, at(0, 0, 0), at(c.reach + 0.01f, c.height, 0), elVec3(), nullptr))
            << c.height;
    }
}

// Unit boxes 2 apart touch face to face, and the point is expected on the shared face at x = 1; at
// 0.001 further apart they separate.
TEST_F(CollBoxTest, TouchingFacesIntersectWithAPointBetween) {
    elVec3 point;
    ASSERT_TRUE(intersectOrientedBoxes(elVec3(1, 1, 1), elVec3(1, 1, 1), at(0, 0, 0), at(2, 0, 0), elVec3(), &point));
    EXPECT_NEAR(point.x, 1.0f, 1e-5f);
    EXPECT_FALSE(intersectOrientedBoxes(elVec3(1, 1, 1), elVec3(1, 1, 1), at(0, 0, 0), at(2.001f, 0, 0), elVec3(), &point));
    // Overlapping and turned: the point lies inside the first box.
    elMatrix43 turned;
    turned.setRotationY(0.5f);
    turned.row[3] = elVec3(1.5f, 0.2f, 0.3f);
    // The bounds that follow allow 1e-4 of slack for rounding.
    ASSERT_TRUE(intersectOrientedBoxes(elVec3(1, 0.5f, 2), elVec3(1, 0.5f, 2), at(0, 0, 0), turned, elVec3(0, 0, 5), &point));
    EXPECT_LE(std::fabs(point.x), 1.0001f);
    EXPECT_LE(std::fabs(point.y), 0.5001f);
    EXPECT_LE(std::fabs(point.z), 2.0001f);
}

// At speed 9 the offset alone comes back, at 15 the result is a halfway blend, at 25 it points
// along the speed, and with both inputs zero it falls back to +z. The half case checks the ratio x
// = z / 15, so it holds whether or not the blend is rescaled: (0.5, 0, 7.5) gives 0.5 = 7.5 / 15.
TEST_F(CollBoxTest, PreferredDirectionBlendsWithTheRelativeSpeed) {
    const elVec3 offset(1, 0, 0);
    EXPECT_EQ(collPreferredDirection(offset, elVec3(0, 0, 9)), elVec3(1, 0, 0));
    const elVec3 half = collPreferredDirection(offset, elVec3(0, 0, 15));
    EXPECT_NEAR(half.x, half.z / 15.0f, 1e-5f);  // lerp of (1, 0, 0) and (0, 0, 15) at 0.5
    const elVec3 fast = collPreferredDirection(offset, elVec3(0, 0, 25));
    EXPECT_NEAR(fast.z, 1.0f, 1e-6f);
    EXPECT_EQ(collPreferredDirection(elVec3(), elVec3()), elVec3(0, 0, 1));
}

// The box follows a body at x = 10 with half sizes (1, 0.5, 2), so it spans x 9 to 11, y -0.5 to
// 0.5 and z -2 to 2. Each miss stays clear along one axis only, either a face normal or one of the
// three edge cross axes. For example, the y-z case runs along y + z = 2.8, past the corner where y
// + z = 2.5.
TEST_F(CollBoxTest, SegmentTestHasOneCasePerSeparatingAxis) {
    gaPhys body(0, "car");
    body.m_transform = at(10, 0, 0);
    gaCollBox box(&body, elVec3(1, 0.5f, 2));
    struct Case {
        elVec3 from, to;
        bool hit;
    } cases[] = {
        {elVec3(10, -5, 0), elVec3(10, 5, 0), true},         // straight through
        {elVec3(11.5f, -5, 0), elVec3(11.5f, 5, 0), false},  // beside it in x
        {elVec3(10, 0.8f, -5), elVec3(10, 0.8f, 5), false},  // above it in y
        {elVec3(10, -5, 2.5f), elVec3(10, 5, 2.5f), false},  // beyond it in z
        {elVec3(10, 1.5f, 1.3f), elVec3(10, -0.5f, 3.3f), false},  // past the y-z edge
        {elVec3(12, 0, 1.3f), elVec3(10, 0, 3.3f), false},         // past the x-z edge
        {elVec3(12, -0.2f, 0), elVec3(10, 1.8f, 0), false},        // past the x-y edge
        {elVec3(10.5f, 0.2f, 1.5f), elVec3(10.6f, 0.3f, 1.6f), true},  // inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.testSegment(c.from, c.to), c.hit) << c.from.x << "," << c.from.y << "," << c.from.z;
    // sqrt(1 + 0.25 + 4) = sqrt(5.25), about 2.29.
    EXPECT_EQ(box.radius, elVec3(1, 0.5f, 2).length());
    // The base gaColl reports no hit for this segment.
    gaColl plain;
    EXPECT_FALSE(plain.testSegment(elVec3(), elVec3(1, 1, 1)));
}

// setActive twice still lists the box once, and deactivating an unlisted box leaves the count
// unchanged. deactivate() on an active box empties activeList, and destroying a listed box removes
// it from both lists.
TEST_F(CollBoxTest, ManagerListsHoldEachBoxOnce) {
    gaCollManager& m = *gaCollManager::instance();
    gaPhys body(0, "car");
    auto box = std::make_unique<gaCollCar>(nullptr, &body, elVec3(1, 0.5f, 2));
    EXPECT_EQ(box->sizeFactor, 1.0f);
    m.add(box.get());
    EXPECT_EQ(m.all.size(), 1u);
    EXPECT_TRUE(m.activeList.empty());
    m.setActive(box.get(), true);
    m.setActive(box.get(), true);
    EXPECT_EQ(m.activeList.size(), 1u);
    // other is never added to the manager, so asking to deactivate it changes nothing.
    gaCollBox other(&body, elVec3(1, 1, 1));
    m.setActive(&other, false);
    EXPECT_EQ(m.activeList.size(), 1u);
    box->active = 1;
    box->deactivate();
    EXPECT_TRUE(m.activeList.empty());
    // A box destroyed while listed leaves both lists.
    box->active = 1;
    m.setActive(box.get(), true);
    box.reset();
    EXPECT_TRUE(m.all.empty());
    EXPECT_TRUE(m.activeList.empty());
}

// A fresh gaColl has weight 0, and both means come back zero rather than being divided by it. With
// weight 2, each sum is halved, so (1, 2, 3) becomes (0.5, 1, 1.5).
TEST_F(CollBoxTest, ZeroWeightGivesZeroMeans) {
    gaColl box;
    box.contactPointSum = elVec3(1, 2, 3);
    box.contactNormalSum = elVec3(0, 4, 0);
    EXPECT_EQ(box.meanContactPoint(), elVec3());
    EXPECT_EQ(box.meanContactNormal(), elVec3());
    box.contactWeight = 2.0f;
    EXPECT_EQ(box.meanContactPoint(), elVec3(0.5f, 1, 1.5f));
    EXPECT_EQ(box.meanContactNormal(), elVec3(0, 2, 0));
    box.hitCount = 2;
    // Pointing at itself only gives clearContacts a non-null value to reset.
    box.otherBox = &box;
    box.clearContacts();
    EXPECT_EQ(box.hitCount, 0);
    EXPECT_EQ(box.otherBox, nullptr);
    EXPECT_EQ(box.contactWeight, 0.0f);
}
