/*
 * Tests an intrusive counted pointer: elSSP keeps its count inside the object through elSSPBase,
 * starting at 0 for a new object, adding one per holder, and running the destructor once when the
 * last holder lets go. Destructors append to a shared log, and each test compares that log against
 * the exact sequence it expects. Typed tests repeat the counting rules for three ways of
 * inheriting the base, and further tests cover reset, stepping along a chain whose next link only
 * the old one holds, comparison, the pointer's size, and copies of an object.
 */
#include "engine/core/memory/ssp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared across tests, so each test clears it before building objects.
std::vector<std::string> g_log;

// The three ways a class may hold the counted base.
struct PlainFirst : elSSPBase {
    explicit PlainFirst(std::string n) : name(std::move(n)) {}
    ~PlainFirst() override { g_log.push_back("~" + name); }
    std::string name;
};

struct VirtualNoOwn : virtual elSSPBase {
    explicit VirtualNoOwn(std::string n) : name(std::move(n)) {}
    ~VirtualNoOwn() override { g_log.push_back("~" + name); }
    std::string name;
};

// Placed before the virtual base in VirtualWithOwn, with a vtable and a field, so that elSSPBase
// does not sit at the start of the object.
struct OtherBase {
    virtual ~OtherBase() = default;
    virtual int kind() const { return 0; }
    int padding = 7;
};

struct VirtualWithOwn : OtherBase, virtual elSSPBase {
    explicit VirtualWithOwn(std::string n) : name(std::move(n)) {}
    ~VirtualWithOwn() override { g_log.push_back("~" + name); }
    int kind() const override { return 2; }
    std::string name;
};

// A chain link whose only hold on the next is its own counted pointer.
struct Link : elSSPBase {
    explicit Link(std::string n) : name(std::move(n)) {}
    ~Link() override { g_log.push_back("~" + name); }
    std::string name;
    elSSP<Link> next;
};

template <class T>
class SSPWays : public ::testing::Test {};
using Ways = ::testing::Types<PlainFirst, VirtualNoOwn, VirtualWithOwn>;
TYPED_TEST_SUITE(SSPWays, Ways);

TYPED_TEST(SSPWays, CountsCopiesAndDestroysOnceOnTheLastRelease)
{
    g_log.clear();
    auto* obj = new TypeParam("a");
    // Creating the object alone adds no use; only elSSP holders count.
    EXPECT_EQ(static_cast<elSSPBase*>(obj)->useCount(), 0);
    {
        elSSP<TypeParam> p(obj);
        EXPECT_EQ(static_cast<elSSPBase*>(obj)->useCount(), 1);
        {
            elSSP<TypeParam> q(p);
            EXPECT_EQ(static_cast<elSSPBase*>(obj)->useCount(), 2);
            elSSP<TypeParam> r;
            // Copy-assigning into an empty pointer adds a use just as copy construction does.
            r = q;
            EXPECT_EQ(static_cast<elSSPBase*>(obj)->useCount(), 3);
        }
        EXPECT_EQ(static_cast<elSSPBase*>(obj)->useCount(), 1);
        EXPECT_TRUE(g_log.empty());
    }
    EXPECT_EQ(g_log, std::vector<std::string>{"~a"});
}

TYPED_TEST(SSPWays, SelfAssignmentAndSamePointerLeaveTheCount)
{
    g_log.clear();
    elSSP<TypeParam> p(new TypeParam("b"));
    elSSP<TypeParam>& alias = p;
    // If the old target were released before the new one was taken, the count would hit 0 and
    // destroy the object; the empty log rules that out.
    p = alias;
    EXPECT_EQ(static_cast<elSSPBase*>(p.get())->useCount(), 1);
    p = p.get();
    EXPECT_EQ(static_cast<elSSPBase*>(p.get())->useCount(), 1);
    EXPECT_TRUE(g_log.empty());
}

TYPED_TEST(SSPWays, AssigningNullToTheOnlyPointerDestroysDuringTheAssignment)
{
    g_log.clear();
    elSSP<TypeParam> p(new TypeParam("c"));
    // The destructor must have run by the time the assignment returns.
    p = static_cast<TypeParam*>(nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"~c"});
    EXPECT_FALSE(p);
}

TEST(SSP, ResetClearsAndReleases)
{
    g_log.clear();
    elSSP<PlainFirst> p(new PlainFirst("d"));
    elSSP<PlainFirst> q(p);
    p.reset();
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_TRUE(g_log.empty());
    q.reset();
    EXPECT_EQ(g_log, std::vector<std::string>{"~d"});
    // Resetting an already-null pointer must not touch any object.
    q.reset();  // null: nothing
    EXPECT_EQ(g_log.size(), 1u);
}

TEST(SSP, NewTargetHeldOnlyByTheOldSurvivesTheStep)
{
    g_log.clear();
    elSSP<Link> cursor(new Link("first"));
    cursor->next = new Link("second");
    cursor->next->next = new Link("third");
    // Moving along the chain drops "first", which alone held "second".
    cursor = cursor->next;
    // Only "first" is gone: "second" was taken before "first" was released, though "first" held
    // the only other use of it.
    EXPECT_EQ(g_log, std::vector<std::string>{"~first"});
    EXPECT_EQ(cursor->name, "second");
    EXPECT_EQ(static_cast<elSSPBase*>(cursor.get())->useCount(), 1);
    cursor = cursor->next;
    EXPECT_EQ(cursor->name, "third");
    cursor.reset();
    EXPECT_EQ(g_log, (std::vector<std::string>{"~first", "~second", "~third"}));
}

TEST(SSP, ConvertsFromDerivedAndComparesByPointer)
{
    g_log.clear();
    elSSP<VirtualWithOwn> derived(new VirtualWithOwn("e"));
    // Wrapping a raw pointer that is already held shares the count in the object, so the count
    // becomes 2 rather than starting again.
    elSSP<VirtualWithOwn> same(derived.get());
    EXPECT_TRUE(same == derived);
    EXPECT_EQ(derived->kind(), 2);
    EXPECT_EQ(static_cast<elSSPBase*>(derived.get())->useCount(), 2);
    // The pointer has no separate control block; it is the size of a raw pointer.
    EXPECT_EQ(sizeof(elSSP<VirtualWithOwn>), sizeof(void*));
}

TEST(SSP, CopiedObjectStartsWithoutUses)
{
    g_log.clear();
    elSSP<PlainFirst> p(new PlainFirst("f"));
    PlainFirst copy(*p);
    // Copying the object does not copy its count, so the copy has no holders.
    EXPECT_EQ(copy.useCount(), 0);
    copy.name = "copy";
}

}  // namespace
