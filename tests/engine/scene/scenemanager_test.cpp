/*
 * Checks the scene manager singleton, which maps type names to entity factories, loads scene files
 * through the in-memory file manager and hands each entity to the factory registered under its
 * type. Factories reach the manager as raw pointers, and the tests count deletions to pin down
 * ownership. Replacing, unregistering and tearing down each delete an owned factory once, even
 * when it sits under several names. The fixture's TearDown destroys the singleton so each test
 * starts with an empty registry; several tests also call destroyInstance themselves to check
 * deletion counts first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/scene/scenemanager.h"
#include "scenefixture.h"
#include "support/memoryfiles.h"

namespace {

struct SceneManagerTest : ::testing::Test {
    memoryFileManager files;
    std::vector<recordedEntity> log;
    void TearDown() override { elSceneManager::destroyInstance(); }
};

TEST_F(SceneManagerTest, UnknownTypesBetweenKnownOnesAreDroppedInFileOrder) {
    elSceneManager* m = elSceneManager::instance();
    m->registerFactory("Prop", new recordingFactory("prop", &log));
    m->registerFactory("Gate", new recordingFactory("gate", &log));
    kvscScene s;
    s.entities = {sceneEntity("Prop", "first"), sceneEntity("Mystery", "m1"), sceneEntity("prop", "lower"),
                  sceneEntity("Gate", "second"), sceneEntity("Prop", "third")};
    files.add("scenes/tst/a.kvsc", writeKvsc(s));
    ASSERT_TRUE(m->loadScene("scenes/tst/a.kvsc"));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, "first");
    EXPECT_EQ(log[1].factory, "gate");
    EXPECT_EQ(log[1].name, "second");
    EXPECT_EQ(log[2].name, "third");
}

// More types interleaved than the manager keeps lookups for, and a factory
// that, part-way through the load, first registers a type seen (and dropped)
// just before, then replaces another type's factory: every entity reaches the
// factory registered under its type at the time it is created.
class registeringFactory : public recordingFactory {
public:
    using recordingFactory::recordingFactory;
    // The first call registers "Late"; each later call registers a new "T1" factory, which
    // replaces and deletes the one before it.
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override {
        if (calls++ == 0)
            elSceneManager::instance()->registerFactory("Late", new recordingFactory("late", log));
        else
            elSceneManager::instance()->registerFactory("T1", new recordingFactory("new T1", log));
        return recordingFactory::create(typeName, name, transform, properties);
    }
    // Counts calls on this factory alone; the two switch entities give calls 0 and 1.
    int calls = 0;
};

TEST_F(SceneManagerTest, InterleavedTypesAndFactoriesRegisteredDuringTheLoad) {
    elSceneManager* m = elSceneManager::instance();
    // Twelve types, each with its own factory labelled with the type name, interleave in every
    // round.
    constexpr int kTypes = 12;
    for (int t = 0; t < kTypes; ++t) {
        const std::string type = "T" + std::to_string(t);
        m->registerFactory(type.c_str(), new recordingFactory(type, &log));
    }
    m->registerFactory("Switch", new registeringFactory("switch", &log));
    // Three rounds of T0..T11 with a "Late" entity after each T3. In the
    // second round a switch after T5 registers "Late" (another "Late" follows
    // at once), and one after T6 replaces T1 (a T1 follows at once).
    kvscScene s;
    std::vector<std::string> expected;  // "factory type name" of each creation
    bool late = false, newT1 = false;
    auto add = [&](const std::string& type, const std::string& name) {
        s.entities.push_back(sceneEntity(type, name));
        if (type == "Late") {
            // A Late entity is expected only once late is set; before that, no factory exists for
            // it and it is dropped.
            if (late) expected.push_back("late Late " + name);
        } else {
            // Example: the T1 of round 2 is expected as "new T1 T1 2", and the second switch as
            // "switch Switch second".
            expected.push_back((type == "T1" && newT1 ? std::string("new T1") : type == "Switch" ? "switch" : type) +
                               " " + type + " " + name);
        }
    };
    for (int round = 0; round < 3; ++round)
        for (int t = 0; t < kTypes; ++t) {
            const std::string name = std::to_string(round);
            add("T" + std::to_string(t), name);
            // In rounds 0 and 1 this Late comes before the first switch and is dropped; in round 2
            // it reaches "late".
            if (t == 3) add("Late", name);
            if (round == 1 && t == 5) {
                add("Switch", "first");
                late = true;
                add("Late", "at once");
            }
            if (round == 1 && t == 6) {
                add("Switch", "second");
                newT1 = true;
                add("T1", "at once");
            }
        }
    files.add("mixed.kvsc", writeKvsc(s));
    ASSERT_TRUE(m->loadScene("mixed.kvsc"));
    std::vector<std::string> got;
    for (const recordedEntity& e : log) got.push_back(e.factory + " " + e.type + " " + e.name);
    // The whole log must match in order, so a lookup kept from before a registration would show up
    // as a wrong or missing entry.
    EXPECT_EQ(got, expected);
}

TEST_F(SceneManagerTest, NamelessEntityAndTransformReachTheFactory) {
    elSceneManager* m = elSceneManager::instance();
    m->registerFactory("StartPoint", new recordingFactory("s", &log));
    kvscScene s;
    kvscEntity e = sceneEntity("StartPoint", "", {kvscProperty::makeNumber("Lane", 2)});
    e.hasName = false;
    // Only the position row is set; the other rows keep the entity's default.
    e.transform.row[3] = elVec3(4, 5, 6);
    s.entities.push_back(e);
    files.add("x.kvsc", writeKvsc(s));
    ASSERT_TRUE(m->loadScene("x.kvsc"));
    ASSERT_EQ(log.size(), 1u);
    // A nameless entity reaches the factory as an empty string, not a null pointer, since the
    // factory builds a std::string from it.
    EXPECT_EQ(log[0].name, "");
    EXPECT_EQ(log[0].transform.row[3], elVec3(4, 5, 6));
    EXPECT_EQ(log[0].keys, std::vector<std::string>{"Lane"});
}

TEST_F(SceneManagerTest, BadFilesCreateNothing) {
    elSceneManager* m = elSceneManager::instance();
    m->registerFactory("Prop", new recordingFactory("prop", &log));
    kvscScene s;
    s.entities = {sceneEntity("Prop", "a", {kvscProperty::makeValues("V", {1, 2, 3})}), sceneEntity("Prop", "b")};
    for (kvscFault fault : allKvscFaults()) {
        // Each faulty file is added under the same name and loaded straight away.
        files.add("bad.kvsc", writeKvsc(s, fault));
        EXPECT_FALSE(m->loadScene("bad.kvsc")) << kvscFaultName(fault);
        EXPECT_FALSE(m->lastError().empty()) << kvscFaultName(fault);
    }
    EXPECT_FALSE(m->loadScene("missing.kvsc"));
    // Neither the faulty files nor the missing one create any entity, so a refused file creates
    // nothing before it fails.
    EXPECT_TRUE(log.empty());
    files.add("good.kvsc", writeKvsc(s));
    EXPECT_TRUE(m->loadScene("good.kvsc"));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SceneManagerTest, DisabledFactoryIsSkipped) {
    elSceneManager* m = elSceneManager::instance();
    auto* f = new recordingFactory("prop", &log);
    // enabled is read at each createEntity, so flipping it on the registered factory takes effect
    // at once.
    f->enabled = 0;
    m->registerFactory("Prop", f);
    m->createEntity("Prop", "x", elMatrix43(), elScenePropertyList());
    EXPECT_TRUE(log.empty());
    f->enabled = 1;
    m->createEntity("Prop", "x", elMatrix43(), elScenePropertyList());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SceneManagerTest, ReRegisteringDeletesTheOldFactory) {
    int deleted = 0;
    elSceneManager* m = elSceneManager::instance();
    m->registerFactory("FixedCamera", new recordingFactory("old", &log, &deleted));
    // Registering under a taken name deletes the factory it replaces at once.
    m->registerFactory("FixedCamera", new recordingFactory("new", &log, &deleted));
    EXPECT_EQ(deleted, 1);
    m->createEntity("FixedCamera", "c", elMatrix43(), elScenePropertyList());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].factory, "new");
    // Destroying the manager deletes the remaining factory, which brings the count to 2.
    elSceneManager::destroyInstance();
    EXPECT_EQ(deleted, 2);
}

TEST_F(SceneManagerTest, SharedFactoryIsDeletedOnceAtTeardown) {
    int deleted = 0;
    elSceneManager* m = elSceneManager::instance();
    auto* shared = new recordingFactory("prop", &log, &deleted);
    // One factory under three names is deleted only once.
    for (const char* name : {"Destructible", "Prop", "PhysXDestructible"}) m->registerFactory(name, shared);
    EXPECT_EQ(m->findFactory("Prop"), shared);
    elSceneManager::destroyInstance();
    EXPECT_EQ(deleted, 1);
    // peekInstance creates no manager, whereas instance() builds a fresh one with no factories.
    EXPECT_EQ(elSceneManager::peekInstance(), nullptr);
    EXPECT_NE(elSceneManager::instance(), nullptr);
    EXPECT_EQ(elSceneManager::instance()->findFactory("Prop"), nullptr);
}

// Teardown with many names over fewer factories: each factory the manager
// owns is deleted once, at the first of its names in name order, one it does
// not own is left alone, and no name is left holding a deleted factory.
class teardownFactory : public elSceneEntityFactory {
public:
    // owned is what isOwnedByManager returns; false tells the manager to leave this factory alone
    // at teardown.
    teardownFactory(std::string label, std::vector<std::string>* deleted, bool owned = true)
        : label(std::move(label)), deleted(deleted), owned(owned) {}
    // Each deletion appends the label, so the log shows the order in which factories were
    // destroyed.
    ~teardownFactory() override { deleted->push_back(label); }
    int32_t create(const char*, const char*, const elMatrix43&, const elScenePropertyList&) override { return 0; }
    bool isOwnedByManager() const override { return owned; }
    std::string label;
    std::vector<std::string>* deleted;
    bool owned;
};

TEST_F(SceneManagerTest, TeardownDeletesEachOwnedFactoryOnceAtItsFirstName) {
    std::vector<std::string> deleted;
    elSceneManager* m = elSceneManager::instance();
    auto* a = new teardownFactory("a", &deleted);
    auto* b = new teardownFactory("b", &deleted);
    auto* c = new teardownFactory("c", &deleted);
    // kept is a local the manager does not own; its own destructor runs only when the test ends,
    // after the check.
    teardownFactory kept("kept", &deleted, false);
    // Name order: A1 < B1 < C1 < K1 < Z..., so the first names are A1, B1, C1.
    for (const char* name : {"Za", "A1", "Ma", "Zza"}) m->registerFactory(name, a);
    for (const char* name : {"Mb", "B1"}) m->registerFactory(name, b);
    m->registerFactory("C1", c);
    for (const char* name : {"K1", "Zk"}) m->registerFactory(name, &kept);
    // N100 to N139 alternate between c and b; these names sort after C1, so the first names stay
    // A1, B1 and C1.
    for (int i = 0; i < 40; ++i) m->registerFactory(("N" + std::to_string(100 + i)).c_str(), i % 2 ? b : c);
    elSceneManager::destroyInstance();
    // Deletion follows each factory's first name, so a goes at A1, b at B1 and c at C1, and kept
    // never appears.
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b", "c"}));
    deleted.clear();
}

// After unregistering one name of a shared factory, no other name may still
// reach the deleted object.
TEST_F(SceneManagerTest, UnregisterEmptiesEveryNameOfTheFactory) {
    int deleted = 0;
    elSceneManager* m = elSceneManager::instance();
    auto* shared = new recordingFactory("prop", &log, &deleted);
    auto* other = new recordingFactory("gate", &log, &deleted);
    for (const char* name : {"Destructible", "Prop", "PhysXDestructible"}) m->registerFactory(name, shared);
    m->registerFactory("Gate", other);
    // Unregistering one name deletes the factory and empties all three of its names.
    m->unregisterFactory("Prop");
    EXPECT_EQ(deleted, 1);
    for (const char* name : {"Destructible", "Prop", "PhysXDestructible"}) {
        EXPECT_EQ(m->findFactory(name), nullptr) << name;
        // Creating under an emptied name does nothing, so only the Gate entity reaches the log.
        m->createEntity(name, "x", elMatrix43(), elScenePropertyList());
    }
    m->createEntity("Gate", "g", elMatrix43(), elScenePropertyList());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].factory, "gate");
    // Registering a name again, and the teardown, delete nothing twice.
    m->registerFactory("Destructible", new recordingFactory("again", &log, &deleted));
    elSceneManager::destroyInstance();
    // 3 = the shared factory at unregister, then gate and "again" at teardown.
    EXPECT_EQ(deleted, 3);
}

TEST(ScenePropertyList, LookupIsByKeyPrefixInFileOrder) {
    const float three = 3, five = 5, zero = 0, nan = NAN;
    elScenePropertyList list;
    // Kind 1 is a number, and the list keeps its keys in the order they were added.
    list.add(1, "SpeedLimit", &three);
    list.add(1, "Speed", &five);
    list.add(1, "Off", &zero);
    list.add(1, "Weird", &nan);
    const struct {
        const char* name;
        int32_t index;
        float value;
        bool flag;
    } cases[] = {
        {"Speed", 0, 3, true}, {"SpeedL", 0, 3, true}, {"SpeedLimitX", -1, 0, false}, {"", 0, 3, true},
        {"Off", 2, 0, false},  {"Weird", 3, NAN, true}, {"Absent", -1, 0, false},    {"speed", -1, 0, false},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(list.findProperty(tc.name), tc.index) << tc.name;
        if (std::isnan(tc.value))
            EXPECT_TRUE(std::isnan(list.getFloat(tc.name)));
        else
            EXPECT_EQ(list.getFloat(tc.name), tc.value) << tc.name;
        // getBool is true for any non-zero value, NaN included, and false for 0 and when the key
        // is absent, where getFloat gives 0.
        EXPECT_EQ(list.getBool(tc.name), tc.flag) << tc.name;
    }
}

}  // namespace
