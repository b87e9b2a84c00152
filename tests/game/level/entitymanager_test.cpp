/*
 * Tests for gaEntityManager: each entity type name gets a gaEntitySkipFactory unless an owner's
 * maker supplies a factory, scene paths derive from the track name, and loadLevelScenes reads the
 * base, art and replay scenes in a fixed order between trigger hooks and listener calls. g_events
 * is the one shared log that factories, listeners and hooks append to, so each test compares a
 * whole ordered list. Makers and trigger hooks are static, so the fixture clears them before and
 * after every test; a refused scene file, duplicate listeners and the return of pool chunks on
 * destroy are checked too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/scene/scenefile.h"
#include "engine/scene/scenemanager.h"
#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"
#include "game/level/entitymanager.h"
#include "support/memoryfiles.h"
#include "tools/kvscwriter.h"

namespace {

// What happened, in order, across factories, listeners and hooks.
std::vector<std::string> g_events;

// Appends "type:name" for every entity it is asked to create and keeps the value its maker was
// called with, which the camera-trigger test compares with each trigger's mode.
class loggingFactory : public elSceneEntityFactory {
public:
    explicit loggingFactory(int32_t value) : value(value) {}
    int32_t create(const char* typeName, const char* name, const elMatrix43&, const elScenePropertyList&) override {
        g_events.push_back(std::string(typeName) + ":" + name);
        return 0;
    }
    int32_t value;
};

elSceneEntityFactory* makeLogging(int32_t value) { return new loggingFactory(value); }

// A fixed-camera factory that files a set-up under the entity's name.
class setupFactory : public elSceneEntityFactory {
public:
    // Adds a fixed-camera set-up keyed by the entity's name, but only while a gaCameraSet exists.
    int32_t create(const char*, const char* name, const elMatrix43&, const elScenePropertyList&) override {
        if (gaCameraSet* set = gaCameraSet::instance()) set->addSetup(elToken(name), elVec3(), elVec3(0, 0, 1), 60, false);
        return 0;
    }
};

elSceneEntityFactory* makeSetups(int32_t) { return new setupFactory(); }
// A maker that returns null leaves the gaEntitySkipFactory in place for its kind, as the owner
// test checks for "Gate".
elSceneEntityFactory* makeNothing(int32_t) { return nullptr; }

// Logs "<name>.loading" and "<name>.loaded" so the calls can be ordered against factory and hook
// events.
struct loggingListener : gaEntityManager::Listener {
    explicit loggingListener(std::string n) : name(std::move(n)) {}
    void onScenesLoading() override { g_events.push_back(name + ".loading"); }
    void onScenesLoaded() override { g_events.push_back(name + ".loaded"); }
    std::string name;
};

kvscEntity entity(const char* type, const char* name) {
    kvscEntity e;
    e.type = type;
    e.name = name;
    return e;
}

// Serialises the entities through writeKvsc into the bytes a scene file holds.
std::vector<uint8_t> scene(std::vector<kvscEntity> entities) {
    kvscScene s;
    s.entities = std::move(entities);
    return writeKvsc(s);
}

struct EntityManagerTest : ::testing::Test {
    // Serves the scene files added by each test; tests add files under the paths scenePaths gives
    // for the track name.
    memoryFileManager files;
    void SetUp() override {
        g_events.clear();
        gaEntityManager::clearFactoryMakers();
        gaEntityManager::setTriggerHooks({});
        // "acc_alt1" makes loadLevelScenes read scenes/acc/acc_alt1.kvsc and its _art and _replay
        // files.
        gaEventSetup::create()->trackName = elName("acc_alt1");
    }
    void TearDown() override {
        gaEntityManager::destroy();
        gaEntityManager::clearFactoryMakers();
        gaEntityManager::setTriggerHooks({});
        gaCameraSet::destroy();
        gaEventSetup::destroy();
    }
};

// Without any makers, every row of kEntityTypes gets a gaEntitySkipFactory carrying that row's
// kind and value, enabled and with flag 0.
TEST_F(EntityManagerTest, AllTypeNamesAreRegisteredWithStandIns) {
    gaEntityManager::create();
    elSceneManager* scenes = elSceneManager::instance();
    std::set<std::string> names;
    std::set<elSceneEntityFactory*> objects;
    for (const gaEntityTypeRow& row : kEntityTypes) {
        ASSERT_NE(row.typeName, nullptr);
        names.insert(row.typeName);
        // dynamic_cast gives null for any factory that is not a gaEntitySkipFactory, so the
        // assertion also checks the class.
        auto* f = dynamic_cast<gaEntitySkipFactory*>(scenes->findFactory(row.typeName));
        ASSERT_NE(f, nullptr) << row.typeName;
        EXPECT_EQ(f->kind, row.kind) << row.typeName;
        EXPECT_EQ(f->value, row.value) << row.typeName;
        EXPECT_EQ(f->enabled, 1);
        EXPECT_EQ(f->getFlag(), 0);
        objects.insert(f);
    }
    // 61 names but 59 objects: Prop, Destructible and PhysXDestructible share one factory, which
    // saves two.
    EXPECT_EQ(names.size(), 61u);
    // One object per name, except the three prop names.
    EXPECT_EQ(objects.size(), 59u);
    EXPECT_EQ(scenes->findFactory("Prop"), scenes->findFactory("Destructible"));
    EXPECT_EQ(scenes->findFactory("Prop"), scenes->findFactory("PhysXDestructible"));
    EXPECT_NE(scenes->findFactory("FixedCamera"), scenes->findFactory("StaticCamera"));
}

TEST_F(EntityManagerTest, OwnersSwapTheirFactoriesIn) {
    // Makers are set before create(), which calls them while registering the type names.
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::cameraTrigger, &makeLogging);
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::prop, &makeLogging);
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::gate, &makeNothing);
    gaEntityManager::create();
    elSceneManager* scenes = elSceneManager::instance();
    const struct {
        const char* name;
        int32_t mode;
    } cameraTriggers[] = {{"CameraTrigger", 0},
                          {"ActionCutCameraTrigger", 4},
                          {"CarCamTrigger", 1},
                          {"CameraFovTrigger", 2},
                          {"HelicopterCamTrigger", 3}};
    // Each of the five camera-trigger names gets its own factory, made with that trigger's mode as
    // the maker's argument.
    for (const auto& tc : cameraTriggers) {
        auto* f = dynamic_cast<loggingFactory*>(scenes->findFactory(tc.name));
        ASSERT_NE(f, nullptr) << tc.name;
        EXPECT_EQ(f->value, tc.mode) << tc.name;
    }
    EXPECT_NE(dynamic_cast<loggingFactory*>(scenes->findFactory("Prop")), nullptr);
    EXPECT_EQ(scenes->findFactory("Prop"), scenes->findFactory("PhysXDestructible"));
    // A maker that declines leaves the stand-in.
    EXPECT_NE(dynamic_cast<gaEntitySkipFactory*>(scenes->findFactory("Gate")), nullptr);
}

TEST_F(EntityManagerTest, ScenePathsFollowTheTrackName) {
    // For "acc_alt1" the folder is "acc"; for "hub", which has no underscore, the folder is the
    // whole name, and "_art" and "_replay" are added before ".kvsc".
    char base[128], art[256], replay[128];
    gaEntityManager::scenePaths("acc_alt1", base, art, replay);
    EXPECT_STREQ(base, "scenes/acc/acc_alt1.kvsc");
    EXPECT_STREQ(art, "scenes/acc/acc_alt1_art.kvsc");
    EXPECT_STREQ(replay, "scenes/acc/acc_alt1_replay.kvsc");
    gaEntityManager::scenePaths("hub", base, art, replay);
    EXPECT_STREQ(base, "scenes/hub/hub.kvsc");
    EXPECT_STREQ(replay, "scenes/hub/hub_replay.kvsc");
}

// The three hooks frame the load: naming.begin first, triggers.removed between the art and replay
// scenes, and naming.end last. "Unknown" has no factory, so the base scene logs only b1.
TEST_F(EntityManagerTest, LoadOrderArtAndReplayScenes) {
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::fixedCamera, &makeLogging);
    gaEntityManager::setTriggerHooks({[] { g_events.push_back("naming.begin"); },
                                      [] { g_events.push_back("naming.end"); },
                                      [] { g_events.push_back("triggers.removed"); }});
    gaCameraSet* cameras = gaCameraSet::create(1);
    // This set-up exists before the load and must not survive it.
    cameras->addSetup(elToken("base"), elVec3(), elVec3(0, 0, 1), 60, false);
    files.add("scenes/acc/acc_alt1.kvsc", scene({entity("FixedCamera", "b1"), entity("Unknown", "u")}));
    files.add("scenes/acc/acc_alt1_art.kvsc", scene({entity("StaticCamera", "a1")}));
    files.add("scenes/acc/acc_alt1_replay.kvsc", scene({entity("FixedCamera", "r1")}));

    gaEntityManager* m = gaEntityManager::create();
    loggingListener one("one");
    m->addListener(&one);
    m->loadLevelScenes();
    // The "_replay" scene starts from an empty set-up map.
    EXPECT_TRUE(cameras->setups.empty());
    const std::vector<std::string> expected = {"naming.begin",  "one.loading",      "FixedCamera:b1",
                                               "StaticCamera:a1", "triggers.removed", "FixedCamera:r1",
                                               "one.loaded",    "naming.end"};
    EXPECT_EQ(g_events, expected);

    // A second load without a rebuild creates every entity again.
    g_events.clear();
    // Factory calls are not skipped on a repeated load: the same eight events come back in the
    // same order.
    m->loadLevelScenes();
    EXPECT_EQ(g_events, expected);
}

TEST_F(EntityManagerTest, MissingArtAndReplayAreSkipped) {
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::fixedCamera, &makeLogging);
    // Null begin and end hooks are allowed. With neither an art nor a replay file,
    // triggers.removed is not logged either.
    gaEntityManager::setTriggerHooks({nullptr, nullptr, [] { g_events.push_back("triggers.removed"); }});
    gaCameraSet* cameras = gaCameraSet::create(1);
    cameras->addSetup(elToken("base"), elVec3(), elVec3(0, 0, 1), 60, false);
    files.add("scenes/acc/acc_alt1.kvsc", scene({entity("FixedCamera", "b1")}));
    gaEntityManager* m = gaEntityManager::create();
    m->loadLevelScenes();
    EXPECT_EQ(g_events, std::vector<std::string>{"FixedCamera:b1"});
    // A set-up left from before the load is gone: the map holds only the
    // set-ups of the scenes just read (the logging factory adds none).
    EXPECT_TRUE(cameras->setups.empty());
    // Only the base scene was opened; the missing art and replay files add no open.
    EXPECT_EQ(files.opens, 1);

    // No base scene either: nothing is created and nothing fails.
    files.remove("scenes/acc/acc_alt1.kvsc");
    g_events.clear();
    m->loadLevelScenes();
    EXPECT_TRUE(g_events.empty());
}

// A packed file whose bytes fail their check value: the read that reaches its
// end fails, as a pack member's does.
class checkFailingFile : public memoryFile {
public:
    // m_left starts at the file size, and a read fails with -1 as soon as its count reaches what
    // is left. For example, a file holding only its header fails on the header read itself;
    // otherwise the read that would take the last bytes fails.
    explicit checkFailingFile(const std::vector<uint8_t>* bytes) : memoryFile(bytes), m_left(bytes->size()) {}
    int32_t read(void* buffer, uint32_t count) override {
        if (count >= m_left) return -1;
        m_left -= count;
        return memoryFile::read(buffer, count);
    }

private:
    size_t m_left;
};

// Opens the path named in failing as a checkFailingFile and every other path as before; both are
// compared through key(), and such an open still adds to opens.
struct checkFailingFiles : memoryFileManager {
    std::string failing;
    elSSP<elFile> open(const char* path, uint8_t mode) override {
        if (key(path) != key(failing)) return memoryFileManager::open(path, mode);
        ++opens;
        return elSSP<elFile>(new checkFailingFile(&files.at(key(path))));
    }
};

// A scene file that is refused is named on stderr with why, once per load;
// the level goes on loading the other files as before.
TEST(EntityManagerDamage, ARefusedSceneFileIsNamedWithWhy) {
    const std::string base = "scenes/acc/acc_alt1.kvsc", art = "scenes/acc/acc_alt1_art.kvsc";
    const std::vector<uint8_t> whole = scene({entity("FixedCamera", "b1"), entity("FixedCamera", "b2")});
    std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
    std::vector<uint8_t> wrongMagic = whole;
    wrongMagic[0] = 'X';
    const struct {
        const char* damaged;
        std::vector<uint8_t> bytes;
        bool failsItsCheck;
        const char* why;
    } cases[] = {
        {"base", half, false, "scene data block runs past the end of the file"},
        {"base", wrongMagic, false, "not a scene file (wrong magic)"},
        {"base", whole, true, "scene file could not be read"},
        // Its header is all it holds, and the header's read fails the check.
        {"base", std::vector<uint8_t>(whole.begin(), whole.begin() + kSceneHeaderSize), true,
         "scene file could not be read"},
        {"art", half, false, "scene data block runs past the end of the file"},
    };
    // Each case gets new files, a new manager and a new listener, and clears all of them at the
    // end, since this TEST has no fixture to reset static state.
    for (const auto& c : cases) {
        const bool baseDamaged = std::string(c.damaged) == "base";
        const std::string path = baseDamaged ? base : art;
        checkFailingFiles files;
        files.add(base, whole);
        files.add(art, scene({entity("FixedCamera", "a1")}));
        // Adding the damaged path again gives it the case's bytes.
        files.add(path, c.bytes);
        if (c.failsItsCheck) files.failing = path;
        g_events.clear();
        gaEntityManager::clearFactoryMakers();
        gaEntityManager::setFactoryMaker(gaEntityFactoryKind::fixedCamera, &makeLogging);
        gaEventSetup::create()->trackName = elName("acc_alt1");
        gaEntityManager* m = gaEntityManager::create();
        loggingListener one("one");
        m->addListener(&one);
        testing::internal::CaptureStderr();
        m->loadLevelScenes();
        const std::string said = testing::internal::GetCapturedStderr();
        // Exactly one line on stderr: the quoted path, " not loaded: " and the reason.
        EXPECT_EQ(said, "\"" + path + "\" not loaded: " + c.why + "\n") << path;
        std::vector<std::string> expected = {"one.loading", "FixedCamera:b1", "FixedCamera:b2", "FixedCamera:a1",
                                             "one.loaded"};
        // A damaged base drops b1 and b2 (positions 1 to 2); a damaged art file drops only a1
        // (position 3). The listener events stay either way.
        expected.erase(baseDamaged ? expected.begin() + 1 : expected.begin() + 3,
                       baseDamaged ? expected.begin() + 3 : expected.begin() + 4);
        EXPECT_EQ(g_events, expected) << path << " " << c.why;
        gaEntityManager::destroy();
        gaEntityManager::clearFactoryMakers();
        gaEventSetup::destroy();
    }
}

TEST_F(EntityManagerTest, ListenersAddedTwiceAreToldTwice) {
    gaEntityManager* m = gaEntityManager::create();
    loggingListener a("a"), b("b");
    m->addListener(&a);
    m->addListener(&b);
    m->addListener(&a);
    m->loadLevelScenes();
    // Every listener gets loading in the order added, duplicates included, and then all get loaded
    // in the same order.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.loading", "b.loading", "a.loading", "a.loaded", "b.loaded",
                                                  "a.loaded"}));
    // Only the first copy of a is removed, so {a, b, a} becomes {b, a}; removing an absent
    // listener changes nothing.
    m->removeListener(&a);
    EXPECT_EQ(m->listeners(), (std::vector<gaEntityManager::Listener*>{&b, &a}));
    loggingListener absent("absent");
    m->removeListener(&absent);
    EXPECT_EQ(m->listeners(), (std::vector<gaEntityManager::Listener*>{&b, &a}));
    m->removeListener(&b);
    EXPECT_EQ(m->listeners(), (std::vector<gaEntityManager::Listener*>{&a}));
}

// Destruction gives a pool's chunk back only when none of its blocks is live.
TEST_F(EntityManagerTest, DestructionReturnsOnlyIdlePools) {
    // busy keeps a live block, idle and gate have each had their block freed; all three pools hold
    // a chunk before create().
    constexpr size_t kBlock = 48;
    elBlockPool& busy = elPoolTable::pool(elPoolId::gaTriggerCullingVolume);
    elBlockPool& idle = elPoolTable::pool(elPoolId::gaTriggerSnapshot);
    elBlockPool& gate = elPoolTable::pool(elPoolId::gaTriggerGate);
    void* live = elBlockPool::alloc(kBlock, &busy, kBlock);
    void* freed = elBlockPool::alloc(kBlock, &idle, kBlock);
    elBlockPool::free(freed, kBlock, kBlock, &idle);
    void* gateBlock = elBlockPool::alloc(kBlock, &gate, kBlock);
    elBlockPool::free(gateBlock, kBlock, kBlock, &gate);
    ASSERT_TRUE(busy.hasChunk() && idle.hasChunk() && gate.hasChunk());

    gaEntityManager::create();
    gaEntityManager::destroy();
    EXPECT_TRUE(busy.hasChunk());
    EXPECT_FALSE(idle.hasChunk());
    // The gate pool is not one of the level-object pools given back here.
    EXPECT_TRUE(gate.hasChunk());
    // destroy() also removes the scene manager instance.
    EXPECT_EQ(elSceneManager::peekInstance(), nullptr);

    // Frees the remaining block and destroys the pools the manager kept, so later tests find them
    // without chunks.
    elBlockPool::free(live, kBlock, kBlock, &busy);
    elBlockPool::destroy(&busy);
    elBlockPool::destroy(&gate);
    EXPECT_FALSE(busy.hasChunk());
}

}  // namespace

// setupFactory adds one set-up per FixedCamera entity, so the map shows what the latest load read.
TEST_F(EntityManagerTest, EveryLoadStartsFromAnEmptySetupMap) {
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::fixedCamera, &makeSetups);
    gaCameraSet* cameras = gaCameraSet::create(1);
    files.add("scenes/acc/acc_alt1.kvsc", scene({entity("FixedCamera", "first")}));
    files.add("scenes/acc/acc_alt2.kvsc", scene({entity("FixedCamera", "second")}));
    gaEntityManager* m = gaEntityManager::create();
    m->loadLevelScenes();
    ASSERT_EQ(cameras->setups.size(), 1u);
    EXPECT_EQ(cameras->setups.count(elToken("first")), 1u);

    // The scenes of another track replace the set-ups of the first: a fixed
    // shot of the old scenes can no longer be started.
    gaEventSetup::instance()->trackName = elName("acc_alt2");
    m->loadLevelScenes();
    ASSERT_EQ(cameras->setups.size(), 1u);
    EXPECT_EQ(cameras->setups.count(elToken("second")), 1u);
}
