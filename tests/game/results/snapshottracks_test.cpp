// The tyre tracks of a snapshot moment: showing it clears the live tracks and lays
// the segments the cars recorded up to the capture again, exactly as they were given.
#include <gtest/gtest.h>

#include <vector>

#include "game/results/snapshot.h"
#include "game/results/snapshotscene.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"

namespace {

// Fake device that records every tyre-track point it is handed, in call order, and counts resets;
// a reset also empties the recorded points, so anything recorded before it disappears.
class trackDevice : public FakeGraphicsDevice {
public:
    // Holds one addTyreTrackPoint call, field for field in argument order, so the test can compare
    // each argument on its own.
    struct point {
        int32_t slot;
        bool on;
        elVec3 at, normal;
        float uRight, uLeft, halfWidth, vPerUnit;
        elColour colour;
    };
    std::vector<point> points;
    int resets = 0;
    void addTyreTrackPoint(int32_t slot, bool on, const elVec3& at, const elVec3& normal, float uRight, float uLeft,
                           float halfWidth, float vPerUnit, const elColour& colour) override {
        points.push_back({slot, on, at, normal, uRight, uLeft, halfWidth, vPerUnit, colour});
    }
    void resetTyreTracks() override {
        ++resets;
        points.clear();
    }
};

// Fills a segment so that every field lands in a different argument the test can check: kind
// becomes the slot, flag becomes on, points[0] the position and points[1] the normal. The three
// parts of points[2] come back as uRight 0.125, uLeft 0.1875 and vPerUnit 1.0, width as halfWidth
// 0.2, and values[0] and values[3] as colour r 0.5 and a 0.75.
gaSurfaceSegment segment(int32_t slot, bool on, float x) {
    gaSurfaceSegment s;
    s.kind = slot;
    s.flag = on ? 1 : 0;
    s.points[0] = elVec3(x, 0.0f, 2.0f);
    s.points[1] = elVec3(0.0f, 1.0f, 0.0f);
    s.points[2] = elVec3(0.125f, 0.1875f, 1.0f);
    s.width = 0.2f;
    s.values[0] = 0.5f;
    s.values[3] = 0.75f;
    return s;
}

TEST(snapshotTyreTracks, AShownMomentLaysItsRecordedTracksAgain) {
    flowWorld world;
    trackDevice device;
    ga3dSnapShot snap;
    gaInstallSnapshotScene(&snap);
    snap.start(true, "quontel", false);
    // Two segments are recorded before the capture, one on and one off, so that both flag values
    // reach the device.
    snap.addSurfaceSegment(segment(0, true, 1.0f));
    snap.addSurfaceSegment(segment(1, false, 2.0f));
    snap.capture(ga3dSnapShot::kButtonReason);
    // Tracks laid after the capture are not part of the moment.
    snap.addSurfaceSegment(segment(2, true, 3.0f));
    // Stands in for a live track already on the device; only the reset removes it.
    device.points.push_back({9, true, {}, {}, 0, 0, 0, 0, {}});

    snap.showNextSnapshot();
    // Exactly two points after one reset shows that the live point was cleared and that slot 2,
    // added after the capture, was not laid.
    EXPECT_EQ(1, device.resets);
    ASSERT_EQ(2u, device.points.size());
    const trackDevice::point& first = device.points[0];
    EXPECT_EQ(0, first.slot);
    EXPECT_TRUE(first.on);
    EXPECT_EQ(elVec3(1.0f, 0.0f, 2.0f), first.at);
    EXPECT_EQ(elVec3(0.0f, 1.0f, 0.0f), first.normal);
    EXPECT_FLOAT_EQ(0.125f, first.uRight);
    EXPECT_FLOAT_EQ(0.1875f, first.uLeft);
    EXPECT_FLOAT_EQ(0.2f, first.halfWidth);
    EXPECT_FLOAT_EQ(1.0f, first.vPerUnit);
    EXPECT_FLOAT_EQ(0.5f, first.colour.r);
    EXPECT_FLOAT_EQ(0.75f, first.colour.a);
    EXPECT_FALSE(device.points[1].on);
    snap.unload();
}

}  // namespace
