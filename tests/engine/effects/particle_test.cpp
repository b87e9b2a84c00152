// Particle storage: word counts, the alive count and group bits kept in step,
// and the record counters across pool resizes.
#include <gtest/gtest.h>

#include "engine/effects/particle.h"

namespace {

// Sizes records and bits to the same capacity, as the tests read both.
elSSP<elParticleSystem> systemOf(uint32_t capacity)
{
    elSSP<elParticleSystem> s(new elParticleSystem());
    s->resizeParticles(capacity);
    s->resizeBits(capacity);
    return s;
}

TEST(ParticleStorage, WordCountsFollowTheCapacity)
{
    struct Case {
        uint32_t capacity;
        size_t aliveWords, groupWords;
    } cases[] = {{0, 1, 1}, {64, 3, 1}, {1023, 32, 1}, {1024, 33, 2}, {1025, 33, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        elSSP<elParticleSystem> s = systemOf(c.capacity);
        EXPECT_EQ(s->aliveBits.size(), c.aliveWords);
        EXPECT_EQ(s->groupBits.size(), c.groupWords);
        EXPECT_TRUE(s->isEmpty());
    }
}

TEST(ParticleStorage, SettingAliveTwiceCountsOnceAndGroupBitsFollowTheWord)
{
    elSSP<elParticleSystem> s = systemOf(2048);
    s->setAlive(1057, true);
    // A second set of a live particle leaves the count at 1.
    s->setAlive(1057, true);
    EXPECT_EQ(s->aliveCount, 1);
    s->setAlive(3, false);  // already dead
    EXPECT_EQ(s->aliveCount, 1);
    // Particle 1057 is in alive word 33, which is bit 1 of group word 1.
    EXPECT_EQ(s->groupBits[1], 1u << 1);
    s->setAlive(1056, true);
    s->setAlive(1057, false);
    EXPECT_EQ(s->groupBits[1], 1u << 1) << "another particle of the word still lives";
    s->setAlive(1056, false);
    EXPECT_EQ(s->groupBits[1], 0u);
    EXPECT_TRUE(s->isEmpty());
    // Word 33 covers particles 1056 to 1087, so its last particle sets the same group bit as its
    // first.
    s->setAlive(1087, true);
    EXPECT_EQ(s->groupBits[1], 1u << 1);
}

TEST(ParticleStorage, ResizingCountsTheRecordsItMakesAndDestroys)
{
    elSSP<elParticleSystem> s = systemOf(100);
    // The counters are shared statics, so the test compares changes rather than absolute values.
    const int32_t live = elParticle::instancesLive;
    const int32_t created = elParticle::instancesCreated;
    s->resizeParticles(40);
    // Shrinking from 100 to 40 records destroys 60.
    EXPECT_EQ(elParticle::instancesLive, live - 60);
    elParticle prototype;
    prototype.size = 3.0f;
    const int32_t before = elParticle::instancesCreated;
    const int32_t liveBefore = elParticle::instancesLive;
    s->resizeParticles(100, prototype);
    // The prototype passed by value is one more record, gone again by now.
    EXPECT_EQ(elParticle::instancesLive, liveBefore + 60);
    // The extra one is the local prototype, alive since its declaration.
    EXPECT_EQ(liveBefore, live - 60 + 1);
    // At least 60 new slots plus the by-value copy; copies made inside the resize can add more.
    EXPECT_GE(elParticle::instancesCreated - before, 61);
    EXPECT_EQ(s->particles[99].size, 3.0f);
    EXPECT_GT(elParticle::instancesCreated, created);
    EXPECT_GE(elParticle::instancesPeak, elParticle::instancesLive);
}

TEST(ParticleStorage, RecountDropsBitsOfRecordsThatWentAway)
{
    elSSP<elParticleSystem> s = systemOf(100);
    for (uint32_t i : {5u, 50u, 70u, 99u})
        s->setAlive(i, true);
    s->resizeParticles(60);
    s->resizeBits(60);
    EXPECT_EQ(s->aliveCount, 4) << "resizing alone leaves the count stale";
    s->recountAlive();
    // Only 5 and 50 survive; 70 and 99 lay beyond the new capacity of 60.
    EXPECT_EQ(s->aliveCount, 2);
    EXPECT_TRUE(s->isAlive(50));
    // Word 1 covers particles 32 to 63, so shifting by 28 leaves bits 60 to 63, which must all be
    // clear.
    EXPECT_EQ(s->aliveBits[1] >> (60 - 32), 0u);
}

}  // namespace
