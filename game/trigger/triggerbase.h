// gaTriggerBase: the base of every trigger volume of a level.
//
// A trigger has a name, a shape placed by a 4x3 transform, a flag byte and
// per-car state (inside mask, rectangle side mask) plus per-view link
// counters. The trigger manager owns every trigger, refreshes one car box per
// car each race step and runs the shape test of the trigger's kind, then calls
// onEnter, whileInside or onExit. Trigger kinds override a few of the virtual
// operations below (kept in the order the kinds rely on).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/vec.h"

// Shape kinds (32-bit signed).
enum TriggerShapeKind : int32_t {
    kTriggerSphere = 0,
    kTriggerRectangle = 1,
    kTriggerBox = 2,          // box against the car's centre and radius
    kTriggerOrientedBox = 3,  // box against the car box
    kTriggerEllipsoid = 4,
    kTriggerDome = 5,         // the half of the ellipsoid with local Y >= 0
    kTriggerUnset = 6,        // owner sets a real kind before registration
};

// gaTriggerFlags bits.
namespace gaTriggerFlags {
constexpr uint8_t kEnabled = 0x01;
constexpr uint8_t kEnabledAtStart = 0x02;
constexpr uint8_t kReplay = 0x04;
constexpr uint8_t kAlwaysTested = 0x08;
constexpr uint8_t kCullable = 0x10;
constexpr uint8_t kSpare = 0x20;
constexpr uint8_t kDebugDraw = 0x40;
constexpr uint8_t kFollowsNeighbours = 0x80;
// reset keeps bits 1, 2, 4, 5 and 6 and sets bit 0.
constexpr uint8_t kResetKeep = 0x76;
}  // namespace gaTriggerFlags

// Cars and player views a trigger keeps state for.
constexpr int32_t kTriggerMaxCars = 12;
constexpr int32_t kTriggerMaxViews = 12;

// One car's box as the manager refreshes it every race step.
struct gaTriggerCarBox {
    elMatrix43 transform;  // the car's transform, position moved to the box centre
    elMatrix43 inverse;
    elVec3 halfExtents;
    float radius = 0.0f;   // length of the half extents
    // The car body's linear velocity at the refresh; the rectangle's swept
    // test reads it.
    elVec3 velocity;
};

class gaTriggerBase {
public:
    gaTriggerBase(int32_t kind, const char* name, const elMatrix43& transform);
    gaTriggerBase(const gaTriggerBase&) = delete;
    gaTriggerBase& operator=(const gaTriggerBase&) = delete;

    // Virtual operations, in slot order.
    virtual ~gaTriggerBase();
    virtual void onCarRespawn(int32_t car, const elMatrix43& carTransform);
    virtual void onCarDistance(int32_t car, float value) {}
    virtual void onLoaded() {}
    virtual void update();
    virtual void onNeighbourVolume(bool occupied) {}
    virtual void setTransform(const elMatrix43& transform);
    virtual void setPosition(const elVec3& position);
    virtual void reset();
    virtual void debugDraw();
    virtual void setShape(int32_t kind, const elMatrix43& transform);
    virtual void setLinked(int32_t view, bool on);
    virtual void setEnabled(bool on);
    virtual void onSphereQuery(const elVec3& point, float radius) {}
    virtual void onSegmentQuery(const elVec3& start, const elVec3& end) {}
    virtual void onLinkChanged(int32_t view, bool live) {}
    virtual void onEnter(int32_t car, const elVec3& point) {}
    virtual void onExit(int32_t car) {}
    virtual void whileInside(int32_t car, const elVec3& point) {}

    // Copies the transform and derives the shape data of the current kind.
    void setupShape(const elMatrix43& transform);
    // The point grown to a sphere of the radius lies inside the shape.
    bool containsPoint(const elVec3& point, float radius) const;
    // The segment meets the shape; the point (when asked) gets a hit point.
    bool intersectsSegment(const elVec3& start, const elVec3& end, elVec3* hitPoint) const;
    // The car test of the trigger's kind; a kind outside 0..5 keeps the
    // bounding-sphere result (true).
    bool testCarBox(int32_t car, const gaTriggerCarBox& box, elVec3& point);

    bool segmentTest(const elVec3& start, const elVec3& end, elVec3* hitPoint) const;
    bool carTest(int32_t car, const gaTriggerCarBox& box, elVec3& point);
    // The six car tests.
    bool testSphere(const gaTriggerCarBox& box, elVec3& point) const;
    bool testRectangle(int32_t car, const gaTriggerCarBox& box, elVec3& point);
    bool testBox(const gaTriggerCarBox& box, elVec3& point) const;
    bool testOrientedBox(const gaTriggerCarBox& box, elVec3& point) const;
    bool testEllipsoid(const gaTriggerCarBox& box, elVec3& point, bool dome) const;

    const std::string& getName() const { return name; }
    const char* nameText() const { return name.c_str(); }
    const elVec3& position() const { return transform.row[3]; }
    bool isEnabled() const { return (flags & gaTriggerFlags::kEnabled) != 0; }
    bool isInside(int32_t car) const { return car >= 0 && car < 32 && (insideMask & (1u << car)) != 0; }
    // The enabled bit after a race-begin reset: enabled at start and not a replay trigger.
    void applyStartEnabled();

    int32_t kind;
    elMatrix43 transform;
    float boundingRadius = 0.0f;
    // Rectangle data.
    elPlane plane;
    elVec3 halfHeightVector;
    elVec3 halfWidthVector;
    float halfHeight = 0.0f;
    float halfWidth = 0.0f;
    uint32_t sideMask = 0;
    // Box data (half extents of the scaled transform) and the inverse of the
    // scaled transform (boxes: the cube -0.5..0.5; ellipsoids: the unit sphere).
    elVec3 halfExtents;
    elMatrix43 inverse;
    // Zero or non-finite axes: the shape answers no hit to every test.
    bool degenerate = false;
    uint32_t insideMask = 0;
    uint16_t linkCount[kTriggerMaxViews] = {};
    int16_t testStamp = 0;
    uint8_t volumeCount = 0;
    uint8_t flags = gaTriggerFlags::kEnabled | gaTriggerFlags::kEnabledAtStart;
    // Bit 0: answers area queries forwarded by a volume. Bit 1: listens to
    // onCarDistance; a kind that overrides it sets the bit, and the manager
    // skips the call for the others (whose handler does nothing).
    uint8_t extraFlags = 0;
    static constexpr uint8_t kExtraCarDistance = 0x02;
    std::string name;
    // Order of construction. The manager tests its general list in this order
    // (standing in for the object addresses the order once came from), so
    // every run of a level tests its triggers alike.
    uint32_t creationOrder = 0;
    void (*activationCallback)(void* context, gaTriggerBase* trigger) = nullptr;
    void* activationContext = nullptr;
};
