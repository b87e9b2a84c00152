// Registries: one resource per name, shared by handles, cached while unused,
// dropped on request; hooks called at the right moments.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"

namespace {

// These record hook order, load calls and destructor calls; SetUp clears them before each test.
std::vector<std::string> g_events;
int g_loads = 0;
int g_destroyed = 0;

// A resource of the elXmlName kind that fails to load for names starting
// with "bad" and can load asynchronously through its poll.
class testResource : public elResourceFileInstance<elXmlName> {
 public:
  ~testResource() override { ++g_destroyed; }
  static elSSP<testResource> create(const elXmlName& token, bool async) {
    // The lambda only sets m_async. The async test shows that with async true, load is not called
    // until pollAsyncLoad.
    return elCreateFileResource<testResource>(token, async, [](testResource& r) { r.m_async = true; });
  }
  bool load(const char* name) override {
    ++g_loads;
    // rfind at position 0 matches only a prefix, so load fails just for names that begin with
    // "bad".
    return std::string(name).rfind("bad", 0) != 0;
  }
  void pollAsyncLoad() override {
    // m_async is cleared before loading, so a later poll does nothing; finishLoad records whether
    // load succeeded.
    if (m_async) {
      m_async = false;
      finishLoad(load(m_instanceToken.c_str()));
    }
  }
  void onFirstUse() override { g_events.push_back("first"); }
  void onLastUse() override { g_events.push_back("last"); }
  void onLoaded() override { g_events.push_back("loaded"); }
  void onAcquireUnloaded() override { g_events.push_back("unloaded"); }
  // Counts owners of the object itself: the registry, each handle and any elSSP. The entry's
  // useCount counts only handles.
  int32_t objectUses() const { return useCount(); }
  bool m_async = false;
};

using registry = elResourceRegistry<testResource>;

class registryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Destroying the singleton gives each test an empty registry with no cached resources from an
    // earlier test.
    registry::destroyInstance();
    g_events.clear();
    g_loads = 0;
    g_destroyed = 0;
  }
  void TearDown() override { registry::destroyInstance(); }
  // Entries sit at token index + 1; the growth test shows index 9 produces 11 entries.
  const registry::entry& entryOf(const elXmlName& t) { return registry::instance().entryAt(static_cast<uint32_t>(t.index() + 1)); }
};

TEST_F(registryTest, OneObjectPerNameSharedAndCached) {
  elXmlName name("Models/Car");
  auto& reg = registry::instance();
  elResourceHandle<testResource> a = reg.acquire(name, false);
  // A name that differs only in case gets the same object, and loads once.
  elResourceHandle<testResource> b = reg.acquire(elXmlName("models/car"), false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(a.isLoaded());
  EXPECT_EQ(1, g_loads);
  EXPECT_EQ(2, entryOf(name).useCount);
  EXPECT_EQ(3, a->objectUses());  // the registry's use plus two handles
  // On the first acquire the hooks fire in this order: loaded, unloaded, then first use.
  EXPECT_EQ((std::vector<std::string>{"loaded", "unloaded", "first"}), g_events);

  testResource* object = a.get();
  g_events.clear();
  a.reset();
  b.reset();
  EXPECT_EQ(0, entryOf(name).useCount);
  EXPECT_EQ((std::vector<std::string>{"last"}), g_events);
  // onLastUse fires when the last handle goes, but the object stays cached and is not destroyed.
  EXPECT_EQ(0, g_destroyed);  // still cached

  g_events.clear();
  elResourceHandle<testResource> c = reg.acquire(name, false);
  EXPECT_EQ(object, c.get());
  EXPECT_EQ(1, g_loads);  // not loaded again
  EXPECT_EQ((std::vector<std::string>{"first"}), g_events);
}

TEST_F(registryTest, ReleasingUnusedDropsResourcesAndNames) {
  auto& reg = registry::instance();
  elXmlName keep("keep");
  elXmlName drop("drop");
  elResourceHandle<testResource> held = reg.acquire(keep, false);
  // The temporary handle dies at the end of the statement, so this entry's use count drops to 0.
  reg.acquire(drop, false);  // handle dropped at once
  int32_t dropIndex = drop.index();
  // releaseUnusedResources destroys unused objects but keeps their names; releaseUnused then also
  // clears the token to index -1.
  reg.releaseUnusedResources();
  EXPECT_EQ(1, g_destroyed);
  EXPECT_TRUE(entryOf(drop).token == drop);  // the name stays
  reg.releaseUnused();
  // The saved index is used because the entry's token is cleared by then.
  const registry::entry& gone = reg.entryAt(static_cast<uint32_t>(dropIndex + 1));
  EXPECT_EQ(-1, gone.token.index());
  EXPECT_EQ(0, gone.useCount);
  EXPECT_FALSE(gone.resource);
  EXPECT_TRUE(held.isLoaded());
  EXPECT_EQ(1, g_destroyed);
}

TEST_F(registryTest, DropIfUnusedAndFreeAll) {
  auto& reg = registry::instance();
  elXmlName name("drop me");
  elResourceHandle<testResource> h = reg.acquire(name, false);
  auto* e = reg.find(name);
  ASSERT_NE(nullptr, e);
  EXPECT_FALSE(reg.dropIfUnused(*e));  // still used
  h.reset();
  // Once the handle is gone, dropIfUnused destroys the object and removes the entry, so find
  // returns null.
  EXPECT_TRUE(reg.dropIfUnused(*e));
  EXPECT_EQ(1, g_destroyed);
  EXPECT_EQ(nullptr, reg.find(name));

  elResourceHandle<testResource> used = reg.acquire(elXmlName("used"), false);
  reg.acquire(elXmlName("unused"), false);
  reg.freeAll(false);
  EXPECT_EQ(2, g_destroyed);  // only the unused one
  EXPECT_TRUE(used.isLoaded());
}

// A forced free at shutdown drops the registry's uses but never destroys what
// a handle or another pointer still holds: those holders free it themselves.
TEST_F(registryTest, ForcedFreeAllLeavesHeldResourcesToTheirHolders) {
  auto& reg = registry::instance();
  elXmlName heldName("held");
  elResourceHandle<testResource> handle = reg.acquire(heldName, false);
  elXmlName pointedName("unused but pointed at");
  elResourceHandle<testResource> temporary = reg.acquire(pointedName, false);
  elSSP<testResource> pointer(temporary.get());  // an object use outside any handle
  temporary.reset();
  reg.acquire(elXmlName("nobody"), false);
  ASSERT_EQ(0, entryOf(pointedName).useCount);

  // The forced free clears each entry's resource, but objects still held by a handle or an elSSP
  // are not destroyed.
  reg.freeAll(true);
  EXPECT_EQ(1, g_destroyed);  // only the one nothing holds
  EXPECT_FALSE(entryOf(heldName).resource);
  EXPECT_FALSE(entryOf(pointedName).resource);
  ASSERT_TRUE(handle);
  EXPECT_TRUE(handle.isLoaded());  // still readable
  EXPECT_EQ(std::string("held"), handle->instanceToken().c_str());
  // After the forced free, the registry no longer holds an object use, so the handle is the only
  // owner.
  EXPECT_EQ(1, handle->objectUses());
  EXPECT_EQ(1, pointer->objectUses());

  handle.reset();  // the last holder frees it
  EXPECT_EQ(2, g_destroyed);
  // Resetting the handle still lowers the entry's count, even though the entry lost its resource.
  EXPECT_EQ(0, entryOf(heldName).useCount);
  pointer.reset();
  EXPECT_EQ(3, g_destroyed);
}

TEST_F(registryTest, HandleCopiesAndAssignmentCountUses) {
  auto& reg = registry::instance();
  elXmlName n1("one"), n2("two");
  elResourceHandle<testResource> a = reg.acquire(n1, false);
  elResourceHandle<testResource> b = reg.acquire(n2, false);
  {
    elResourceHandle<testResource> copy(a);
    EXPECT_EQ(2, entryOf(n1).useCount);
    EXPECT_EQ(3, a->objectUses());
    elResourceHandle<testResource>& self = copy;
    copy = self;  // same object: nothing changes
    EXPECT_EQ(2, entryOf(n1).useCount);
    // Assigning moves one use from n1's entry to n2's entry.
    copy = b;
    EXPECT_EQ(1, entryOf(n1).useCount);
    EXPECT_EQ(2, entryOf(n2).useCount);
  }
  EXPECT_EQ(1, entryOf(n2).useCount);
  // Two object uses remain: the registry and b.
  EXPECT_EQ(2, b->objectUses());
}

TEST_F(registryTest, InvalidNamesAndFailedLoads) {
  auto& reg = registry::instance();
  // A default or empty name gives an empty handle.
  EXPECT_FALSE(reg.acquire(elXmlName(), false));
  EXPECT_FALSE(reg.acquire(elXmlName(""), false));
  // A failed load still yields a handle to an object, which is neither loaded nor pending.
  elResourceHandle<testResource> bad = reg.acquire(elXmlName("bad model"), false);
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad.isLoaded());
  EXPECT_FALSE(bad->isLoadPending());
  elResourceHandle<testResource> again = reg.acquire(elXmlName("bad model"), false);
  EXPECT_EQ(bad.get(), again.get());
  EXPECT_EQ(1, g_loads);  // a failed load is not retried
}

TEST_F(registryTest, AsynchronousLoadIsPendingUntilItsPollEnds) {
  auto& reg = registry::instance();
  elResourceHandle<testResource> h = reg.acquire(elXmlName("async"), true);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->isLoadPending());
  EXPECT_FALSE(h.isLoaded());
  EXPECT_EQ(0, g_loads);
  // The poll runs the deferred load and clears the pending state.
  h->pollAsyncLoad();
  EXPECT_FALSE(h->isLoadPending());
  EXPECT_TRUE(h.isLoaded());
}

TEST_F(registryTest, EntriesGrowToTheTokenIndex) {
  // Ten names of a fresh kind get indices 0..9 in order.
  std::vector<elXmlName> names;
  // Makes names until one reaches index 9, relying on a fresh kind starting at 0.
  for (int i = 0; names.empty() || names.back().index() < 9; ++i) names.emplace_back(("grow" + std::to_string(i)).c_str());
  ASSERT_EQ(9, names.back().index());
  auto& reg = registry::instance();
  EXPECT_EQ(0u, reg.entryCount());
  elResourceHandle<testResource> h = reg.acquire(names.back(), false);
  // Acquiring index 9 grows the entries to 11; reserve afterwards leaves the count unchanged.
  EXPECT_EQ(11u, reg.entryCount());
  EXPECT_EQ(11u, reg.highWater());
  reg.reserve(64);
  EXPECT_EQ(11u, reg.entryCount());
}

}  // namespace
