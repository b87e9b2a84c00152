/*
 * Tests the visual records, which are reference counted through elSSP. Each constructor takes a
 * block from its kind's pool and hands it back when the last reference goes. The cases cover each
 * kind's number and default render order, and the state table of changed and shown bits. They also
 * cover group parenting and counts, the heap fallback once the elVisual3d pool is full, the 3d
 * clocks and attachments, shader copies and defaults, decal targets and the shadow colour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "engine/visual/visualgroup.h"
#include "engine/visual/visualkinds.h"

namespace {

// One row per visual kind: a factory, the expected kind number, default render order, pool id and
// the pool's block count.
struct KindCase {
    const char* name;
    std::function<elVisual*()> make;
    int32_t kind;
    int32_t order;
    elPoolId pool;
    uint32_t capacity;
};

TEST(VisualRecords, EveryKindHasItsKindOrderAndPool) {
    const KindCase cases[] = {
        {"3d", [] { return new elVisual3d(); }, 1, 18, elPoolId::elVisual3d, 2048},
        {"2d", [] { return new elVisual2d(); }, 2, 16, elPoolId::elVisual2d, 1280},
        {"particle", [] { return new elVisualParticle(); }, 3, 180, elPoolId::elVisualParticle, 224},
        {"decal", [] { return new elVisualDecal(); }, 4, 20, elPoolId::elVisualDecal, 64},
        {"glow", [] { return new elVisualGlow(); }, 5, 20, elPoolId::elVisualGlow, 384},
        {"custom", [] { return new elVisualCustom(); }, 6, 170, elPoolId::elVisualCustom, 8},
        {"group", [] { return new elVisualGroup(4); }, 7, 17, elPoolId::elVisualGroup, 128},
        {"light", [] { return new elVisualLight(); }, 8, 17, elPoolId::elVisualLight, 128},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        elBlockPool& pool = elPoolTable::pool(c.pool);
        const uint32_t liveBefore = pool.live;
        // Creating the record raises the pool's live count by one, and releasing its last
        // reference brings it back.
        elSSP<elVisual> v(c.make());
        EXPECT_EQ(v->kind, c.kind);
        EXPECT_EQ(v->renderOrder, c.order);
        EXPECT_EQ(v->parent, nullptr);
        EXPECT_EQ(v->getContext(), nullptr);
        EXPECT_EQ(v->shown, 1);
        EXPECT_EQ(pool.blockCount, c.capacity);
        EXPECT_EQ(pool.live, liveBefore + 1) << "record not taken from its pool";
        v.reset();
        EXPECT_EQ(pool.live, liveBefore);
    }
}

// Attaches the state table over a pool's chunk for the life of the fixture.
class StateTable {
public:
    // Sizes the bit array at two bits per 32 bytes of the pool's first chunk plus two, with one
    // word to spare: a 4096-byte chunk would need 258 bits in 9 words.
    explicit StateTable(elPoolId id) {
        elBlockPool& pool = elPoolTable::pool(id);
        EXPECT_TRUE(pool.hasChunk());
        const size_t bytes = size_t(pool.blockCount) * pool.blockSize;
        const uint32_t bits = static_cast<uint32_t>(bytes / 32 * 2 + 2);
        m_words.assign(bits / 32 + 1, 0);
        elVisualStateTable::attach(pool.chunkList[0], m_words.data(), bits);
    }
    // Detaching stops the table writing into m_words before the vector is freed.
    ~StateTable() { elVisualStateTable::detach(); }
    void clear() { std::fill(m_words.begin(), m_words.end(), 0u); }

private:
    std::vector<uint32_t> m_words;
};

TEST(VisualRecords, MarkDirtyWalksThreeLevelsUp) {
    elSSP<elVisualGroup> top(new elVisualGroup(1));
    elSSP<elVisualGroup> middle(new elVisualGroup(1));
    elSSP<elVisualGroup> leaf(new elVisualGroup(1));
    elSSP<elVisualGroup> other(new elVisualGroup(1));
    top->add(middle.get());
    middle->add(leaf.get());
    // Attaching after the add calls means only the bits that markDirty sets are seen.
    StateTable table(elPoolId::elVisualGroup);
    // Marking a record also marks its ancestors: the leaf, its parent and its grandparent all read
    // changed, and the unrelated group does not.
    leaf->markDirty();
    EXPECT_TRUE(elVisualStateTable::changed(leaf.get()));
    EXPECT_TRUE(elVisualStateTable::changed(middle.get()));
    EXPECT_TRUE(elVisualStateTable::changed(top.get()));
    EXPECT_FALSE(elVisualStateTable::changed(other.get()));

    // Removal does not mark the group changed.
    table.clear();
    middle->remove(leaf.get());
    EXPECT_FALSE(elVisualStateTable::changed(middle.get()));
    EXPECT_EQ(leaf->parent, nullptr);
}

TEST(VisualRecords, SetVisibleTouchesOnlyTheShownBit) {
    elSSP<elVisualGroup> v(new elVisualGroup(0));
    StateTable table(elPoolId::elVisualGroup);
    v->markDirty();
    v->setVisible(true);
    EXPECT_TRUE(elVisualStateTable::isShown(v.get()));
    v->setVisible(false);
    EXPECT_FALSE(elVisualStateTable::isShown(v.get()));
    EXPECT_TRUE(elVisualStateTable::changed(v.get()));
    table.clear();
    v->setVisible(true);
    EXPECT_TRUE(elVisualStateTable::isShown(v.get()));
    // setVisible changes the shown bit only, so changed stays clear once the table has been
    // cleared.
    EXPECT_FALSE(elVisualStateTable::changed(v.get())) << "setVisible must not mark changed";
}

TEST(VisualRecords, WithoutStorageTheTableIgnoresWrites) {
    // With no table attached, writes are dropped and changed reads false.
    elVisualStateTable::detach();
    elSSP<elVisualGroup> v(new elVisualGroup(0));
    v->markDirty();
    v->setVisible(false);
    EXPECT_FALSE(elVisualStateTable::changed(v.get()));
}

TEST(VisualRecords, GroupListsAChildTwiceAndRemovesTheFirst) {
    elSSP<elVisualGroup> group(new elVisualGroup(2));
    elSSP<elVisual3d> a(new elVisual3d());
    elSSP<elVisual3d> b(new elVisual3d());
    group->add(a.get());
    group->add(b.get());
    // A group keeps duplicates and each add takes a reference: a's count is 3, the test's plus two
    // entries.
    group->add(a.get());
    ASSERT_EQ(group->children.size(), 3u);
    EXPECT_EQ(a->useCount(), 3);
    // Only the first matching entry goes, leaving b then a and dropping one reference; removing a
    // visual that is not a child changes nothing.
    group->remove(a.get());
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[0].get(), b.get());
    EXPECT_EQ(group->children[1].get(), a.get());
    EXPECT_EQ(a->useCount(), 2);
    elSSP<elVisual3d> stranger(new elVisual3d());
    group->remove(stranger.get());
    EXPECT_EQ(group->children.size(), 2u);
}

TEST(VisualRecords, DestroyedGroupLeavesChildrenParentless) {
    elSSP<elVisual3d> a(new elVisual3d());
    elSSP<elVisualLight> b(new elVisualLight());
    {
        elSSP<elVisualGroup> group(new elVisualGroup(2));
        group->add(a.get());
        group->add(b.get());
        EXPECT_EQ(a->parent, group.get());
    }
    // Destroying the group clears each child's parent and drops its references, so a is back to
    // its single owner.
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(a->useCount(), 1);
}

TEST(VisualRecords, Visual3dBeyondThePoolComesFromTheHeapAndWorks) {
    elBlockPool& pool = elPoolTable::pool(elPoolId::elVisual3d);
    const uint32_t liveBefore = elVisual3d::aliveCount();
    std::vector<elSSP<elVisual3d>> visuals;
    while (pool.live < pool.blockCount) visuals.emplace_back(new elVisual3d());
    const uint32_t overflowBefore = pool.overflow;
    elSSP<elVisual3d> extra(new elVisual3d());
    ASSERT_TRUE(extra);
    EXPECT_EQ(pool.overflow, overflowBefore + 1);
    extra->setAnimFrame(12);
    extra->model = "props/box";
    EXPECT_EQ(extra->clocks[3], 12);
    // aliveCount counts pooled and heap records together, and peakCount is at least as large.
    EXPECT_EQ(elVisual3d::aliveCount(), liveBefore + visuals.size() + 1);
    EXPECT_GE(elVisual3d::peakCount(), elVisual3d::aliveCount());
    extra.reset();
    EXPECT_EQ(pool.overflow, overflowBefore);
    visuals.clear();
    EXPECT_EQ(elVisual3d::aliveCount(), liveBefore);
}

TEST(Visual3d, DefaultsAndClocks) {
    elSSP<elVisual3d> v(new elVisual3d());
    EXPECT_EQ(v->flags, 0x79);
    EXPECT_EQ(v->alpha, 255);
    EXPECT_EQ(v->viewMask, 0xFFFFFFFFu);
    EXPECT_EQ(v->transform, elMatrix43());
    // With kFlagThreeClocks set in the default flags, the skeleton clock reads clocks[3], so
    // writing 2 there shows through; clearing the flag brings back the 7.5 given to setAnimFrame.
    // A negative frame zeroes every clock.
    v->setAnimFrame(7.5f);
    EXPECT_EQ(v->skeletonClock(), 7.5f);
    v->clocks[3] = 2;
    EXPECT_EQ(v->skeletonClock(), 2) << "three-clock mode blends at clock three";
    v->flags &= ~elVisual3d::kFlagThreeClocks;
    EXPECT_EQ(v->skeletonClock(), 7.5f);
    v->setAnimFrame(-3);
    for (float c : v->clocks) EXPECT_EQ(c, 0.0f);
}

TEST(Visual3d, AttachmentsAreCountedAndReleased) {
    elBlockPool& shaders = elPoolTable::pool(elPoolId::elVisualShader);
    elBlockPool& skeletons = elPoolTable::pool(elPoolId::elSkeletal);
    const uint32_t shaderLive = shaders.live, skeletonLive = skeletons.live;
    {
        elSSP<elVisual3d> v(new elVisual3d());
        elSSP<elVisualShader> shader(new elVisualShader());
        v->setShader(shader.get());
        // Setting the same shader twice holds one reference, so the count is 2: the test's and the
        // visual's.
        v->setShader(shader.get());
        EXPECT_EQ(shader->useCount(), 2);
        v->setSkeletal(new elSkeletal());
        v->setShadow(new elVisualShadow());
        EXPECT_EQ(v->getSkeletal()->useCount(), 2);
        v->getSkeletal()->createBlendLayer();
        // Creating a blend layer takes no further skeleton block; live rises only by the one
        // skeleton.
        EXPECT_EQ(skeletons.live, skeletonLive + 1);
    }
    // Leaving the scope releases the visual, and both pools return to their starting live counts.
    EXPECT_EQ(shaders.live, shaderLive);
    EXPECT_EQ(skeletons.live, skeletonLive);
}

// A minimal reference-counted type, used to watch the reference a shader copy takes.
struct Counted : public virtual elSSPBase {};

TEST(VisualShader, CopyDuplicatesArraysAndTakesOneReference) {
    elSSP<elVisualShader> a(new elVisualShader());
    elSSP<Counted> ref(new Counted());
    a->reference = ref.get();
    a->nodeDirt.push_back(0.25f);
    a->nodeDamage.push_back(0.5f);
    a->skinJoints.push_back(vectorfast<int32_t>(3, 7));
    a->texts[2] = "chrome";
    a->bodyColour = 0x11223344u;
    const int32_t usesBefore = ref->useCount();
    // The copy gives its arrays new storage with the same contents, adds one reference to the
    // shared object and starts its own count at 1; releasing it gives that reference back.
    elSSP<elVisualShader> b(new elVisualShader(*a));
    EXPECT_EQ(ref->useCount(), usesBefore + 1);
    EXPECT_EQ(b->useCount(), 1) << "a copy is a new object";
    ASSERT_EQ(b->nodeDirt.size(), 1u);
    EXPECT_NE(b->nodeDirt.data(), a->nodeDirt.data());
    EXPECT_NE(b->skinJoints[0].data(), a->skinJoints[0].data());
    EXPECT_EQ(b->skinJoints[0][2], 7);
    EXPECT_EQ(b->texts[2], "chrome");
    EXPECT_EQ(b->bodyColour, 0x11223344u);
    b.reset();
    EXPECT_EQ(ref->useCount(), usesBefore);
}

TEST(VisualShader, Defaults) {
    elSSP<elVisualShader> s(new elVisualShader());
    EXPECT_EQ(s->bodyColour, 0xB8B8B8FFu);
    EXPECT_EQ(s->brakeLampColour, 0xFF000000u);
    EXPECT_EQ(s->lampColours[0], 0xFFFFFF00u);
    EXPECT_EQ(s->liveryFlag, 1);
    EXPECT_EQ(s->dirtTint[1], 64);
    EXPECT_EQ(s->floats5[4], 1.0f);
    EXPECT_FLOAT_EQ(s->floats11[0], 0.7f);
}

TEST(VisualDecal, SetTargetSetsTheChangedFlag) {
    elSSP<elVisualDecal> d(new elVisualDecal());
    elSSP<elVisual3d> t(new elVisual3d());
    d->changed = 0;
    // setTarget raises changed and holds a reference on the target until it is replaced by null.
    d->setTarget(t.get());
    EXPECT_EQ(d->changed, 1);
    EXPECT_EQ(t->useCount(), 2);
    d->setTarget(nullptr);
    EXPECT_EQ(t->useCount(), 1);
}

TEST(VisualShadow, SetColourAlsoSetsTheCurrentColour) {
    elSSP<elVisualShadow> s(new elVisualShadow());
    // setColour writes colours[0] and also the class-wide current colour.
    s->setColour(elVec4(0.2f, 0.3f, 0.4f, 0.5f));
    EXPECT_EQ(s->colours[0].y, 0.3f);
    EXPECT_EQ(elVisualShadow::currentColour().w, 0.5f);
}

}  // namespace
