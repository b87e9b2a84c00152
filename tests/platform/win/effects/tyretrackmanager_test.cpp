// Tyre tracks: ring sizing, strip starts, extensions and breaks, the clear
// point, ring wrap-around and the geometry written for the used ring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/win/effects/tyretrackmanager.h"

namespace {

// Builds one on-ground record for a slot with normal +y, half width 0.2 and v advancing 0.5 per
// unit. Tests vary only colour, onGround and uRight, because those three are what decide whether a
// strip goes on or breaks.
wsTyreTrackRecord point(int32_t slot, float x, float z, uint32_t colour = 0xFF808080u, bool onGround = true,
                        float uRight = 1.0f)
{
    wsTyreTrackRecord p;
    p.slot = slot;
    p.onGround = onGround ? 1 : 0;
    p.position[0] = x;
    p.position[2] = z;
    p.normal[1] = 1.0f;
    p.uRight = uRight;
    p.uLeft = 0.0f;
    p.halfWidth = 0.2f;
    p.vPerUnit = 0.5f;
    p.colour = colour;
    return p;
}

// Each call is one update step with a one-record batch, so the points reach the manager one frame
// at a time.
void feed(wsTyreTrackManager& m, const wsTyreTrackRecord& p) { m.update({p}); }

}  // namespace

// Pins the record layout at 52 bytes, so any change to the fields of wsTyreTrackRecord shows up
// here.
TEST(tyreTracks, pointRecordIsTheFiftyTwoBytePoint) { EXPECT_EQ(sizeof(wsTyreTrackRecord), 52u); }

TEST(tyreTracks, ringCapacityFollowsTheSlotCount)
{
    struct row {
        int32_t slots;
        uint32_t capacity;
    } rows[] = {{0, 0}, {1, 1024}, {2, 2048}, {15, 15360}, {16, 16384}, {40, 16384}};
    for (const row& r : rows) {
        wsTyreTrackManager m;
        EXPECT_TRUE(m.createResources(r.slots));
        EXPECT_EQ(m.capacity(), r.capacity) << r.slots;
        EXPECT_EQ(m.slotList().size(), size_t(r.slots)) << r.slots;
    }
}

TEST(tyreTracks, smallMovesStartNoStrip)
{
    wsTyreTrackManager m;
    m.createResources(2);
    for (int i = 0; i < 50; ++i)
        feed(m, point(0, 0.0f, 0.005f * float(i & 1)));
    EXPECT_EQ(m.used(), 0u);
    EXPECT_EQ(m.slotList()[0].segment, -1);
    EXPECT_EQ(m.slotList()[0].active, 1);
}

TEST(tyreTracks, straightDrivingExtendsOneQuad)
{
    wsTyreTrackManager m;
    m.createResources(2);
    for (int i = 0; i <= 10; ++i)
        feed(m, point(0, 0.0f, float(i)));
    ASSERT_EQ(m.used(), 1u);
    const wsTyreTrackManager::Segment& s = m.segment(0);
    EXPECT_NEAR(s.corner[wsTyreTrackManager::SL].z, 0.0f, 1e-5f);
    EXPECT_NEAR(s.corner[wsTyreTrackManager::EL].z, 10.0f, 1e-5f);
    EXPECT_NEAR(s.corner[wsTyreTrackManager::EL].y, 0.015f, 1e-6f);  // lifted along the normal
    // Width 2 x half width across the heading.
    EXPECT_NEAR((s.corner[wsTyreTrackManager::ER] - s.corner[wsTyreTrackManager::EL]).length(), 0.4f, 1e-5f);
    // v advances by t per unit: the first step (1 unit) wrote the start
    // edge, the extension measures the nine units from there.
    EXPECT_NEAR(s.uv[wsTyreTrackManager::SR].y, 0.5f, 1e-5f);
    EXPECT_NEAR(s.uv[wsTyreTrackManager::ER].y - s.uv[wsTyreTrackManager::SR].y, 0.5f * 9.0f, 1e-4f);
}

TEST(tyreTracks, headingColourAndColumnChangesBreakTheStrip)
{
    struct row {
        const char* what;
        wsTyreTrackRecord next;
        uint32_t segments;
    } rows[] = {
        {"straight on", point(0, 0.0f, 3.0f), 1},
        {"turn of 5 degrees", point(0, std::sin(0.087f), 2.0f + std::cos(0.087f)), 2},
        {"alpha change", point(0, 0.0f, 3.0f, 0x80808080u), 2},
        {"texture column", point(0, 0.0f, 3.0f, 0xFF808080u, true, 0.5f), 2},
    };
    // Every row shares three straight points at z 0, 1 and 2, so only the fourth point decides
    // whether the quad is extended or a second one starts. The turn uses 0.087 rad.
    for (const row& r : rows) {
        wsTyreTrackManager m;
        m.createResources(1);
        feed(m, point(0, 0.0f, 0.0f));
        feed(m, point(0, 0.0f, 1.0f));
        feed(m, point(0, 0.0f, 2.0f));
        feed(m, r.next);
        EXPECT_EQ(m.used(), r.segments) << r.what;
        if (r.segments == 2) {
            // The new quad starts where the old one ended.
            const auto& a = m.segment(0);
            const auto& b = m.segment(1);
            EXPECT_NEAR((b.corner[wsTyreTrackManager::SL] - a.corner[wsTyreTrackManager::EL]).length(), 0.0f, 1e-5f)
                << r.what;
            EXPECT_EQ(b.startColour, a.endColour) << r.what;
        }
    }
}

TEST(tyreTracks, leavingTheGroundEndsTheStripAndClearPointEmptiesAll)
{
    wsTyreTrackManager m;
    m.createResources(2);
    feed(m, point(0, 0.0f, 0.0f));
    feed(m, point(0, 0.0f, 1.0f));
    // A point off the ground ends the strip and deactivates the slot. The points at z 3 and 4 then
    // start a second quad.
    feed(m, point(0, 0.0f, 2.0f, 0xFF808080u, false));
    EXPECT_EQ(m.slotList()[0].active, 0);
    feed(m, point(0, 0.0f, 3.0f));
    feed(m, point(0, 0.0f, 4.0f));
    EXPECT_EQ(m.used(), 2u);
    feed(m, point(7, 0.0f, 4.0f));  // beyond the slots: ignored
    wsTyreTrackRecord clear;
    // Slot -1 is the clear point: it empties the ring, rewinds next to 0 and deactivates every
    // slot.
    clear.slot = -1;
    feed(m, clear);
    EXPECT_EQ(m.used(), 0u);
    EXPECT_EQ(m.next(), 0u);
    for (const auto& s : m.slotList())
        EXPECT_EQ(s.active, 0);
}

TEST(tyreTracks, ringWrapsAndUsedCountStaysAtCapacity)
{
    wsTyreTrackManager m;
    m.createResources(1);
    // Alternating colours break the strip at every point: one quad each.
    std::vector<wsTyreTrackRecord> points;
    // capacity + 2 points with alternating colours give capacity + 1 quads. In a ring of 1024 the
    // last quad overwrites index 0, so next becomes 1 and used stays at 1024.
    for (uint32_t i = 0; i <= m.capacity() + 1; ++i)
        points.push_back(point(0, 0.0f, float(i), (i & 1) ? 0xFF000000u : 0xFF0000FFu));
    m.update(points);
    EXPECT_EQ(m.used(), m.capacity());
    EXPECT_EQ(m.next(), 1u);
    // The 1025th quad replaced the first: it ends at z = 1025.
    EXPECT_NEAR(m.segment(0).corner[wsTyreTrackManager::EL].z, float(m.capacity() + 1), 1e-3f);
}

TEST(tyreTracks, geometryHasFourVerticesAndSixIndicesPerQuad)
{
    wsTyreTrackManager m;
    m.createResources(1);
    feed(m, point(0, 0.0f, 0.0f, 0xFF111111u));
    feed(m, point(0, 0.0f, 1.0f, 0xFF111111u));
    feed(m, point(0, 0.0f, 2.0f, 0xFF222222u));
    ASSERT_EQ(m.used(), 2u);
    std::vector<wsTyreTrackManager::Vertex> v(8);
    std::vector<uint32_t> idx(12);
    EXPECT_EQ(m.writeGeometry(v.data(), idx.data(), 100), 2u);
    // Quad q uses vertices 100 + 4q to 103 + 4q, and its triangles are (0,1,3) and (1,2,3) from
    // that base.
    const uint32_t expected[12] = {100, 101, 103, 101, 102, 103, 104, 105, 107, 105, 106, 107};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(idx[size_t(i)], expected[i]);
    EXPECT_EQ(v[4].colour, 0xFF111111u);  // the second quad starts in the first one's end colour
    EXPECT_EQ(v[6].colour, 0xFF222222u);
    EXPECT_EQ(sizeof(wsTyreTrackManager::Vertex), 24u);
}
