// Glass shards, steam puffs and the snow field's volumes.
#include <gtest/gtest.h>

#include "game/effects/particles/particlesteam.h"
#include "game/effects/particles/particlewindow.h"
#include "game/effects/particles/particleworldsnow.h"

namespace {

// Checks three hand-written game particle systems through their public slots and counters: the
// glass shards' ring emission, ground bounce and atlas cells, a steam puff's rise and end, and the
// snow system's box volumes. Each test builds a fresh system through elSSP and sets its fields by
// hand (alive bits, liveCount, cursor, per-slot side data) before calling emit or update. The
// assertions therefore rest on that prepared state and not on what an earlier emission chose. The
// mirror member is checked to match the main arrays after update and clear.
const float kGlassWhite[4] = {1, 1, 1, 1};
const float kSpread[2] = {0.5f, 0.5f};

// Wraps gaParticleWindow::emit with one fixed set of arguments, so callers vary only the count.
void emitShards(gaParticleWindow& w, int32_t count)
{
    w.emit(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 1, 0), 0.0f, count, kSpread, 9.8f, 1.0f, kGlassWhite,
           elVec3(0, 0, 1));
}

TEST(GlassShards, EmissionWritesAtTheCursorWhileAnySlotIsFree)
{
    elSSP<gaParticleWindow> w(new gaParticleWindow(1));
    // All 256 slots are marked alive and liveCount is set to match, so the first emission finds no
    // free slot.
    for (uint32_t i = 0; i < 256; ++i)
        w->setAlive(i, true);
    w->liveCount = 256;
    w->cursor = 10;
    const elVec3 before = w->particles[10].position;
    emitShards(*w, 10);
    EXPECT_EQ(w->cursor, 10) << "no free slot: nothing placed";
    EXPECT_EQ(w->particles[10].position, before);

    // With one slot freed, emission runs. The cursor advances by the count, 10 to 20. Slot 200 is
    // not filled and liveCount stays 255, so shards are written at the cursor and not into the
    // free slot.
    w->setAlive(200, false);
    w->liveCount = 255;
    emitShards(*w, 10);
    EXPECT_EQ(w->cursor, 20);
    EXPECT_FALSE(w->isAlive(200)) << "the free slot stays free";
    EXPECT_EQ(w->liveCount, 255);
    EXPECT_NE(w->particles[10].position, before);
    // clear must empty the mirror as well as the main arrays.
    w->clear();
    EXPECT_TRUE(w->isEmpty());
    EXPECT_EQ(w->mirror->liveCount, 0);
}

TEST(GlassShards, ABounceFasterThanOneKeepsTheShard)
{
    // Each case drops a shard for one 0.01 s step with gravity off. bounce is the expected upward
    // speed after the hit: falling at -2 gives 1.3 and the shard survives, while -1.5 gives 0.975
    // and it dies. Both are 0.65 of the fall speed.
    struct Case {
        float fall;
        float bounce;
        bool lives;
    } cases[] = {{-2.0f, 1.3f, true}, {-1.5f, 0.975f, false}};
    for (const Case& c : cases) {
        elSSP<gaParticleWindow> w(new gaParticleWindow(1));
        emitShards(*w, 1);
        // Position and size are overwritten after emit, so only the fall speed decides each case.
        w->particles[0].position = elVec3(0, 0.001f, 0);
        w->particles[0].size = 1.0f;
        w->side[0].velocity = elVec3(0, c.fall, 0);
        w->side[0].gravity = 0.0f;
        w->update(0.01f);
        EXPECT_NEAR(w->side[0].velocity.y, c.bounce, 1e-5f);
        EXPECT_EQ(w->isAlive(0), c.lives) << c.fall;
        EXPECT_EQ(w->mirror->particles[0].position, w->particles[0].position);
    }
}

TEST(GlassShards, FourCellSystemsPickAColumn)
{
    // No emission happens here: each slot's uv rectangle already starts on a quarter boundary and
    // is a quarter wide at construction.
    elSSP<gaParticleWindow> w(new gaParticleWindow(4));
    for (uint32_t i = 0; i < 256; ++i) {
        const float u = w->particles[i].uvRect[0];
        EXPECT_TRUE(u == 0.0f || u == 0.25f || u == 0.5f || u == 0.75f) << u;
        EXPECT_FLOAT_EQ(w->particles[i].uvRect[2] - u, 0.25f);
    }
}

TEST(Steam, APuffNeverSinksBelowItsBirthHeight)
{
    elSSP<gaParticleSteam> s(new gaParticleSteam());
    s->emit(elVec3(0, 3, 0), 0.5f, kGlassWhite);
    ASSERT_TRUE(s->isAlive(0));
    // Runs at most 600 frames of 1/60 s (10 s). Each frame checks that the puff's lower edge, its
    // centre minus half its size, stays at or above the birth height of 3.
    for (int k = 0; k < 600 && s->isAlive(0); ++k) {
        s->update(1.0f / 60.0f);
        if (s->isAlive(0))
            EXPECT_GE(s->particles[0].position.y - s->particles[0].size / 2.0f, 3.0f - 1e-4f);
    }
    EXPECT_FALSE(s->isAlive(0));
    // A dead slot's side velocity is left at zero.
    EXPECT_EQ(s->side[0].velocity, elVec3(0, 0, 0));
}

TEST(Snow, VolumesHoldPointsInsideTheirBox)
{
    elSSP<gaParticleWorldSnow> snow(new gaParticleWorldSnow());
    // Axes of length 2 give a volume reaching 1 from the origin along each axis, so 0.5 is inside
    // and 1.5 on x is outside.
    elMatrix43 box(elVec3(2, 0, 0), elVec3(0, 2, 0), elVec3(0, 0, 2), elVec3(0, 0, 0));
    snow->addVolume(box);
    ASSERT_EQ(snow->volumes.size(), 1u);
    EXPECT_TRUE(snow->volumes[0].contains(elVec3(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(snow->volumes[0].contains(elVec3(1.5f, 0, 0)));
    // Here the third axis, of length 1, points along -x, so x may differ from 10 by at most 0.5.
    // The z axis of length 4 allows up to 2, so 1.9 is inside.
    elMatrix43 moved(elVec3(0, 0, 4), elVec3(0, 1, 0), elVec3(-1, 0, 0), elVec3(10, 0, 0));
    snow->addVolume(moved);
    EXPECT_TRUE(snow->volumes[1].contains(elVec3(10.4f, 0, 1.9f)));
    EXPECT_FALSE(snow->volumes[1].contains(elVec3(10.6f, 0, 0)));
    elMatrix43 flat(elVec3(0, 0, 0), elVec3(0, 2, 0), elVec3(0, 0, 2), elVec3(0, 0, 0));
    snow->addVolume(flat);  // a zero axis still gives planes
    // Three added volumes leave aliveCount at 8, so adding a volume spawns no flakes.
    EXPECT_EQ(snow->aliveCount, 8);
}

}  // namespace
