#include "engine/core/names/token.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Arena = elTokenTextArena;

// ---- the text arena ------------------------------------------------------------

TEST(TokenTextArena, FreshLayoutAndGranules)
{
    auto arena = std::make_unique<Arena>();
    EXPECT_EQ(arena->header(0), 0x80000001u);
    EXPECT_EQ(arena->header(8), 0x4000BFFFu);
    EXPECT_STREQ(arena->text(0), "");

    struct Case {
        const char* text;
        uint32_t granules;
    };
    const Case cases[] = {{"a", 1}, {"abc", 1}, {"abcd", 2}, {"abcdefghijk", 2}, {"abcdefghijkl", 3}};
    uint32_t expected = 8;  // the first text goes right behind the permanent block
    for (const Case& c : cases) {
        uint32_t off = 0;
        arena->store(c.text, off);
        EXPECT_EQ(off, expected) << c.text;
        EXPECT_STREQ(arena->text(off), c.text);
        EXPECT_EQ(Arena::blockGranules(arena->header(off)), c.granules) << c.text;
        EXPECT_TRUE(Arena::isUsed(arena->header(off)));
        expected += c.granules * 8;
    }
    // The rest stays one free last block whose back link is the last text.
    const uint32_t rest = arena->header(expected);
    EXPECT_FALSE(Arena::isUsed(rest));
    EXPECT_TRUE(Arena::isLast(rest));
    EXPECT_EQ(Arena::backGranules(rest), 3u);

    uint32_t none = 99;
    arena->store("", none);
    EXPECT_EQ(none, 0u);
    arena->release(none);  // offset 0: nothing
    EXPECT_EQ(arena->header(0), 0x80000001u);
}

TEST(TokenTextArena, ThreeNeighboursMergeInAnyOrder)
{
    std::vector<int> order = {0, 1, 2};
    do {
        auto arena = std::make_unique<Arena>();
        uint32_t before = 0, after = 0, t[3] = {};
        arena->store("pre", before);
        arena->store("one", t[0]);          // 1 granule
        arena->store("second text", t[1]);  // 2 granules
        arena->store("the third one", t[2]);  // 3 granules
        arena->store("post", after);
        for (int i : order)
            arena->release(t[i]);
        for (uint32_t o : t)
            EXPECT_EQ(o, 0u);
        const uint32_t h = arena->header(16);
        EXPECT_FALSE(Arena::isUsed(h));
        EXPECT_EQ(Arena::blockGranules(h), 6u);
        EXPECT_EQ(Arena::backGranules(h), 1u);  // "pre" is one granule
        EXPECT_EQ(Arena::backGranules(arena->header(after)), 6u);
        EXPECT_STREQ(arena->text(after), "post");
        // First fit: a new text lands at the start of the merged block.
        uint32_t again = 0;
        arena->store("xyz", again);
        EXPECT_EQ(again, 16u);
        EXPECT_EQ(Arena::backGranules(arena->header(24)), 1u);
        EXPECT_EQ(Arena::blockGranules(arena->header(24)), 5u);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(TokenTextArena, FreeingTheLastUsedBlockRejoinsTheTail)
{
    auto arena = std::make_unique<Arena>();
    uint32_t a = 0, b = 0;
    arena->store("aaaa", a);
    arena->store("bbbb", b);
    arena->release(b);
    arena->release(a);
    EXPECT_EQ(arena->header(8), 0x4000BFFFu);
}

TEST(TokenTextArena, FullArenaStoresNothing)
{
    auto arena = std::make_unique<Arena>();
    const std::string big(1000, 'x');
    std::vector<uint32_t> offsets;
    for (;;) {
        uint32_t off = 0;
        arena->store(big.c_str(), off);
        if (off == 0)
            break;
        offsets.push_back(off);
    }
    EXPECT_EQ(offsets.size(), 130u);  // 126 granules each, 16383 granules free
    uint32_t small = 0;
    arena->store("fits", small);  // smaller texts still fit in the tail
    EXPECT_NE(small, 0u);
    const std::string huge(Arena::kSize, 'y');
    uint32_t none = 5;
    arena->store(huge.c_str(), none);
    EXPECT_EQ(none, 0u);
}

// The block a walk over every header from offset 0 would pick for a text of
// `length` bytes, or 0 when none is large enough.
uint32_t firstFitByWalk(const Arena& arena, size_t length)
{
    const uint32_t needed = uint32_t((length + 5 + Arena::kGranule - 1) / Arena::kGranule);
    for (uint32_t offset = 0; offset < Arena::kSize;) {
        const uint32_t h = arena.header(offset);
        if (!Arena::isUsed(h) && Arena::blockGranules(h) >= needed)
            return offset;
        if (Arena::isLast(h) || Arena::blockGranules(h) == 0)
            return 0;
        offset += Arena::blockGranules(h) * Arena::kGranule;
    }
    return 0;
}

// Stores and frees of mixed sizes in random order, filling the arena and
// fragmenting it: every store lands where a walk from offset 0 finds the
// first block large enough, and frees leave the texts still held unchanged.
TEST(TokenTextArena, StoresPickTheFirstFittingBlockAfterAnyMixOfFrees)
{
    auto arena = std::make_unique<Arena>();
    std::mt19937 random(70);
    std::map<uint32_t, std::string> held;
    for (int round = 0; round < 20000; ++round) {
        const bool add = held.empty() || random() % 100 < 55;
        if (add) {
            const size_t length = 1 + random() % (random() % 8 == 0 ? 700 : 40);
            const std::string text(length, char('a' + random() % 26));
            const uint32_t expected = firstFitByWalk(*arena, length);
            uint32_t off = 0;
            arena->store(text.c_str(), off);
            ASSERT_EQ(off, expected) << "round " << round;
            if (off != 0)
                held[off] = text;
        } else {
            auto it = held.begin();
            std::advance(it, random() % held.size());
            uint32_t off = it->first;
            arena->release(off);
            EXPECT_EQ(off, 0u);
            held.erase(it);
        }
    }
    for (const auto& [off, text] : held)
        EXPECT_EQ(arena->text(off), text);
    while (!held.empty()) {
        uint32_t off = held.begin()->first;
        arena->release(off);
        held.erase(held.begin());
    }
    EXPECT_EQ(arena->header(8), 0x4000BFFFu);
}

// ---- one table over its own arena -----------------------------------------------

struct TableFixture : ::testing::Test {
    std::unique_ptr<Arena> arena = std::make_unique<Arena>();
    elTokenTable table{elTokenTraits{false, true, '\\'}, "elModelResource", arena.get()};

    int32_t add(const char* text)
    {
        const int32_t i = table.addEntry(table.normalise(text).c_str());
        table.addUse(i);
        return i;
    }
};

TEST(TokenTraits, Normalisation)
{
    struct Case {
        elTokenTraits traits;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {{false, true, '\\'}, "Graphics\\Cars/Body_01.BDAE", "graphics\\cars/body_01.bdae"},
        {{false, true, '\\'}, "\xC4pfel", "\xC4pfel"},  // only ASCII capitals
        {{true, false, '/'}, "Graphics\\Cars/Body", "Graphics\\Cars/Body"},
        {{false, true, '/'}, "A\\B", "a/b"},
    };
    for (const Case& c : cases) {
        Arena arena;
        elTokenTable t(c.traits, "t", &arena);
        EXPECT_EQ(t.normalise(c.in), c.out) << c.in;
    }
}

TEST_F(TableFixture, AddFindAndGrowInStepsOfEight)
{
    EXPECT_EQ(add("first"), 0);
    EXPECT_EQ(table.sparseSize(), 8u);
    EXPECT_EQ(table.denseSize(), 8u);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(add(("n" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(table.sparseSize(), 16u);
    EXPECT_EQ(table.denseSize(), 16u);
    EXPECT_EQ(table.find("n5"), 5);
    EXPECT_EQ(table.find("N5"), -1);  // find takes normalised text
    EXPECT_EQ(table.find("missing"), -1);
    EXPECT_EQ(table.count(), 9);
    EXPECT_EQ(table.highWater(), 9);
    EXPECT_STREQ(table.debugName(), "elModelResource");
}

TEST_F(TableFixture, RemovalMovesTheLastEntryAndItsText)
{
    const int32_t a = add("alpha");
    const int32_t b = add("bravo");
    const int32_t c = add("charlie");
    ASSERT_EQ(a, 0);
    ASSERT_EQ(c, 2);
    const uint32_t cOffsetBefore = table.entry(c).textOffset;
    const uint32_t aOffset = table.entry(a).textOffset;
    table.releaseUse(a);
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.slotOf(c), 0);
    EXPECT_EQ(table.tokenAt(0), c);
    EXPECT_STREQ(table.text(c), "charlie");
    EXPECT_NE(table.entry(c).textOffset, cOffsetBefore);  // the text moved
    EXPECT_EQ(table.entry(c).textOffset, aOffset);        // first fit: into the freed block
    EXPECT_EQ(table.find("charlie"), c);
    EXPECT_EQ(table.find("alpha"), -1);
    EXPECT_STREQ(table.text(b), "bravo");
    // Released indices come back most recent first.
    table.releaseUse(b);
    EXPECT_EQ(add("delta"), b);
    EXPECT_EQ(add("echo"), a);
    EXPECT_EQ(add("foxtrot"), 3);
    EXPECT_EQ(table.highWater(), 4);
}

TEST_F(TableFixture, NameAddedAgainIsFoundUnderItsNewIndex)
{
    const int32_t x = add("x");
    const int32_t y = add("y");
    table.releaseUse(x);
    table.releaseUse(y);
    const int32_t again = add("x");  // takes y's index, the last released
    EXPECT_EQ(again, y);
    EXPECT_EQ(table.find("x"), again);
    EXPECT_EQ(table.find("y"), -1);
}

TEST_F(TableFixture, MovedTextThatNoLongerFitsKeepsItsBlock)
{
    // "a" sits in a one-granule block; the long name fills more than half of
    // the arena, so no second copy of it fits anywhere.
    const int32_t small = add("a");
    const std::string longName(70000, 'q');
    const int32_t big = add(longName.c_str());
    ASSERT_STRNE(table.text(big), "");
    table.releaseUse(small);
    EXPECT_EQ(table.slotOf(big), 0);
    EXPECT_EQ(table.text(big), longName);
    EXPECT_EQ(table.find(longName.c_str()), big);
}

TEST_F(TableFixture, ResetIfEmpty)
{
    table.reserve(40);
    const int32_t a = add("one");
    add("two");
    table.releaseUse(a);
    table.resetIfEmpty();  // "two" is still held
    EXPECT_EQ(table.nextIndex(), 2);
    table.releaseUse(1);
    table.resetIfEmpty();
    EXPECT_EQ(table.nextIndex(), 0);
    EXPECT_EQ(table.highWater(), 0);
    EXPECT_EQ(table.sparseSize(), 0u);
    EXPECT_EQ(table.freeIndexCount(), 0u);
    EXPECT_EQ(table.sparseCapacity(), 40u);
    EXPECT_EQ(add("three"), 0);
}

TEST_F(TableFixture, OutOfRangeIndexIsReported)
{
    add("x");
    try {
        (void)table.entry(500);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW((void)table.entry(-1), std::out_of_range);
}

TEST_F(TableFixture, FindAgreesWithAModelUnderChurn)
{
    std::mt19937 rng(3);
    std::map<std::string, int32_t> model;
    for (int step = 0; step < 4000; ++step) {
        const std::string name = "name" + std::to_string(std::uniform_int_distribution<int>(0, 300)(rng));
        auto it = model.find(name);
        if (it == model.end()) {
            ASSERT_EQ(table.find(name.c_str()), -1) << name;
            model[name] = add(name.c_str());
        } else {
            ASSERT_EQ(table.find(name.c_str()), it->second) << name;
            table.releaseUse(it->second);
            model.erase(it);
        }
        ASSERT_EQ(table.count(), static_cast<int16_t>(model.size()));
    }
    for (const auto& [name, index] : model) {
        EXPECT_EQ(table.find(name.c_str()), index);
        EXPECT_EQ(table.text(index), name);
    }
}

// Lookup by text folds case and maps the separator as it hashes: every way of
// writing a name finds the one entry, per the table's traits, and find()
// still takes the normalised text only.
TEST(TokenTable, LookupByTextFoldsAsNormalisationDoes)
{
    struct Case {
        elTokenTraits traits;
        const char* stored;
        std::vector<const char*> same;
        std::vector<const char*> other;
    };
    const Case cases[] = {
        {{false, true, '/'}, "models/car_01/body.model",
         {"Models\\Car_01\\Body.model", "MODELS/CAR_01/BODY.MODEL", "models\\car_01/body.model"},
         {"models/car_01/body.mode", "models/car_01/body.model ", "models-car_01-body.model"}},
        {{false, true, '\\'}, "a\\b", {"A\\B", "a\\B"}, {"a/b", "ab"}},
        {{true, false, '\\'}, "LinkName_7", {"LinkName_7"}, {"linkname_7", "LINKNAME_7"}},
        {{false, true, '/'}, "\xC9t\xE9/x", {"\xC9T\xE9\\X"}, {"\xE9t\xE9/x"}},  // bytes above 0x7F stay as they are
        {{false, true, '/'}, "exactly8", {"EXACTLY8"}, {"exactly"}},
        {{false, true, '/'}, "a_name_of_more_than_sixteen_bytes/and_more/and_more_still_to_pass_two_hundred_and_fifty_six_bytes_"
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa_end",
         {"A_NAME_OF_MORE_THAN_SIXTEEN_BYTES\\AND_MORE\\and_more_still_to_pass_two_hundred_and_fifty_six_bytes_"
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA_END"},
         {"a_name_of_more_than_sixteen_bytes/and_more/and_more_still_to_pass_two_hundred_and_fifty_six_bytes_"
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa_enD_"}},
    };
    for (const Case& c : cases) {
        auto arena = std::make_unique<Arena>();
        elTokenTable table(c.traits, "kind", arena.get());
        table.addEntry("unrelated");
        const int32_t index = table.addEntry(table.normalise(c.stored).c_str());
        ASSERT_GE(index, 0) << c.stored;
        EXPECT_EQ(table.find(table.normalise(c.stored).c_str()), index) << c.stored;
        for (const char* text : c.same) {
            EXPECT_EQ(table.findText(text), index) << text;
            EXPECT_EQ(table.findText(text), table.find(table.normalise(text).c_str())) << text;
        }
        for (const char* text : c.other) {
            EXPECT_EQ(table.findText(text), -1) << text;
            EXPECT_EQ(table.find(text), -1) << text;
        }
        EXPECT_EQ(table.findText(""), -1);
        EXPECT_EQ(table.findText(nullptr), -1);
    }
}

// Many names share index slots (and some their whole probe runs): each still
// resolves to its own index through removals, and freed indices are reused
// last freed first.
TEST_F(TableFixture, ManyNamesResolveToTheirOwnIndicesThroughRemovals)
{
    constexpr int kNames = 6000;
    std::vector<int32_t> index(kNames);
    for (int i = 0; i < kNames; ++i)
        index[size_t(i)] = add(("Lvl\\P" + std::to_string(i)).c_str());
    for (int i = 0; i < kNames; ++i) {
        ASSERT_EQ(index[size_t(i)], i);
        ASSERT_EQ(table.findText(("LVL\\p" + std::to_string(i)).c_str()), i) << i;
    }
    std::vector<int32_t> freed;
    for (int i = 0; i < kNames; i += 3) {
        table.releaseUse(index[size_t(i)]);
        freed.push_back(index[size_t(i)]);
    }
    for (int i = 0; i < kNames; ++i) {
        const int32_t expected = i % 3 == 0 ? -1 : index[size_t(i)];
        ASSERT_EQ(table.findText(("lvl\\P" + std::to_string(i)).c_str()), expected) << i;
        ASSERT_EQ(table.find(("lvl\\p" + std::to_string(i)).c_str()), expected) << i;
        if (expected >= 0)
            ASSERT_EQ(table.text(expected), "lvl\\p" + std::to_string(i));
    }
    for (size_t k = 0; k < 5; ++k) {
        const int32_t reused = add(("again" + std::to_string(k)).c_str());
        EXPECT_EQ(reused, freed[freed.size() - 1 - k]);
        EXPECT_EQ(table.findText(("AGAIN" + std::to_string(k)).c_str()), reused);
    }
}

TEST_F(TableFixture, EntryWithoutRoomHasTheEmptyText)
{
    const std::string big(40000, 'z');
    for (char c : std::string("abc"))
        add((std::string(1, c) + big).c_str());
    const int32_t lost = add(("d" + big).c_str());
    EXPECT_STREQ(table.text(lost), "");
    EXPECT_EQ(table.entry(lost).textOffset, 0u);
    // Not findable: the same name makes another entry.
    const int32_t again = add(("d" + big).c_str());
    EXPECT_NE(again, lost);
}

TEST_F(TableFixture, FullTableAddsNothingAndRecovers)
{
    // Dense slots and token indices are 16-bit: the table stops at 32767 live
    // names instead of overflowing them. One long name fills the arena first,
    // so the others are stored without text and the test stays quick.
    const std::string big(130000, 'b');
    std::vector<int32_t> held{add(big.c_str())};
    for (int i = 1; i < elTokenTable::kMaxLive; ++i)
        held.push_back(add(("n" + std::to_string(i)).c_str()));
    EXPECT_EQ(held.back(), elTokenTable::kMaxLive - 1);
    EXPECT_EQ(table.count(), elTokenTable::kMaxLive);
    EXPECT_EQ(table.addEntry("one more"), -1);
    EXPECT_EQ(table.count(), elTokenTable::kMaxLive);
    EXPECT_EQ(table.nextIndex(), elTokenTable::kMaxLive);
    EXPECT_EQ(table.find(big.c_str()), 0);
    // Releasing one name makes room for exactly one more, under its index.
    table.releaseUse(held[100]);
    EXPECT_EQ(add("one more"), held[100]);
    EXPECT_EQ(table.addEntry("and another"), -1);
    EXPECT_EQ(table.count(), elTokenTable::kMaxLive);
}

// ---- handles over the kinds' own tables ----------------------------------------------

TEST(Token, CaseFoldingPerKind)
{
    elModelResource m1("Cars\\Hero.BDAE");
    elModelResource m2("cars\\hero.bdae");
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(m1.index(), m2.index());
    EXPECT_STREQ(m1.c_str(), "cars\\hero.bdae");

    elLinkName l1("Cars\\Hero.BDAE");
    elLinkName l2("cars\\hero.bdae");
    EXPECT_NE(l1.index(), l2.index());
    EXPECT_STREQ(l1.c_str(), "Cars\\Hero.BDAE");

    elTextureResource slashes("a/b\\c");
    EXPECT_STREQ(slashes.c_str(), "a/b\\c");
}

TEST(Token, UsesAndRemoval)
{
    elTokenTable& t = elAudioName::table();
    const int16_t countBefore = t.count();
    int32_t index;
    {
        elAudioName a("engine_loop");
        elAudioName b("ENGINE_LOOP");
        index = a.index();
        EXPECT_EQ(t.entry(index).useCount, 2);
        elAudioName c(a);
        EXPECT_EQ(t.entry(index).useCount, 3);
        c = b;  // the same index: nothing
        EXPECT_EQ(t.entry(index).useCount, 3);
        c = "engine_loop";  // the text it already holds: nothing
        EXPECT_EQ(t.entry(index).useCount, 3);
        c = "";
        EXPECT_EQ(c.index(), -1);
        EXPECT_FALSE(c.isValid());
        EXPECT_STREQ(c.c_str(), "");
        EXPECT_EQ(t.entry(index).useCount, 2);
        EXPECT_EQ(t.count(), countBefore + 1);
    }
    EXPECT_EQ(t.count(), countBefore);
    elAudioName next("something_else");
    EXPECT_EQ(next.index(), index);  // the released index is reused first
}

TEST(Token, AssignmentSwitchesEntries)
{
    elTokenTable& t = elPhysName::table();
    elPhysName a("body_a");
    elPhysName keep("body_b");
    const int32_t ia = a.index();
    a = "body_b";  // found under another index
    EXPECT_EQ(a.index(), keep.index());
    EXPECT_EQ(t.entry(keep.index()).useCount, 2);
    a = "body_c";  // new: the index just released is taken again
    EXPECT_EQ(a.index(), ia);
    EXPECT_STREQ(a.c_str(), "body_c");
    a = nullptr;
    EXPECT_EQ(a.index(), -1);
    elPhysName none(nullptr);
    elPhysName empty("");
    EXPECT_EQ(none.index(), -1);
    EXPECT_EQ(empty.index(), -1);
    EXPECT_FALSE(empty.isValid());
}

TEST(Token, NameBeyondAFullKindIsNone)
{
    elTokenTable& t = elXmlName::table();
    ASSERT_EQ(t.count(), 0);
    // One long name fills the arena, so the others need no arena walk.
    std::vector<elXmlName> held;
    held.reserve(elTokenTable::kMaxLive);
    held.emplace_back(std::string(130000, 'b').c_str());
    for (int i = 1; i < elTokenTable::kMaxLive; ++i)
        held.emplace_back(("x" + std::to_string(i)).c_str());
    elXmlName extra("not room for this");
    EXPECT_EQ(extra.index(), -1);
    EXPECT_FALSE(extra.isValid());
    EXPECT_STREQ(extra.c_str(), "");
    // A handle given a new name while the kind is full lets go of its old
    // use and ends as none.
    elXmlName moving(held.back());
    moving = "another new name";
    EXPECT_EQ(moving.index(), -1);
    EXPECT_EQ(t.entry(held.back().index()).useCount, 1);
    EXPECT_EQ(t.count(), elTokenTable::kMaxLive);
    // When its old name was its own, that release makes the room it needs.
    elXmlName sole(held.back());
    const int32_t freed = sole.index();
    held.pop_back();
    sole = "its own room";
    EXPECT_EQ(sole.index(), freed);
    EXPECT_EQ(t.count(), elTokenTable::kMaxLive);
    sole.reset();
    held.clear();
    EXPECT_EQ(t.count(), 0);
    elXmlName fine("fits again");
    EXPECT_TRUE(fine.isValid());
}

TEST(Token, GameStartReservesEveryKindAndLevelEndResetsTheLevelKinds)
{
    elTokenReserveAllKinds();
    struct Presize {
        elTokenTable& table;
        uint32_t room;
    };
    const Presize presizes[] = {
        {elName::table(), 768},          {elToken::table(), 768},           {elResource::table(), 32},
        {elInstance::table(), 32},       {elXmlName::table(), 32},          {elAudioName::table(), 1024},
        {elModelResource::table(), 1024}, {elAnimationResource::table(), 64}, {elTextureResource::table(), 1500},
        {elPhysResource::table(), 1024}, {elPhysName::table(), 1024},       {elLinkName::table(), 512},
    };
    for (const Presize& p : presizes) {
        EXPECT_EQ(p.table.sparseCapacity(), p.room) << p.table.debugName();
        EXPECT_EQ(p.table.sparseSize(), 0u) << p.table.debugName();
    }

    elModelResource held("still_loaded");
    {
        elInstance a("viewport");
        elAnimationResource b("idle");
        elPhysResource c("crate");
        elName d("player");
    }
    elName kept("other");  // a kind outside the level set keeps counting up
    elTokenResetLevelKinds();
    EXPECT_EQ(elInstance::table().nextIndex(), 0);
    EXPECT_EQ(elAnimationResource::table().nextIndex(), 0);
    EXPECT_EQ(elPhysResource::table().nextIndex(), 0);
    EXPECT_EQ(elModelResource::table().nextIndex(), 1);  // a name is still held
    EXPECT_EQ(elName::table().nextIndex(), 1);
    EXPECT_EQ(elInstance::table().sparseCapacity(), 32u);  // the room stays
    EXPECT_EQ(elInstance("next level").index(), 0);
}

TEST(Token, KindsHaveTheirTraitsAndPresizes)
{
    EXPECT_STREQ(elResource::table().debugName(), "elResource");
    EXPECT_STREQ(elLinkName::debugName(), "elLinkName");
    EXPECT_TRUE(elLinkName::traits_type::caseSensitive);
    EXPECT_FALSE(elLinkName::traits_type::mapBackslash);
    EXPECT_EQ(elLinkName::traits_type::separator, '/');
    EXPECT_EQ(elTextureResource::traits_type::presize, 1500u);
    EXPECT_EQ(elAnimationResource::traits_type::presize, 64u);
    EXPECT_FALSE(elName::traits_type::caseSensitive);
}

}  // namespace
